/*
 * Reads values from a case record that may be flat or grouped. The OrNull readers keep null and
 * missing apart from empty text, while the plain readers fold both to empty.
 */
#include "models/CaseRecord.h"

#include "models/JsonRead.h"

std::optional<QString> CaseRecord::textOf(const QJsonValue &v)
{
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    return JsonRead::textForm(v);
}

QJsonObject CaseRecord::group(const QString &name) const
{
    const QJsonValue g = m.value(name);
    // A group that is absent or is not an object reads as an empty map, so every lookup in it
    // finds nothing.
    return g.isObject() ? g.toObject() : QJsonObject{};
}

std::optional<QString> CaseRecord::inGroupOrNull(const QString &name, const QString &key) const
{
    return textOf(group(name).value(key));
}

QString CaseRecord::inGroup(const QString &name, const QString &key) const { return inGroupOrNull(name, key).value_or(QString()); }

std::optional<QString> CaseRecord::topOrNull(const QString &key) const { return textOf(m.value(key)); }

QString CaseRecord::top(const QString &key) const { return topOrNull(key).value_or(QString()); }

QString CaseRecord::grouped(const QString &name, const QString &key) const
{
    // A null or missing value inside the group counts as absent, so the top-level key is tried
    // next.
    if (auto v = inGroupOrNull(name, key))
        return *v;
    return top(key);
}
