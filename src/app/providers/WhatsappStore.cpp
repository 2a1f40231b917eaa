#include "providers/WhatsappStore.h"

#include "services/ApiService.h"

WhatsappStore::WhatsappStore(ClinicProvider *clinic, QObject *parent) : Store(clinic, parent)
{
    // The pairing QR codes are not left behind for whoever signs in next.
    dropsAtSignOut(current, ticket);
}

QCoro::Task<> WhatsappStore::fetchStatus()
{
    auto loading = load(current, ticket, ApiService::getWhatsAppStatus());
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
