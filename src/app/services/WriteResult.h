#pragma once
// What a write to the server came to, and the plain-words failure texts every screen shows.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace ApiText {
// No reply at all: the network, TLS, the server address or a time-out. The reason goes to the log.
inline const QString cannotReach = QStringLiteral("Cannot reach the server. Check the connection and try again.");
// A reply that is no answer of the clinic server (an HTML page from a proxy or portal, broken JSON).
inline const QString notUnderstood = QStringLiteral("The server's answer could not be understood. Please try again.");
// An action that names the signed-in user while the account has no id on record.
inline const QString noUserId = QStringLiteral("Your account has no user id on record; sign in again to do this.");
// A refusal that came without a "message" of its own.
inline const QString refused = QStringLiteral("The server could not complete the request. Please try again.");
// A file to send that could not be opened; nothing was sent.
inline const QString fileUnreadable = QStringLiteral("The file could not be read, so nothing was sent.");
}

// The outcome of one write. `accepted` only when the server took it: an accepted status
// (200 or 201) and no "status" "error"; an HTML page is never accepted, whatever its status.
// `message` is the server's own "message" when it sent one, else on failure an ApiText text,
// so a screen can always show `message` in its failure colours.
struct WriteResult {
    bool accepted = false;
    QString message;
    // The server's own words: the reply's "message" text, trimmed (that of the made-up answer
    // of an accepted reply without JSON); empty when it said nothing.
    QString serverMessage;
    QJsonObject reply; // the decoded reply, or the made-up answer of an accepted reply without JSON
    int status = 0;    // HTTP status; 0 when no reply came

    explicit operator bool() const { return accepted; }
    bool whatsAppSent() const { return reply.value(QStringLiteral("whatsapp_sent")) == QJsonValue(true); }
    // For a screen whose text is fixed: the server's own words when it sent some, else `fixed`.
    QString messageOr(const QString &fixed) const { return serverMessage.isEmpty() ? fixed : serverMessage; }

    static WriteResult failed(const QString &message, int status = 0)
    {
        WriteResult r;
        r.message = message;
        r.status = status;
        return r;
    }
};
