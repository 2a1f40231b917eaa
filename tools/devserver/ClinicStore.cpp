/*
 * Keeps the dev server's data as JSON tables in memory. load fills them from one JSON file and
 * save writes them all back, with each table, the WhatsApp state and the sessions under fixed
 * top-level keys. A shared key-to-member list makes load and save walk the same set of tables.
 * Table adds a lazily rebuilt index from id to position, and the store caches visit counts and
 * mobile lookups keyed on each table's buffer address and size. The wire methods turn stored
 * records into the shapes the routes send and fill defaults for absent fields. takings sums money
 * over a branch and date range, and growTo adds generated patients, appointments and
 * prescriptions.
 */
#include "ClinicStore.h"

#include "Json.h"
#include "Sessions.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Pairs a top-level JSON key with a pointer to the ClinicStore member holding that table, so load
// and save can reach it with this->*table.
struct TableName {
    const char *key;
    ClinicStore::Table ClinicStore::*table;
};

// Tables are read and written in this order; adding a table needs only a new entry here.
const TableName tableNames[] = {
    {"branches", &ClinicStore::branches},         {"users", &ClinicStore::users},
    {"patients", &ClinicStore::patients},         {"appointments", &ClinicStore::appointments},
    {"prescriptions", &ClinicStore::prescriptions}, {"dispensings", &ClinicStore::dispensings},
    {"due_logs", &ClinicStore::dueLogs},          {"closings", &ClinicStore::closings},
    {"symptoms", &ClinicStore::symptoms},         {"attachments", &ClinicStore::attachments},
    {"outbox", &ClinicStore::outbox},
};

// Gives 0 when Json::id yields no id, as for a missing field.
qint64 recordId(const QJsonObject &o, const char *key = "id")
{
    return Json::id(o.value(QLatin1String(key))).value_or(0);
}

QString field(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// Empty strings become JSON null in the wire objects.
QJsonValue textOrNull(const QString &s)
{
    return s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s);
}

}  // namespace

bool ClinicStore::load(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    QJsonParseError parseError;
    // A file that does not parse, or parses to something other than an object, is rejected with
    // the parser's message.
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parseError);
    if (!doc.isObject()) {
        *error = QStringLiteral("%1 is not a JSON object: %2").arg(path, parseError.errorString());
        return false;
    }
    // Dates are resolved against today's date before any table is read.
    const QJsonObject root = Json::resolveRelativeDates(doc.object(), QDate::currentDate()).toObject();
    for (const TableName &t : tableNames) {
        Table &table = this->*t.table;
        // Each table is cleared even when its key is missing, so an absent key loads as an empty
        // table.
        table.clear();
        for (const QJsonValue &v : root.value(QLatin1String(t.key)).toArray()) {
            // Each entry must be an object with an integral id. A failure stops the load, and
            // tables read before it stay replaced.
            if (!v.isObject() || !Json::id(v.toObject().value(QLatin1String("id")))) {
                *error = QStringLiteral("%1: every entry of \"%2\" needs an integral \"id\"").arg(path, t.key);
                return false;
            }
            table.push_back(v.toObject());
        }
    }
    whatsapp = root.value(QLatin1String("whatsapp")).toObject();
    QString sessionError;
    // Sessions are read after the tables, so a bad sessions array fails the load after the data
    // tables are already filled.
    if (!sessions.fromJson(root.value(QLatin1String("sessions")).toArray(), &sessionError)) {
        *error = path + QStringLiteral(": ") + sessionError;
        return false;
    }
    // Plain passwords in the file are replaced by a salt and a hash and the plain field is
    // removed, so save never writes them back.
    for (QJsonObject &u : users) {
        if (u.contains(QLatin1String("password"))) {
            const auto digest = Passwords::make(u.take(QLatin1String("password")).toString());
            u.insert(QLatin1String("password_salt"), digest.salt);
            u.insert(QLatin1String("password_hash"), digest.hash);
        }
    }
    return true;
}

