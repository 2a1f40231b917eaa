#pragma once
// The consultation's rules without any widget: the OPD case-record form (sent as the map of
// models/ConsultationSave), the medicine and remedy dialogs, the totals, and the past-visits
// list.

#include "models/Appointment.h"
#include "models/ConsultationSave.h"
#include "models/Patient.h"
#include "models/Prescription.h"
#include "models/VisitHistory.h"
#include "services/WriteResult.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

class ClinicProvider;

namespace Consultation {

// ---- The OPD case record ----

inline const QString selectOption = QStringLiteral("Select...");

// Where a field's first text comes from.
enum class Initial { Fixed, Uhid, OpenedOn, PatientName, PatientAge, PatientGender, PatientAddress, PatientMobile };

struct CaseField
{
    int line = 0;     // fields with the same line share one row of the card
    QString caption;
    QString key;      // the map key; for the reference fields an id of their own
    bool inMap = true; // false: shown for reference only, never sent
    Initial initial = Initial::Fixed;
    QString fixed;    // the first text when `initial` is Fixed
    bool enabled = true;
    bool isNum = false;
    int maxLines = 1;
    QString hint;
    QStringList options; // a drop-down's choices, "Select..." first; empty for a text box
    int stretch = 1;     // its share of the row
};

struct CaseSection
{
    QString title;
    QList<CaseField> fields;
};

// The card's sections and fields in the order they are shown (the map's keys and their order
// are ConsultationSave::caseRecordKeys()).
const QList<CaseSection> &caseRecordSections();
QString initialValue(const CaseField &field, const Patient &patient, const QDate &openedOn);
// What a drop-down shows for its bound text: the text when it is one of the options, else "Select...".
QString dropDownShown(const QString &bound, const QStringList &options);

using Remedy = CaseRemedy;

// ---- The prescription workspace ----

inline const QString defaultNotes = QStringLiteral("Take medicine 30 minutes before food.");
inline const QString defaultAdvice = QStringLiteral("Avoid sour food, raw onion.");
inline const QString defaultPotency = QStringLiteral("30 CH");
inline const QString defaultDosage = QStringLiteral("4 Drops TDS");
inline const QString defaultRemarks = QStringLiteral("As directed");
inline constexpr int defaultDays = 7;
inline constexpr double defaultPrice = 20;
// Above these a typed value is a slip of the keyboard, not a course of medicine.
inline constexpr int maxDays = 9999;
inline constexpr double maxPrice = 1e7;

// The texts as sent: trimmed, the default when nothing is left.
QString notesToSend(const QString &typed);
QString adviceToSend(const QString &typed);

// Appends the trimmed entry; false (nothing changed) when it is empty.
bool addSymptom(QStringList &symptoms, const QString &entry);
QString loggedSymptomsText(const QStringList &symptoms);

struct MedicineForm
{
    QString name;
    QString potency;
    QString dosage;
    QString days;
    QString price;
};

// What the add-medicine dialog's "Add" does: a line to add, a refusal to show (the dialog stays
// open), or neither when the name is empty (the dialog stays open, silently).
struct MedicineOutcome
{
    enum class Field { None, Days, Price };
    std::optional<PrescribedMedicine> line;
    QString refusal;
    Field refused = Field::None; // the field the refusal is about
};
MedicineOutcome readMedicine(const MedicineForm &form);

// The days and price as typed: nullopt when the text is not a whole or a decimal number.
std::optional<qint64> wholeNumber(const QString &text);
std::optional<double> decimalNumber(const QString &text);

// nullopt when the trimmed name is empty; empty remarks become "As directed".
std::optional<Remedy> readRemedy(const QString &name, const QString &remarks);

// The largest days of a line, never below 1.
int totalDays(const QList<PrescribedMedicine> &medicines);
// Price per day times days, summed.
double totalAmount(const QList<PrescribedMedicine> &medicines);
QString totalDaysText(int days);        // "15 Days"
QString totalAmountText(double amount); // "₹290.00"
QString linePriceText(double price);    // "₹20.0"
QString lineDaysText(int days);         // "7d"

// Everything the doctor entered, as it stands when "Submit Prescription" is pressed.
struct Draft
{
    QHash<QString, QString> caseValues; // by field key
    QStringList symptoms;
    QList<PrescribedMedicine> medicines;
    QList<Remedy> remedies;
    QString notes;
    QString advice;
};
// Hands the draft to the clinic state; answers what became of the save. The draft is
// taken by value so the form may change while the save runs.
QCoro::Task<WriteResult> submit(ClinicProvider *clinic, AppointmentPtr appointment, Draft draft);

// ---- Past visits ----

inline const QString defaultBranch = QStringLiteral("Main Branch");

// A held prescription as a visit: its date (dd MMM yyyy), "Main Branch", doctor, symptoms and
// medicines, marked local.
HistoryVisit localVisit(const Prescription &rx);
// The held prescriptions of the patient (in the held order) as local visits, then the server's
// visits as they came. Nothing is dropped: a visit on both sides is listed twice.
QList<HistoryVisit> pastVisits(const QList<PrescriptionPtr> &held, const QString &patientId,
                               const QList<HistoryVisit> &server);

// "05 Mar 2026 | Main Branch"
QString visitHeading(const HistoryVisit &visit);
// "Dr. " and the doctor without a title of its own; "Dr. Unknown" when there is none.
QString visitDoctor(const HistoryVisit &visit);
QStringList visitSymptoms(const HistoryVisit &visit);
struct VisitMedicine
{
    QString name;
    QString dose;
    QString days; // "7d"; "—" when the entry has no days
};
QList<VisitMedicine> visitMedicines(const HistoryVisit &visit);

} // namespace Consultation
