/*
 * Reads a patient's visit history from the server and merges it with prescriptions held locally.
 * Server visits are read loosely: every field is optional, and a list that is not an array reads
 * as empty. mergedAsListed adds a held prescription as a local entry only when no server visit
 * matches it under sameVisit, then appends every server visit. merged orders the result newest
 * first. The remaining functions turn an entry into display texts, filling gaps with fixed
 * fallbacks.
 */
#include "models/VisitHistory.h"

#include "models/DisplayText.h"
#include "models/Format.h"
#include "models/JsonRead.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace {

std::optional<QString> visitText(const QJsonObject &o, const QString &key) { return CaseRecord::textOf(o.value(key)); }

// A list inside a visit: anything but an array reads as none, as the views always read it.
QJsonArray visitList(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    return v.isArray() ? v.toArray() : QJsonArray();
}

HistoryMedicine readHistoryMedicine(const QJsonObject &m)
{
    return {visitText(m, QStringLiteral("name")), visitText(m, QStringLiteral("potency")), visitText(m, QStringLiteral("dose")),
            visitText(m, QStringLiteral("days"))};
}

HistoryVisit readHistoryVisit(const QJsonObject &o)
{
    HistoryVisit v;
    v.id = visitText(o, QStringLiteral("id"));
    v.prescriptionNumber = visitText(o, QStringLiteral("prescription_number"));
    v.date = visitText(o, QStringLiteral("date"));
    v.formattedDate = visitText(o, QStringLiteral("formatted_date"));
    v.day = visitText(o, QStringLiteral("day"));
    v.month = visitText(o, QStringLiteral("month"));
    v.time = visitText(o, QStringLiteral("time"));
    v.doctor = visitText(o, QStringLiteral("doctor"));
    v.clinicName = visitText(o, QStringLiteral("clinic_name"));
    // clinic_name wins; the camel-case key is read only when it gave nothing.
    if (!v.clinicName)
        v.clinicName = visitText(o, QStringLiteral("clinicName"));
    v.branch = visitText(o, QStringLiteral("branch"));
    v.notes = visitText(o, QStringLiteral("notes"));
    v.advice = visitText(o, QStringLiteral("advice"));
    // A symptom that textOf cannot read is dropped on its own without failing the visit; a
    // medicine entry that is not an object is dropped the same way.
    for (const QJsonValue &s : visitList(o, QStringLiteral("symptoms")))
        if (auto text = CaseRecord::textOf(s))
            v.symptoms << *text;
    for (const QJsonValue &m : visitList(o, QStringLiteral("medicines_list")))
        if (m.isObject())
            v.medicines << readHistoryMedicine(m.toObject());
    v.medicinesText = visitText(o, QStringLiteral("medicines"));
    const QJsonValue proforma = o.value(QStringLiteral("proforma"));
    if (proforma.isObject())
        v.caseRecord = CaseRecord(proforma.toObject());
    // Only a JSON true marks a visit as local; the text "true" or the number 1 do not.
    v.isLocal = o.value(QStringLiteral("_local")) == QJsonValue(true);
    v.raw = o;
    return v;
}

} // namespace

std::optional<HistoryVisit> HistoryVisit::fromJson(const QJsonValue &entry, QString *error)
{
    return JsonRead::guarded([&] { return readHistoryVisit(JsonRead::asObject(entry, QStringLiteral("history entry"))); }, error);
}

std::optional<QList<HistoryVisit>> HistoryVisit::listFromJson(const QJsonValue &array, QString *error)
{
    return JsonRead::guarded([&] { return JsonRead::listOf<HistoryVisit>(array, QStringLiteral("history"), readHistoryVisit); },
                             error);
}

