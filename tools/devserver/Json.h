#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Lenient readers for request values (forms send every value as text, JSON bodies
// send ids as numbers or texts) and the fixed text forms the client reads.
namespace Json {

// An integral id from a JSON number or a text holding a whole number.
std::optional<qint64> id(const QJsonValue &v);
// Text of a string or number; empty for anything else.
QString text(const QJsonValue &v);
// A finite number from a JSON number or a numeric text.
std::optional<double> number(const QJsonValue &v);
// true, 1, "1", "true" (any case).
bool flag(const QJsonValue &v);

QString isoNow();
QString iso(const QDateTime &t);
QDateTime parse(const QString &isoText);
QDate day(const QString &isoText);
// "yyyy-MM-dd" exactly, or an invalid date.
QDate parseDay(const QString &text);

QString dayMonthYear(const QDateTime &t);      // 05 Mar 2025
QString dayMonthYearTime(const QDateTime &t);  // 05 Mar 2025, 10:30 AM
QString clock(const QDateTime &t);             // 10:30 AM
QString rupees(double amount);                 // ₹1,23,456.50

// Resolves the seed's relative dates: "@day-3 10:30" becomes three days ago at 10:30
// (a date-time), "@day-1" yesterday (a date). Applied to every string in the tree.
QJsonValue resolveRelativeDates(const QJsonValue &v, const QDate &today);

}  // namespace Json
