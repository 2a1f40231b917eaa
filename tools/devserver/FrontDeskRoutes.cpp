// The refresh reads (statistics, patients, queue, orders) and the day's writes at the
// front desk, in the cabin and at the pharmacy counter.
#include "Json.h"
#include "RouteSupport.h"

#include <QRegularExpression>

#include <algorithm>

using Access = Router::Access;
using namespace Support;

namespace {

// Body keys that the consultation save reads itself; every other key of that body is kept verbatim
// in the prescription's proforma object.
const QStringList consultationKeys = {"appointment_id", "notes", "advice", "total_amount", "medicines"};

bool isToday(const QJsonObject &appointment)
{
    // Compares only the calendar day of the appointment's "time" with the local date; a time that
    // does not parse gives an invalid date and so never counts as today.
    return Json::day(str(appointment, "time")) == QDate::currentDate();
}

QString digitsOnlyMobile(const QString &mobile)
{
    // Accepts the trimmed text only when it is exactly ten digits; a number with a space inside or
    // a leading plus sign gives an empty string, which registration refuses.
    static const QRegularExpression tenDigits(QStringLiteral("^\\d{10}$"));
    const QString m = mobile.trimmed();
    return tenDigits.match(m).hasMatch() ? m : QString();
}

bool matchesSearch(const QJsonObject &p, const QString &search)
{
    // Name, UHID and mobile are joined with spaces and lowercased; search words are split on
    // spaces, so no word can match across two fields. Every word must appear, in any order: "ra
    // 98" matches a patient named Ravi whose mobile holds 98.
    const QString haystack = (str(p, "name") + QLatin1Char(' ') + str(p, "uhid") + QLatin1Char(' ') + str(p, "mobile")).toLower();
    const QStringList words = search.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return std::all_of(words.begin(), words.end(), [&](const QString &w) { return haystack.contains(w); });
}

const QJsonObject *openTokenToday(const ClinicStore &store, qint64 patientId, qint64 branchId)
{
    // Only pending or approved visits today at this branch count as an open token, so a consulted
    // visit does not block a new booking the same day. The result points into the store's
    // appointments.
    for (const QJsonObject &a : store.appointments) {
        const QString status = str(a, "status");
        if (idOf(a, "patient_id") == patientId && idOf(a, "branch_id") == branchId && isToday(a) &&
            (status == QLatin1String("pending") || status == QLatin1String("approved")))
            return &a;
    }
    return nullptr;
}

QJsonObject &addAppointment(ClinicStore &store, qint64 patientId, qint64 branchId, bool emergency, qint64 doctorId)
{
    // New visits always start pending, with a token from the store's counter for this branch and
    // today; doctorId 0 means no doctor chosen yet. The returned reference is the stored record,
    // so callers read its token and wire form from it.
    store.appointments.push_back(QJsonObject{{"id", ClinicStore::nextId(store.appointments)},
                                             {"patient_id", patientId},
                                             {"branch_id", branchId},
                                             {"token_number", store.nextToken(branchId, QDate::currentDate())},
                                             {"time", Json::isoNow()},
                                             {"status", "pending"},
                                             {"is_emergency", emergency},
                                             {"doctor_id", doctorId}});
    return store.appointments.back();
}

bool isActiveDoctor(const QJsonObject *user)
{
    // Null is false, the role matches in any case, and a user with no status field counts as
    // active.
    return user && str(*user, "role").toLower() == QLatin1String("doctor") &&
           user->value(QLatin1String("status")).toString(QStringLiteral("active")) == QLatin1String("active");
}

}  // namespace

