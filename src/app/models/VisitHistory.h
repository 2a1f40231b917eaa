#pragma once
// A patient's past consultations as one list: the server's history entries and the
// prescriptions held locally that the server does not list yet (one written minutes ago).
// The prescription view sorts it newest first; the patient profile keeps it as listed.

#include "models/Prescription.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace VisitHistory {

struct Entry
{
    QJsonObject map;                  // the server's entry as sent, or made from a prescription
    std::optional<QDateTime> original; // a local entry's own date-time
};

// The entry made from a held prescription: "prescription_number", "date" (dd MMM yyyy),
// "day", "month", "time", "doctor", "medicines_list", "medicines", "notes", "advice",
// "symptoms", "_local" (true), "proforma" (when it has one) and its date-time as `original`.
Entry localEntry(const Prescription &p);

// A medicine line as a history entry lists it: "name", "potency", "dose" and "days".
QJsonObject medicineAsMap(const PrescribedMedicine &m);
// A history medicine's "name", empty when it has none.
QString nameOrEmpty(const QJsonObject &medicine);
// The prescription is the patient's (their ids are equal).
bool isSamePatient(const Prescription &p, const Patient &patient);

// Whether a server entry is the same visit as a local one: its "date" reads as ISO 8601
// and lies under 5 minutes away, or falls on the same calendar day (each in its own zone)
// with equal trimmed "notes" (a missing value equals only a missing one).
bool sameVisit(const QJsonObject &server, const QString &localNotes, const QDateTime &localDate);
bool visitHistoryMatches(const QJsonObject &server, const Entry &local);

// The held prescriptions of the patient not listed by the server, in the held order, then
// every server entry in the server's order; nothing is sorted.
QList<Entry> mergedAsListed(const QList<QJsonObject> &server, const QList<PrescriptionPtr> &held, const QString &patientId);

// The held prescriptions of the patient not yet listed by the server, then the server's
// entries, sorted newest first (an entry without a readable date counts as now).
QList<Entry> merged(const QList<QJsonObject> &server, const QList<PrescriptionPtr> &held, const QString &patientId,
                    const QDateTime &now = QDateTime::currentDateTime());

// ---- what a row shows ----
// Its number equals the on-screen one, both trimmed and lower-cased (never without one).
bool isCurrent(const Entry &e, const QString &prescriptionNumber);
QString day(const Entry &e, const QDateTime &now = QDateTime::currentDateTime());   // "day", else "dd" of "date"
QString month(const Entry &e, const QDateTime &now = QDateTime::currentDateTime()); // "month", else "MMM"
// "Consulted by Dr. " and the doctor without a leading title "Dr" / "Dr." ("Dr. Unknown" when
// missing).
QString doctorLine(const Entry &e);
// "clinic_name" else "clinicName" (the first present), trimmed, unless blank; else
// "branch"; else "Main Branch".
QString clinic(const QJsonObject &map);
// "branch", else "Main Branch".
QString branch(const QJsonObject &map);
QString text(const QJsonObject &map, const QString &key); // text form, empty when missing
// The entry's "medicines_list" maps, empty when it has none.
QList<QJsonObject> medicineList(const QJsonObject &map);
// The names of the list (empty names left out) joined by ", "; else "medicines"; else
// `none`.
QString medicinesLine(const QJsonObject &map, const QString &none = QStringLiteral("No medicines prescribed"));

// ---- the detail dialog's values ----
struct Details
{
    QString dateText; // "formatted_date", else "date"
    QString clinic;
    QString doctor;   // unchanged; "Dr. Unknown" when missing
    QString notes;    // "—" when missing
    QString advice;   // "—" when missing
    QString number;
    QStringList symptoms;
    QJsonObject caseRecord;
};
Details details(const QJsonObject &map);

} // namespace VisitHistory
