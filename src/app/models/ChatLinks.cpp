/*
 * Builds click-to-chat and tel: links from a mobile number, leaving it to Format to extract and
 * shape the digits.
 */
#include "models/ChatLinks.h"

#include "models/Format.h"

#include <QUrl>

namespace ChatLinks {

QString chatHost()
{
    QString host = qEnvironmentVariable("HALVENOR_WHATSAPP_CHAT_URL").trimmed();
    if (host.isEmpty())
        host = QStringLiteral("https://wa.me");
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

QString encodeComponent(const QString &text)
{
    // The second argument lists the characters kept as they are, besides the ones QUrl already
    // leaves unencoded.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}

std::optional<QString> whatsApp(const QString &mobile, const QString &text)
{
    // A number without digits gives no link, even when a text is given.
    if (Format::mobileDigits(mobile).isEmpty())
        return std::nullopt;
    QString link = chatHost() + QLatin1Char('/') + Format::whatsAppNumber(mobile);
    if (!text.isEmpty())
        link += QStringLiteral("?text=") + encodeComponent(text);
    return link;
}

std::optional<QString> telephone(const QString &mobile)
{
    const QString digits = Format::mobileDigits(mobile);
    if (digits.isEmpty())
        return std::nullopt;
    return QStringLiteral("tel:") + digits;
}

} // namespace ChatLinks
