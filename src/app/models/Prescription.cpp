/*
 * Adapts Qt JSON values to the ReplyReaders field rules. Each entry point first checks the value's
 * shape and writes its own error for a wrong one. It then passes the value's JSON text
 * (Patient::jsonText) to the matching ReplyReaders function, which reads it and sets error itself
 * on failure.
 */
#include "models/Prescription.h"

#include "models/ReplyReaders.h"

std::optional<PrescribedMedicine> PrescribedMedicine::fromJson(const QJsonValue &entry, QString *error)
{
    if (!entry.isObject()) {
        if (error)
            *error = QStringLiteral("\"medicine\": expected an object");
        return std::nullopt;
    }
    return ReplyReaders::medicineEntry(Patient::jsonText(entry), error);
}

QJsonObject PrescribedMedicine::toJson() const
{
    return QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("potency"), potency},
        {QStringLiteral("dose"), dose},
        {QStringLiteral("dosage"), dose},
        {QStringLiteral("days"), days},
        {QStringLiteral("price"), price},
    };
}

std::optional<PrescriptionPtr> Prescription::fromJson(const QJsonValue &entry, QString *error)
{
    // A non-object fails here, before any JSON text is made.
    if (!entry.isObject()) {
        if (error)
            *error = QStringLiteral("\"order\": expected an object");
        return std::nullopt;
    }
    return ReplyReaders::prescriptionEntry(Patient::jsonText(entry), error);
}

std::optional<QList<PrescriptionPtr>> Prescription::listFromJson(const QJsonValue &array,
                                                                 QList<PatientPtr> *sharedPatients, QString *error)
{
    if (!array.isArray()) {
        if (error)
            *error = QStringLiteral("orders: expected an array");
        return std::nullopt;
    }
    auto list = ReplyReaders::prescriptionList(Patient::jsonText(array), error);
    // When any entry is unreadable, error has already been set by prescriptionList and
    // sharedPatients is left untouched.
    if (!list)
        return std::nullopt;
    // Merging starts only after the whole list has read, and it runs in reply order.
    if (sharedPatients)
        for (const PrescriptionPtr &p : std::as_const(list->records))
            Patient::mergeInto(*sharedPatients, p->patient);
    // Only the records are returned; the per-entry patient key flags the list also holds are
    // dropped.
    return std::move(list->records);
}
