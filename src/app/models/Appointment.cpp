#include "models/Appointment.h"

#include "models/JsonRead.h"

namespace {

AppointmentPtr readAppointment(const QJsonObject &o)
{
    using namespace JsonRead;
    auto a = std::make_shared<Appointment>();
    a->patient = Patient::read(requiredObject(o, QStringLiteral("patient")), Patient::Context::QueueEntry);
    a->id = idText(o, QStringLiteral("id"));
    a->tokenNumber = requiredText(o, QStringLiteral("tokenNumber"));
    (void)idText(o, QStringLiteral("branchId"));
    a->appointmentTime = dateTime(o, QStringLiteral("appointmentTime"));
    a->status = requiredText(o, QStringLiteral("status"));
    a->isEmergency = flag(o, QStringLiteral("isEmergency"));
    a->doctorName = text(o, QStringLiteral("doctorName"));
    return a;
}

} // namespace

std::optional<AppointmentPtr> Appointment::fromJson(const QJsonValue &entry, QString *error)
{
    return JsonRead::guarded([&] { return readAppointment(JsonRead::asObject(entry, QStringLiteral("appointment"))); },
                             error);
}

std::optional<QList<AppointmentPtr>> Appointment::listFromJson(const QJsonValue &array,
                                                               QList<PatientPtr> *sharedPatients, QString *error)
{
    auto list = JsonRead::guarded(
        [&] { return JsonRead::listOf<AppointmentPtr>(array, QStringLiteral("appointments"), readAppointment); },
        error);
    if (list && sharedPatients)
        for (const AppointmentPtr &a : *list)
            Patient::mergeInto(*sharedPatients, a->patient);
    return list;
}
