#pragma once
// The server's three WhatsApp sender accounts, as its status reply gives them.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One sender account. Values are read as text whatever their JSON type; a key holding no
// object reads as an empty account.
struct SenderAccount
{
    QString state;    // "status"; empty when missing
    QString qr;       // "qr": a data URL whose part after the last "," is the base64 picture
    bool hasInfo = false;
    QString name;     // "info" "name"; empty when missing
    QString phone;    // "info" "phone"; empty when missing
    QString platform; // "info" "platform"; "android" when missing

    // Longer QR texts are not decoded (a pairing code is a few kilobytes).
    static constexpr qsizetype maxQrText = 256 * 1024;

    bool isReady() const { return state == QLatin1String("ready"); }
    // "Connected", "Scan QR", "Logging in...", "Offline" (missing, empty or "Unknown"), else
    // the state with every "_" as a blank.
    QString label() const;
    // The picture's bytes while the account waits for a scan; none when there is no QR, it
    // is too long, or its base64 is broken.
    std::optional<QByteArray> qrPicture() const;
};

struct WhatsAppStatus
{
    struct Client
    {
        QString key;      // "morning", "evening", "courier"
        QString title;    // "Morning Shift"
        QString subtitle; // the shift hours or the account's purpose
        QString choice;   // the "Send Via Client" text that sends this key
    };
    // In the order the page shows them.
    static const QList<Client> &clients();
    // The choice that sends no client: the server routes by itself.
    static QString autoRouteChoice();
    // The client key a choice sends; none for the automatic routing or an unknown text.
    static std::optional<QString> clientFor(const QString &choice);

    QJsonObject raw;
    SenderAccount account(const QString &key) const;

    // Nullopt when an account is there in the wrong shape (no object, a "status" or "qr" that
    // is no text, an "info" that is no object): such a reply says nothing of the accounts, so
    // the status held before stands.
    static std::optional<WhatsAppStatus> fromJson(const QJsonObject &reply, QString *error = nullptr);
    static SenderAccount accountFromJson(const QJsonValue &value);
};
