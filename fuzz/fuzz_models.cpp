// Feeds arbitrary bytes, as a server reply, to every record reader and formats what
// they read. Readers must answer a value (a list or nullopt) and never crash or throw.
#include "models/AdminReport.h"
#include "models/ClinicStats.h"
#include "models/CuredCase.h"
#include "models/DoctorReport.h"
#include "models/DocumentValues.h"
#include "models/Format.h"
#include "models/JsonRead.h"
#include "models/Models.h"
#include "models/PatientIndex.h"
#include "models/PharmacyRules.h"
#include "models/ReplyReaders.h"
#include "models/VisitHistory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

// Touches what a screen would show of a patient.
void show(const PatientPtr &p)
{
    // show is also handed the patient of an appointment or order, which may be null, so a null
    // pointer is skipped before any formatter runs.
    if (!p)
        return;
    (void)Format::displayMobile(p->mobile);
    (void)Format::whatsAppNumber(p->mobile);
    (void)Format::rupees(p->duesAmount);
    (void)Format::rupeesGrouped(p->duesAmount, QStringLiteral("₹ "));
    (void)Format::dateDdMmmYyyy(p->registeredOn);
    (void)Format::jsonId(p->id);
}

// Runs each list reader on the same value; a value that is no list of a reader's kind gives
// nothing, and that block is skipped.
void readLists(const QJsonValue &v)
{
    // A pool passed by pointer to the appointment and order readers, so both add to one list of
    // patients.
    QList<PatientPtr> shared;
    if (auto patients = Patient::listFromJson(v))
        for (const PatientPtr &p : *patients)
            show(p);
    if (auto queue = Appointment::listFromJson(v, &shared))
        for (const AppointmentPtr &a : *queue) {
            (void)Format::time12h(a->appointmentTime);
            (void)a->isPending();
        }
    // Orders read into the same pool the queue reader filled.
    if (auto orders = Prescription::listFromJson(v, &shared))
        for (const PrescriptionPtr &rx : *orders) {
            (void)Format::dateTime12h(rx->date);
            (void)Format::rupees(rx->totalAmount);
            for (const PrescribedMedicine &m : rx->medicines) {
                (void)Format::shortestDecimal(m.price);
                (void)m.toJson();
            }
        }
    // The pooled patients are shown only once both readers have filled the pool.
    for (const PatientPtr &p : shared)
        show(p);
    // Each branch is written as JSON text and read back through the preference reader, as a stored
    // active branch would be.
    if (auto branches = Branch::listFromJson(v))
        for (const BranchPtr &b : *branches)
            (void)Branch::fromPreferenceJson(QJsonDocument::fromJson(b->toJsonText()).object());
    if (auto attachments = PatientAttachment::listFromJson(v))
        for (const PatientAttachmentPtr &a : *attachments)
            (void)a->fileUrl.size();
    // A patient's history, merged with a held prescription and shown as the views show it.
    if (auto history = HistoryVisit::listFromJson(v)) {
        // A blank prescription whose patient is an empty record rather than null; it joins the
        // merge and goes to the document rules with an empty branch and address.
        Prescription held;
        held.patient = std::make_shared<Patient>();
        // Each entry looks up the "bp" key in the vitals group, so a case record that holds it, or
        // holds it under another group, is reached.
        for (const VisitHistory::Entry &e : VisitHistory::merged(*history, {std::make_shared<Prescription>(held)}, {})) {
            (void)VisitHistory::day(e);
            (void)VisitHistory::doctorLine(e);
            (void)VisitHistory::medicinesLine(e.visit);
            (void)VisitHistory::details(e.visit).caseRecord.grouped(CaseRecord::vitals, QStringLiteral("bp"));
        }
        (void)DocumentRules::resolve(held, *history, {}, {});
    }
    // A visit without a date is parsed as an empty string, so the date parser meets empty input
    // too.
    if (auto cured = CuredPatient::listFromJson(v))
        for (const CuredPatient &p : *cured)
            for (const CuredVisit &visit : p.visits)
                (void)JsonRead::parseIsoDateTime(visit.date.value_or(QString()));
}

