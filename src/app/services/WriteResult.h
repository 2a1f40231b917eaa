#pragma once
// What a write to the server came to, and the plain-words failure texts every screen shows.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace ApiText {
// No reply at all: the network, TLS, the server address or a time-out. The reason goes to the log.
inline const QString cannotReach = QStringLiteral("Cannot reach the server. Check the connection and try again.");
// A reply that is no answer of the clinic server (an HTML page from a proxy or portal, broken JSON).
inline const QString notUnderstood = QStringLiteral("The server's answer could not be understood. Please try again.");
// An action that names the signed-in user while the account has no id on record.
inline const QString noUserId = QStringLiteral("Your account has no user id on record; sign in again to do this.");
// A refusal that came without a "message" of its own.
inline const QString refused = QStringLiteral("The server could not complete the request. Please try again.");
// A write that went out and got no answer that says what became of it.
inline const QString unconfirmed = QStringLiteral(
    "The server did not confirm the change. It may have been saved: check before sending it again.");
// What a read back of the clinic records made of a write the server did not confirm.
inline const QString checking = QStringLiteral("The server did not confirm the change. Checking the clinic records…");
inline const QString checkedSaved =
    QStringLiteral("The server did not confirm the change, but the clinic records show it was saved.");
inline const QString checkedNotSaved = QStringLiteral(
    "The server did not confirm the change, and the clinic records show it was not saved. You can send it again.");
inline const QString uncheckable = QStringLiteral("The server did not confirm the change and the clinic records could "
                                                  "not be read. It may have been saved: check before sending it again.");
// A file to send that could not be opened; nothing was sent.
inline const QString fileUnreadable = QStringLiteral("The file could not be read, so nothing was sent.");
}

// The outcome of one write. `accepted` only when the server took it: an accepted status
// (200 or 201) and no "status" "error"; an HTML page is never accepted, whatever its status.
// `message` is the server's own "message" when it sent one, else on failure an ApiText text,
// so a screen can always show `message` in its failure colours.
struct WriteResult {
    // Whether the client knows what the server did with the write.
    enum class Delivery {
        Answered,    // the server's answer came: `accepted` says what it was
        NotSent,     // it never reached the server (no connection, TLS failed first): nothing was saved
        Unconfirmed, // it went out and no readable answer came (a time-out, a dropped connection, a
                     // gateway's page): the server may have saved it, so read back before sending it again
    };

    bool accepted = false;
    QString message;
    // The server's own words: the reply's "message" text, trimmed (that of the made-up answer
    // of an accepted reply without JSON); empty when it said nothing.
    QString serverMessage;
    QJsonObject reply; // the decoded reply, or the made-up answer of an accepted reply without JSON
    int status = 0;    // HTTP status; 0 when no reply came
    Delivery delivery = Delivery::Answered;
    // For an unconfirmed write: what reading the clinic records back found.
    enum class Check { NotDone, Saved, NotSaved, Unknown };
    Check check = Check::NotDone;

    explicit operator bool() const { return accepted; }
    bool whatsAppSent() const { return reply.value(QStringLiteral("whatsapp_sent")) == QJsonValue(true); }
    bool unconfirmed() const { return delivery == Delivery::Unconfirmed; }
    bool neverSent() const { return delivery == Delivery::NotSent; }
    bool refused() const { return delivery == Delivery::Answered && !accepted; }
    // For a screen whose text is fixed: the server's own words when it sent some, else `fixed`;
    // a write that got no answer says so instead.
    QString messageOr(const QString &fixed) const
    {
        if (delivery != Delivery::Answered)
            return message;
        return serverMessage.isEmpty() ? fixed : serverMessage;
    }

    // An unconfirmed write after the clinic records were read back: `saved` is what they show,
    // nullopt when they could not be read. Saved reads as accepted, so the screen moves on.
    WriteResult checked(std::optional<bool> saved) const
    {
        WriteResult r = *this;
        if (!saved) {
            r.check = Check::Unknown;
            r.message = ApiText::uncheckable;
            return r;
        }
        r.accepted = *saved;
        r.check = *saved ? Check::Saved : Check::NotSaved;
        r.message = *saved ? ApiText::checkedSaved : ApiText::checkedNotSaved;
        return r;
    }

    // Not accepted: refused when a status came, else nothing was sent (a check before sending).
    static WriteResult failed(const QString &message, int status = 0)
    {
        WriteResult r;
        r.message = message;
        r.status = status;
        r.delivery = status ? Delivery::Answered : Delivery::NotSent;
        return r;
    }
    // Went out, and nothing says whether the server took it.
    static WriteResult notConfirmed(int status = 0)
    {
        WriteResult r;
        r.message = ApiText::unconfirmed;
        r.status = status;
        r.delivery = Delivery::Unconfirmed;
        return r;
    }
};
