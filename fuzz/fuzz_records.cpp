// Feeds arbitrary bytes, as a server reply, to the back-office and document records and the
// rules built on them: daily closings, staff, symptoms, branches, the signed-in user, WhatsApp
// status, the case record, a patient's visit history, the values heading a prescription, its
// WhatsApp summary and the pharmacy's rules. Readers answer a value or nullopt and never
// crash or throw; what they read is then shown as a screen would show it.
#include "models/CaseRecord.h"
#include "models/DailyClosing.h"
#include "models/DocumentValues.h"
#include "models/Format.h"
#include "models/Models.h"
#include "models/PharmacyReport.h"
#include "models/PharmacyRules.h"
#include "models/SignedInUser.h"
#include "models/StaffUser.h"
#include "models/Symptom.h"
#include "models/BranchRecord.h"
#include "models/VisitHistory.h"
#include "models/WhatsAppStatus.h"
#include "models/WhatsAppSummary.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

// A fixed "now", so a run does not depend on the day it runs.
const QDateTime now(QDate(2024, 5, 1), QTime(10, 30));

// The day and its list of reports are read apart from each other, so either may read while the
// other does not.
void closings(const QJsonObject &reply)
{
    if (auto day = DailyClosing::fromJson(reply)) {
        (void)day->statusWord();
        (void)day->canSubmit();
        // Each dispensing's three amounts are summed only to hand the formatter combined values.
        for (const ClosingDispensing &d : day->dispensings)
            (void)Format::rupeesGrouped(d.billAmount + d.amountPaid + d.dueAdded);
        for (const ClosingDueLog &d : day->dueLogs)
            (void)Format::rupeesGrouped(d.amountCollected);
    }
    // Reports are read from the reply object itself, not from a list member of it.
    if (auto reports = ClosingReport::listFromReply(reply))
        for (const ClosingReport &r : *reports) {
            (void)r.isPendingApproval();
            (void)Format::rupeesGrouped(r.totalAmount);
        }
}

// The value may be the top-level array or one member of the reply; each reader takes it as it
// stands.
void masters(const QJsonValue &list)
{
    if (auto staff = StaffUser::listFromJson(list)) {
        // The active doctors are picked once and reused by each booking lookup below.
        const QList<StaffUser> doctors = StaffUser::activeDoctors(*staff);
        // Every user's id is looked up among the doctors, users who are not doctors included; a
        // missing id is tried once after the loop.
        for (const StaffUser &u : *staff) {
            (void)u.doctorLabel();
            (void)withDoctorTitle(u.name);
            (void)StaffUser::bookingDoctorId(doctors, u.id);
        }
        (void)StaffUser::bookingDoctorId(doctors, std::nullopt);
    }
    if (auto symptoms = Symptom::listFromJson(list))
        (void)symptoms->size();
    if (auto branches = BranchRecord::listFromJson(list))
        for (const BranchRecord &b : *branches)
            (void)b.isActive();
}

void whatsApp(const QJsonObject &reply)
{
    // A reply that does not read as status falls back to a default status, so the per-client
    // lookups run for every object.
    const auto read = WhatsAppStatus::fromJson(reply);
    const WhatsAppStatus status = read.value_or(WhatsAppStatus{});
    // Iterates the fixed client list, not the reply; each client's key picks its account from the
    // status.
    for (const WhatsAppStatus::Client &c : WhatsAppStatus::clients()) {
        const SenderAccount account = status.account(c.key);
        (void)account.label();
        (void)account.qrPicture();
        (void)WhatsAppStatus::clientFor(c.choice);
    }
}

// Crosses every key of the map with each of three groups, so each key is looked up in every group,
// whether or not it belongs there; the work is three times the key count.
void caseRecord(const QJsonObject &map)
{
    const CaseRecord record(map);
    for (const QString &group : {CaseRecord::patientDetails, CaseRecord::vitals, CaseRecord::physicalGenerals})
        for (auto it = map.begin(); it != map.end(); ++it) {
            (void)record.grouped(group, it.key());
            (void)record.inGroupOrNull(group, it.key());
            (void)record.topOrNull(it.key());
        }
}

