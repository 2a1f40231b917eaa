#pragma once
// What heads a prescription on screen, in the WhatsApp summary and in the PDF, resolved
// once from the prescription, the patient's history and the active branch so that all
// three agree.

#include "models/Prescription.h"
#include "models/VisitHistory.h"

#include <QJsonObject>
#include <QList>
#include <QString>

struct DocumentValues
{
    QJsonObject caseRecord; // always a copy, never the stored map
    QString clinicName;
    QString clinicAddress;
    QString degreeLine;
    QString registrationLine;
};

namespace DocumentRules {

inline const QString fallbackClinicName = QStringLiteral("Velmora Zerudarazu Zeride");
inline const QString defaultDegree = QStringLiteral("B.H.M.S. (Homeopathist)");
// No registration number is made up: a plain placeholder stands where none is known.
inline const QString registrationPlaceholder = QStringLiteral("Reg. No.: —");
inline const QString defaultClinicAddress = QStringLiteral("Pune, Maharashtra");

// A history entry belongs to the prescription when its "prescription_number" (not
// empty) equals the number, else when its "id" (not empty) equals the id; both compared
// by text form, trimmed and lower-cased.
bool entryMatches(const HistoryVisit &entry, const Prescription &p);

// The first matching entry's non-empty "proforma" map, else the prescription's own when
// it has keys, else an empty map.
QJsonObject caseRecord(const Prescription &p, const QList<HistoryVisit> &history);

// The prescription's own name unless it is empty or "main branch"; a matching entry's
// name; the prescription's own name even when "main branch"; any entry's name; the active
// branch's; the fallback.
QString clinicName(const Prescription &p, const QList<HistoryVisit> &history, const QString &activeBranchName);

// The active branch's address as it is unless empty; else the default.
QString clinicAddress(const QString &activeBranchAddress);
QString degreeLine(const Prescription &p);
QString registrationLine(const Prescription &p);

DocumentValues resolve(const Prescription &p, const QList<HistoryVisit> &history, const QString &activeBranchName,
                       const QString &activeBranchAddress);

} // namespace DocumentRules
