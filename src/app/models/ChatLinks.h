#pragma once
// Click-to-chat and telephone links for a patient's mobile number. Links carry only the
// digits of the number; a number without digits gives no link at all.

#include <QString>

#include <optional>

namespace ChatLinks {

// The public address of WhatsApp's click-to-chat service: HALVENOR_WHATSAPP_CHAT_URL,
// else "https://wa.me".
QString chatHost();

// Percent-encodes a text as a URI component: UTF-8, everything but the letters, the
// digits and - _ . ! ~ * ' ( ) as %XX with upper-case hex.
QString encodeComponent(const QString &text);

// host + "/91" + digits [+ "?text=" + the encoded text].
std::optional<QString> whatsApp(const QString &mobile, const QString &text = {});
// "tel:" + digits, as stored: a number saved with its country code keeps it, one without
// gets none added.
std::optional<QString> telephone(const QString &mobile);

} // namespace ChatLinks
