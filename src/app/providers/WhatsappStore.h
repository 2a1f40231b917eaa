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

    // What a lost answer is said as, after the status was read back (%1: the account's label).
    static inline const QString restartUnconfirmedText =
        QStringLiteral("The server did not confirm the restart. The account now shows %1.");
    static inline const QString loggedOutText =
        QStringLiteral("The server did not confirm the log out, but the account now shows %1: it is logged out.");
    static inline const QString stillConnectedText =
        QStringLiteral("The server did not confirm the log out, and the account still shows %1. You can log it out again.");
    static inline const QString messageUnconfirmedText = QStringLiteral(
        "The server did not confirm the message. It may have been sent: check with the recipient before sending it again.");

    // The reply's "message" is what the server says of it. When the answer is lost, the status
    // is read back (into status()) and the answer says what the account shows; a log out is
    // judged saved when the account is no longer ready.
    QCoro::Task<WriteResult> restart(QString client);
    QCoro::Task<WriteResult> logout(QString client);
    // client none: the server picks the account. A lost answer says the message may have gone.
    QCoro::Task<WriteResult> sendTestMessage(QString phone, QString message, std::optional<QString> client);

private:
    enum class Session { Restart, Logout };
    QCoro::Task<WriteResult> sessionWrite(QCoro::Task<WriteResult> writing, QString client, Session action);
    QCoro::Task<std::optional<bool>> accountShows(QString client, Session action);
    Remote<WhatsAppStatus> current;
    RequestTicket ticket;
};
