#pragma once
// The clinic's WhatsApp sender accounts on the server: their status, restart and log out
// per account, and a test message. The status (with its pairing QR codes) is dropped at
// sign-out.

#include "models/WhatsAppStatus.h"
#include "providers/Store.h"
#include "services/WriteResult.h"

#include <QString>

#include <optional>

class WhatsappStore : public Store
{
    Q_OBJECT
public:
    explicit WhatsappStore(ClinicProvider *clinic, QObject *parent = nullptr);

    // A failed read keeps the status held and reports failed.
    const Remote<WhatsAppStatus> &status() const { return current; }
    QCoro::Task<> fetchStatus();

    // The reply's "message" is what the server says of it; nothing is read again here.
    QCoro::Task<WriteResult> restart(QString client);
    QCoro::Task<WriteResult> logout(QString client);
    // client none: the server picks the account.
    QCoro::Task<WriteResult> sendTestMessage(QString phone, QString message, std::optional<QString> client);

private:
    Remote<WhatsAppStatus> current;
    RequestTicket ticket;
};
