/*
 * Formats money, decimals, dates, JSON ids, mobile numbers and search text as plain strings,
 * keeping no state beyond two function-local statics. Each money formatter goes through magnitude,
 * which turns non-finite input into zero, rounds to two decimals and decides the sign after
 * rounding. The grouped forms then pass those digits through groupIndian, and the minus goes back
 * in front, ahead of the symbol in the rupee forms. All dates go through one en_US locale, so
 * month names and AM/PM do not follow the system locale.
 */
#include "models/Format.h"

#include "models/JsonRead.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace Format {

namespace {

const QLocale &english()
{
    // Built once, on the first call; the language runs this initialisation only once even when
    // several threads reach it.
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

// Two decimals of |amount| and whether a minus belongs in front; a value that rounds
// to zero has none.
std::pair<QString, bool> magnitude(double amount)
{
    amount = finiteOrZero(amount);
    QString digits = QString::number(std::fabs(amount), 'f', 2);
    // The sign is judged after rounding: -0.004 gives the digits "0.00" and no minus, so "-0.00"
    // is never produced.
    const bool negative = amount < 0 && digits != QLatin1String("0.00");
    return {digits, negative};
}

// Takes the "d+.dd" text made by magnitude, where the dot is always present. For "1234567.50": out
// starts as "567" and whole becomes "1234"; the loop makes "34,567" and leaves "12"; the last
// prepend gives "12,34,567.50".
QString groupIndian(const QString &twoDecimalDigits)
{
    const qsizetype dot = twoDecimalDigits.indexOf(QLatin1Char('.'));
    QString whole = twoDecimalDigits.left(dot);
    const QString fraction = twoDecimalDigits.mid(dot);
    if (whole.size() <= 3)
        return whole + fraction;
    QString out = whole.right(3);
    whole.chop(3);
    // Pairs are taken while more than two digits remain, so the leftmost group has one or two
    // digits and is never empty.
    while (whole.size() > 2) {
        out.prepend(whole.right(2) + QLatin1Char(','));
        whole.chop(2);
    }
    out.prepend(whole + QLatin1Char(','));
    return out + fraction;
}

} // namespace

QString twoDecimals(double amount)
{
    const auto [digits, negative] = magnitude(amount);
    return negative ? QLatin1Char('-') + digits : digits;
}

QString rupees(double amount, const QString &symbol)
{
    const auto [digits, negative] = magnitude(amount);
    return (negative ? QStringLiteral("-") : QString()) + symbol + digits;
}

QString indianGrouped(double amount)
{
    const auto [digits, negative] = magnitude(amount);
    const QString grouped = groupIndian(digits);
    return negative ? QLatin1Char('-') + grouped : grouped;
}

QString rupeesGrouped(double amount, const QString &symbol)
{
    const auto [digits, negative] = magnitude(amount);
    return (negative ? QStringLiteral("-") : QString()) + symbol + groupIndian(digits);
}

QString shortestDecimal(double value)
{
    value = finiteOrZero(value);
    // -0.0 also compares equal to 0, so it is written "0.0" with no sign.
    if (value == 0)
        return QStringLiteral("0.0");
    const double a = std::fabs(value);
    // Very large or very small magnitudes keep the exponent form, which gets no ".0" added.
    if (a >= 1e21 || a < 1e-6)
        return QString::number(value, 'e', QLocale::FloatingPointShortest);
    QString s = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // The fixed shortest form of a whole number has no dot: 20 gives "20", which becomes "20.0".
    if (!s.contains(QLatin1Char('.')))
        s += QStringLiteral(".0");
    return s;
}

QString enUs(const QDateTime &dt, const QString &qtPattern)
{
    return english().toString(dt, qtPattern);
}

QString dateDdMmmYyyy(const QDateTime &dt) { return enUs(dt, QStringLiteral("dd MMM yyyy")); }
QString dateDdMmmYyyy(const QDate &d) { return english().toString(d, QStringLiteral("dd MMM yyyy")); }
QString dateDMmmYyyy(const QDateTime &dt) { return enUs(dt, QStringLiteral("d MMM yyyy")); }
QString dateDdMmm(const QDateTime &dt) { return enUs(dt, QStringLiteral("dd MMM")); }
QString dateDdMmYyyy(const QDateTime &dt) { return enUs(dt, QStringLiteral("dd-MM-yyyy")); }
QString dateDdMmYyyy(const QDate &d) { return english().toString(d, QStringLiteral("dd-MM-yyyy")); }
QString dateSlashed(const QDateTime &dt) { return enUs(dt, QStringLiteral("dd/MM/yyyy")); }
QString dateSlashed(const QDate &d) { return english().toString(d, QStringLiteral("dd/MM/yyyy")); }
QString dateDMmmmYyyy(const QDateTime &dt) { return enUs(dt, QStringLiteral("d MMMM yyyy")); }
QString dateDMmmmYyyy(const QDate &d) { return english().toString(d, QStringLiteral("d MMMM yyyy")); }
QString dateLong(const QDateTime &dt) { return enUs(dt, QStringLiteral("dddd, d MMMM yyyy")); }
QString dateLong(const QDate &d) { return english().toString(d, QStringLiteral("dddd, d MMMM yyyy")); }
QString formatDateBox(const QDateTime &dt) { return enUs(dt, QStringLiteral("dd-MM-yyyy")); }
QString formatDateText(const QDateTime &dt) { return enUs(dt, QStringLiteral("d MMMM yyyy")); }
QString time12h(const QDateTime &dt) { return enUs(dt, QStringLiteral("hh:mm AP")); }
QString dateTime12h(const QDateTime &dt) { return enUs(dt, QStringLiteral("dd MMM yyyy, hh:mm AP")); }
QString requestDate(const QDateTime &dt) { return enUs(dt, QStringLiteral("yyyy-MM-dd")); }
QString requestDate(const QDate &d) { return english().toString(d, QStringLiteral("yyyy-MM-dd")); }

QJsonValue jsonId(const QString &id)
{
    // Whole texts only: " 15" is not the id 15.
    if (id.trimmed() != id)
        return id;
    const auto n = JsonRead::parseInteger(id);
    // Up to 2^53 every integer fits a double exactly, so "9007199254740993" (2^53 + 1) stays text.
    // parseInteger accepts a leading sign, so "+15" also becomes 15.
    constexpr qint64 exactLimit = qint64(1) << 53;
    if (n && *n <= exactLimit && *n >= -exactLimit)
        return QJsonValue(*n);
    return id;
}

QString displayMobile(const QString &mobile)
{
    return QStringLiteral("+91 ") + mobile;
}

QString mobileDigits(const QString &mobile)
{
    QString out;
    for (const QChar c : mobile)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

QString whatsAppNumber(const QString &mobile)
{
    return QStringLiteral("91") + mobileDigits(mobile);
}

QString cleanSearchQuery(const QString &query)
{
    QString out;
    out.reserve(query.size());
    for (const QChar c : query) {
        const char16_t u = c.unicode();
        // Only ASCII letters and digits are kept, so accented letters are dropped. Any Unicode
        // space passes isSpace and stays in place unless trimmed at the ends.
        const bool asciiWord = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
        if (asciiWord || c.isSpace())
            out += c;
    }
    return out.trimmed();
}

bool isMobileNumber(const QString &text)
{
    // Anchored at both ends, so "+919876543210" or a number with spaces does not match.
    static const QRegularExpression tenDigits(QStringLiteral("^[0-9]{10}$"));
    return tenDigits.match(text).hasMatch();
}

bool isEmailAddress(const QString &text)
{
    // Every domain label excludes dots, so "a@b..c" and "a@.b" fail, while the part before "@" may
    // contain dots.
    static const QRegularExpression address(QStringLiteral("^[^@\\s]+@[^@\\s.]+(\\.[^@\\s.]+)+$"));
    return address.match(text).hasMatch();
}

} // namespace Format
