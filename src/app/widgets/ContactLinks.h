#pragma once
// Opening a patient's chat or telephone link from any screen. A mobile number without digits
// opens nothing and says so; a link the system cannot open says so too.

#include <QString>

class AppContext;

namespace ContactLinks {

inline const QString noMobileText = QStringLiteral("This patient has no mobile number.");
inline const QString chatFailedText = QStringLiteral("WhatsApp could not be opened on this computer.");
inline const QString callFailedText = QStringLiteral("Calls could not be opened on this computer.");

// The click-to-chat link of the number, with text when given. False when nothing opened.
bool openChat(AppContext *ctx, const QString &mobile, const QString &text = {});
// The tel: link of the number.
bool call(AppContext *ctx, const QString &mobile);

} // namespace ContactLinks
