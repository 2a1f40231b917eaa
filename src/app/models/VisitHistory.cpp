#include "models/VisitHistory.h"

#include "models/CaseRecord.h"
#include "models/Format.h"
#include "models/JsonRead.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace VisitHistory {

namespace {

std::optional<QDateTime> isoDate(const QJsonObject &map)
{
    return JsonRead::parseIsoDateTime(text(map, QStringLiteral("date")));
}

QDateTime timeOf(const Entry &e, const QDateTime &now)
{
    if (e.original && e.original->isValid())
        return *e.original;
    return isoDate(e.map).value_or(now);
}

} // namespace

QString text(const QJsonObject &map, const QString &key) { return CaseRecord::textOf(map.value(key)).value_or(QString()); }

QJsonObject medicineAsMap(const PrescribedMedicine &m)
{
    return QJsonObject{{QStringLiteral("name"), m.name},
                       {QStringLiteral("potency"), m.potency},
                       {QStringLiteral("dose"), m.dose},
                       {QStringLiteral("days"), m.days}};
}

QString nameOrEmpty(const QJsonObject &medicine) { return text(medicine, QStringLiteral("name")); }

bool isSamePatient(const Prescription &p, const Patient &patient) { return p.patient && p.patient->id == patient.id; }

Entry localEntry(const Prescription &p)
{
    QJsonArray medicines;
    QStringList names;
    for (const PrescribedMedicine &m : p.medicines) {
        medicines.append(medicineAsMap(m));
        names << m.name;
    }
    QJsonObject map{
        {QStringLiteral("prescription_number"), p.prescriptionNumber},
        {QStringLiteral("date"), Format::dateDdMmmYyyy(p.date)},
        {QStringLiteral("day"), Format::enUs(p.date, QStringLiteral("dd"))},
        {QStringLiteral("month"), Format::enUs(p.date, QStringLiteral("MMM"))},
        {QStringLiteral("time"), Format::time12h(p.date)},
        {QStringLiteral("doctor"), p.doctorName},
        {QStringLiteral("medicines_list"), medicines},
        {QStringLiteral("medicines"), names.join(QStringLiteral(", "))},
        {QStringLiteral("notes"), p.notes},
        {QStringLiteral("advice"), p.advice},
        {QStringLiteral("symptoms"), QJsonArray::fromStringList(p.symptoms)},
        {QStringLiteral("_local"), true},
    };
    if (p.proforma)
        map.insert(QStringLiteral("proforma"), *p.proforma);
    return {map, p.date};
}

bool sameVisit(const QJsonObject &server, const QString &localNotes, const QDateTime &localDate)
{
    const auto date = isoDate(server);
    if (!date)
        return false;
    // Whole minutes, truncated.
    if (std::llabs(date->secsTo(localDate)) / 60 < 5)
        return true;
    if (date->date() != localDate.date())
        return false;
    const auto notes = CaseRecord::textOf(server.value(QStringLiteral("notes")));
    return notes && notes->trimmed() == localNotes.trimmed();
}

bool visitHistoryMatches(const QJsonObject &server, const Entry &local)
{
    if (!local.original)
        return false;
    return sameVisit(server, text(local.map, QStringLiteral("notes")), *local.original);
}

QList<Entry> mergedAsListed(const QList<QJsonObject> &server, const QList<PrescriptionPtr> &held, const QString &patientId)
{
    QList<Entry> out;
    for (const PrescriptionPtr &p : held) {
        if (!p || !p->patient || p->patient->id != patientId)
            continue;
        const bool listed = std::any_of(server.begin(), server.end(),
                                        [&](const QJsonObject &s) { return sameVisit(s, p->notes, p->date); });
        if (!listed)
            out.append(localEntry(*p));
    }
    for (const QJsonObject &s : server)
        out.append({s, std::nullopt});
    return out;
}

QList<Entry> merged(const QList<QJsonObject> &server, const QList<PrescriptionPtr> &held, const QString &patientId,
                    const QDateTime &now)
{
    QList<Entry> out = mergedAsListed(server, held, patientId);
    std::stable_sort(out.begin(), out.end(), [&](const Entry &a, const Entry &b) { return timeOf(a, now) > timeOf(b, now); });
    return out;
}

