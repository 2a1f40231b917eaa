#pragma once
// What a user reads of a text that joins outside words with others: lays the text out as a
// label draws it (its font, its width, a paragraph per line break) and checks that given
// pieces of it (a mobile number, a UHID, a date) read left to right, in order. A right-to-left
// override in a name that leaks into the rest of a line makes "9000000002" read "2000000009".
//
//   QVERIFY2(Harness::readsInOrder(label, {"9000000002", "Male", "30 Y"}), ...);
//   const QString why = Harness::readingOrderProblem(label, {"UHID:", "TARQ-26-12-138"});
//   QVERIFY2(why.isEmpty(), qPrintable(why));

#include "ClinicTestFixture.h"

#include <QFont>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class QLabel;

namespace Harness {

// The text a label paints now (an elided label's cut text), its font and the width it lays
// its lines out in (none for a label that does not wrap).
struct ShownText
{
    QString text;
    QFont font;
    qreal width = 0; // 0: one line per paragraph
};
ShownText shownText(const QLabel *label);

// Empty when every piece is found in the text, in the given order, and the characters of all
// the pieces, other than spaces, stand in reading order: each right of the one before on the
// same line, or on a later line. Otherwise what reads wrong, for QVERIFY2. A text that holds
// a control character other than a line break (drawn as a box) is wrong too.
QString readingOrderProblem(const ShownText &shown, const QStringList &pieces);
QString readingOrderProblem(const QLabel *label, const QStringList &pieces);
inline bool readsInOrder(const QLabel *label, const QStringList &pieces) { return readingOrderProblem(label, pieces).isEmpty(); }

// The first control character other than "\n" in text (C0, DEL or C1), or -1.
qsizetype firstControl(const QString &text);

// A name with right-to-left overrides (the last one left open) and Arabic letters: joined with
// other text without an isolate, it turns the rest of its line around ("2000000009 | pord").
inline const QString overrideName = QStringLiteral("Zara \u202Eroop kumar\u202C محمد علي \u202Edrop");
inline const QString overrideMobile = QStringLiteral("9000000002");
inline const QString overrideUhid = QStringLiteral("TARQ-26-12-138");

// The server's record of a patient of that name, mobile and UHID, with a bell (U+0007) in the
// address.
inline QJsonObject overridePatient(const QString &id)
{
    QJsonObject p = Json::patient(id, overrideName, overrideMobile);
    p[QStringLiteral("uhid")] = overrideUhid;
    p[QStringLiteral("address")] = QStringLiteral("12 MG Road\u0007, Pune");
    return p;
}

} // namespace Harness
