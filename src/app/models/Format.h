#pragma once
// Pure formatters shared by every screen: money, dates, ids in JSON bodies and mobile
// numbers. Dates use English (en_US) month and day names and AM/PM, and are written in
// the date-time's own zone (a UTC value is shown as UTC, a local one as local).

#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QString>

namespace Format {

// ---- Money (Indian rupees) ----
// Two decimals, no grouping: 1234.5 -> "1234.50", -5 -> "-5.00"; never "-0.00".
QString twoDecimals(double amount);
// The symbol before two decimals without grouping: rupees(1234.5) -> "₹1234.50",
// rupees(1234.5, "₹ ") -> "₹ 1234.50". A negative amount puts its minus before the
// symbol: "-₹5.00".
QString rupees(double amount, const QString &symbol = QStringLiteral("₹"));
// Indian digit grouping (the last three whole digits, then pairs) with two decimals:
// 123456.5 -> "1,23,456.50", 1234567.5 -> "12,34,567.50".
QString indianGrouped(double amount);
// The symbol before the grouped amount: rupeesGrouped(100000) -> "₹1,00,000.00",
// rupeesGrouped(100000, "₹ ") -> "₹ 1,00,000.00", rupeesGrouped(-1234.5) -> "-₹1,234.50".
QString rupeesGrouped(double amount, const QString &symbol = QStringLiteral("₹"));
// The shortest text that reads back as the same number, with at least one decimal:
// 20 -> "20.0", 12.5 -> "12.5", 0.1 -> "0.1", 1250 -> "1250.0".
QString shortestDecimal(double value);
// Non-finite amounts (which no reader produces) are written as 0.

// ---- Dates ----
QString dateDdMmmYyyy(const QDateTime &dt);        // "05 Mar 2025"
QString dateDdMmmYyyy(const QDate &d);
QString dateDMmmYyyy(const QDateTime &dt);         // "5 Mar 2025"
QString dateDdMmm(const QDateTime &dt);            // "05 Mar"
QString dateDdMmYyyy(const QDateTime &dt);         // "05-03-2025" (date boxes)
QString dateDdMmYyyy(const QDate &d);
QString dateSlashed(const QDateTime &dt);          // "05/03/2025"
QString dateSlashed(const QDate &d);
QString dateDMmmmYyyy(const QDateTime &dt);        // "5 March 2025"
QString dateDMmmmYyyy(const QDate &d);
QString dateLong(const QDateTime &dt);             // "Wednesday, 5 March 2025"
QString dateLong(const QDate &d);
QString time12h(const QDateTime &dt);              // "02:30 PM", "12:05 AM" ("hh:mm a")
// The front desk's date box and date line, also used by the closing and dispensing screens:
// formatDateBox -> "05-03-2026", formatDateText -> "5 March 2026".
QString formatDateBox(const QDateTime &dt);
QString formatDateText(const QDateTime &dt);
QString dateTime12h(const QDateTime &dt);          // "05 Mar 2025, 02:30 PM"
// The calendar day sent in requests: "2025-03-05".
QString requestDate(const QDateTime &dt);
QString requestDate(const QDate &d);
// Any other form, in en_US, with a Qt date-time pattern ("AP" for AM/PM).
QString enUs(const QDateTime &dt, const QString &qtPattern);

// ---- Ids in JSON bodies ----
// An id whose text is a whole number goes as a JSON number ("15" -> 15), any other
// id as text ("p_1718000000000"). Integers beyond 2^53, which a JSON number cannot
// carry exactly, stay text so the id is not altered.
QJsonValue jsonId(const QString &id);

// ---- Mobile numbers ----
// A stored ten-digit number as shown: "+91 9876543210" (prefixed as stored, even when it
// already carries a country code).
QString displayMobile(const QString &mobile);
// Only the digits, for telephone and chat links.
QString mobileDigits(const QString &mobile);
// The WhatsApp click-to-chat number: "91" and the digits.
QString whatsAppNumber(const QString &mobile);
// Exactly ten digits, as every form takes a mobile number.
bool isMobileNumber(const QString &text);
// name@domain.tld: one "@", no spaces, a dot inside the domain with a part on each side.
bool isEmailAddress(const QString &text);

// ---- Search text ----
// A patient search typed or spoken by a user as sent to the server: every character that
// is not an ASCII letter, digit, "_" or white space removed, then trimmed.
QString cleanSearchQuery(const QString &query);

} // namespace Format
