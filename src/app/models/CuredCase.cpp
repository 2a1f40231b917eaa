#include "models/CuredCase.h"

#include "models/JsonRead.h"

#include <QJsonArray>

namespace {

// A text, number or flag in its text form; missing, null, a list or a map give the default.
QString curedScalar(const QJsonObject &o, const QString &key, const QString &def = {})
{
    const QJsonValue v = o.value(key);
    if (v.isString() || v.isDouble() || v.isBool())
        return JsonRead::textForm(v);
    return def;
}

// Any value in its text form; none when missing or null.
std::optional<QString> curedShown(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (JsonRead::isMissing(v))
        return std::nullopt;
    return JsonRead::textForm(v);
}

// Each entry of a list key read as an object; a missing list is empty. Strict: a value that is
// no list, or an entry that is no object, throws. Lenient: they read as none and are left out.
template <class T, class F>
QList<T> curedRecords(const QJsonObject &o, const QString &key, F &&read, bool strict)
{
    const QJsonValue value = o.value(key);
    const QJsonArray list = strict ? JsonRead::array(o, key) : value.toArray();
    QList<T> out;
    out.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!strict && !list.at(i).isObject())
            continue;
        out.append(read(JsonRead::asObject(list.at(i), key + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'))));
    }
    return out;
}

CuredMedicine readCuredMedicine(const QJsonObject &m)
{
    return {curedScalar(m, QStringLiteral("name")), curedScalar(m, QStringLiteral("potency"), QStringLiteral("-")),
            curedScalar(m, QStringLiteral("dose"), QStringLiteral("-")), curedShown(m, QStringLiteral("days"))};
}

CuredRemedy readCuredRemedy(const QJsonObject &r)
{
    return {curedScalar(r, QStringLiteral("name")), curedShown(r, QStringLiteral("remarks"))};
}

CuredVisit readCuredVisit(const QJsonObject &o)
{
    CuredVisit v;
    v.date = curedShown(o, QStringLiteral("date"));
    v.branchName = curedScalar(o, QStringLiteral("branchName"), v.branchName);
    v.doctorName = curedScalar(o, QStringLiteral("doctorName"));
    v.diagnosis = curedScalar(o, QStringLiteral("diagnosis"));
    v.notes = curedScalar(o, QStringLiteral("notes"));
    v.advice = curedScalar(o, QStringLiteral("advice"));
    for (const QJsonValue &s : o.value(QStringLiteral("symptoms")).toArray())
        v.symptoms << JsonRead::textForm(s);
    v.medicines = curedRecords<CuredMedicine>(o, QStringLiteral("medicines"), readCuredMedicine, false);
    v.remedies = curedRecords<CuredRemedy>(o, QStringLiteral("remedies"), readCuredRemedy, false);
    return v;
}

CuredPatient readCuredPatient(const QJsonObject &o)
{
    CuredPatient p;
    p.name = curedScalar(o, QStringLiteral("name"));
    p.uhid = curedScalar(o, QStringLiteral("uhid"));
    p.mobile = curedScalar(o, QStringLiteral("mobile"));
    p.age = curedShown(o, QStringLiteral("age")).value_or(p.age);
    p.gender = curedScalar(o, QStringLiteral("gender"), p.gender);
    p.visits = curedRecords<CuredVisit>(o, QStringLiteral("visits"), readCuredVisit, true);
    p.raw = o;
    return p;
}

} // namespace

std::optional<CuredPatient> CuredPatient::fromJson(const QJsonValue &entry, QString *error)
{
    return JsonRead::guarded([&] { return readCuredPatient(JsonRead::asObject(entry, QStringLiteral("cured patient"))); }, error);
}

std::optional<QList<CuredPatient>> CuredPatient::listFromJson(const QJsonValue &array, QString *error)
{
    return JsonRead::guarded(
        [&] { return JsonRead::listOf<CuredPatient>(array, QStringLiteral("patients"), readCuredPatient); }, error);
}
