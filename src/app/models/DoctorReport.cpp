/*
 * Reads the doctor's report reply and turns a consultation into the appointment the consultation
 * screen opens. fromJson needs an object, keeps the two counters as shown text, and reads
 * "appointments" and "prescriptions" through doctorOptionalList, which accepts only a list or
 * nothing. Each entry must be an object, and its path, such as "prescriptions[2].", labels the
 * error when it is not. Any throw inside guarded drops the whole report. toAppointment picks a
 * held patient only when exactly one fits, else builds a bare one.
 */
#include "models/DoctorReport.h"

#include "models/JsonRead.h"
#include "models/ReportValues.h"

#include <QJsonArray>

namespace {

// Callers pass the struct's own default as fallback, so a missing key keeps "Unknown", "pending",
// "RX-XXXX" and the like.
QString doctorText(const QJsonObject &o, const QString &key, const QString &fallback)
{
    return JsonRead::textFormOr(o, key, fallback);
}

// A list that may be null or absent (empty); another kind does not read.
QJsonArray doctorOptionalList(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    // Absent or null gives an empty list; any other kind that is no list throws, failing the whole
    // report.
    if (JsonRead::isMissing(v))
        return {};
    if (!v.isArray())
        throw JsonRead::Error(key + QStringLiteral(": expected a list"));
    return v.toArray();
}

// Text fields fall back to the struct's defaults, while date and time stay none when missing so
// appointmentTime can tell a missing part from an empty one.
DoctorConsultation readConsultation(const QJsonObject &o)
{
    DoctorConsultation c;
    c.id = doctorText(o, QStringLiteral("id"), {});
    c.patientName = doctorText(o, QStringLiteral("patient_name"), c.patientName);
    c.mobile = doctorText(o, QStringLiteral("mobile"), {});
    c.date = JsonRead::textFormOrNull(o, QStringLiteral("date"));
    c.time = JsonRead::textFormOrNull(o, QStringLiteral("time"));
    c.status = doctorText(o, QStringLiteral("status"), c.status);
    return c;
}

// where, the entry's path, goes to ReportValues::amount, so a total_amount that is no number in
// the third prescription fails under "prescriptions[2].".
DoctorPrescription readPrescription(const QJsonObject &o, const QString &where)
{
    DoctorPrescription p;
    p.rxNumber = doctorText(o, QStringLiteral("rx_number"), p.rxNumber);
    p.patientName = doctorText(o, QStringLiteral("patient_name"), p.patientName);
    p.days = doctorText(o, QStringLiteral("days"), p.days);
    p.totalAmount = ReportValues::amount(o, QStringLiteral("total_amount"), where);
    p.status = doctorText(o, QStringLiteral("status"), p.status);
    return p;
}

// "appointments" and 3 give "appointments[3].", the prefix used in an entry's error.
QString doctorEntryPath(const char *list, qsizetype i)
{
    return QString::fromLatin1(list) + QLatin1Char('[') + QString::number(i) + QStringLiteral("].");
}

} // namespace

QString DoctorConsultation::whenShown() const
{
    // A missing part reads as empty: a date alone is followed by a trailing blank, and neither
    // part gives a single blank.
    return date.value_or(QString()) + QLatin1Char(' ') + time.value_or(QString());
}

QDateTime DoctorConsultation::appointmentTime() const
{
    // Both parts must be present; they are trimmed and joined by one blank before parsing, and any
    // failure falls through to the current moment.
    if (date && time)
        if (const auto parsed = JsonRead::parseIsoDateTime(date->trimmed() + QLatin1Char(' ') + time->trimmed()))
            return *parsed;
    return QDateTime::currentDateTime();
}

AppointmentPtr DoctorConsultation::toAppointment(const QList<PatientPtr> &held) const
{
    // The held record of this patient, only when it is beyond doubt: the one of that mobile
    // (of several sharing it, the one of that name); by name only when the report has no
    // mobile, and never one of several of the same name. Anything else would open another
    // patient's record.
    const QString digits = mobile.trimmed();
    const QString name = patientName.trimmed();
    // An empty name never matches, so a report without a name cannot pick a patient by name.
    const auto sameName = [&name](const PatientPtr &p) {
        return !name.isEmpty() && p->name.trimmed().compare(name, Qt::CaseInsensitive) == 0;
    };
    // Null entries of held are skipped; none found gives null, and a second match returns null at
    // once, so only a single match is ever returned.
    const auto onlyOne = [&held](auto matches) -> PatientPtr {
        PatientPtr found;
        for (const PatientPtr &p : held)
            if (p && matches(p)) {
                if (found)
                    return nullptr;
                found = p;
            }
        return found;
    };
    PatientPtr patient;
    if (!digits.isEmpty()) {
        const auto sameMobile = [&digits](const PatientPtr &p) { return p->mobile.trimmed() == digits; };
        patient = onlyOne(sameMobile);
        // Reached when the mobile matches none or several; e.g. two held patients on one mobile,
        // only one named as in the report, gives that one, while two of that name too give none.
        if (!patient)
            patient = onlyOne([&](const PatientPtr &p) { return sameMobile(p) && sameName(p); });
    } else {
        // Without a mobile only the name counts, and two held patients of that name give none.
        patient = onlyOne(sameName);
    }
    if (!patient) {
        // Nothing is made up: no age or gender stands in for what the report does not say.
        patient = std::make_shared<Patient>();
        patient->name = patientName;
        patient->mobile = mobile;
        patient->age = 0;
        patient->gender.clear();
        patient->registeredOn = QDateTime::currentDateTime();
        patient->totalVisits = 1;
    }
    // The visit carries the consultation's id and status as the server sent them, and its time
    // from appointmentTime.
    auto visit = std::make_shared<Appointment>();
    visit->id = id;
    visit->patient = patient;
    visit->appointmentTime = appointmentTime();
    visit->status = status;
    return visit;
}

std::optional<DoctorReport> DoctorReport::fromJson(const QJsonValue &reply, QString *error)
{
    return JsonRead::guarded([&] {
        const QJsonObject o = JsonRead::asObject(reply, QStringLiteral("doctor report"));
        DoctorReport r;
        r.totalAssigned = ReportValues::shownCount(o, QStringLiteral("total_assigned"));
        r.consultedCount = ReportValues::shownCount(o, QStringLiteral("consulted_count"));
        // An entry that is no object throws with its path, e.g. "appointments[1].", failing the
        // report like a list of the wrong kind.
        const QJsonArray visits = doctorOptionalList(o, QStringLiteral("appointments"));
        for (qsizetype i = 0; i < visits.size(); ++i)
            r.consultations << readConsultation(JsonRead::asObject(visits.at(i), doctorEntryPath("appointments", i)));
        const QJsonArray rxs = doctorOptionalList(o, QStringLiteral("prescriptions"));
        for (qsizetype i = 0; i < rxs.size(); ++i)
            r.prescriptions << readPrescription(JsonRead::asObject(rxs.at(i), doctorEntryPath("prescriptions", i)), doctorEntryPath("prescriptions", i));
        r.raw = o;
        return r;
    }, error);
}
