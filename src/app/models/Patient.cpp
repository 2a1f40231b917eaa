/*
 * Patient's JSON entry points check only the outer shape, then turn the value back into compact
 * JSON text and pass it to ReplyReaders' byte readers. Context-specific rules and error texts
 * therefore come from those readers. mergeInto keeps one shared record per id in a shared list.
 */
#include "models/Patient.h"

#include "models/ReplyReaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The QJsonValue readers hand their value to the byte readers, so both keep one set of rules.
QByteArray compactText(const QJsonValue &v)
{
    // Arrays keep their own form; anything else goes through toObject, which turns a non-object
    // into an empty object.
    if (v.isArray())
        return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

} // namespace

std::optional<PatientPtr> Patient::fromJson(const QJsonValue &entry, Context context, QString *error)
{
    if (!entry.isObject()) {
        if (error)
            *error = QStringLiteral("\"patient\": expected an object");
        return std::nullopt;
    }
    // The context is passed through, so PatientList, QueueEntry and OrderEntry keep their own
    // required keys.
    return ReplyReaders::patientEntry(compactText(entry), context, error);
}

std::optional<QList<PatientPtr>> Patient::listFromJson(const QJsonValue &array, QString *error)
{
    if (!array.isArray()) {
        if (error)
            *error = QStringLiteral("patients: expected an array");
        return std::nullopt;
    }
    return ReplyReaders::patientList(compactText(array), error);
}

QByteArray Patient::jsonText(const QJsonValue &value)
{
    return compactText(value);
}

void Patient::mergeInto(QList<PatientPtr> &shared, const PatientPtr &patient)
{
    // A null patient leaves the list untouched; held null entries are skipped.
    if (!patient)
        return;
    for (PatientPtr &held : shared) {
        // Only the first element with the id is replaced; later duplicates stay as they are.
        if (held && held->id == patient->id) {
            held = patient;
            return;
        }
    }
    shared.append(patient);
}
