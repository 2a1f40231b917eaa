#pragma once
// Text that came from outside (a name, an address, a note, a server's message) as it is
// shown. What is sent to the server and kept in records stays as it was read; only what is
// drawn goes through here.

#include <QString>

namespace DisplayText {

// Without the control characters a font draws as boxes: C0 and C1 controls are dropped,
// except that a tab becomes a space and "\r\n", a lone "\r" and NEL become "\n".
QString cleaned(const QString &text);

// Cleaned and, when it holds anything that could turn the line around it (a right-to-left
// letter or digit, a direction mark, embedding, override or isolate), each of its lines
// wrapped in a first-strong isolate (U+2068 ... U+2069), with the isolates it opens or
// closes out of turn balanced. A name with an override then cannot reverse the mobile
// number or UHID it is joined with. Left-to-right text comes back only cleaned.
QString isolated(const QString &text);

} // namespace DisplayText