// Runs each object reader on the whole reply, then the list readers on each list key the replies
// use.
void readObject(const QJsonObject &o)
{
    if (auto page = CourierDashboardResponse::fromJson(o)) {
        (void)Format::rupeesGrouped(page->stats.pendingCodAmount);
        for (const CourierOrderPtr &c : page->orders)
            (void)Format::rupeesGrouped(c->totalAmount, QStringLiteral("₹ "));
    }
    (void)ShippingSlip::fromJson(o);
    if (auto day = DailyClosing::fromJson(o))
        (void)Format::twoDecimals(day->totalOverall);
    // Stats come from the "stats" member, not the reply; a missing collection counts as zero, so
    // the sum is formatted even when one side is absent.
    if (auto stats = ClinicStats::fromJson(o.value(QLatin1String("stats"))))
        (void)Format::rupeesGrouped(stats->cashCollection.value_or(0) + stats->onlineCollection.value_or(0));
    // Only the "Dues" view of the report is formatted; charged minus paid is formatted as it
    // comes, negative or not.
    if (auto report = PharmacyReport::fromJson(o))
        for (const PharmacyDispensing &d : PharmacyRules::filtered(*report, QStringLiteral("Dues"))) {
            (void)Format::dateDdMmmYyyy(d.when());
            (void)Format::rupees(d.charged - d.paid);
        }
    if (auto doctor = DoctorReport::fromJson(o))
        for (const DoctorConsultation &c : doctor->consultations)
            (void)Format::dateTime12h(c.appointmentTime());
    if (auto admin = AdminReport::fromJson(o))
        (void)Format::rupeesGrouped(admin->actualRevenue());
    if (auto details = PrescriptionDetails::fromJson(o))
        for (const DetailPrescription &rx : details->history)
            (void)rx.medicines.size();
    (void)Branch::fromPreferenceJson(o);
    (void)Patient::fromJson(o, Patient::Context::QueueEntry);
    (void)Prescription::fromJson(o);
    // The lists as the API replies carry them.
    for (const char *key : {"patients", "appointments", "orders", "branches", "attachments", "history"})
        readLists(o.value(QLatin1String(key)));
}

// The refresh's byte readers, on the reply as it came, merged as the refresh merges them.
void readReplies(const QByteArray &bytes)
{
    // The byte readers see every input first, whether or not it is JSON.
    QList<PatientPtr> shared;
    PatientIndex index;
    // Patients read from the reply start the pool that the queue and order merges then update.
    if (auto patients = ReplyReaders::patients(bytes).list) {
        shared = patients->records;
        for (const PatientPtr &p : std::as_const(shared))
            show(p);
    }
    // Receives the patients the merges replace.
    QList<PatientPtr> replaced;
    auto queue = ReplyReaders::queue(bytes);
    if (queue.list) {
        // The queue and order merges differ only in the list they carry and in these two flags,
        // which are swapped between them.
        index.mergeEntries(shared, queue.list->records, queue.list->carried, false, true, replaced);
        for (const AppointmentPtr &a : std::as_const(queue.list->records))
            show(a->patient);
    }
    // Orders merge into the same index and pool after the queue, so they meet patients the queue
    // merge left there.
    auto orders = ReplyReaders::orders(bytes);
    if (orders.list) {
        index.mergeEntries(shared, orders.list->records, orders.list->carried, true, false, replaced);
        for (const PrescriptionPtr &rx : std::as_const(orders.list->records))
            show(rx->patient);
    }
    (void)index.textIdPositions(shared, QLatin1StringView("p_"));
}

} // namespace

// Every input goes through the byte readers, then, by its JSON shape, to the list readers, the
// object readers or, when it is neither an array nor an object, to the text parsers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    readReplies(bytes);
    // A parse error gives a null document, which is neither array nor object and so goes to the
    // text branch.
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isArray()) {
        readLists(doc.array());
    } else if (doc.isObject()) {
        readObject(doc.object());
    } else {
        // Not JSON: try the bytes as the texts the readers parse.
        const QString text = QString::fromUtf8(bytes);
        (void)JsonRead::parseIsoDateTime(text);
        (void)JsonRead::parseDecimal(text);
        (void)JsonRead::parseInteger(text);
        (void)Format::jsonId(text);
        (void)Format::cleanSearchQuery(text);
        // Only a text that parses as a decimal goes on to the two decimal formatters.
        if (auto d = JsonRead::parseDecimal(text)) {
            (void)Format::rupeesGrouped(*d);
            (void)Format::shortestDecimal(*d);
        }
    }
    // Returns 0 for every input; only a crash or abort marks one as failing.
    return 0;
}
