#include "models/JsonRead.h"

#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace JsonRead {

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
    if (!std::isfinite(d) || std::trunc(d) != d)
        return std::nullopt;
    // 2^63 itself is not representable; toInteger answers the default then.
    if (d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        return std::nullopt;
    return v.toInteger();
}

} // namespace

bool isMissing(const QJsonValue &v)
{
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
    return QStringLiteral("null");
}

QString idText(const QJsonObject &o, const QString &key)
{
    return textForm(o.value(key));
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
    if (isMissing(v))
        return QDateTime::currentDateTime();
    if (!v.isString())
        wrongType(key, QStringLiteral("a date-time string"), v);
    return parseIsoDateTime(v.toString()).value_or(QDateTime::currentDateTime());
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

QJsonArray requiredArray(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (!v.isArray())
        wrongType(key, QStringLiteral("an array"), v);
    return v.toArray();
}

QJsonObject asObject(const QJsonValue &v, const QString &what)
{
    if (!v.isObject())
        wrongType(what, QStringLiteral("an object"), v);
    return v.toObject();
}

QJsonValue firstNonNull(const QJsonObject &o, std::initializer_list<QString> keys)
{
    for (const QString &key : keys) {
        const QJsonValue v = o.value(key);
        if (!isMissing(v))
            return v;
    }
    return QJsonValue(QJsonValue::Undefined);
}

std::optional<qint64> parseInteger(const QString &text)
{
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
    static const QRegularExpression re(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<QDateTime> parseIsoDateTime(const QString &text)
{
    // Extended format only: yyyy-MM-dd, then optionally " " or "T", HH:mm[:ss[.fff]], zone.
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})"
        "(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?"
        " ?(?:([zZ])|([+-])(\\d{2})(?::?(\\d{2}))?)?)?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (m.hasCaptured(4)) {
        int ms = 0;
        if (m.hasCaptured(7))
            ms = m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.hasCaptured(6) ? m.captured(6).toInt() : 0, ms);
        if (!time.isValid())
            return std::nullopt;
    }
    const bool utc = m.hasCaptured(8);
    const bool offset = m.hasCaptured(9);
    if (!utc && !offset) {
        const QDateTime local(date, time, Qt::LocalTime);
        if (!local.isValid())
            return std::nullopt;
        return local;
    }
    QDateTime result(date, time, Qt::UTC);
    if (offset) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.hasCaptured(11) ? m.captured(11).toInt() : 0;
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        const int seconds = (hours * 3600 + minutes * 60) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
        result = result.addSecs(-seconds);
    }
    if (!result.isValid())
        return std::nullopt;
    return result;
}

} // namespace JsonRead