void addFrontDeskRoutes(Router &router)
{
    router.get("/stats", Access::SignedIn, [](Call &c) {
        // A null branch ends the handler without any reply written here.
        const QJsonObject *branch = requireBranch(c, c.query("branch_id"));
        if (!branch)
            return;
        const qint64 branchId = idOf(*branch);
        int visits = 0, waiting = 0, consulted = 0, pendingOrders = 0;
        // Visits, waiting and consulted count only today's appointments at this branch; waiting
        // means pending, so an approved visit is in neither of the two narrower counts.
        for (const QJsonObject &a : c.store.appointments) {
            if (idOf(a, "branch_id") != branchId || !isToday(a))
                continue;
            ++visits;
            waiting += str(a, "status") == QLatin1String("pending") ? 1 : 0;
            consulted += str(a, "status") == QLatin1String("consulted") ? 1 : 0;
        }
        // Pending orders are not limited to today: any pending prescription of the branch counts.
        for (const QJsonObject &rx : c.store.prescriptions)
            pendingOrders += idOf(rx, "branch_id") == branchId && str(rx, "status") == QLatin1String("pending") ? 1 : 0;
        double dues = 0;
        // Outstanding dues add up every patient's dues with no branch filter, just as
        // total_patients is the whole patient table.
        for (const QJsonObject &p : c.store.patients)
            dues += p.value(QLatin1String("dues")).toDouble();
        const QDate today = QDate::currentDate();
        // Takings over the single day today; each collection figure adds what was paid at
        // dispensing to what was collected against dues, rounded to two places.
        const auto t = c.store.takings(branchId, today, today);
        c.ok({{"stats", QJsonObject{{"total_patients", int(c.store.patients.size())},
                                    {"todays_visits", visits},
                                    {"waiting_in_queue", waiting},
                                    {"consulted_today", consulted},
                                    {"pending_orders", pendingOrders},
                                    {"cash_collection", ClinicStore::round2(t.cashDispensed + t.cashDues)},
                                    {"online_collection", ClinicStore::round2(t.onlineDispensed + t.onlineDues)},
                                    {"outstanding_dues", ClinicStore::round2(dues)}}}});
    });

    router.get("/patients", Access::SignedIn, [](Call &c) {
        const QString search = c.query("search").trimmed();
        // A whole mobile number can only match a mobile: the index answers it.
        std::optional<std::vector<const QJsonObject *>> byMobile;
        // Only a search of exactly ten digits takes the index path; any other text, part of a
        // number included, falls back to the word scan below.
        if (ClinicStore::isTenDigits(search))
            byMobile = c.store.patientsWithMobile(search);
        std::vector<std::pair<QString, const QJsonObject *>> found;
        if (byMobile) {
            for (const QJsonObject *p : *byMobile)
                found.emplace_back(str(*p, "registered_on"), p);
        } else {
            // An empty search lists every patient.
            for (const QJsonObject &p : c.store.patients)
                if (search.isEmpty() || matchesSearch(p, search))
                    found.emplace_back(str(p, "registered_on"), &p);
        }
        // Newest registration first: the ISO texts compare as times, and stable_sort keeps store
        // order among equal stamps.
        std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        QJsonArray list;
        for (const auto &[registered, p] : found)
            list.append(c.store.patientWire(*p));
        c.ok({{"patients", list}});
    });

    router.get("/queue", Access::SignedIn, [](Call &c) {
        const QJsonObject *branch = requireBranch(c, c.query("branch_id"));
        if (!branch)
            return;
        // The queue holds today's visits at the branch in every status, consulted ones included,
        // ordered by arrival time as ISO text.
        std::vector<const QJsonObject *> today;
        for (const QJsonObject &a : c.store.appointments)
            if (idOf(a, "branch_id") == idOf(*branch) && isToday(a))
                today.push_back(&a);
        std::stable_sort(today.begin(), today.end(),
                         [](const QJsonObject *a, const QJsonObject *b) { return str(*a, "time") < str(*b, "time"); });
        QJsonArray list;
        for (const QJsonObject *a : today)
            list.append(c.store.appointmentWire(*a));
        c.ok({{"appointments", list}});
    });

    router.get("/orders", Access::SignedIn, [](Call &c) {
        const QJsonObject *branch = requireBranch(c, c.query("branch_id"));
        if (!branch)
            return;
        // Orders are all of the branch's prescriptions, of any status and any day, newest date
        // first.
        std::vector<const QJsonObject *> orders;
        for (const QJsonObject &rx : c.store.prescriptions)
            if (idOf(rx, "branch_id") == idOf(*branch))
                orders.push_back(&rx);
        std::stable_sort(orders.begin(), orders.end(),
                         [](const QJsonObject *a, const QJsonObject *b) { return str(*a, "date") > str(*b, "date"); });
        QJsonArray list;
        for (const QJsonObject *rx : orders)
            list.append(c.store.orderWire(*rx));
        c.ok({{"orders", list}});
    });

    router.post("/patients/register", Access::SignedIn, [](Call &c) {
        // Checks run name, mobile, age, branch and then UHID, so the first failing one sets the
        // reply.
        const QString name = Json::text(c.field("name")).trimmed();
        const QString mobile = digitsOnlyMobile(Json::text(c.field("mobile")));
        // Age goes through Json::id, so 30 or "30" pass, while 30.5 or "thirty" give no value and
        // are refused.
        const auto age = Json::id(c.field("age"));
        if (name.isEmpty())
            return c.fail(422, QStringLiteral("The patient's name is required."));
        if (mobile.isEmpty())
            return c.fail(422, QStringLiteral("Enter a 10-digit mobile number."));
        if (!age || *age < 0 || *age > 130)
            return c.fail(422, QStringLiteral("Enter the age in whole years (0 to 130)."));
        const QJsonObject *branch = requireBranch(c, c.field("branch_id"));
        if (!branch)
            return;
        QString uhid = Json::text(c.field("uhid")).trimmed();
        // A UHID typed at the desk must be new, in any case, across all patients; a blank one is
        // issued by the store instead and is not checked here.
        for (const QJsonObject &p : c.store.patients)
            if (!uhid.isEmpty() && str(p, "uhid").compare(uhid, Qt::CaseInsensitive) == 0)
                return c.fail(409, QStringLiteral("UHID %1 is already registered.").arg(uhid));
        if (uhid.isEmpty())
            uhid = c.store.nextUhid();
        const QString gender = Json::text(c.field("gender")).trimmed();
        // A new patient starts with no dues; gender defaults to Female when left blank, and
        // registered_on feeds the newest-first order of the patient list.
        c.store.patients.push_back(QJsonObject{{"id", ClinicStore::nextId(c.store.patients)},
                                               {"uhid", uhid},
                                               {"name", name},
                                               {"age", int(*age)},
                                               {"gender", gender.isEmpty() ? QStringLiteral("Female") : gender},
                                               {"mobile", mobile},
                                               {"address", Json::text(c.field("address")).trimmed()},
                                               {"registered_on", Json::isoNow()},
                                               {"branch_id", idOf(*branch)},
                                               {"dues", 0}});
        const QJsonObject patient = c.store.patients.back();
        QJsonObject reply{{"patient", c.store.patientWire(patient)}};
        // Unless register_only is set, registration also queues the patient with a fresh token and
        // no doctor, and the reply carries that appointment and token.
        if (Json::flag(c.field("register_only"))) {
            reply.insert(QLatin1String("message"), QStringLiteral("Patient registered with UHID %1.").arg(uhid));
        } else {
            const QJsonObject &a = addAppointment(c.store, idOf(patient), idOf(*branch), Json::flag(c.field("is_emergency")), 0);
            reply.insert(QLatin1String("appointment"), c.store.appointmentWire(a));
            reply.insert(QLatin1String("token_number"), str(a, "token_number"));
            reply.insert(QLatin1String("message"),
                         QStringLiteral("Patient registered with UHID %1. Token %2 assigned.").arg(uhid, str(a, "token_number")));
        }
        // Both paths answer 201, with or without an appointment.
        c.ok(reply, 201);
    });

    router.post("/appointments/book", Access::SignedIn, [](Call &c) {
        const auto patientId = Json::id(c.field("patient_id"));
        // A missing or unreadable patient_id is reported as not found, the same as an unknown id.
        const QJsonObject *patient = patientId ? ClinicStore::find(c.store.patients, *patientId) : nullptr;
        if (!patient)
            return c.fail(404, QStringLiteral("Patient not found."));
        const QJsonObject *branch = requireBranch(c, c.field("branch_id"));
        if (!branch)
            return;
        qint64 doctorId = 0;
        // A doctor is optional and a blank doctor_id leaves 0. Json::text also turns a numeric id
        // into text, so any given value must name an existing active doctor or the booking is
        // refused.
        if (!Json::text(c.field("doctor_id")).trimmed().isEmpty()) {
            const auto id = Json::id(c.field("doctor_id"));
            if (!id || !isActiveDoctor(ClinicStore::find(c.store.users, *id)))
                return c.fail(422, QStringLiteral("The chosen doctor is not an active doctor."));
            doctorId = *id;
        }
        // At most one open token per patient, branch and day; the refusal quotes the token already
        // held.
        if (const QJsonObject *open = openTokenToday(c.store, *patientId, idOf(*branch)))
            return c.fail(409, QStringLiteral("%1 already holds token %2 today.").arg(str(*patient, "name"), str(*open, "token_number")));
        const QJsonObject &a = addAppointment(c.store, *patientId, idOf(*branch), Json::flag(c.field("is_emergency")), doctorId);
        c.ok({{"message", QStringLiteral("Appointment booked. Token %1.").arg(str(a, "token_number"))},
              {"token_number", str(a, "token_number")},
              {"appointment", c.store.appointmentWire(a)}},
             201);
    });

    router.post("/queue/approve", Access::SignedIn, [](Call &c) {
        const auto id = Json::id(c.field("appointment_id"));
        QJsonObject *a = id ? ClinicStore::find(c.store.appointments, *id) : nullptr;
        if (!a)
            return c.fail(404, QStringLiteral("Appointment not found."));
        // Only consulted visits are refused; approving an already approved visit just repeats the
        // change.
        if (str(*a, "status") == QLatin1String("consulted"))
            return c.fail(409, QStringLiteral("This patient has already been consulted."));
        // The doctor who calls the patient in is the one signed in; the id in the body
        // only stands in when someone else (reception) calls the patient.
        if (!idOf(*a, "doctor_id")) {
            // Runs only while the visit has no doctor, so a doctor chosen at booking stays. If
            // neither the signed-in user nor the body names an active doctor, the visit is
            // approved with none.
            const auto bodyDoctor = Json::id(c.field("doctor_id"));
            if (isActiveDoctor(&c.user))
                a->insert(QLatin1String("doctor_id"), c.userId);
            else if (bodyDoctor && isActiveDoctor(ClinicStore::find(c.store.users, *bodyDoctor)))
                a->insert(QLatin1String("doctor_id"), *bodyDoctor);
        }
        a->insert(QLatin1String("status"), QStringLiteral("approved"));
        c.ok({{"message", "Appointment approved successfully."}, {"appointment", c.store.appointmentWire(*a)}});
    });

    router.post("/consultation/save", Access::SignedIn, [](Call &c) {
        // Every check of this save comes before the first change to the store, so a refused save
        // leaves the appointment and prescriptions as they were.
        const auto id = Json::id(c.field("appointment_id"));
        QJsonObject *a = id ? ClinicStore::find(c.store.appointments, *id) : nullptr;
        if (!a)
            return c.fail(404, QStringLiteral("Appointment not found."));
        // One prescription per visit: any prescription already tied to this appointment stops the
        // save, and the refusal quotes its number.
        for (const QJsonObject &rx : c.store.prescriptions)
            if (idOf(rx, "appointment_id") == *id)
                return c.fail(409, QStringLiteral("A prescription was already saved for this visit (%1).").arg(str(rx, "number")));
        // A missing medicines list is allowed and saves a prescription with no medicines; any
        // other non-list value is refused.
        if (!c.field("medicines").isArray() && !c.field("medicines").isUndefined())
            return c.fail(422, QStringLiteral("\"medicines\" must be a list."));
        QJsonArray medicines;
        double computedTotal = 0;
        const QJsonArray given = c.field("medicines").toArray();
        for (int i = 0; i < given.size(); ++i) {
            const QJsonObject m = given.at(i).toObject();
            const QString name = Json::text(m.value(QLatin1String("name"))).trimmed();
            // An absent days or price key takes the default of 5 days or a price of 15; a key that
            // is present but unreadable is refused, not defaulted.
            const auto days = m.contains(QLatin1String("days")) ? Json::id(m.value(QLatin1String("days"))) : std::optional<qint64>(5);
            const auto price = m.contains(QLatin1String("price")) ? Json::number(m.value(QLatin1String("price"))) : std::optional<double>(15);
            // Errors number the medicines from 1 in list order.
            if (name.isEmpty())
                return c.fail(422, QStringLiteral("Medicine %1 has no name.").arg(i + 1));
            if (!days || *days < 1 || *days > 365)
                return c.fail(422, QStringLiteral("Medicine %1: days must be a whole number from 1 to 365.").arg(i + 1));
            if (!price || *price < 0)
                return c.fail(422, QStringLiteral("Medicine %1: the price must be a number of at least 0.").arg(i + 1));
            // dose is read first, with dosage as a second name for the same field.
            QString dose = Json::text(m.value(QLatin1String("dose")));
            if (dose.isEmpty())
                dose = Json::text(m.value(QLatin1String("dosage")));
            medicines.append(QJsonObject{{"name", name},
                                         {"potency", Json::text(m.value(QLatin1String("potency")))},
                                         {"dose", dose},
                                         {"days", int(*days)},
                                         {"price", *price}});
            // Each line costs price times days, so the defaults give 15 × 5 = 75.
            computedTotal += *price * double(*days);
        }
        // A total_amount in the body replaces the computed sum even when the two differ; the
        // medicine sum is used only when the key is absent.
        const auto total = c.body.contains(QLatin1String("total_amount")) ? Json::number(c.field("total_amount"))
                                                                          : std::optional<double>(computedTotal);
        if (!total || *total < 0)
            return c.fail(422, QStringLiteral("The total amount must be a number of at least 0."));

        // Everything else in the body, symptoms and unknown keys included, is kept as sent in
        // proforma.
        QJsonObject proforma;
        for (auto it = c.body.begin(); it != c.body.end(); ++it)
            if (!consultationKeys.contains(it.key()))
                proforma.insert(it.key(), it.value());
        // Symptoms are trimmed and blanks dropped; a symptoms value that is not a list gives none.
        QJsonArray symptoms;
        for (const QJsonValue &s : c.field("symptoms").toArray())
            if (!Json::text(s).trimmed().isEmpty())
                symptoms.append(Json::text(s).trimmed());

        // Only a visit without a doctor gets the signed-in doctor; the visit is then marked
        // consulted whatever its earlier status.
        if (!idOf(*a, "doctor_id") && isActiveDoctor(&c.user))
            a->insert(QLatin1String("doctor_id"), c.userId);
        a->insert(QLatin1String("status"), QStringLiteral("consulted"));
        const qint64 rxId = ClinicStore::nextId(c.store.prescriptions);
        // The printed number offsets the id by 10000, so id 7 becomes RX10007.
        const QString number = QStringLiteral("RX%1").arg(10000 + rxId);
        // The prescription names the signed-in user when that user is an active doctor, else the
        // visit's doctor; it starts pending and not online, which puts it in the pharmacy's
        // dispense path.
        c.store.prescriptions.push_back(QJsonObject{{"id", rxId},
                                                    {"number", number},
                                                    {"patient_id", idOf(*a, "patient_id")},
                                                    {"appointment_id", *id},
                                                    {"branch_id", idOf(*a, "branch_id")},
                                                    {"doctor_id", isActiveDoctor(&c.user) ? c.userId : idOf(*a, "doctor_id")},
                                                    {"date", Json::isoNow()},
                                                    {"symptoms", symptoms},
                                                    {"notes", Json::text(c.field("notes"))},
                                                    {"advice", Json::text(c.field("advice"))},
                                                    {"medicines", medicines},
                                                    {"total_amount", ClinicStore::round2(*total)},
                                                    {"status", "pending"},
                                                    {"is_online_order", false},
                                                    {"proforma", proforma}});
        c.ok({{"message", QStringLiteral("Consultation saved. Prescription %1 sent to the pharmacy.").arg(number)},
              {"prescription", c.store.orderWire(c.store.prescriptions.back())}});
    });

    router.post("/orders/dispense", Access::SignedIn, [](Call &c) {
        const auto id = Json::id(c.field("prescription_id"));
        QJsonObject *rx = id ? ClinicStore::find(c.store.prescriptions, *id) : nullptr;
        if (!rx)
            return c.fail(404, QStringLiteral("Prescription not found."));
        // Only a pending order can be dispensed; the refusal names the order's current status.
        if (str(*rx, "status") != QLatin1String("pending"))
            return c.fail(409, QStringLiteral("Order %1 is already %2.").arg(str(*rx, "number"), str(*rx, "status")));
        const QString mode = Json::text(c.field("payment_mode")).trimmed();
        const auto paid = Json::number(c.field("amount_paid"));
        // amount_charged defaults to the prescription's total, so the counter bills a different
        // amount only by sending one.
        const auto charged = c.body.contains(QLatin1String("amount_charged")) ? Json::number(c.field("amount_charged"))
                                                                              : std::optional<double>(rx->value(QLatin1String("total_amount")).toDouble());
        // The default supply is the longest days of any medicine, or 15 when none has days:
        // medicines of 5 and 10 days default to 10.
        int days = 0;
        for (const QJsonValue &m : rx->value(QLatin1String("medicines")).toArray())
            days = std::max(days, m.toObject().value(QLatin1String("days")).toInt());
        const auto daysGiven = c.body.contains(QLatin1String("days_dispensed")) ? Json::id(c.field("days_dispensed"))
                                                                                : std::optional<qint64>(days ? days : 15);
        // Checks run payment mode, amount charged, amount paid and then days, and all come before
        // any change to the store.
        if (mode.isEmpty())
            return c.fail(422, QStringLiteral("Choose a payment mode."));
        if (!charged || *charged < 0)
            return c.fail(422, QStringLiteral("The amount charged must be a number of at least 0."));
        // Paid may exceed the bill by at most 0.005 to absorb rounding, so a bill of 120 accepts
        // up to 120.005.
        if (!paid || *paid < 0 || *paid > *charged + 0.005)
            return c.fail(422, QStringLiteral("The amount paid must be between 0 and the bill of %1.").arg(Json::rupees(*charged)));
        if (!daysGiven || *daysGiven < 1 || *daysGiven > 365)
            return c.fail(422, QStringLiteral("Days dispensed must be a whole number from 1 to 365."));

        // The unpaid part becomes a due, clamped at 0: charged 120 and paid 100 leave 20, which is
        // then added to the patient's running dues.
        const double due = ClinicStore::round2(std::max(0.0, *charged - *paid));
        rx->insert(QLatin1String("status"), QStringLiteral("dispensed"));
        rx->insert(QLatin1String("payment_mode"), mode);
        rx->insert(QLatin1String("amount_paid"), ClinicStore::round2(*paid));
        rx->insert(QLatin1String("amount_due"), due);
        rx->insert(QLatin1String("days_dispensed"), int(*daysGiven));
        // An online order is marked paid only when nothing is left due; a counter order gets no
        // payment_status here.
        if (rx->value(QLatin1String("is_online_order")).toBool() && due <= 0)
            rx->insert(QLatin1String("payment_status"), QStringLiteral("paid"));
        // A missing patient skips both the dues update and the message, but the order is still
        // dispensed.
        QJsonObject *patient = ClinicStore::find(c.store.patients, idOf(*rx, "patient_id"));
        if (patient && due > 0)
            patient->insert(QLatin1String("dues"), ClinicStore::round2(patient->value(QLatin1String("dues")).toDouble() + due));
        // Each dispensing is logged with the amounts, mode and signed-in user, alongside the
        // change to the prescription itself.
        c.store.dispensings.push_back(QJsonObject{{"id", ClinicStore::nextId(c.store.dispensings)},
                                                  {"prescription_id", *id},
                                                  {"branch_id", idOf(*rx, "branch_id")},
                                                  {"time", Json::isoNow()},
                                                  {"payment_mode", mode},
                                                  {"charged", ClinicStore::round2(*charged)},
                                                  {"paid", ClinicStore::round2(*paid)},
                                                  {"due", due},
                                                  {"dispensed_by", c.userId}});
        // The send result only picks the message text and the whatsapp_sent flag; the dispensing
        // stands either way.
        const bool sent = patient && sendWhatsApp(c.store, str(*patient, "mobile"),
                                                  QStringLiteral("Dear %1, your medicines for prescription %2 are ready. Paid %3.")
                                                      .arg(str(*patient, "name"), str(*rx, "number"), Json::rupees(*paid)));
        c.ok({{"message", sent ? QStringLiteral("Order dispensed successfully. WhatsApp notification sent!")
                               : QStringLiteral("Order dispensed successfully.")},
              {"whatsapp_sent", sent},
              {"amount_due", due}});
    });

    router.post("/dues/collect", Access::SignedIn, [](Call &c) {
        const auto id = Json::id(c.field("patient_id"));
        QJsonObject *patient = id ? ClinicStore::find(c.store.patients, *id) : nullptr;
        if (!patient)
            return c.fail(404, QStringLiteral("Patient not found."));
        const QJsonObject *branch = requireBranch(c, c.field("branch_id"));
        if (!branch)
            return;
        const QString mode = Json::text(c.field("payment_mode")).trimmed();
        const auto amount = Json::number(c.field("amount"));
        const double dues = patient->value(QLatin1String("dues")).toDouble();
        // Checks run payment mode, then amount, then the cap of the patient's current dues.
        if (mode.isEmpty())
            return c.fail(422, QStringLiteral("Choose a payment mode."));
        if (!amount || *amount <= 0)
            return c.fail(422, QStringLiteral("The amount must be more than 0."));
        // The cap allows 0.005 over the dues and remaining is clamped at 0, so dues of 50 and an
        // amount of 50.004 leave 0, not a negative due.
        if (*amount > dues + 0.005)
            return c.fail(422, QStringLiteral("The amount is more than the outstanding dues of %1.").arg(Json::rupees(dues)));
        const double remaining = ClinicStore::round2(std::max(0.0, dues - *amount));
        patient->insert(QLatin1String("dues"), remaining);
        // Each collection is logged under the branch named in the body, which is not compared with
        // the patient's own branch_id.
        c.store.dueLogs.push_back(QJsonObject{{"id", ClinicStore::nextId(c.store.dueLogs)},
                                              {"patient_id", *id},
                                              {"branch_id", idOf(*branch)},
                                              {"time", Json::isoNow()},
                                              {"amount", ClinicStore::round2(*amount)},
                                              {"payment_mode", mode},
                                              {"collected_by", c.userId},
                                              {"notes", "Collected at the front desk"}});
        // The receipt message reports the rounded remaining dues; its result only changes the
        // reply text and flag.
        const bool sent = sendWhatsApp(c.store, str(*patient, "mobile"),
                                       QStringLiteral("Dear %1, we received %2 towards your dues. Remaining: %3.")
                                           .arg(str(*patient, "name"), Json::rupees(*amount), Json::rupees(remaining)));
        c.ok({{"message", sent ? QStringLiteral("Dues collected successfully. WhatsApp receipt sent!")
                               : QStringLiteral("Dues collected successfully.")},
              {"whatsapp_sent", sent},
              {"remaining_dues", remaining}});
    });
}
