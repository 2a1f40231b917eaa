#pragma once
// The reading rules every record reader uses. Replies are lenient about missing keys
// (each field has a default) and strict about types: a value of the wrong JSON type
// throws JsonRead::Error. The throwing helpers are only for readers; the records'
// public fromJson/listFromJson catch it (JsonRead::guarded) and answer std::nullopt,
// so nothing thrown here leaves the model layer.
//
// "Missing" below means the key is absent or its value is JSON null.
// Qt's JSON parser stores 7.0 as the integer 7, so integral numbers always count as
// integers; a real where an integer belongs cannot be told apart.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <initializer_list>
#include <optional>
#include <utility>

namespace JsonRead {

// A value of the wrong JSON type, or a required value missing.
class Error : public std::exception
{
public:
    explicit Error(QString message);
    const char *what() const noexcept override { return utf8.constData(); }
    const QString &message() const { return text; }

private:
    QString text;
    QByteArray utf8;
};

bool isMissing(const QJsonValue &v);

// The text form of any value: a string as it is, 12 as "12", 12.5 as "12.5",
// true as "true", null or absent as "null", arrays and objects as compact JSON.
QString textForm(const QJsonValue &v);

// "id text": any value in its text form; missing gives "null".
QString idText(const QJsonObject &o, const QString &key);
// "text": a string; missing gives the default; anything else throws.
QString text(const QJsonObject &o, const QString &key, const QString &def = {});
// "required text": a string; anything else, missing included, throws.
QString requiredText(const QJsonObject &o, const QString &key);
// "text or null": a string or nullopt when missing; anything else throws.
std::optional<QString> textOrNull(const QJsonObject &o, const QString &key);
// "text form or null": any value in its text form; nullopt when missing.
std::optional<QString> textFormOrNull(const QJsonObject &o, const QString &key);
std::optional<QString> textFormOrNull(const QJsonValue &v);
// The text form of `key`, or `def` when it is missing or null.
QString textFormOr(const QJsonObject &o, const QString &key, const QString &def = {});
// "integer": a JSON integer within int; missing gives the default; a string, a
// fractional number or anything else throws.
int integer(const QJsonObject &o, const QString &key, int def);
// "integer from any": the text form parsed as a decimal integer (optional sign,
// surrounding blanks ignored); the default when missing or when it does not parse.
int integerFromAny(const QJsonObject &o, const QString &key, int def);
int integerFromAny(const QJsonValue &v, int def);
// "flag": a JSON boolean; missing gives false; 1, 0, "true" and the rest throw.
bool flag(const QJsonObject &o, const QString &key);
// "decimal from any": the text form parsed as a finite decimal number; the default
// when missing or when it does not parse (NaN and infinities do not parse).
double decimalFromAny(const QJsonObject &o, const QString &key, double def);
double decimalFromAny(const QJsonValue &v, double def);
// "date-time": a string parsed as ISO 8601; missing or unparsable gives the current
// local time; a value that is not a string throws.
QDateTime dateTime(const QJsonObject &o, const QString &key);
// "object" / "array": missing gives an empty one; anything else throws.
QJsonObject object(const QJsonObject &o, const QString &key);
QJsonArray array(const QJsonObject &o, const QString &key);
// The same, but missing throws too.
QJsonObject requiredObject(const QJsonObject &o, const QString &key);
// The value must be an object (a list entry, a whole reply); anything else throws.
QJsonObject asObject(const QJsonValue &v, const QString &what);
// The first of the keys whose value is not missing; undefined when none is.
QJsonValue firstNonNull(const QJsonObject &o, std::initializer_list<QString> keys);

// Text helpers shared with screens.
// A decimal integer text (optional sign, surrounding blanks ignored) that fits in qint64.
std::optional<qint64> parseInteger(const QString &text);
// A finite decimal number text ("20", "140.50", "-.5", "1e3"; surrounding blanks ignored).
std::optional<double> parseDecimal(const QString &text);
// ISO 8601 date or date-time: "2024-05-01", "2024-05-01 10:30", "2024-05-01T10:30:00.250",
// each optionally followed by "Z" or an offset such as "+05:30". With a zone the result
// is in UTC, without one it is local time. nullopt when the text is no such date.
std::optional<QDateTime> parseIsoDateTime(const QString &text);
// The same, on UTF-8 text.
std::optional<QDateTime> parseIsoDateTime(QByteArrayView utf8);

// Runs a throwing reader; JsonRead::Error (or any other std::exception) becomes
// nullopt, with its text in *error when asked for.
template <class F>
auto guarded(F &&read, QString *error = nullptr) -> std::optional<decltype(read())>
{
    try {
        return read();
    } catch (const Error &e) {
        if (error)
            *error = e.message();
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

// Reads every entry of a required array, in order, each of which must be an object.
// One entry that fails throws, so the whole list is unreadable.
template <class T, class F>
QList<T> listOf(const QJsonValue &v, const QString &what, F &&readEntry)
{
    if (!v.isArray())
        throw Error(what + QStringLiteral(": expected an array"));
    const QJsonArray arr = v.toArray();
    QList<T> out;
    out.reserve(arr.size());
    for (qsizetype i = 0; i < arr.size(); ++i)
        out.append(readEntry(asObject(arr.at(i), what + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'))));
    return out;
}

} // namespace JsonRead
