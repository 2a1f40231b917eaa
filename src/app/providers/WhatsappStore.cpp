#include "providers/WhatsappStore.h"

#include "services/ApiService.h"

namespace {

QCoro::Task<ReadResult<WhatsAppStatus>> statusOf(QCoro::Task<ReadResult<QJsonObject>> reading)
{
    ReadResult<QJsonObject> reply = co_await std::move(reading);
    if (!reply)
        co_return ReadResult<WhatsAppStatus>::failed(reply.error, reply.status);
    auto status = WhatsAppStatus::fromJson(*reply);
    if (!status)
        co_return ReadResult<WhatsAppStatus>::failed(ApiText::notUnderstood, reply.status);
    co_return ReadResult<WhatsAppStatus>::ok(std::move(*status), reply.status);
}

} // namespace

WhatsappStore::WhatsappStore(ClinicProvider *clinic, QObject *parent) : Store(clinic, parent)
{
    // The pairing QR codes are not left behind for whoever signs in next.
    dropsAtSignOut(current, ticket);
}

QCoro::Task<> WhatsappStore::fetchStatus()
{
    auto loading = load(current, ticket, statusOf(ApiService::getWhatsAppStatus()));
    co_await std::move(loading);
}

QCoro::Task<WriteResult> WhatsappStore::restart(QString client)
{
    auto writing = ApiService::restartWhatsAppSession(client);
    co_return co_await std::move(writing);
}

QCoro::Task<WriteResult> WhatsappStore::logout(QString client)
{
    auto writing = ApiService::logoutWhatsAppSession(client);
    co_return co_await std::move(writing);
}

QCoro::Task<WriteResult> WhatsappStore::sendTestMessage(QString phone, QString message, std::optional<QString> client)
{
    auto writing = ApiService::sendWhatsAppMessage(phone, message, client);
    co_return co_await std::move(writing);
}
