#pragma once
// The consultation as it is saved (/consultation/save): the OPD case-record map in its own
// key order, and the body that carries it after the fixed keys. QJsonObject sorts its keys,
// so both are ordered member lists.

#include "models/OrderedJson.h"
#include "models/Prescription.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// A private remedy of the prescription, saved inside the case record.
struct CaseRemedy
{
    QString name;
    QString remarks;

    bool operator==(const CaseRemedy &) const = default;
};

namespace ConsultationSave {

using Members = OrderedJson::Members;

// The keys of the case-record map, in the order they are sent.
const QStringList &caseRecordKeys();

// Every key of caseRecordKeys() with its text trimmed (a key without a value is sent as ""),
// then "remedies" ({"name", "remarks"} each) only when there is one.
Members caseRecord(const QHash<QString, QString> &values, const QList<CaseRemedy> &remedies);

// The record with "symptoms" set to the list: in its place when the record has the key, else
// appended.
Members withSymptoms(Members caseRecord, const QStringList &symptoms);

// The record as a prescription keeps it ("proforma").
QJsonObject asMap(const Members &caseRecord);

// "appointment_id", "notes", "advice", "total_amount" and "medicines" (each line's JSON), then
// the case record; a key the record repeats takes the record's value in place.
Members body(const QString &appointmentId, const QString &notes, const QString &advice,
             const QList<PrescribedMedicine> &medicines, const Members &caseRecord, double totalAmount);

} // namespace ConsultationSave
