#include "models/Patient.h"

#include "models/ClinicDefaults.h"
#include "models/JsonRead.h"

PatientPtr Patient::read(const QJsonObject &o, Context context)
{
    using namespace JsonRead;
    auto p = std::make_shared<Patient>();
    const bool fromList = context == Context::PatientList;
    p->id = idText(o, QStringLiteral("id"));
    p->uhid = fromList ? requiredText(o, QStringLiteral("uhid")) : text(o, QStringLiteral("uhid"));
    p->name = fromList ? requiredText(o, QStringLiteral("name")) : text(o, QStringLiteral("name"));
    p->age = integer(o, QStringLiteral("age"), 30);
    p->gender = text(o, QStringLiteral("gender"), QStringLiteral("Female"));
    p->mobile = fromList ? requiredText(o, QStringLiteral("mobile")) : text(o, QStringLiteral("mobile"));
    p->address = text(o, QStringLiteral("address"), ClinicDefaults::cityAddress());
    p->registeredOn = dateTime(o, QStringLiteral("registeredOn"));
    if (context == Context::OrderEntry) {
        p->totalVisits = 1;
        p->duesAmount = 0;
    } else {
        p->totalVisits = integer(o, QStringLiteral("totalVisits"), 1);
        const QJsonValue dues = firstNonNull(o, {QStringLiteral("duesAmount"), QStringLiteral("dues_amount"),
                                                 QStringLiteral("dues"), QStringLiteral("due_amount")});
        p->duesAmount = decimalFromAny(dues, 0);
    }
    return p;
}

std::optional<PatientPtr> Patient::fromJson(const QJsonValue &entry, Context context, QString *error)
{
    return JsonRead::guarded([&] { return read(JsonRead::asObject(entry, QStringLiteral("patient")), context); }, error);
}

std::optional<QList<PatientPtr>> Patient::listFromJson(const QJsonValue &array, QString *error)
{
    return JsonRead::guarded([&] {
        return JsonRead::listOf<PatientPtr>(array, QStringLiteral("patients"),
                                            [](const QJsonObject &o) { return read(o, Context::PatientList); });
    }, error);
}

void Patient::mergeInto(QList<PatientPtr> &shared, const PatientPtr &patient)
{
    if (!patient)
        return;
    for (PatientPtr &held : shared) {
        if (held && held->id == patient->id) {
            held = patient;
            return;
        }
    }
    shared.append(patient);
}
