/*
 * Reads symptom master entries, each of which must be a JSON object. It takes the id, the name and
 * the prescribed count in text form and keeps the full map in raw.
 */
#include "models/Symptom.h"

#include "models/JsonRead.h"

namespace {

Symptom readSymptom(const QJsonObject &o)
{
    Symptom s;
    s.id = JsonRead::textFormOrNull(o, QStringLiteral("id")).value_or(QString());
    s.name = JsonRead::textFormOrNull(o, QStringLiteral("name")).value_or(QString());
    // prescribed_count is tried before times_prescribed; an undefined result means neither held a
    // value, which shows as "0".
    const QJsonValue count = JsonRead::firstNonNull(o, {QStringLiteral("prescribed_count"), QStringLiteral("times_prescribed")});
    s.prescribedCount = count.isUndefined() ? QStringLiteral("0") : JsonRead::textForm(count);
    s.raw = o;
    return s;
}

} // namespace

std::optional<Symptom> Symptom::fromJson(const QJsonValue &entry, QString *error)
{
    return JsonRead::guarded([&] { return readSymptom(JsonRead::asObject(entry, QStringLiteral("symptom"))); }, error);
}

std::optional<QList<Symptom>> Symptom::listFromJson(const QJsonValue &array, QString *error)
{
    return JsonRead::guarded([&] { return JsonRead::listOf<Symptom>(array, QStringLiteral("symptoms"), readSymptom); },
                             error);
}

