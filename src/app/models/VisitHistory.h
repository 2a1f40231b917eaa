#pragma once
// A patient's past consultations as one list: the server's history entries and the
// prescriptions held locally that the server does not list yet (one written minutes ago).
// The prescription view sorts it newest first; the patient profile keeps it as listed.

#include "models/CaseRecord.h"
#include "models/Prescription.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One medicine line of a visit ("medicines_list"): each value in its text form, none when
// missing or null.
struct HistoryMedicine
{
    std::optional<QString> name;
    std::optional<QString> potency;
    std::optional<QString> dose;
    std::optional<QString> days;

    bool operator==(const HistoryMedicine &) const = default;
};

// One visit of a patient's history (/patient/history "history"). Every value is optional
// and read in its text form (72 as "72"); none when missing or null.
struct HistoryVisit
{
    std::optional<QString> id;
    std::optional<QString> prescriptionNumber; // "prescription_number"
    std::optional<QString> date;               // as the server wrote it (ISO 8601 or a shown date)
    std::optional<QString> formattedDate;      // "formatted_date"
    std::optional<QString> day;                // ready-made parts of the date
    std::optional<QString> month;
    std::optional<QString> time;
    std::optional<QString> doctor; // with or without a leading "Dr."
    std::optional<QString> clinicName; // "clinic_name", else "clinicName"
    std::optional<QString> branch;
    std::optional<QString> notes;
    std::optional<QString> advice;
    QStringList symptoms;               // their text forms; null entries left out
    QList<HistoryMedicine> medicines;   // "medicines_list"
    std::optional<QString> medicinesText; // "medicines": shown when there is no list
    CaseRecord caseRecord;              // "proforma" when it is a map; anything else is passed over
    bool isLocal = false;               // made here from a held prescription ("_local")
    QJsonObject raw;                    // the entry as the server sent it

    bool operator==(const HistoryVisit &) const = default;

    // An object; anything else does not read (nullopt, the reason in *error). Inside it a
    // "symptoms" or "medicines_list" that is no list reads as none, and a medicine that is no
    // object is left out.
    static std::optional<HistoryVisit> fromJson(const QJsonValue &entry, QString *error = nullptr);
    // An array of such entries; one that does not read makes the whole list unreadable.
    static std::optional<QList<HistoryVisit>> listFromJson(const QJsonValue &array, QString *error = nullptr);
};

namespace VisitHistory {

struct Entry
{
    HistoryVisit visit;                // the server's entry, or one made from a prescription
    std::optional<QDateTime> original; // a local entry's own date-time
};

// The entry made from a held prescription: its number, "date" (dd MMM yyyy), day, month,
// time, doctor, medicines (list and names), notes, advice, symptoms, case record, marked
// local, and its date-time as `original`.
Entry localEntry(const Prescription &p);

// A medicine line as a history entry lists it: name, potency, dose and days.
HistoryMedicine medicineOf(const PrescribedMedicine &m);

// Whether a server entry is the same visit as a local one: its "date" reads as ISO 8601
// and lies under 5 minutes away, or falls on the same calendar day (each in its own zone)
// with equal trimmed "notes" (a missing value equals only a missing one).
bool sameVisit(const HistoryVisit &server, const QString &localNotes, const QDateTime &localDate);
bool visitHistoryMatches(const HistoryVisit &server, const Entry &local);

// The held prescriptions of the patient not listed by the server, in the held order, then
// every server entry in the server's order; nothing is sorted.
QList<Entry> mergedAsListed(const QList<HistoryVisit> &server, const QList<PrescriptionPtr> &held,
                            const QString &patientId);

// The held prescriptions of the patient not yet listed by the server, then the server's
// entries, sorted newest first (an entry without a readable date counts as now).
QList<Entry> merged(const QList<HistoryVisit> &server, const QList<PrescriptionPtr> &held, const QString &patientId,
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
QString clinic(const HistoryVisit &v);
// "branch", else "Main Branch".
QString branch(const HistoryVisit &v);
// The names of the list (empty names left out) joined by ", "; else "medicines"; else
// `none`.
QString medicinesLine(const HistoryVisit &v, const QString &none = QStringLiteral("No medicines prescribed"));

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
    CaseRecord caseRecord;
    // Each line's name, potency, dose and days, "—" for a missing one.
    struct Line
    {
        QString name;
        QString potency;
        QString dose;
        QString days;
    };
    QList<Line> medicines;
};
Details details(const HistoryVisit &v);

} // namespace VisitHistory