// The prescription screens: its case record, the history that completes it, the heading
// values, the summary sent on WhatsApp and the pharmacy's lists.
void prescriptions(const QJsonObject &reply)
{
    QList<PatientPtr> shared;
    QList<PrescriptionPtr> orders;
    if (auto list = Prescription::listFromJson(reply.value(QLatin1String("orders")), &shared))
        orders = *list;
    // A single "prescription" member joins the orders, so it takes part in the merges and the
    // pharmacy rules as well.
    if (auto one = Prescription::fromJson(reply.value(QLatin1String("prescription"))))
        orders.append(*one);
    // A missing or unreadable history is the empty list, and the later steps run with no history.
    const QList<HistoryVisit> history =
        HistoryVisit::listFromJson(reply.value(QLatin1String("history"))).value_or(QList<HistoryVisit>());

    // Each order merges the whole order list, so the work grows with the square of the order
    // count.
    for (const PrescriptionPtr &rx : std::as_const(orders)) {
        // A missing or non-string "branch" or "address" becomes an empty string.
        const DocumentValues values = DocumentRules::resolve(*rx, history, reply.value(QLatin1String("branch")).toString(),
                                                             reply.value(QLatin1String("address")).toString());
        caseRecord(values.caseRecord);
        (void)WhatsAppSummary::text(*rx, values.caseRecord, values.clinicName);
        (void)WhatsAppSummary::link(*rx, values.caseRecord, values.clinicName);
        // An order without a patient is merged under an empty patient id.
        const QString patientId = rx->patient ? rx->patient->id : QString();
        // Each entry is checked against this order's number and labelled by day and month relative
        // to the fixed now.
        for (const VisitHistory::Entry &e : VisitHistory::merged(history, orders, patientId, now)) {
            (void)VisitHistory::isCurrent(e, rx->prescriptionNumber);
            (void)VisitHistory::day(e, now);
            (void)VisitHistory::month(e, now);
            (void)VisitHistory::doctorLine(e);
            (void)VisitHistory::clinic(e.visit);
            (void)VisitHistory::medicinesLine(e.visit);
            const VisitHistory::Details details = VisitHistory::details(e.visit);
            // The details' case record goes through the same key crossing as the heading's.
            caseRecord(details.caseRecord.map());
        }
        (void)VisitHistory::mergedAsListed(history, orders, patientId);
    }

    // The pharmacy steps run once on every order read, after the loop.
    const QList<PrescriptionPtr> pending = PharmacyRules::pendingQueue(orders);
    const QString query = reply.value(QLatin1String("search")).toString();
    // A missing "search" gives an empty query.
    const QList<PrescriptionPtr> found = PharmacyRules::search(pending, query);
    (void)PharmacyRules::clampPage(int(reply.value(QLatin1String("page")).toDouble()), int(found.size()));
    (void)PharmacyRules::pageCount(int(found.size()));
    // The day log is taken for the fixed now's date, so it holds only orders of that day.
    const QList<PrescriptionPtr> log = PharmacyRules::dayLog(orders, now.date());
    (void)Format::rupeesGrouped(PharmacyRules::totalCharged(log));
    // The report read from the same reply is narrowed by each mode filter in turn.
    if (auto report = PharmacyReport::fromJson(reply)) {
        (void)Format::rupeesGrouped(report->billed + report->collected + report->duesGenerated + report->duesRecovered);
        for (const QString &filter : PharmacyRules::modeFilters)
            (void)PharmacyRules::filtered(*report, filter);
    }
}

} // namespace

// An array goes only to the master readers; an object goes through every check; anything else,
// invalid JSON included, is dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isArray()) {
        masters(doc.array());
        return 0;
    }
    if (!doc.isObject())
        return 0;
    const QJsonObject reply = doc.object();
    closings(reply);
    // The master readers run on four members of the reply, each taken as it stands, whatever its
    // type.
    for (const char *key : {"users", "symptoms", "branches", "data"})
        masters(reply.value(QLatin1String(key)));
    // A missing or non-object "user" becomes an empty object, so the user reader runs for every
    // object reply.
    const SignedInUser user = SignedInUser::fromJson(reply.value(QLatin1String("user")).toObject());
    (void)SignedInUser::roleOf(user.raw);
    whatsApp(reply);
    // The top-level "proforma" is crossed by the case record checks on its own, apart from any
    // prescription.
    caseRecord(reply.value(QLatin1String("proforma")).toObject());
    prescriptions(reply);
    return 0;
}