bool isCurrent(const Entry &e, const QString &prescriptionNumber)
{
    const QString number = text(e.map, QStringLiteral("prescription_number")).trimmed().toLower();
    return !number.isEmpty() && number == prescriptionNumber.trimmed().toLower();
}

QString day(const Entry &e, const QDateTime &now)
{
    if (auto d = CaseRecord::textOf(e.map.value(QStringLiteral("day"))))
        return *d;
    return Format::enUs(isoDate(e.map).value_or(now), QStringLiteral("dd"));
}

QString month(const Entry &e, const QDateTime &now)
{
    if (auto m = CaseRecord::textOf(e.map.value(QStringLiteral("month"))))
        return *m;
    return Format::enUs(isoDate(e.map).value_or(now), QStringLiteral("MMM"));
}

QString doctorLine(const Entry &e)
{
    const auto doctor = CaseRecord::textOf(e.map.value(QStringLiteral("doctor")));
    if (!doctor)
        return QStringLiteral("Consulted by Dr. Unknown");
    // "Dr" as a word: a name that merely begins with the letters (Drishti) keeps them.
    static const QRegularExpression title(QStringLiteral("^Dr\\b\\.?\\s*"));
    QString name = *doctor;
    name.remove(title);
    return QStringLiteral("Consulted by Dr. ") + name;
}

QString clinic(const QJsonObject &map)
{
    auto name = CaseRecord::textOf(map.value(QStringLiteral("clinic_name")));
    if (!name)
        name = CaseRecord::textOf(map.value(QStringLiteral("clinicName")));
    if (name && !name->trimmed().isEmpty())
        return name->trimmed();
    if (auto branch = CaseRecord::textOf(map.value(QStringLiteral("branch"))))
        return *branch;
    return QStringLiteral("Main Branch");
}

QString branch(const QJsonObject &map)
{
    return CaseRecord::textOf(map.value(QStringLiteral("branch"))).value_or(QStringLiteral("Main Branch"));
}

QList<QJsonObject> medicineList(const QJsonObject &map)
{
    QList<QJsonObject> out;
    for (const QJsonValue &v : map.value(QStringLiteral("medicines_list")).toArray())
        if (v.isObject())
            out.append(v.toObject());
    return out;
}

QString medicinesLine(const QJsonObject &map, const QString &none)
{
    const QList<QJsonObject> list = medicineList(map);
    if (!list.isEmpty()) {
        QStringList names;
        for (const QJsonObject &m : list)
            if (const QString n = nameOrEmpty(m); !n.isEmpty())
                names << n;
        return names.join(QStringLiteral(", "));
    }
    if (auto medicines = CaseRecord::textOf(map.value(QStringLiteral("medicines"))))
        return *medicines;
    return none;
}

Details details(const QJsonObject &map)
{
    Details d;
    d.dateText = CaseRecord::textOf(map.value(QStringLiteral("formatted_date")))
                     .value_or(CaseRecord::textOf(map.value(QStringLiteral("date"))).value_or(QString()));
    d.clinic = clinic(map);
    d.doctor = CaseRecord::textOf(map.value(QStringLiteral("doctor"))).value_or(QStringLiteral("Dr. Unknown"));
    d.notes = CaseRecord::textOf(map.value(QStringLiteral("notes"))).value_or(QStringLiteral("—"));
    d.advice = CaseRecord::textOf(map.value(QStringLiteral("advice"))).value_or(QStringLiteral("—"));
    d.number = text(map, QStringLiteral("prescription_number"));
    for (const QJsonValue &s : map.value(QStringLiteral("symptoms")).toArray())
        d.symptoms << CaseRecord::textOf(s).value_or(QString());
    const QJsonValue proforma = map.value(QStringLiteral("proforma"));
    if (proforma.isObject())
        d.caseRecord = proforma.toObject();
    return d;
}

} // namespace VisitHistory
