/*
 * Reads typed values out of Qt JSON objects for the model readers. The strict accessors return a
 * default for a null or absent key and throw Error with a message like "\"key\": expected X, got
 * Y" when the type is wrong. The *FromAny readers instead turn any value into text with textForm
 * and run the text parsers on it, so a number sent as a string reads like a number, and an
 * unreadable value falls back to the default. parseIsoDateTime is a hand-written reader that takes
 * a QString or raw UTF-8 bytes through the unit overloads, so reply bytes can be parsed without
 * first building a QString.
 */
#include "models/JsonRead.h"

#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace JsonRead {

// utf8 is filled from text, so text must be declared before utf8: members are initialised in
// declaration order, not in the order of this list.
Error::Error(QString message)
    : text(std::move(message))
    , utf8(text.toUtf8())
{
}

namespace {

QString typeName(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    // Undefined is what QJsonObject::value returns for an absent key, so a missing value reads as
    // "got nothing" in messages.
    return QStringLiteral("nothing");
}

[[noreturn]] void wrongType(const QString &key, const QString &expected, const QJsonValue &v)
{
    throw Error(QStringLiteral("\"%1\": expected %2, got %3").arg(key, expected, typeName(v)));
}

// The number as a qint64 when it is integral and representable exactly.
std::optional<qint64> exactInteger(const QJsonValue &v)
{
    const double d = v.toDouble();
    // Fractions and infinities are not integers: 2.5 gives nullopt.
    if (!std::isfinite(d) || std::trunc(d) != d)
        return std::nullopt;
    // 2^63 itself is not representable; toInteger answers the default then.
    if (d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        return std::nullopt;
    // Here d is integral and inside the qint64 range, so toInteger converts it instead of
    // returning its default.
    return v.toInteger();
}

} // namespace

bool isMissing(const QJsonValue &v)
{
    // An absent key reads as Undefined, so every accessor below treats null and absent alike.
    return v.isNull() || v.isUndefined();
}

QString textForm(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // Integral numbers print in full, with no exponent or ".0": 1e15 gives "1000000000000000"
        // rather than the 'g' form "1e+15".
        if (auto i = exactInteger(v))
            return QString::number(*i);
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // Null and Undefined both give the word "null", so idText of an absent id is the text "null",
    // not an empty string.
    return QStringLiteral("null");
}

QString idText(const QJsonObject &o, const QString &key)
{
    return textForm(o.value(key));
}

QString textFormOr(const QJsonObject &o, const QString &key, const QString &def)
{
    // Unlike text, any JSON type is accepted and converted by textForm; only a null or absent
    // value gives def.
    return textFormOrNull(o, key).value_or(def);
}

QString text(const QJsonObject &o, const QString &key, const QString &def)
{
    const QJsonValue v = o.value(key);
    if (isMissing(v))
        return def;
    if (!v.isString())
        wrongType(key, QStringLiteral("a string"), v);
    return v.toString();
}

QString requiredText(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    // No default: a value that is absent, null or not a string throws.
    if (!v.isString())
        wrongType(key, QStringLiteral("a string"), v);
    return v.toString();
}

std::optional<QString> textOrNull(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (isMissing(v))
        return std::nullopt;
    if (!v.isString())
        wrongType(key, QStringLiteral("a string or null"), v);
    return v.toString();
}

std::optional<QString> textFormOrNull(const QJsonValue &v)
{
    if (isMissing(v))
        return std::nullopt;
    return textForm(v);
}

std::optional<QString> textFormOrNull(const QJsonObject &o, const QString &key)
{
    return textFormOrNull(o.value(key));
}

int integer(const QJsonObject &o, const QString &key, int def)
{
    const QJsonValue v = o.value(key);
    if (isMissing(v))
        return def;
    // A non-number, a fraction such as 2.5, or a value outside int all fall through to the throw
    // below, which never returns.
    if (v.isDouble()) {
        const auto i = exactInteger(v);
        if (i && *i >= std::numeric_limits<int>::min() && *i <= std::numeric_limits<int>::max())
            return int(*i);
    }
    wrongType(key, QStringLiteral("an integer"), v);
}

int integerFromAny(const QJsonValue &v, int def)
{
    if (isMissing(v))
        return def;
    // Any type is turned into text first, so 42, "42" and " 42 " all give 42, while 42.5, "abc"
    // and true give def.
    const auto i = parseInteger(textForm(v));
    if (!i || *i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max())
        return def;
    return int(*i);
}

int integerFromAny(const QJsonObject &o, const QString &key, int def)
{
    return integerFromAny(o.value(key), def);
}

bool flag(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (isMissing(v))
        return false;
    if (!v.isBool())
        wrongType(key, QStringLiteral("a boolean"), v);
    return v.toBool();
}

double decimalFromAny(const QJsonValue &v, double def)
{
    if (isMissing(v))
        return def;
    // Finite numbers skip the trip through text. Strings such as "12.50" go through parseDecimal,
    // and anything it cannot read gives def.
    if (v.isDouble() && std::isfinite(v.toDouble()))
        return v.toDouble();
    return parseDecimal(textForm(v)).value_or(def);
}

double decimalFromAny(const QJsonObject &o, const QString &key, double def)
{
    return decimalFromAny(o.value(key), def);
}

QDateTime dateTime(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    // An absent or null value, like an unreadable one below, reads as the current time rather than
    // as an invalid date-time.
    if (isMissing(v))
        return QDateTime::currentDateTime();
    if (!v.isString())
        wrongType(key, QStringLiteral("a date-time string"), v);
    // Not value_or: the current time is only looked up when the text does not parse.
    if (auto parsed = parseIsoDateTime(v.toString()))
        return *parsed;
    return QDateTime::currentDateTime();
}

QJsonObject object(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (isMissing(v))
        return {};
    if (!v.isObject())
        wrongType(key, QStringLiteral("an object"), v);
    return v.toObject();
}

QJsonArray array(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (isMissing(v))
        return {};
    if (!v.isArray())
        wrongType(key, QStringLiteral("an array"), v);
    return v.toArray();
}

QJsonObject requiredObject(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (!v.isObject())
        wrongType(key, QStringLiteral("an object"), v);
    return v.toObject();
}

QJsonObject asObject(const QJsonValue &v, const QString &what)
{
    if (!v.isObject())
        wrongType(what, QStringLiteral("an object"), v);
    return v.toObject();
}

QJsonValue firstNonNull(const QJsonObject &o, std::initializer_list<QString> keys)
{
    // Keys are tried in the order given and the first present, non-null value wins. If none is
    // found, the result is Undefined, which isMissing treats as absent.
    for (const QString &key : keys) {
        const QJsonValue v = o.value(key);
        if (!isMissing(v))
            return v;
    }
    return QJsonValue(QJsonValue::Undefined);
}

std::optional<qint64> parseInteger(const QString &text)
{
    // After trimming, only an optional sign and digits may remain. toLongLong then rejects
    // anything beyond qint64, so "9223372036854775808" gives nullopt.
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

std::optional<double> parseDecimal(const QString &text)
{
    // Accepts forms such as "5", "5.", ".5" and "-1e3". Words such as "inf" or "nan" never reach
    // the C-locale conversion.
    static const QRegularExpression re(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    // "1e400" matches the pattern but overflows, so it is rejected here instead of being returned
    // as infinity.
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

namespace {

// The date reader works on UTF-16 and on UTF-8 text alike; only ASCII is ever accepted.
inline char16_t unit(QStringView t, qsizetype i) { return t[i].unicode(); }
// Each byte is widened on its own, so any non-ASCII byte becomes a unit of 0x80 or more, which no
// comparison below accepts.
inline char16_t unit(QByteArrayView t, qsizetype i) { return char16_t(static_cast<unsigned char>(t[i])); }

// Reads exactly `count` ASCII digits at `pos`; advances past them.
template <class View>
bool digits(View t, qsizetype &pos, int count, int &value)
{
    // The bounds are checked first, so a short tail fails instead of reading past the end.
    if (pos + count > t.size())
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = unit(t, pos + i);
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    pos += count;
    return true;
}

template <class View>
bool at(View t, qsizetype pos, char16_t c)
{
    // A position past the end gives false, so the reader can probe the next character without
    // checking bounds first.
    return pos < t.size() && unit(t, pos) == c;
}

template <class View>
std::optional<QDateTime> parseIso(View t)
{
    // Extended format only: yyyy-MM-dd, then optionally " " or "T", HH:mm[:ss[.fff]], then an
    // optional " " and zone (Z, ±HH, ±HHmm or ±HH:mm). Read by hand: a refresh reads thousands.
    qsizetype pos = 0;
    int year = 0, month = 0, day = 0;
    // Each step of the chain runs only after the one before it succeeds, so the pos++ inside a
    // failed test is never used, since the function returns at once.
    if (!digits(t, pos, 4, year) || !at(t, pos++, u'-') || !digits(t, pos, 2, month) || !at(t, pos++, u'-')
        || !digits(t, pos, 2, day))
        return std::nullopt;
    // QDate rejects days that do not exist: "2025-02-30" gives nullopt.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    bool utc = false;
    int offsetSign = 0, offsetHours = 0, offsetMinutes = 0;
    // Text that ends after the date means midnight, local time.
    if (pos < t.size()) {
        if (!at(t, pos, u' ') && !at(t, pos, u'T'))
            return std::nullopt;
        ++pos;
        int hour = 0, minute = 0, second = 0, ms = 0;
        if (!digits(t, pos, 2, hour) || !at(t, pos++, u':') || !digits(t, pos, 2, minute))
            return std::nullopt;
        if (at(t, pos, u':')) {
            ++pos;
            if (!digits(t, pos, 2, second))
                return std::nullopt;
            if (at(t, pos, u'.') || at(t, pos, u',')) {
                ++pos;
                const qsizetype first = pos;
                int digit = 0;
                // Every fraction digit is read, but only the first three count. ".5" gives 5,
                // padded to 500 below; ".123456" gives 123.
                while (pos < t.size() && digits(t, pos, 1, digit))
                    if (pos - first <= 3)
                        ms = ms * 10 + digit;
                if (pos == first)
                    return std::nullopt;
                for (qsizetype n = pos - first; n < 3; ++n)
                    ms *= 10;
            }
        }
        // One space is allowed before the zone, as in "10:00 +05:30".
        if (at(t, pos, u' '))
            ++pos;
        if (at(t, pos, u'z') || at(t, pos, u'Z')) {
            utc = true;
            ++pos;
        } else if (at(t, pos, u'+') || at(t, pos, u'-')) {
            offsetSign = at(t, pos, u'-') ? -1 : 1;
            ++pos;
            if (!digits(t, pos, 2, offsetHours))
                return std::nullopt;
            // An offset of only ±HH is allowed at the end of the text; anything after HH must be
            // two minute digits, with or without a colon.
            if (pos < t.size()) {
                if (at(t, pos, u':'))
                    ++pos;
                if (!digits(t, pos, 2, offsetMinutes))
                    return std::nullopt;
            }
        }
        // Any trailing text rejects the whole value.
        if (pos != t.size())
            return std::nullopt;
        time = QTime(hour, minute, second, ms);
        if (!time.isValid())
            return std::nullopt;
    }
    // With no zone the time is read as local. A wall time that a daylight-saving change skips is
    // invalid and is rejected.
    if (!utc && offsetSign == 0) {
        const QDateTime local(date, time, Qt::LocalTime);
        if (!local.isValid())
            return std::nullopt;
        return local;
    }
    QDateTime result(date, time, Qt::UTC);
    if (offsetSign != 0) {
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        // Subtracting the offset converts the time to UTC: "10:00+05:30" gives 04:30 UTC.
        result = result.addSecs(-offsetSign * (offsetHours * 3600 + offsetMinutes * 60));
    }
    if (!result.isValid())
        return std::nullopt;
    return result;
}

bool isAsciiBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

std::optional<QDateTime> parseIsoDateTime(const QString &text)
{
    // trimmed removes Unicode white space at both ends before parsing.
    return parseIso(QStringView(text).trimmed());
}

std::optional<QDateTime> parseIsoDateTime(QByteArrayView utf8)
{
    // Blanks outside ASCII (a no-break space) are trimmed as the UTF-16 reader does.
    if (!utf8.isEmpty() && (static_cast<unsigned char>(utf8.front()) >= 0x80
                            || static_cast<unsigned char>(utf8.back()) >= 0x80))
        return parseIsoDateTime(QString::fromUtf8(utf8));
    // ASCII blanks are trimmed by narrowing the view, without copying the bytes.
    while (!utf8.isEmpty() && isAsciiBlank(utf8.front()))
        utf8 = utf8.sliced(1);
    while (!utf8.isEmpty() && isAsciiBlank(utf8.back()))
        utf8.chop(1);
    return parseIso(utf8);
}

} // namespace JsonRead
