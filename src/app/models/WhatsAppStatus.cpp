/*
 * Reads the server's WhatsApp status reply and turns each sender account into what the page shows.
 * fromJson only checks the shape of each known client's entry and keeps the whole reply in raw.
 * account() later reads one key out of raw through accountFromJson, so the values are read again
 * on every call rather than stored. The client table ties each key to its title and to the "Send
 * Via Client" text that clientFor maps back to that key.
 */
#include "models/WhatsAppStatus.h"

#include "models/JsonRead.h"

QString SenderAccount::label() const
{
    // The known states are tested before the fallback, so only a state outside this list reaches
    // the underscore replacement.
    if (state.isEmpty() || state == QLatin1String("Unknown"))
        return QStringLiteral("Offline");
    if (state == QLatin1String("ready"))
        return QStringLiteral("Connected");
    if (state == QLatin1String("qr_ready"))
        return QStringLiteral("Scan QR");
    if (state == QLatin1String("authenticating"))
        return QStringLiteral("Logging in...");
    // replace() changes the string it is called on, and state is const inside this const method,
    // hence the copy; e.g. "some_state" shows as "some state".
    QString shown = state;
    return shown.replace(QLatin1Char('_'), QLatin1Char(' '));
}

std::optional<QByteArray> SenderAccount::qrPicture() const
{
    // Only an account waiting for a scan has a picture; the size check comes first, so an
    // oversized text is never searched or decoded.
    if (state != QLatin1String("qr_ready") || qr.size() > maxQrText)
        return std::nullopt;
    // The picture is the text after the last comma of the data URL; a text without any comma
    // yields nothing.
    const qsizetype comma = qr.lastIndexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    const QByteArray encoded = qr.mid(comma + 1).trimmed().toLatin1();
    if (encoded.isEmpty())
        return std::nullopt;
    // AbortOnBase64DecodingErrors makes an invalid character fail the whole decode instead of
    // being skipped; an empty result is refused as well.
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

const QList<WhatsAppStatus::Client> &WhatsAppStatus::clients()
{
    // Built once on first call; this order is the page's order and also the order in which
    // fromJson checks the accounts.
    static const QList<Client> list{
        {QStringLiteral("morning"), QStringLiteral("Morning Shift"), QStringLiteral("Shift hours: 8:00 AM - 3:50 PM IST"),
         QStringLiteral("Morning Shift Account")},
        {QStringLiteral("evening"), QStringLiteral("Evening Shift"), QStringLiteral("Shift hours: 4:00 PM - 7:50 AM IST"),
         QStringLiteral("Evening Shift Account")},
        {QStringLiteral("courier"), QStringLiteral("Courier Dispatch"),
         QStringLiteral("Dispatches & courier notification orders"), QStringLiteral("Courier Dispatch Account")},
    };
    return list;
}

QString WhatsAppStatus::autoRouteChoice() { return QStringLiteral("Auto-Route (Based on Time/Type)"); }

std::optional<QString> WhatsAppStatus::clientFor(const QString &choice)
{
    // The choice must equal a client's text exactly; the auto-route text matches no entry, so it
    // yields nullopt like any unknown text.
    for (const Client &c : clients())
        if (c.choice == choice)
            return c.key;
    return std::nullopt;
}

SenderAccount WhatsAppStatus::accountFromJson(const QJsonValue &value)
{
    SenderAccount a;
    // Set before the object check so it survives when the value is no object, when there is no
    // "info", or when "info" has no "platform".
    a.platform = QStringLiteral("android");
    if (!value.isObject())
        return a;
    const QJsonObject o = value.toObject();
    a.state = JsonRead::textFormOr(o, QStringLiteral("status"));
    a.qr = JsonRead::textFormOr(o, QStringLiteral("qr"));
    const QJsonValue info = o.value(QStringLiteral("info"));
    if (info.isObject()) {
        const QJsonObject i = info.toObject();
        // hasInfo tells an "info" object apart from a missing one, even when the object holds no
        // name or phone.
        a.hasInfo = true;
        a.name = JsonRead::textFormOr(i, QStringLiteral("name"));
        a.phone = JsonRead::textFormOr(i, QStringLiteral("phone"));
        a.platform = JsonRead::textFormOr(i, QStringLiteral("platform"), a.platform);
    }
    return a;
}

// A key the reply lacks gives an undefined QJsonValue, which accountFromJson turns into an empty
// account with platform "android".
SenderAccount WhatsAppStatus::account(const QString &key) const { return accountFromJson(raw.value(key)); }

std::optional<WhatsAppStatus> WhatsAppStatus::fromJson(const QJsonObject &reply, QString *error)
{
    // Writes the message only when the caller passed somewhere to put it.
    auto wrong = [error](const QString &what) -> std::optional<WhatsAppStatus> {
        if (error)
            *error = what;
        return std::nullopt;
    };
    // Only the three client keys are checked; any other key stays in raw untouched. A missing
    // account is passed over, and the first badly shaped one ends the check with a message naming
    // it, e.g. "morning.qr": expected a string.
    for (const Client &c : clients()) {
        const QJsonValue account = reply.value(c.key);
        if (JsonRead::isMissing(account))
            continue;
        if (!account.isObject())
            return wrong(QStringLiteral("\"") + c.key + QStringLiteral("\": expected an object"));
        const QJsonObject o = account.toObject();
        // "status" and "qr" may be absent, but when present they must be JSON strings.
        for (const char *key : {"status", "qr"}) {
            const QJsonValue v = o.value(QLatin1String(key));
            if (!JsonRead::isMissing(v) && !v.isString())
                return wrong(QStringLiteral("\"") + c.key + QStringLiteral(".") + QLatin1String(key)
                             + QStringLiteral("\": expected a string"));
        }
        const QJsonValue info = o.value(QStringLiteral("info"));
        if (!JsonRead::isMissing(info) && !info.isObject())
            return wrong(QStringLiteral("\"") + c.key + QStringLiteral(".info\": expected an object"));
    }
    // Nothing is parsed into fields here; raw keeps the reply and account() reads from it on
    // demand.
    WhatsAppStatus s;
    s.raw = reply;
    return s;
}
