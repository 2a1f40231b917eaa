// Daily closing, the three date-range reports, the courier desk and the WhatsApp
// sender accounts.
#include "Json.h"
#include "RouteSupport.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using Access = Router::Access;
using namespace Support;

namespace {

// Registers the back-office HTTP routes on a Router: daily closings, the doctor, admin and
// pharmacy reports, the courier order desk and the WhatsApp sender accounts. Every handler works
// on the in-memory tables of c.store through its Call. Each one checks its input first and ends
// either with c.fail and a status code or with c.ok and a JSON body, returning early after any
// failure. Money figures in the closing and report routes all come from ClinicStore::takings over
// a branch and an inclusive day range, so a closing snapshot and a live report of the same day
// start from the same sums. Courier routes act only on prescriptions flagged is_online_order and
// shape them with courierOrderWire, and dispatchStatuses lists the dispatch values the
// status-update route accepts. The WhatsApp routes keep per-account state in the store's whatsapp
// object, which the status route moves forward when it is polled.
const QStringList dispatchStatuses = {"pending", "packing", "dispatched", "delivered", "cancelled"};
// The sender accounts accepted by the send, logout and restart routes, and reported in this order
// by the status route.
const QStringList senderAccounts = {"morning", "evening", "courier"};

// Any client other than morning or evening, an empty one included, gets the courier label, so
// callers check against senderAccounts first.
QString accountLabel(const QString &client)
{
    if (client == QLatin1String("morning"))
        return QStringLiteral("Morning Shift");
    if (client == QLatin1String("evening"))
        return QStringLiteral("Evening Shift");
    return QStringLiteral("Courier Dispatch");
}

// A range of days from the query; fails the call when either end is missing or reversed.
bool requireRange(Call &c, QDate *from, QDate *to)
{
    const auto f = requireDay(c, c.query("from_date"), "from date");
    if (!f)
        return false;
    const auto t = requireDay(c, c.query("to_date"), "to date");
    if (!t)
        return false;
    // Equal ends are allowed and give a single-day range. from and to are written only when both
    // days parse and are in order, so callers must not read them after a false return.
    if (*f > *t) {
        c.fail(422, QStringLiteral("The from date lies after the to date."));
        return false;
    }
    *from = *f;
    *to = *t;
    return true;
}

// "All", "All Branches", "0" and an empty value mean every branch (0); anything else
// must name a branch. Answers -1 after failing the call.
qint64 optionalBranch(Call &c, const QString &value)
{
    // Matching ignores case and surrounding spaces, so " all branches " also selects every branch.
    // -1 is the only negative answer, and callers test for it with < 0.
    const QString v = value.trimmed();
    if (v.isEmpty() || v == QLatin1String("0") || v.compare(QLatin1String("All"), Qt::CaseInsensitive) == 0 ||
        v.compare(QLatin1String("All Branches"), Qt::CaseInsensitive) == 0)
        return 0;
    const QJsonObject *b = requireBranch(c, v);
    return b ? idOf(*b) : -1;
}

// Linear scan that returns the first closing of the branch whose stored date parses to the day;
// submit refuses a second one, so normally at most one exists. The pointer holds only until
// closings is next resized.
QJsonObject *closingOf(ClinicStore &store, qint64 branchId, const QDate &day)
{
    for (QJsonObject &cl : store.closings)
        if (idOf(cl, "branch_id") == branchId && Json::parseDay(str(cl, "date")) == day)
            return &cl;
    return nullptr;
}

QJsonObject summaryOf(const ClinicStore::Takings &t)
{
    // The cash and online totals each add dispensing payments and due collections. For example,
    // 500 cash dispensed plus 200 cash dues with 300 online gives total_cash 700, total_online 300
    // and total_overall 1000.
    const double cash = t.cashDispensed + t.cashDues;
    const double online = t.onlineDispensed + t.onlineDues;
    return {{"total_cash", ClinicStore::round2(cash)},
            {"total_online", ClinicStore::round2(online)},
            {"total_overall", ClinicStore::round2(cash + online)},
            {"cash_dispensed", ClinicStore::round2(t.cashDispensed)},
            {"cash_due_collected", ClinicStore::round2(t.cashDues)},
            {"online_dispensed", ClinicStore::round2(t.onlineDispensed)},
            {"online_due_collected", ClinicStore::round2(t.onlineDues)},
            {"due_generated", ClinicStore::round2(t.dueGenerated)},
            {"due_collected", ClinicStore::round2(t.dueCollected)}};
}

// Answers 404 both when the value is no usable id and when no prescription has it; callers return
// on null.
QJsonObject *requirePrescription(Call &c, const QJsonValue &idValue)
{
    const auto id = Json::id(idValue);
    QJsonObject *rx = id ? ClinicStore::find(c.store.prescriptions, *id) : nullptr;
    if (!rx)
        c.fail(404, QStringLiteral("Prescription not found."));
    return rx;
}

void addClosingRoutes(Router &router)
{
    router.get("/closing/daily", Access::SignedIn, [](Call &c) {
        const QJsonObject *branch = requireBranch(c, c.query("branch_id"));
        if (!branch)
            return;
        const auto day = requireDay(c, c.query("date"), "date");
        if (!day)
            return;
        // Using the same day for both ends limits takings to this branch's dispensings and due
        // logs of that date.
        const auto t = c.store.takings(idOf(*branch), *day, *day);
        const QJsonObject *closing = closingOf(c.store, idOf(*branch), *day);
        // closing_report stays null until the day is submitted. After that it shows the stored
        // snapshot, which can differ from the live summary next to it.
        c.ok({{"branch_name", str(*branch, "name")},
              {"date", day->toString(Qt::ISODate)},
              {"summary", summaryOf(t)},
              {"closing_report", closing ? QJsonValue(c.store.closingWire(*closing)) : QJsonValue(QJsonValue::Null)},
              {"dispensings", t.dispensings},
              {"due_logs", t.dueLogs}});
    });

    router.get("/closing/daily/list", Access::SignedIn, [](Call &c) {
        const qint64 branchId = optionalBranch(c, c.query("branch_id"));
        if (branchId < 0)
            return;
        QDate day;
        // An empty date means no date filter: day stays an invalid QDate, and the filter below
        // treats that as matching every closing.
        if (!c.query("date").trimmed().isEmpty()) {
            const auto d = requireDay(c, c.query("date"), "date");
            if (!d)
                return;
            day = *d;
        }
        std::vector<const QJsonObject *> rows;
        for (const QJsonObject &cl : c.store.closings)
            if ((!branchId || idOf(cl, "branch_id") == branchId) && (!day.isValid() || Json::parseDay(str(cl, "date")) == day))
                rows.push_back(&cl);
        // ISO dates sort as strings in calendar order, so this lists the newest first; stable_sort
        // keeps store order among closings of the same date.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const QJsonObject *a, const QJsonObject *b) { return str(*a, "date") > str(*b, "date"); });
        QJsonArray reports;
        for (const QJsonObject *cl : rows)
            reports.append(c.store.closingWire(*cl));
        c.ok({{"reports", reports}});
    });

    router.post("/closing/daily/submit", Access::SignedIn, [](Call &c) {
        const QJsonObject *branch = requireBranch(c, c.field("branch_id"));
        if (!branch)
            return;
        const auto day = requireDay(c, Json::text(c.field("date")), "date");
        if (!day)
            return;
        // Today may be closed before it ends, so takings recorded later that day are not in its
        // snapshot.
        if (*day > QDate::currentDate())
            return c.fail(422, QStringLiteral("A day that has not begun cannot be closed."));
        // Only one closing is allowed per branch and day. The existing one is named with its
        // status, and reset must remove it before the day can be submitted again.
        if (const QJsonObject *existing = closingOf(c.store, idOf(*branch), *day))
            return c.fail(409, QStringLiteral("The closing of %1 for %2 is already submitted (%3).")
                                   .arg(day->toString(Qt::ISODate), str(*branch, "name"), str(*existing, "status")));
        // The figures are frozen into the record here, so later dispensings or due collections for
        // the day do not change a submitted closing.
        const auto t = c.store.takings(idOf(*branch), *day, *day);
        const double cash = t.cashDispensed + t.cashDues, online = t.onlineDispensed + t.onlineDues;
        // nextId gives the highest id plus one, so after the top closing is reset its id can be
        // issued again.
        c.store.closings.push_back(QJsonObject{{"id", ClinicStore::nextId(c.store.closings)},
                                               {"branch_id", idOf(*branch)},
                                               {"date", day->toString(Qt::ISODate)},
                                               {"status", "pending_approval"},
                                               {"closed_by", c.userId},
                                               {"submitted_at", Json::isoNow()},
                                               {"cash", ClinicStore::round2(cash)},
                                               {"online", ClinicStore::round2(online)},
                                               {"due_generated", ClinicStore::round2(t.dueGenerated)},
                                               {"due_collected", ClinicStore::round2(t.dueCollected)},
                                               {"total", ClinicStore::round2(cash + online)}});
        c.ok({{"message", "Daily closing submitted for admin approval."},
              {"closing_report", c.store.closingWire(c.store.closings.back())}});
    });

    router.post(R"(/closing/daily/approve/(\d+))", Access::Admin, [](Call &c) {
        QJsonObject *closing = ClinicStore::find(c.store.closings, c.pathArg(1).toLongLong());
        if (!closing)
            return c.fail(404, QStringLiteral("Closing report not found."));
        // Approval happens once, and an approved closing answers 409. The notes are stored
        // trimmed, even when empty, and replace any earlier value.
        if (str(*closing, "status") != QLatin1String("pending_approval"))
            return c.fail(409, QStringLiteral("This closing is %1, not waiting for approval.").arg(str(*closing, "status")));
        closing->insert(QLatin1String("status"), QStringLiteral("approved"));
        closing->insert(QLatin1String("approved_by"), c.userId);
        closing->insert(QLatin1String("approved_at"), Json::isoNow());
        closing->insert(QLatin1String("admin_notes"), Json::text(c.field("admin_notes")).trimmed());
        c.ok({{"message", "Daily closing approved."}, {"closing_report", c.store.closingWire(*closing)}});
    });

    router.del(R"(/closing/daily/reset/(\d+))", Access::Admin, [](Call &c) {
        // Closings of any status can be reset, approved ones included. The record is erased rather
        // than marked, so closingOf no longer finds the day.
        const qint64 id = c.pathArg(1).toLongLong();
        auto &closings = c.store.closings;
        const auto it = std::find_if(closings.begin(), closings.end(), [&](const QJsonObject &cl) { return idOf(cl) == id; });
        if (it == closings.end())
            return c.fail(404, QStringLiteral("Closing report not found."));
        closings.erase(it);
        c.ok({{"message", "Closing report reset. The day can be submitted again."}});
    });
}

void addReportRoutes(Router &router)
{
    router.get("/reports/doctor", Access::SignedIn, [](Call &c) {
        // Only the existence of the user id is checked, not its role. This check runs before the
        // branch and range checks, so a bad doctor answers 404 whatever else is wrong.
        const auto doctorId = Json::id(c.query("doctor_id"));
        if (!doctorId || !ClinicStore::find(c.store.users, *doctorId))
            return c.fail(404, QStringLiteral("Doctor not found."));
        const QJsonObject *branch = requireBranch(c, c.query("branch_id"));
        if (!branch)
            return;
        QDate from, to;
        if (!requireRange(c, &from, &to))
            return;
        // Both ends are inclusive; Json::day reduces the stored timestamp to its date before the
        // comparison.
        const auto inRange = [&](const QString &iso) {
            const QDate d = Json::day(iso);
            return d >= from && d <= to;
        };
        QJsonArray appointments, prescriptions;
        int consulted = 0;
        for (const QJsonObject &a : c.store.appointments) {
            const qint64 doctor = idOf(a, "doctor_id");
            // Appointments with no doctor (id 0) count for any doctor of the branch, while the
            // prescriptions below must name this doctor exactly.
            if (idOf(a, "branch_id") != idOf(*branch) || (doctor && doctor != *doctorId) || !inRange(str(a, "time")))
                continue;
            const QJsonObject *p = ClinicStore::find(c.store.patients, idOf(a, "patient_id"));
            const QDateTime when = Json::parse(str(a, "time"));
            consulted += str(a, "status") == QLatin1String("consulted") ? 1 : 0;
            appointments.append(QJsonObject{{"id", idOf(a)},
                                            {"patient_name", p ? str(*p, "name") : QString()},
                                            {"mobile", p ? str(*p, "mobile") : QString()},
                                            {"date", when.date().toString(Qt::ISODate)},
                                            {"time", when.time().toString(QStringLiteral("HH:mm"))},
                                            {"status", str(a, "status")}});
        }
        for (const QJsonObject &rx : c.store.prescriptions) {
            if (idOf(rx, "branch_id") != idOf(*branch) || idOf(rx, "doctor_id") != *doctorId || !inRange(str(rx, "date")))
                continue;
            const QJsonObject *p = ClinicStore::find(c.store.patients, idOf(rx, "patient_id"));
            // When days_dispensed is absent, days falls back to the longest medicine course; for
            // example, medicines of 7 and 14 days give 14.
            int days = 0;
            for (const QJsonValue &m : rx.value(QLatin1String("medicines")).toArray())
                days = std::max(days, m.toObject().value(QLatin1String("days")).toInt());
            prescriptions.append(QJsonObject{{"id", idOf(rx)},
                                             {"rx_number", str(rx, "number")},
                                             {"patient_name", p ? str(*p, "name") : QString()},
                                             {"days", rx.value(QLatin1String("days_dispensed")).toInt(days)},
                                             {"total_amount", ClinicStore::round2(rx.value(QLatin1String("total_amount")).toDouble())},
                                             {"status", str(rx, "status")}});
        }
        // total_assigned counts every appointment listed above, unassigned ones included;
        // consulted_count is the subset with status consulted.
        c.ok({{"total_assigned", appointments.size()},
              {"consulted_count", consulted},
              {"appointments", appointments},
              {"prescriptions", prescriptions}});
    });

    router.get("/reports/admin", Access::SignedIn, [](Call &c) {
        QDate from, to;
        // Range errors are reported before branch errors here, the reverse of the order used by
        // the other two reports.
        if (!requireRange(c, &from, &to))
            return;
        const qint64 branchId = optionalBranch(c, c.query("branch_id"));
        if (branchId < 0)
            return;
        // A branchId of 0 makes both takings and the appointment loop below cover every branch.
        const auto t = c.store.takings(branchId, from, to);
        int total = 0, consulted = 0;
        for (const QJsonObject &a : c.store.appointments) {
            const QDate d = Json::day(str(a, "time"));
            if ((branchId && idOf(a, "branch_id") != branchId) || d < from || d > to)
                continue;
            ++total;
            consulted += str(a, "status") == QLatin1String("consulted") ? 1 : 0;
        }
        // The breakdown adds only payments whose mode is cash or contains upi or card. When other
        // modes occur, it can total less than dispensed_paid plus due_recovered.
        c.ok({{"financials", QJsonObject{{"dispensed_paid", ClinicStore::round2(t.cashDispensed + t.onlineDispensed)},
                                         {"due_recovered", ClinicStore::round2(t.dueCollected)},
                                         {"due_generated", ClinicStore::round2(t.dueGenerated)},
                                         {"payment_breakdown", QJsonObject{{"cash", ClinicStore::round2(t.cash)},
                                                                           {"upi", ClinicStore::round2(t.upi)},
                                                                           {"card", ClinicStore::round2(t.card)}}}}},
              {"appointments", QJsonObject{{"total", total}, {"consulted", consulted}}}});
    });

    router.get("/reports/pharmacy", Access::SignedIn, [](Call &c) {
        const QJsonObject *branch = requireBranch(c, c.query("branch_id"));
        if (!branch)
            return;
        QDate from, to;
        if (!requireRange(c, &from, &to))
            return;
        // charged_total is the billed amount, while collected_total is only what was paid at
        // dispensing; dues recovered later are reported separately.
        const auto t = c.store.takings(idOf(*branch), from, to);
        c.ok({{"dispensings", t.pharmacyRows},
              {"charged_total", ClinicStore::round2(t.billed)},
              {"collected_total", ClinicStore::round2(t.cashDispensed + t.onlineDispensed)},
              {"due_generated_total", ClinicStore::round2(t.dueGenerated)},
              {"due_recovered_total", ClinicStore::round2(t.dueCollected)}});
    });
}

void addCourierRoutes(Router &router)
{
    router.get("/courier/dashboard", Access::SignedIn, [](Call &c) {
        // The status and payment filters are compared in lowercase against the wire values, which
        // default to pending and unpaid when the record has none.
        const QString status = c.query("status").trimmed().toLower();
        const QString payment = c.query("payment_status").trimmed().toLower();
        QDate day;
        if (!c.query("date").trimmed().isEmpty()) {
            const auto d = requireDay(c, c.query("date"), "date");
            if (!d)
                return;
            day = *d;
        }
        // Every search word must appear as a substring of the lowercase join of prescription
        // number, patient name and mobile; an empty search matches every order.
        const QStringList words = c.query("search").toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // page is at least 1 and per_page is clamped to 1..100, each taking its default when
        // absent or not an id. A page past the end yields no orders but still reports the real
        // totals.
        const qint64 page = std::max<qint64>(1, Json::id(c.query("page")).value_or(1));
        const qint64 perPage = std::clamp<qint64>(Json::id(c.query("per_page")).value_or(15), 1, 100);

        std::vector<const QJsonObject *> matching;
        int pending = 0, dispatched = 0, delivered = 0;
        double cod = 0;
        for (const QJsonObject &rx : c.store.prescriptions) {
            if (!rx.value(QLatin1String("is_online_order")).toBool())
                continue;
            const QJsonObject w = c.store.courierOrderWire(rx);
            const QString pay = str(w, "payment_status").toLower();
            const QString dispatch = str(w, "dispatch_status").toLower();
            if (!payment.isEmpty() && pay != payment)
                continue;
            if (day.isValid() && Json::day(str(rx, "date")) != day)
                continue;
            const QString hay = (str(w, "prescription_number") + QLatin1Char(' ') +
                                 w.value(QLatin1String("patient")).toObject().value(QLatin1String("name")).toString() + QLatin1Char(' ') +
                                 w.value(QLatin1String("patient")).toObject().value(QLatin1String("mobile")).toString())
                                    .toLower();
            if (!std::all_of(words.begin(), words.end(), [&](const QString &word) { return hay.contains(word); }))
                continue;
            // The counters follow the date, payment and search filters, not the status tab.
            pending += dispatch == QLatin1String("pending") || dispatch == QLatin1String("packing") ? 1 : 0;
            dispatched += dispatch == QLatin1String("dispatched") ? 1 : 0;
            delivered += dispatch == QLatin1String("delivered") ? 1 : 0;
            // The COD figure adds the full total of each order not marked paid, unless it is
            // cancelled, and does not look at any part already paid.
            if (pay != QLatin1String("paid") && dispatch != QLatin1String("cancelled"))
                cod += rx.value(QLatin1String("total_amount")).toDouble();
            // Only the status tab decides whether an order joins the list, and this happens after
            // the counters have already counted it.
            if (status.isEmpty() || dispatch == status)
                matching.push_back(&rx);
        }
        std::stable_sort(matching.begin(), matching.end(),
                         [](const QJsonObject *a, const QJsonObject *b) { return str(*a, "date") > str(*b, "date"); });
        const qint64 total = qint64(matching.size());
        // This is ceiling division: 31 matches at 15 per page give last page 3, whose only row is
        // index 30, and no matches still give last page 1.
        const qint64 lastPage = std::max<qint64>(1, (total + perPage - 1) / perPage);
        QJsonArray orders;
        // Rows run from (page-1)*perPage up to, but not including, the smaller of total and
        // page*perPage.
        for (qint64 i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
            orders.append(c.store.courierOrderWire(*matching[std::size_t(i)]));
        c.ok({{"stats", QJsonObject{{"pending_count", pending},
                                    {"dispatched_count", dispatched},
                                    {"delivered_count", delivered},
                                    {"pending_cod_amount", ClinicStore::round2(cod)}}},
              {"orders", orders},
              {"pagination", QJsonObject{{"current_page", page}, {"last_page", lastPage}, {"per_page", perPage}, {"total", total}}}});
    });

    router.get(R"(/courier/shipping-slip/(\d+))", Access::SignedIn, [](Call &c) {
        const QJsonObject *rx = requirePrescription(c, c.pathArg(1));
        if (!rx)
            return;
        const QJsonObject *p = ClinicStore::find(c.store.patients, idOf(*rx, "patient_id"));
        const QJsonObject *branch = ClinicStore::find(c.store.branches, idOf(*rx, "branch_id"));
        const QJsonObject w = c.store.courierOrderWire(*rx);
        // The order's own shipping address wins. The patient's address is used only when the order
        // has none and the patient still exists.
        QString address = str(*rx, "shipping_address");
        if (address.isEmpty() && p)
            address = str(*p, "address");
        // Payment status is uppercased for the slip. A missing patient or branch leaves its fields
        // empty rather than failing the call.
        c.ok({{"shipping_slip",
               QJsonObject{{"prescription_number", str(w, "prescription_number")},
                           {"date", Json::dayMonthYear(Json::parse(str(*rx, "date")))},
                           {"recipient", QJsonObject{{"name", p ? str(*p, "name") : QString()},
                                                     {"mobile", p ? str(*p, "mobile") : QString()},
                                                     {"address", address}}},
                           {"payment", QJsonObject{{"status", str(w, "payment_status").toUpper()},
                                                   {"mode", str(w, "payment_mode")},
                                                   {"total_amount_formatted", Json::rupees(w.value(QLatin1String("total_amount")).toDouble())}}},
                           {"sender", QJsonObject{{"clinic_name", "Velmora Homeopathy"},
                                                  {"branch", branch ? str(*branch, "name") : QString()},
                                                  {"helpline", branch ? str(*branch, "phone") : QString()}}}}}});
    });

    router.get("/courier/prescription-details", Access::SignedIn, [](Call &c) {
        const QJsonObject *rx = requirePrescription(c, c.query("prescription_id"));
        if (!rx)
            return;
        const QJsonObject w = c.store.courierOrderWire(*rx);
        std::vector<const QJsonObject *> earlier;
        // Every other prescription of the same patient is listed, whatever its date and whether or
        // not it is a courier order, newest first.
        for (const QJsonObject &other : c.store.prescriptions)
            if (idOf(other, "patient_id") == idOf(*rx, "patient_id") && idOf(other) != idOf(*rx))
                earlier.push_back(&other);
        std::stable_sort(earlier.begin(), earlier.end(),
                         [](const QJsonObject *a, const QJsonObject *b) { return str(*a, "date") > str(*b, "date"); });
        QJsonArray history;
        for (const QJsonObject *e : earlier) {
            const QJsonObject ew = c.store.courierOrderWire(*e);
            history.append(QJsonObject{{"prescription_number", str(ew, "prescription_number")},
                                       {"date_formatted", str(ew, "date_formatted")},
                                       {"medicines", ew.value(QLatin1String("medicines"))}});
        }
        c.ok({{"current_prescription", QJsonObject{{"prescription_number", str(w, "prescription_number")},
                                                   {"date_formatted", str(w, "date_formatted")},
                                                   {"medicines", w.value(QLatin1String("medicines"))}}},
              {"patient_history", history}});
    });

    router.post("/courier/status-update", Access::SignedIn, [](Call &c) {
        QJsonObject *rx = requirePrescription(c, c.field("prescription_id"));
        if (!rx)
            return;
        // Counter prescriptions are refused, so dispatch fields are written only on online orders.
        if (!rx->value(QLatin1String("is_online_order")).toBool())
            return c.fail(422, QStringLiteral("%1 is not a courier order.").arg(str(*rx, "number")));
        const QString dispatch = Json::text(c.field("dispatch_status")).trimmed().toLower();
        const QString payment = Json::text(c.field("payment_status")).trimmed().toLower();
        // Both statuses are checked before anything is written, so a bad payment value also leaves
        // the dispatch status unchanged.
        if (!dispatch.isEmpty() && !dispatchStatuses.contains(dispatch))
            return c.fail(422, QStringLiteral("Unknown dispatch status \"%1\".").arg(dispatch));
        if (!payment.isEmpty() && payment != QLatin1String("paid") && payment != QLatin1String("unpaid"))
            return c.fail(422, QStringLiteral("The payment status is \"paid\" or \"unpaid\"."));
        if (!dispatch.isEmpty())
            rx->insert(QLatin1String("dispatch_status"), dispatch);
        if (!payment.isEmpty())
            rx->insert(QLatin1String("payment_status"), payment);
        // These text fields are overwritten only by non-empty values. Sending an empty one keeps
        // the stored text, so they cannot be cleared here.
        for (const char *key : {"courier_partner", "tracking_number", "payment_mode", "courier_notes"}) {
            const QString value = Json::text(c.field(key)).trimmed();
            if (!value.isEmpty())
                rx->insert(QLatin1String(key), value);
        }
        // Delivery moves a prescription from dispensed to delivered and leaves any other
        // prescription status as it is.
        if (dispatch == QLatin1String("delivered") && str(*rx, "status") == QLatin1String("dispensed"))
            rx->insert(QLatin1String("status"), QStringLiteral("delivered"));
        c.ok({{"message", QStringLiteral("Dispatch details of %1 updated.").arg(str(*rx, "number"))},
              {"order", c.store.courierOrderWire(*rx)}});
    });
}

void addWhatsAppRoutes(Router &router)
{
    router.get("/admin/whatsapp/status", Access::SignedIn, [](Call &c) {
        QJsonObject reply;
        const QDateTime now = QDateTime::currentDateTime();
        // The wait counts from the restarted_at time written by the restart route. For example, a
        // restart at 10:00:00 still reads authenticating at 10:00:02 and changes on the first poll
        // from 10:00:03.
        for (const QString &client : senderAccounts) {
            // An account absent from the store reads as an empty object, so its status comes out
            // empty.
            QJsonObject account = c.store.whatsapp.value(client).toObject();
            // A restarted account comes back a few seconds later: linked when it has an
            // account to link, otherwise waiting for a QR scan.
            if (str(account, "status") == QLatin1String("authenticating") &&
                Json::parse(str(account, "restarted_at")).secsTo(now) >= 3) {
                const QJsonObject linked = account.value(QLatin1String("linked_info")).toObject();
                account.insert(QLatin1String("status"), linked.isEmpty() ? QStringLiteral("qr_ready") : QStringLiteral("ready"));
                if (!linked.isEmpty())
                    account.insert(QLatin1String("info"), linked);
                // The new state is written back to the store, so it holds for later polls and
                // sends even though it changes during a GET.
                c.store.whatsapp.insert(client, account);
            }
            QJsonObject wire{{"status", str(account, "status")}};
            if (str(account, "status") == QLatin1String("ready"))
                wire.insert(QLatin1String("info"), account.value(QLatin1String("info")).toObject());
            if (str(account, "status") == QLatin1String("qr_ready"))
                wire.insert(QLatin1String("qr"), QStringLiteral("data:image/png;base64,") + str(c.store.whatsapp, "qr_image"));
            reply.insert(client, wire);
        }
        c.ok(reply);
    });

    router.post("/admin/whatsapp/send", Access::SignedIn, [](Call &c) {
        static const QRegularExpression nonDigits(QStringLiteral("\\D"));
        // Spaces, plus signs and dashes are removed before the length check, so "+1 555 010 0000"
        // counts as 11 digits.
        const QString phone = Json::text(c.field("phone")).remove(nonDigits);
        const QString message = Json::text(c.field("message")).trimmed();
        QString client = Json::text(c.field("client")).trimmed().toLower();
        if (phone.size() < 10 || phone.size() > 13)
            return c.fail(422, QStringLiteral("Enter a phone number of 10 to 13 digits."));
        if (message.isEmpty())
            return c.fail(422, QStringLiteral("Type a message to send."));
        if (!client.isEmpty() && !senderAccounts.contains(client))
            return c.fail(422, QStringLiteral("Unknown sender account \"%1\".").arg(client));
        // With no client named, shiftClient picks the account, and the reply reports which one was
        // used.
        if (client.isEmpty())
            client = shiftClient();
        // Any false result from sendWhatsApp is reported as a disconnected account.
        if (!sendWhatsApp(c.store, phone, message, client))
            return c.fail(409, QStringLiteral("The %1 account is not connected.").arg(accountLabel(client)));
        c.ok({{"message", QStringLiteral("Message sent to %1 from the %2 account.").arg(phone, accountLabel(client))},
              {"client", client}});
    });

    // Builds the logout or restart handler. Both require a valid client with no default account
    // and write the whole account object back.
    const auto accountAction = [](bool logout) {
        return [logout](Call &c) {
            const QString client = Json::text(c.field("client")).trimmed().toLower();
            if (!senderAccounts.contains(client))
                return c.fail(422, QStringLiteral("Name the sender account: morning, evening or courier."));
            QJsonObject account = c.store.whatsapp.value(client).toObject();
            if (logout) {
                // Logout keeps the linked details under linked_info, so a later restart can come
                // back ready without a new scan.
                if (account.contains(QLatin1String("info")))
                    account.insert(QLatin1String("linked_info"), account.take(QLatin1String("info")));
                account.insert(QLatin1String("status"), QStringLiteral("qr_ready"));
            } else {
                // Restart only records the time; the status route completes it after three
                // seconds.
                account.insert(QLatin1String("status"), QStringLiteral("authenticating"));
                account.insert(QLatin1String("restarted_at"), Json::isoNow());
            }
            c.store.whatsapp.insert(client, account);
            c.ok({{"message", logout ? QStringLiteral("%1 account logged out.").arg(accountLabel(client))
                                     : QStringLiteral("%1 account is restarting.").arg(accountLabel(client))}});
        };
    };
    router.post("/admin/whatsapp/logout", Access::SignedIn, accountAction(true));
    router.post("/admin/whatsapp/restart", Access::SignedIn, accountAction(false));
}

}  // namespace

// Sole entry point of this file; it registers the closing, report, courier and WhatsApp routes in
// that order.
void addBackOfficeRoutes(Router &router)
{
    addClosingRoutes(router);
    addReportRoutes(router);
    addCourierRoutes(router);
    addWhatsAppRoutes(router);
}
