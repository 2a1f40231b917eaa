#pragma once
// Strict readers of report figures, shared by the report records: an amount is a JSON number
// or a text that reads as one, a count a whole number (or its text); missing or null is 0;
// anything else throws JsonRead::Error, so the reply does not read.

#include <QJsonObject>
#include <QString>

namespace ReportValues {

double amount(const QJsonObject &o, const QString &key, const QString &where);
qint64 count(const QJsonObject &o, const QString &key, const QString &where);
// A figure shown as sent: a number in its text form, a text as it is; "0" when missing.
QString shownCount(const QJsonObject &o, const QString &key);
// A map that may be absent (empty) or null (empty); anything else throws.
QJsonObject optionalObject(const QJsonObject &o, const QString &key, const QString &where);

} // namespace ReportValues