bool ClinicStore::save(const QString &path, QString *error) const
{
    // version is written here, but load does not read it.
    QJsonObject root{{"version", 1}, {"whatsapp", whatsapp}, {"sessions", sessions.toJson()}};
    for (const TableName &t : tableNames) {
        QJsonArray a;
        for (const QJsonObject &o : this->*t.table)
            a.append(o);
        root.insert(QLatin1String(t.key), a);
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous file in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(root).toJson()) < 0 || !f.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

// Tries the cached position first and checks that the record there still has the id. A miss or a
// stale position triggers one rebuild and a second try, so an absent id costs a full rebuild on
// every lookup.
const QJsonObject *Table::lookUp(qint64 id) const
{
    const auto at = [&]() -> const QJsonObject * {
        const auto it = positions_.constFind(id);
        // Checking *it >= size() catches positions left over after records were erased.
        if (it == positions_.constEnd() || *it >= size())
            return nullptr;
        const QJsonObject &o = (*this)[*it];
        return recordId(o) == id ? &o : nullptr;
    };
    if (const QJsonObject *found = at())
        return found;
    rebuild();
    return at();
}

// positions_ is cache state filled from const methods; it maps each id to the index of its first
// record.
void Table::rebuild() const
{
    positions_.clear();
    positions_.reserve(qsizetype(size()));
    // The first record of an id wins, as a scan finds it.
    for (size_t i = 0; i < size(); ++i) {
        const qint64 id = recordId((*this)[i]);
        if (!positions_.contains(id))
            positions_.insert(id, i);
    }
}

// The non-const overload hands back the same record as writable, and it is reached only through a
// non-const Table.
QJsonObject *Table::byId(qint64 id) { return const_cast<QJsonObject *>(lookUp(id)); }

const QJsonObject *Table::byId(qint64 id) const { return lookUp(id); }

// Returns the highest id plus one, or 1 for an empty table. Gaps are never reused, but after the
// top record is erased its id is issued again.
qint64 Table::nextId() const
{
    qint64 top = 0;
    for (const QJsonObject &o : *this)
        top = std::max(top, recordId(o));
    return top + 1;
}

// Compares trimmed, lowercase emails and returns the first match.
QJsonObject *ClinicStore::userByEmail(const QString &email)
{
    const QString wanted = email.trimmed().toLower();
    for (QJsonObject &u : users)
        if (u.value(QLatin1String("email")).toString().trimmed().toLower() == wanted)
            return &u;
    return nullptr;
}

QString ClinicStore::userName(qint64 id) const
{
    const QJsonObject *u = find(users, id);
    return u ? u->value(QLatin1String("name")).toString() : QString();
}

QString ClinicStore::branchName(qint64 id) const
{
    const QJsonObject *b = find(branches, id);
    return b ? b->value(QLatin1String("name")).toString() : QString();
}

// Doctor id 0 means none and gives an empty name without a lookup.
QString ClinicStore::doctorName(qint64 doctorId) const
{
    return doctorId ? userName(doctorId) : QString();
}

// The uhid is a prefix holding the two-digit year and month, then a counter that starts at 101
// plus the patient count. For example, with 5 patients it tries 106, then 107, and so on until no
// existing uhid matches ignoring case.
QString ClinicStore::nextUhid() const
{
    const QDate today = QDate::currentDate();
    const QString prefix = QStringLiteral("TARQ-%1-%2-").arg(today.toString(QStringLiteral("yy")), today.toString(QStringLiteral("MM")));
    for (qint64 n = 101 + qint64(patients.size());; ++n) {
        const QString uhid = prefix + QString::number(n);
        bool taken = false;
        for (const QJsonObject &p : patients)
            taken = taken || p.value(QLatin1String("uhid")).toString().compare(uhid, Qt::CaseInsensitive) == 0;
        if (!taken)
            return uhid;
    }
}

QString ClinicStore::nextToken(qint64 branchId, const QDate &day) const
{
    // Tokens are '#' followed by a number. The highest number among this branch's appointments
    // that day, at least 100, is raised by one, so the first token of a day is #101 and after #105
    // comes #106.
    int top = 100;
    for (const QJsonObject &a : appointments) {
        if (recordId(a, "branch_id") != branchId || Json::day(a.value(QLatin1String("time")).toString()) != day)
            continue;
        // mid(1) drops the '#'; a token that is not a number reads as 0 and so never raises top.
        top = std::max(top, a.value(QLatin1String("token_number")).toString().mid(1).toInt());
    }
    return QLatin1Char('#') + QString::number(top + 1);
}

// Appointments are only ever added and never change patient, so the counts hold while the
// table keeps its size and buffer.
const QHash<qint64, int> &ClinicStore::visitCounts() const
{
    // The cache is rebuilt whenever the buffer address or size differs from the last build, so any
    // growth or reallocation invalidates it.
    if (visits_.data != appointments.data() || visits_.size != appointments.size()) {
        visits_.counts.clear();
        for (const QJsonObject &a : appointments)
            ++visits_.counts[recordId(a, "patient_id")];
        visits_.data = appointments.data();
        visits_.size = appointments.size();
    }
    return visits_.counts;
}

int ClinicStore::visitsOf(qint64 patientId) const
{
    // A patient with no appointments still reports one visit.
    return std::max(1, visitCounts().value(patientId));
}

// Patients are only ever added, and their mobile is never changed.
std::optional<std::vector<const QJsonObject *>> ClinicStore::patientsWithMobile(const QString &mobile) const
{
    if (mobiles_.data != patients.data() || mobiles_.size != patients.size()) {
        mobiles_.positions.clear();
        // usable turns false when any patient's mobile is not exactly ten digits. The map is then
        // ignored, and callers get nullopt and must search some other way.
        mobiles_.usable = true;
        for (size_t i = 0; i < patients.size(); ++i) {
            const QString m = patients[i].value(QLatin1String("mobile")).toString();
            mobiles_.usable = mobiles_.usable && isTenDigits(m);
            mobiles_.positions[m].push_back(i);
        }
        mobiles_.data = patients.data();
        mobiles_.size = patients.size();
    }
    if (!mobiles_.usable)
        return std::nullopt;
    std::vector<const QJsonObject *> found;
    // A mobile that matches no patient gives an empty vector, which callers can tell apart from
    // the nullopt of an unusable index.
    for (size_t i : mobiles_.positions.value(mobile))
        found.push_back(&patients[i]);
    return found;
}

bool ClinicStore::isTenDigits(const QString &text)
{
    // Only ASCII digits count.
    return text.size() == 10 && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QJsonObject ClinicStore::branchWire(const QJsonObject &b) const
{
    return {{"id", recordId(b)}, {"name", b.value(QLatin1String("name")).toString()},
            {"address", b.value(QLatin1String("address")).toString()}};
}

QJsonObject ClinicStore::branchMasterWire(const QJsonObject &b) const
{
    // visits_count scans every appointment on each call, and status defaults to active.
    const qint64 id = recordId(b);
    int visits = 0;
    for (const QJsonObject &a : appointments)
        visits += recordId(a, "branch_id") == id ? 1 : 0;
    QJsonObject w = branchWire(b);
    w.insert(QLatin1String("status"), b.value(QLatin1String("status")).toString(QStringLiteral("active")));
    w.insert(QLatin1String("phone"), b.value(QLatin1String("phone")).toString());
    w.insert(QLatin1String("created_at"), b.value(QLatin1String("created_at")).toString());
    w.insert(QLatin1String("visits_count"), visits);
    return w;
}

QJsonObject ClinicStore::userWire(const QJsonObject &u) const
{
    // branch_id comes from the first nonzero id in the branches list and is null when there is
    // none.
    QJsonArray branchList;
    qint64 firstBranch = 0;
    for (const QJsonValue &v : u.value(QLatin1String("branches")).toArray()) {
        const qint64 id = Json::id(v).value_or(0);
        if (!firstBranch)
            firstBranch = id;
        branchList.append(QJsonObject{{"id", id}, {"name", branchName(id)}});
    }
    QJsonObject w{{"id", recordId(u)},
                  {"name", u.value(QLatin1String("name")).toString()},
                  {"email", u.value(QLatin1String("email")).toString()},
                  {"mobile", u.value(QLatin1String("mobile")).toString()},
                  {"role", u.value(QLatin1String("role")).toString()},
                  {"status", u.value(QLatin1String("status")).toString(QStringLiteral("active"))},
                  {"branches", branchList},
                  {"branch_id", firstBranch ? QJsonValue(firstBranch) : QJsonValue(QJsonValue::Null)},
                  {"branch_name", branchName(firstBranch)}};
    // Doctor credentials appear only when the record has them.
    for (const char *key : {"qualification", "registration_number"})
        if (u.contains(QLatin1String(key)))
            w.insert(QLatin1String(key), u.value(QLatin1String(key)).toString());
    return w;
}

QJsonObject ClinicStore::patientWire(const QJsonObject &p) const
{
    // An absent age defaults to 30 and an absent gender to Female, and dues are rounded to two
    // decimals.
    return {{"id", recordId(p)},
            {"uhid", p.value(QLatin1String("uhid")).toString()},
            {"name", p.value(QLatin1String("name")).toString()},
            {"age", p.value(QLatin1String("age")).toInt(30)},
            {"gender", p.value(QLatin1String("gender")).toString(QStringLiteral("Female"))},
            {"mobile", p.value(QLatin1String("mobile")).toString()},
            {"address", p.value(QLatin1String("address")).toString()},
            {"registeredOn", p.value(QLatin1String("registered_on")).toString()},
            {"totalVisits", visitsOf(recordId(p))},
            {"duesAmount", round2(p.value(QLatin1String("dues")).toDouble())}};
}

QJsonObject ClinicStore::appointmentWire(const QJsonObject &a) const
{
    // A patient missing from the table is sent as an object holding only its id.
    const QJsonObject *p = find(patients, recordId(a, "patient_id"));
    return {{"id", recordId(a)},
            {"patient", p ? patientWire(*p) : QJsonObject{{"id", recordId(a, "patient_id")}}},
            {"tokenNumber", a.value(QLatin1String("token_number")).toString()},
            {"branchId", recordId(a, "branch_id")},
            {"appointmentTime", a.value(QLatin1String("time")).toString()},
            {"status", a.value(QLatin1String("status")).toString()},
            {"isEmergency", a.value(QLatin1String("is_emergency")).toBool()},
            {"doctorName", doctorName(recordId(a, "doctor_id"))}};
}

// Absent medicine days and price default to 5 and 15, and dose is sent under both dose and dosage.
QJsonObject ClinicStore::orderWire(const QJsonObject &rx) const
{
    const QJsonObject *p = find(patients, recordId(rx, "patient_id"));
    const QJsonObject *doctor = find(users, recordId(rx, "doctor_id"));
    QJsonArray medicines;
    for (const QJsonValue &v : rx.value(QLatin1String("medicines")).toArray()) {
        const QJsonObject m = v.toObject();
        medicines.append(QJsonObject{{"name", m.value(QLatin1String("name")).toString()},
                                     {"potency", m.value(QLatin1String("potency")).toString()},
                                     {"dose", m.value(QLatin1String("dose")).toString()},
                                     {"dosage", m.value(QLatin1String("dose")).toString()},
                                     {"days", m.value(QLatin1String("days")).toInt(5)},
                                     {"price", m.value(QLatin1String("price")).toDouble(15)}});
    }
    QJsonArray symptomList;
    for (const QJsonValue &v : rx.value(QLatin1String("symptoms")).toArray())
        symptomList.append(Json::text(v));
    const QJsonValue proforma = rx.value(QLatin1String("proforma"));
    // A prescription whose doctor is not found gets a fixed fallback name, with a null degree and
    // registration number.
    return {{"id", recordId(rx)},
            {"patient", p ? patientWire(*p) : QJsonObject{{"id", recordId(rx, "patient_id")}}},
            {"medicines", medicines},
            {"prescriptionNumber", rx.value(QLatin1String("number")).toString()},
            {"doctorName", doctor ? doctor->value(QLatin1String("name")).toString() : QStringLiteral("Dr. Orvin Taskel")},
            {"doctorDegree", doctor ? textOrNull(doctor->value(QLatin1String("qualification")).toString()) : QJsonValue()},
            {"doctorRegNo", doctor ? textOrNull(doctor->value(QLatin1String("registration_number")).toString()) : QJsonValue()},
            {"clinic_name", branchName(recordId(rx, "branch_id"))},
            {"date", rx.value(QLatin1String("date")).toString()},
            {"symptoms", symptomList},
            {"notes", rx.value(QLatin1String("notes")).toString()},
            {"advice", rx.value(QLatin1String("advice")).toString()},
            {"totalAmount", round2(rx.value(QLatin1String("total_amount")).toDouble())},
            {"status", rx.value(QLatin1String("status")).toString(QStringLiteral("pending"))},
            {"isOnlineOrder", rx.value(QLatin1String("is_online_order")).toBool()},
            {"shippingAddress", textOrNull(rx.value(QLatin1String("shipping_address")).toString())},
            {"paymentMode", textOrNull(rx.value(QLatin1String("payment_mode")).toString())},
            {"amountPaid", round2(rx.value(QLatin1String("amount_paid")).toDouble())},
            {"amountDue", round2(rx.value(QLatin1String("amount_due")).toDouble())},
            {"daysDispensed", rx.value(QLatin1String("days_dispensed")).toInt()},
            {"proforma", proforma.isObject() ? proforma : QJsonValue(QJsonValue::Null)}};
}

// Builds the patient-history shape. Doctor and symptoms are taken from orderWire, so they share
// its fallbacks.
QJsonObject ClinicStore::historyEntry(const QJsonObject &rx) const
{
    const QDateTime when = Json::parse(rx.value(QLatin1String("date")).toString());
    QJsonArray list;
    QStringList names;
    for (const QJsonValue &v : rx.value(QLatin1String("medicines")).toArray()) {
        const QJsonObject m = v.toObject();
        names << m.value(QLatin1String("name")).toString();
        list.append(QJsonObject{{"name", m.value(QLatin1String("name")).toString()},
                                {"potency", m.value(QLatin1String("potency")).toString()},
                                {"dose", m.value(QLatin1String("dose")).toString()},
                                {"days", m.value(QLatin1String("days")).toInt(5)}});
    }
    const QJsonValue proforma = rx.value(QLatin1String("proforma"));
    const QJsonObject order = orderWire(rx);
    // month takes the three characters at offset 3 of Json::dayMonthYear's text.
    QJsonObject e{{"id", recordId(rx)},
                  {"prescription_number", rx.value(QLatin1String("number")).toString()},
                  {"date", rx.value(QLatin1String("date")).toString()},
                  {"formatted_date", Json::dayMonthYearTime(when)},
                  {"day", when.toString(QStringLiteral("dd"))},
                  {"month", Json::dayMonthYear(when).mid(3, 3)},
                  {"time", Json::clock(when)},
                  {"doctor", order.value(QLatin1String("doctorName"))},
                  {"branch", branchName(recordId(rx, "branch_id"))},
                  {"notes", rx.value(QLatin1String("notes")).toString()},
                  {"advice", rx.value(QLatin1String("advice")).toString()},
                  {"symptoms", order.value(QLatin1String("symptoms"))},
                  {"medicines_list", list},
                  {"medicines", names.join(QStringLiteral(", "))},
                  {"status", rx.value(QLatin1String("status")).toString()}};
    if (proforma.isObject())
        e.insert(QLatin1String("proforma"), proforma);
    return e;
}

// The defaults filled in here (unpaid, COD, pending, 5 days, 15 per day) are what the courier
// routes filter and count on, because stored orders may lack these fields.
QJsonObject ClinicStore::courierOrderWire(const QJsonObject &rx) const
{
    const QJsonObject *p = find(patients, recordId(rx, "patient_id"));
    QJsonArray medicines;
    for (const QJsonValue &v : rx.value(QLatin1String("medicines")).toArray()) {
        const QJsonObject m = v.toObject();
        medicines.append(QJsonObject{{"medicine_name", m.value(QLatin1String("name")).toString()},
                                     {"potency", m.value(QLatin1String("potency")).toString()},
                                     {"dosage", m.value(QLatin1String("dose")).toString()},
                                     {"days", m.value(QLatin1String("days")).toInt(5)},
                                     {"price_per_day", m.value(QLatin1String("price")).toDouble(15)}});
    }
    return {{"id", recordId(rx)},
            {"prescription_number", rx.value(QLatin1String("number")).toString()},
            {"date_formatted", Json::dayMonthYearTime(Json::parse(rx.value(QLatin1String("date")).toString()))},
            {"patient", p ? QJsonObject{{"name", p->value(QLatin1String("name")).toString()},
                                        {"mobile", p->value(QLatin1String("mobile")).toString()}}
                          : QJsonValue(QJsonValue::Null)},
            {"shipping_address", rx.value(QLatin1String("shipping_address")).toString()},
            {"payment_status", rx.value(QLatin1String("payment_status")).toString(QStringLiteral("unpaid"))},
            {"total_amount", round2(rx.value(QLatin1String("total_amount")).toDouble())},
            {"payment_mode", rx.value(QLatin1String("payment_mode")).toString(QStringLiteral("COD"))},
            {"dispatch_status", rx.value(QLatin1String("dispatch_status")).toString(QStringLiteral("pending"))},
            {"courier_partner", rx.value(QLatin1String("courier_partner")).toString()},
            {"tracking_number", rx.value(QLatin1String("tracking_number")).toString()},
            {"courier_notes", rx.value(QLatin1String("courier_notes")).toString()},
            {"medicines_count", medicines.size()},
            {"medicines", medicines}};
}

// file_url joins the caller's origin, /api/app/files/, the stored key and the file name; is_image
// follows the MIME type prefix.
QJsonObject ClinicStore::attachmentWire(const QJsonObject &a, const QString &origin) const
{
    const QString type = a.value(QLatin1String("file_type")).toString();
    const QDateTime created = Json::parse(a.value(QLatin1String("created_at")).toString());
    const QString name = a.value(QLatin1String("file_name")).toString();
    return {{"id", recordId(a)},
            {"title", a.value(QLatin1String("title")).toString()},
            {"file_url", origin + QStringLiteral("/api/app/files/") + a.value(QLatin1String("key")).toString() +
                             QLatin1Char('/') + name},
            {"file_path", QStringLiteral("attachments/") + name},
            {"file_type", type},
            {"file_size", a.value(QLatin1String("file_size")).toInt()},
            {"uploaded_by", userName(recordId(a, "uploaded_by"))},
            {"visit_id", a.value(QLatin1String("visit_id"))},
            {"is_image", type.startsWith(QLatin1String("image/"))},
            {"created_at", a.value(QLatin1String("created_at")).toString()},
            {"created_at_formatted", Json::dayMonthYearTime(created)}};
}

// closed_by_name and approved_by_name stay empty while those users are unset or unknown.
QJsonObject ClinicStore::closingWire(const QJsonObject &c) const
{
    const QDate day = Json::parseDay(c.value(QLatin1String("date")).toString());
    return {{"id", recordId(c)},
            {"branch_id", recordId(c, "branch_id")},
            {"branch_name", branchName(recordId(c, "branch_id"))},
            {"report_date", c.value(QLatin1String("date")).toString()},
            {"formatted_report_date", Json::dayMonthYear(day.startOfDay())},
            {"closed_by_name", userName(recordId(c, "closed_by"))},
            {"approved_by_name", userName(recordId(c, "approved_by"))},
            {"admin_notes", c.value(QLatin1String("admin_notes")).toString()},
            {"cash_collection", round2(c.value(QLatin1String("cash")).toDouble())},
            {"online_collection", round2(c.value(QLatin1String("online")).toDouble())},
            {"due_generated", round2(c.value(QLatin1String("due_generated")).toDouble())},
            {"due_collected", round2(c.value(QLatin1String("due_collected")).toDouble())},
            {"total_amount", round2(c.value(QLatin1String("total")).toDouble())},
            {"status", c.value(QLatin1String("status")).toString()},
            {"submitted_at", c.value(QLatin1String("submitted_at")).toString()}};
}

// Trims and ignores case, so " Cash " counts as cash.
bool ClinicStore::isCash(const QString &mode)
{
    return mode.trimmed().compare(QLatin1String("cash"), Qt::CaseInsensitive) == 0;
}

// Rounds half away from zero at the cent: 12.344 gives 12.34 and 12.346 gives 12.35.
double ClinicStore::round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// Dispensings and due logs are both filtered by their time field and branch, where branch 0 means
// every branch, with both range ends inclusive.
ClinicStore::Takings ClinicStore::takings(qint64 branchId, const QDate &from, const QDate &to) const
{
    Takings t;
    const auto inRange = [&](const QJsonObject &o) {
        const QDate d = Json::day(o.value(QLatin1String("time")).toString());
        return (!branchId || recordId(o, "branch_id") == branchId) && d >= from && d <= to;
    };
    // Only cash, modes containing upi and modes containing card are broken out here; other modes
    // reach the online totals but none of these buckets.
    const auto byMethod = [&](const QString &mode, double amount) {
        const QString m = mode.toLower();
        if (isCash(m))
            t.cash += amount;
        else if (m.contains(QLatin1String("upi")))
            t.upi += amount;
        else if (m.contains(QLatin1String("card")))
            t.card += amount;
    };
    for (const QJsonObject &d : dispensings) {
        if (!inRange(d))
            continue;
        const QJsonObject *rx = find(prescriptions, recordId(d, "prescription_id"));
        const QJsonObject *p = rx ? find(patients, recordId(*rx, "patient_id")) : nullptr;
        // Any mode that is not cash, an empty one included, counts as online.
        const QString mode = d.value(QLatin1String("payment_mode")).toString();
        const double charged = d.value(QLatin1String("charged")).toDouble();
        const double paid = d.value(QLatin1String("paid")).toDouble();
        const double due = d.value(QLatin1String("due")).toDouble();
        (isCash(mode) ? t.cashDispensed : t.onlineDispensed) += paid;
        t.billed += charged;
        // Dues arise here only from dispensings, and dueCollected grows only from the due logs
        // below.
        t.dueGenerated += due;
        byMethod(mode, paid);
        const QString time = d.value(QLatin1String("time")).toString();
        const QString rxNumber = rx ? rx->value(QLatin1String("number")).toString() : QString();
        const QString name = p ? p->value(QLatin1String("name")).toString() : QString();
        const QString mobile = p ? p->value(QLatin1String("mobile")).toString() : QString();
        // Each dispensing feeds two row lists: the closing view with clock times and the pharmacy
        // report with the raw timestamp.
        t.dispensings.append(QJsonObject{{"rx_number", rxNumber},
                                         {"patient_name", name},
                                         {"patient_mobile", mobile},
                                         {"time", Json::clock(Json::parse(time))},
                                         {"payment_mode", mode},
                                         {"bill_amount", round2(charged)},
                                         {"amount_paid", round2(paid)},
                                         {"due_added", round2(due)}});
        t.pharmacyRows.append(QJsonObject{{"date", time},
                                          {"rx_number", rxNumber},
                                          {"patient_name", name},
                                          {"patient_mobile", mobile},
                                          {"payment_mode", mode},
                                          {"charged", round2(charged)},
                                          {"paid", round2(paid)},
                                          {"due", round2(due)}});
    }
    for (const QJsonObject &l : dueLogs) {
        if (!inRange(l))
            continue;
        const QJsonObject *p = find(patients, recordId(l, "patient_id"));
        const QString mode = l.value(QLatin1String("payment_mode")).toString();
        const double amount = l.value(QLatin1String("amount")).toDouble();
        (isCash(mode) ? t.cashDues : t.onlineDues) += amount;
        t.dueCollected += amount;
        byMethod(mode, amount);
        // Notes default to a dash when absent.
        t.dueLogs.append(QJsonObject{{"time", Json::clock(Json::parse(l.value(QLatin1String("time")).toString()))},
                                     {"patient_name", p ? p->value(QLatin1String("name")).toString() : QString()},
                                     {"patient_mobile", p ? p->value(QLatin1String("mobile")).toString() : QString()},
                                     {"collected_by", userName(recordId(l, "collected_by"))},
                                     {"payment_mode", mode},
                                     {"notes", l.value(QLatin1String("notes")).toString(QStringLiteral("-"))},
                                     {"amount_collected", round2(amount)}});
    }
    return t;
}

void ClinicStore::growTo(int wanted)
{
    // Does nothing when the store already has the wanted number of patients or has no branch.
    // Everything is generated in the first branch.
    if (wanted <= int(patients.size()) || branches.empty())
        return;
    static const char *const firstNames[] = {
        "Aarav", "Aditi", "Akash", "Ananya", "Arjun", "Bhavna", "Chetan", "Deepa", "Farhan", "Gauri", "Harish",
        "Indira", "Jatin", "Kiran", "Lalita", "Madhav", "Naina", "Omkar", "Parvati", "Rajesh", "Sanjana", "Tanvi",
        "Uday", "Vandana", "Vikram", "Yamini", "Zoya", "Mohan", "Radha", "Suresh", "Kamala", "Pranav"};
    static const char *const lastNames[] = {
        "Agarwal", "Banerjee", "Chauhan", "Desai", "Gupta", "Hegde", "Iyengar", "Jain", "Kapoor", "Menon", "Nair",
        "Patel", "Qureshi", "Saxena", "Thakur", "Upadhyay", "Vyas", "Yadav", "Bhatt", "Kohli", "Mishra", "Naidu"};
    static const char *const cities[] = {"MG Road, Pune, Maharashtra", "Park Street, Kolkata, West Bengal",
                                         "Anna Salai, Chennai, Tamil Nadu", "Civil Lines, Jaipur, Rajasthan",
                                         "Banjara Hills, Hyderabad, Telangana"};
    const size_t nFirst = std::size(firstNames), nLast = std::size(lastNames), nCity = std::size(cities);
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    const qint64 branchId = recordId(branches.front());
    // The first user with role doctor is assigned to the generated appointments and prescriptions;
    // with none, the doctor id stays 0.
    qint64 doctorId = 0;
    for (const QJsonObject &u : users)
        if (!doctorId && field(u, "role") == QLatin1String("doctor"))
            doctorId = recordId(u);

    const qint64 firstNew = nextId(patients);
    const QString uhidPrefix = QStringLiteral("TARQ-%1-%2-").arg(today.toString(QStringLiteral("yy")), today.toString(QStringLiteral("MM")));
    std::vector<qint64> made;
    // n counts generated patients from 0, and their ids follow on from the current top id.
    for (qint64 n = 0; int(patients.size()) < wanted; ++n) {
        const qint64 id = firstNew + n;
        // The first name moves on every step and the surname once per full pass over the first
        // names, so names repeat only after every pair has been used.
        const QString name = QString::fromLatin1(firstNames[size_t(n) % nFirst]) + QLatin1Char(' ')
                             + QString::fromLatin1(lastNames[size_t(n / qint64(nFirst)) % nLast]);
        // Ten digits, all different: 7 then nine digits of the id scrambled by an odd factor.
        const QString mobile = QStringLiteral("7%1").arg((id * 387420489LL) % 1000000000LL, 9, 10, QLatin1Char('0'));
        // Fields come from the id. For example, id 5 gives age 6, address number 15, dues 250,
        // gender Male and uhid suffix 100005. Registration lies id minutes back, wrapped to under
        // 700 days.
        patients.push_back(QJsonObject{{"id", id},
                                       {"uhid", uhidPrefix + QString::number(100000 + id)},
                                       {"name", name},
                                       {"age", int(1 + (id * 37) % 90)},
                                       {"gender", id % 2 ? "Male" : "Female"},
                                       {"mobile", mobile},
                                       {"address", QStringLiteral("%1, %2").arg(10 + id % 300).arg(QLatin1String(cities[size_t(id) % nCity]))},
                                       {"registered_on", Json::iso(now.addSecs(-60 * (id % (60 * 24 * 700))))},
                                       {"branch_id", branchId},
                                       {"dues", double((id % 9) * 50)}});
        made.push_back(id);
    }

    // Today's queue and the orders: a tenth of the patients each, from the new ones.
    const size_t share = size_t(wanted) / 10;
    // Tokens continue after today's highest token for the branch, as in nextToken, so generated
    // tokens follow any existing queue.
    int token = 100;
    for (const QJsonObject &a : appointments)
        if (recordId(a, "branch_id") == branchId && Json::day(field(a, "time")) == today)
            token = std::max(token, field(a, "token_number").mid(1).toInt());
    qint64 appointmentId = nextId(appointments);
    static const char *const statuses[] = {"pending", "pending", "approved", "consulted"};
    // The first share of the new patients get appointments 20 seconds apart from 08:00. Statuses
    // cycle pending, pending, approved, consulted, and every 23rd appointment, starting with the
    // first, is an emergency.
    for (size_t i = 0; i < share && i < made.size(); ++i) {
        const QDateTime at = today.startOfDay().addSecs(8 * 3600 + qint64(i) * 20);
        appointments.push_back(QJsonObject{{"id", appointmentId++},
                                           {"patient_id", made[i]},
                                           {"branch_id", branchId},
                                           {"token_number", QStringLiteral("#%1").arg(++token)},
                                           {"time", Json::iso(at)},
                                           {"status", statuses[i % std::size(statuses)]},
                                           {"is_emergency", i % 23 == 0},
                                           {"doctor_id", doctorId}});
    }
    // rxId also sets the RX label 10000 above the id, so id 42 gives RX10042.
    qint64 rxId = nextId(prescriptions);
    static const char *const remedies[] = {"Belladonna", "Sulphur", "Nux Vomica", "Pulsatilla", "Arnica", "Bryonia"};
    // Prescriptions go to the next share of new patients. With wanted 1000 on an empty store,
    // appointments take made[0..99] and prescriptions made[100..199]; fewer new patients shorten
    // or skip these loops.
    for (size_t i = 0; i < share && share + i < made.size(); ++i, ++rxId) {
        QJsonArray medicines;
        for (int m = 0; m < 2; ++m)
            medicines.append(QJsonObject{{"name", remedies[(i + size_t(m)) % std::size(remedies)]},
                                         {"potency", "30 CH"},
                                         {"dose", "4 pills twice daily"},
                                         {"days", 7},
                                         {"price", 15}});
        // Each prescription is ten minutes older than the one before. Every third, starting with
        // the first, is dispensed, and every seventh, starting with the first, is a courier order.
        prescriptions.push_back(QJsonObject{{"id", rxId},
                                            {"number", QStringLiteral("RX%1").arg(10000 + rxId)},
                                            {"patient_id", made[share + i]},
                                            {"branch_id", branchId},
                                            {"doctor_id", doctorId},
                                            {"date", Json::iso(now.addSecs(-600 * qint64(i)))},
                                            {"symptoms", QJsonArray{"Headache", "Cough"}},
                                            {"notes", "Review after 7 days."},
                                            {"advice", "Drink warm water."},
                                            {"medicines", medicines},
                                            {"total_amount", 210},
                                            {"status", i % 3 ? "pending" : "dispensed"},
                                            {"is_online_order", i % 7 == 0}});
    }
}
