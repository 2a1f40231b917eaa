#include "providers/WhatsappStore.h"

#include "models/DisplayText.h"
#include "providers/WriteCheck.h"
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
    auto writing = sessionWrite(ApiService::restartWhatsAppSession(client), client, Session::Restart);
    co_return co_await std::move(writing);
}

QCoro::Task<WriteResult> WhatsappStore::logout(QString client)
{
    auto writing = sessionWrite(ApiService::logoutWhatsAppSession(client), client, Session::Logout);
    co_return co_await std::move(writing);
}

QCoro::Task<WriteResult> WhatsappStore::sendTestMessage(QString phone, QString message, std::optional<QString> client)
{
    auto writing = ApiService::sendWhatsAppMessage(phone, message, client);
    WriteResult result = co_await std::move(writing);
    // Nothing the server lists says whether a message went out: no read back, and no resend
    // offered, or the patient may get it twice.
    if (result.unconfirmed())
        result.message = messageUnconfirmedText;
    co_return result;
}

QCoro::Task<WriteResult> WhatsappStore::sessionWrite(QCoro::Task<WriteResult> writing, QString client, Session action)
{
    QPointer<WhatsappStore> self(this);
    WriteResult result = co_await std::move(writing);
    if (!self || !result.unconfirmed())
        co_return result;
    auto confirming = WriteCheck::confirmed(clinic(), std::move(result), [this, client, action] { return accountShows(client, action); });
    result = co_await std::move(confirming);
    if (!self || !current.isOk())
        co_return result;
    // Read back: say what the account shows now (the server's own state words).
    const QString shows = QStringLiteral("\u201C") + DisplayText::isolated(current.value().account(client).label()) + QStringLiteral("\u201D");
    if (action == Session::Restart)
        result.message = restartUnconfirmedText.arg(shows);
    else if (result.check == WriteResult::Check::Saved)
        result.message = loggedOutText.arg(shows);
    else
        result.message = stillConnectedText.arg(shows);
    co_return result;
}

QCoro::Task<std::optional<bool>> WhatsappStore::accountShows(QString client, Session action)
{
    QPointer<WhatsappStore> self(this);
    auto reading = fetchStatus();
    co_await std::move(reading);
    if (!self || !current.isOk())
        co_return std::nullopt;
    // A restart leaves the account in whatever state it reaches: the status cannot tell it.
    if (action == Session::Restart)
        co_return std::nullopt;
    co_return !current.value().account(client).isReady();
}
