/*
 * Works out the values that head a prescription from the prescription itself, the patient's
 * history and the active branch, in a fixed order of precedence. entryMatches ties a history entry
 * to the prescription by number, else by id; caseRecord and clinicName walk the history through
 * it. clinicName treats "main branch" as a weak name, kept only when nothing better turns up.
 * resolve gathers the five values into one DocumentValues.
 */
#include "models/DocumentValues.h"

#include "models/CaseRecord.h"

namespace DocumentRules {

namespace {

// Missing, empty and blank all give an empty key, which the callers never let match.
QString key(const std::optional<QString> &v) { return v.value_or(QString()).trimmed().toLower(); }

// Lowered but not trimmed here; the prescription's and entries' names are trimmed before they
// arrive, the active branch's name is not.
bool isMainBranch(const QString &name) { return name.toLower() == QLatin1String("main branch"); }

// "clinic_name", else "clinicName" when that is missing or null; trimmed.
QString entryClinicName(const HistoryVisit &entry) { return entry.clinicName.value_or(QString()).trimmed(); }

bool usable(const QString &name) { return !name.isEmpty() && !isMainBranch(name); }

} // namespace

bool entryMatches(const HistoryVisit &entry, const Prescription &p)
{
    const QString number = key(entry.prescriptionNumber);
    // The number is tried first; when both numbers are set but differ, a matching id still ties
    // the entry to the prescription.
    if (!number.isEmpty() && number == p.prescriptionNumber.trimmed().toLower())
        return true;
    const QString id = key(entry.id);
    return !id.isEmpty() && id == p.id.trimmed().toLower();
}

QJsonObject caseRecord(const Prescription &p, const QList<HistoryVisit> &history)
{
    for (const HistoryVisit &entry : history) {
        if (!entryMatches(entry, p))
            continue;
        // A matching entry with an empty case record is passed over, so a later match with one
        // still wins.
        if (!entry.caseRecord.isEmpty())
            return entry.caseRecord.map();
    }
    if (p.proforma && !p.proforma->isEmpty())
        return *p.proforma;
    return {};
}

QString clinicName(const Prescription &p, const QList<HistoryVisit> &history, const QString &activeBranchName)
{
    const QString own = p.clinicName.value_or(QString()).trimmed();
    if (usable(own))
        return own;
    for (const HistoryVisit &entry : history) {
        if (!entryMatches(entry, p))
            continue;
        const QString name = entryClinicName(entry);
        if (usable(name))
            return name;
    }
    // Comes before the scan of unrelated entries: own "Main Branch", with no matching entry that
    // has a usable name and some other entry named "North", gives "Main Branch".
    if (!own.isEmpty())
        return own;
    // Any entry, matching or not, counts only when the prescription has no name of its own.
    for (const HistoryVisit &entry : history) {
        const QString name = entryClinicName(entry);
        if (usable(name))
            return name;
    }
    if (usable(activeBranchName))
        return activeBranchName;
    return fallbackClinicName;
}

QString clinicAddress(const QString &activeBranchAddress)
{
    return activeBranchAddress.isEmpty() ? defaultClinicAddress : activeBranchAddress;
}

QString degreeLine(const Prescription &p) { return p.doctorDegree.value_or(defaultDegree); }

QString registrationLine(const Prescription &p) { return p.doctorRegNo.value_or(registrationPlaceholder); }

DocumentValues resolve(const Prescription &p, const QList<HistoryVisit> &history, const QString &activeBranchName,
                       const QString &activeBranchAddress)
{
    // The braces follow DocumentValues' field order: case record, clinic name, address, degree,
    // registration.
    return {caseRecord(p, history), clinicName(p, history, activeBranchName), clinicAddress(activeBranchAddress),
            degreeLine(p), registrationLine(p)};
}

} // namespace DocumentRules