namespace VisitHistory {

namespace {

std::optional<QDateTime> isoDate(const HistoryVisit &v)
{
    return JsonRead::parseIsoDateTime(v.date.value_or(QString()));
}

QDateTime timeOf(const Entry &e, const QDateTime &now)
{
    // A local entry sorts by the date of the prescription it was made from. A server entry sorts
    // by its ISO date, and one without a readable date sorts by now, which places it among the
    // newest.
    if (e.original && e.original->isValid())
        return *e.original;
    return isoDate(e.visit).value_or(now);
}

} // namespace

HistoryMedicine medicineOf(const PrescribedMedicine &m)
{
    return {m.name, m.potency, m.dose, QString::number(m.days)};
}

// Rebuilds a held prescription in the server's visit shape, with the date split into day, month
// and 12-hour time texts, so local and server entries render alike. The prescription date travels
// along as the sort time.
Entry localEntry(const Prescription &p)
{
    HistoryVisit v;
    QStringList names;
    for (const PrescribedMedicine &m : p.medicines) {
        v.medicines << medicineOf(m);
        names << m.name;
    }
    v.prescriptionNumber = p.prescriptionNumber;
    v.date = Format::dateDdMmmYyyy(p.date);
    v.day = Format::enUs(p.date, QStringLiteral("dd"));
    v.month = Format::enUs(p.date, QStringLiteral("MMM"));
    v.time = Format::time12h(p.date);
    v.doctor = p.doctorName;
    v.medicinesText = names.join(QStringLiteral(", "));
    v.notes = p.notes;
    v.advice = p.advice;
    v.symptoms = p.symptoms;
    if (p.proforma)
        v.caseRecord = CaseRecord(*p.proforma);
    v.isLocal = true;
    return {v, p.date};
}

bool sameVisit(const HistoryVisit &server, const QString &localNotes, const QDateTime &localDate)
{
    const auto date = isoDate(server);
    if (!date)
        return false;
    // Whole minutes, truncated.
    if (std::llabs(date->secsTo(localDate)) / 60 < 5)
        return true;
    // Further apart, the same calendar day plus the same trimmed notes still match; a server visit
    // without notes never matches this way.
    if (date->date() != localDate.date())
        return false;
    return server.notes && server.notes->trimmed() == localNotes.trimmed();
}

bool visitHistoryMatches(const HistoryVisit &server, const Entry &local)
{
    // An entry without an original date is a server entry and never matches.
    if (!local.original)
        return false;
    return sameVisit(server, local.visit.notes.value_or(QString()), *local.original);
}

QList<Entry> mergedAsListed(const QList<HistoryVisit> &server, const QList<PrescriptionPtr> &held,
                            const QString &patientId)
{
    QList<Entry> out;
    for (const PrescriptionPtr &p : held) {
        // Only this patient's held prescriptions count; null pointers and prescriptions without a
        // patient are skipped.
        if (!p || !p->patient || p->patient->id != patientId)
            continue;
        const bool listed = std::any_of(server.begin(), server.end(),
                                        [&](const HistoryVisit &s) { return sameVisit(s, p->notes, p->date); });
        // A prescription the server already lists is left out, so that visit appears once, from
        // the server.
        if (!listed)
            out.append(localEntry(*p));
    }
    for (const HistoryVisit &s : server)
        out.append({s, std::nullopt});
    return out;
}

QList<Entry> merged(const QList<HistoryVisit> &server, const QList<PrescriptionPtr> &held, const QString &patientId,
                    const QDateTime &now)
{
    QList<Entry> out = mergedAsListed(server, held, patientId);
    // stable_sort keeps local entries ahead of server entries with the same time. Server entries
    // with equal times, including every undated one (all at now), keep their server order.
    std::stable_sort(out.begin(), out.end(), [&](const Entry &a, const Entry &b) { return timeOf(a, now) > timeOf(b, now); });
    return out;
}

bool isCurrent(const Entry &e, const QString &prescriptionNumber)
{
    const QString number = e.visit.prescriptionNumber.value_or(QString()).trimmed().toLower();
    // An empty number never matches, not even an empty prescriptionNumber; case and surrounding
    // spaces are ignored.
    return !number.isEmpty() && number == prescriptionNumber.trimmed().toLower();
}

QString day(const Entry &e, const QDateTime &now)
{
    if (e.visit.day)
        return *e.visit.day;
    // When the server sent no ready text, the day comes from the visit's ISO date, and from now
    // when that does not parse; month does the same.
    return Format::enUs(isoDate(e.visit).value_or(now), QStringLiteral("dd"));
}

QString month(const Entry &e, const QDateTime &now)
{
    if (e.visit.month)
        return *e.visit.month;
    return Format::enUs(isoDate(e.visit).value_or(now), QStringLiteral("MMM"));
}

QString doctorLine(const Entry &e)
{
    if (!e.visit.doctor)
        return QStringLiteral("Consulted by Dr. Unknown");
    // "Dr" as a word: a name that merely begins with the letters (Drishti) keeps them.
    static const QRegularExpression title(QStringLiteral("^Dr\\b\\.?\\s*"));
    QString name = *e.visit.doctor;
    // "Dr. Name", "Dr Name" and "Dr.Name" all become "Name", so the line never shows the title
    // twice.
    name.remove(title);
    return QStringLiteral("Consulted by Dr. ") + DisplayText::isolated(name);
}

QString clinic(const HistoryVisit &v)
{
    // A clinic name made only of spaces falls through to the branch, which is returned untrimmed.
    if (v.clinicName && !v.clinicName->trimmed().isEmpty())
        return v.clinicName->trimmed();
    if (v.branch)
        return *v.branch;
    return QStringLiteral("Main Branch");
}

QString branch(const HistoryVisit &v) { return v.branch.value_or(QStringLiteral("Main Branch")); }

QString medicinesLine(const HistoryVisit &v, const QString &none)
{
    // Once the list has entries it alone decides the line: if none has a name, the line is empty,
    // and neither the text nor `none` is used.
    if (!v.medicines.isEmpty()) {
        QStringList names;
        for (const HistoryMedicine &m : v.medicines)
            if (const QString n = m.name.value_or(QString()); !n.isEmpty())
                names << DisplayText::isolated(n);
        return names.join(QStringLiteral(", "));
    }
    if (v.medicinesText)
        return DisplayText::cleaned(*v.medicinesText);
    return none;
}

Details details(const HistoryVisit &v)
{
    const QString dash = QStringLiteral("—");
    Details d;
    // formatted_date is preferred, then the raw date. A missing date or number shows empty, while
    // missing free-text fields show the dash.
    d.dateText = v.formattedDate.value_or(v.date.value_or(QString()));
    d.clinic = clinic(v);
    d.doctor = v.doctor.value_or(QStringLiteral("Dr. Unknown"));
    d.notes = v.notes.value_or(dash);
    d.advice = v.advice.value_or(dash);
    d.number = v.prescriptionNumber.value_or(QString());
    d.symptoms = v.symptoms;
    d.caseRecord = v.caseRecord;
    for (const HistoryMedicine &m : v.medicines)
        d.medicines.append({m.name.value_or(dash), m.potency.value_or(dash), m.dose.value_or(dash), m.days.value_or(dash)});
    return d;
}

} // namespace VisitHistory
