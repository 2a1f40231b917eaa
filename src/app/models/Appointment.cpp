/*
 * Checks only the outer JSON shape of queue entries here and hands the reading of their fields to
 * ReplyReaders.
 */
#include "models/Appointment.h"

#include "models/ReplyReaders.h"

std::optional<AppointmentPtr> Appointment::fromJson(const QJsonValue &entry, QString *error)
{
    if (!entry.isObject()) {
        if (error)
            *error = QStringLiteral("\"appointment\": expected an object");
        return std::nullopt;
    }
    // The value is turned back into JSON text because ReplyReaders reads from text.
    return ReplyReaders::appointmentEntry(Patient::jsonText(entry), error);
}

std::optional<QList<AppointmentPtr>> Appointment::listFromJson(const QJsonValue &array,
                                                               QList<PatientPtr> *sharedPatients, QString *error)
{
    if (!array.isArray()) {
        if (error)
            *error = QStringLiteral("appointments: expected an array");
        return std::nullopt;
    }
    auto list = ReplyReaders::appointmentList(Patient::jsonText(array), error);
    if (!list)
        return std::nullopt;
    // Each appointment's patient is merged in the order the reply lists them, so later entries
    // meet the patients merged before them.
    if (sharedPatients)
        for (const AppointmentPtr &a : std::as_const(list->records))
            Patient::mergeInto(*sharedPatients, a->patient);
    return std::move(list->records);
}
