/*
 * Reads report figures from a JSON object by key, lenient about absence and strict about type. A
 * key that JsonRead::isMissing rejects gives 0, "0" or an empty map. A value of the wrong kind
 * throws JsonRead::Error naming the key, so the enclosing reply does not read.
 */
#include "models/ReportValues.h"

#include "models/JsonRead.h"

#include <cmath>

namespace ReportValues {

double amount(const QJsonObject &o, const QString &key, const QString &where)
{
    const QJsonValue v = o.value(key);
    if (JsonRead::isMissing(v))
        return 0;
    // A number that is not finite is refused here and also fails the string test, so it ends in
    // the throw.
    if (v.isDouble() && std::isfinite(v.toDouble()))
        return v.toDouble();
    if (v.isString())
        if (const std::optional<double> parsed = JsonRead::parseDecimal(v.toString()))
            return *parsed;
    throw JsonRead::Error(where + key + QStringLiteral(": expected an amount"));
}

qint64 count(const QJsonObject &o, const QString &key, const QString &where)
{
    const QJsonValue v = o.value(key);
    if (JsonRead::isMissing(v))
        return 0;
    if (v.isDouble()) {
        const double d = v.toDouble();
        // 9.0e15 stays under 2^53 (about 9.007e15), below which every whole double is exact, so
        // the cast loses nothing. For example, 3.0 reads 3, while 3.5 and 1e16 throw.
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 9.0e15)
            return qint64(d);
    } else if (v.isString()) {
        if (const std::optional<qint64> parsed = JsonRead::parseInteger(v.toString()))
            return *parsed;
    }
    throw JsonRead::Error(where + key + QStringLiteral(": expected a whole number"));
}

QString shownCount(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (JsonRead::isMissing(v))
        return QStringLiteral("0");
    if (v.isDouble() || v.isString())
        return JsonRead::textForm(v);
    throw JsonRead::Error(key + QStringLiteral(": expected a number or a text"));
}

QJsonObject optionalObject(const QJsonObject &o, const QString &key, const QString &where)
{
    const QJsonValue v = o.value(key);
    if (JsonRead::isMissing(v))
        return {};
    // Arrays, texts, numbers and booleans all throw here; only a missing value gives the empty
    // map.
    if (!v.isObject())
        throw JsonRead::Error(where + key + QStringLiteral(": expected an object"));
    return v.toObject();
}

} // namespace ReportValues
