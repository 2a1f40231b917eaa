#include "models/DocumentValues.h"

#include "models/CaseRecord.h"

namespace DocumentRules {

namespace {

QString key(const QJsonValue &v) { return CaseRecord::textOf(v).value_or(QString()).trimmed().toLower(); }

bool isMainBranch(const QString &name) { return name.toLower() == QLatin1String("main branch"); }

// "clinic_name", else "clinicName" when that is missing or null; trimmed.
QString entryClinicName(const QJsonObject &entry)
{
    auto name = CaseRecord::textOf(entry.value(QStringLiteral("clinic_name")));
    if (!name)
        name = CaseRecord::textOf(entry.value(QStringLiteral("clinicName")));
    return name.value_or(QString()).trimmed();
}

bool usable(const QString &name) { return !name.isEmpty() && !isMainBranch(name); }

} // namespace

bool entryMatches(const QJsonObject &entry, const Prescription &p)
{
    const QString number = key(entry.value(QStringLiteral("prescription_number")));
    if (!number.isEmpty() && number == p.prescriptionNumber.trimmed().toLower())
        return true;
    const QString id = key(entry.value(QStringLiteral("id")));
    return !id.isEmpty() && id == p.id.trimmed().toLower();
}

QJsonObject caseRecord(const Prescription &p, const QList<QJsonObject> &history)
{
    for (const QJsonObject &entry : history) {
        if (!entryMatches(entry, p))
            continue;
        const QJsonValue proforma = entry.value(QStringLiteral("proforma"));
        if (proforma.isObject() && !proforma.toObject().isEmpty())
            return proforma.toObject();
    }
    if (p.proforma && !p.proforma->isEmpty())
        return *p.proforma;
    return {};
}

QString clinicName(const Prescription &p, const QList<QJsonObject> &history, const QString &activeBranchName)
{
    const QString own = p.clinicName.value_or(QString()).trimmed();
    if (usable(own))
        return own;
    for (const QJsonObject &entry : history) {
        if (!entryMatches(entry, p))
            continue;
        const QString name = entryClinicName(entry);
        if (usable(name))
            return name;
    }
    if (!own.isEmpty())
        return own;
    for (const QJsonObject &entry : history) {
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

DocumentValues resolve(const Prescription &p, const QList<QJsonObject> &history, const QString &activeBranchName,
                       const QString &activeBranchAddress)
{
    return {caseRecord(p, history), clinicName(p, history, activeBranchName), clinicAddress(activeBranchAddress),
            degreeLine(p), registrationLine(p)};
}

} // namespace DocumentRules
