/*
 * Reads the daily closing reply and the admin's list of submitted closings into plain structs.
 * DailyClosing::fromJson insists only that the reply is an object holding a "summary" object; it
 * then fills the summary figures, records whether a closing report exists, and gathers dispensings
 * and due logs through objectsOf. Every amount goes through amount(), so a bad figure becomes 0
 * and never fails the day. ClosingReport::fromJson and listFromReply share readReport, so a single
 * report and a list entry read alike. All reading runs inside JsonRead::guarded, where a thrown
 * read error ends in nullopt and a message in error.
 */
#include "models/DailyClosing.h"

#include "models/JsonRead.h"

#include <QJsonArray>

namespace {

// Every figure in this file is read here: any number or text the decimal reader accepts, and 0 for
// a missing or unreadable value, so one bad amount cannot reject a whole day or report.
double amount(const QJsonObject &o, const QString &key)
{
    return JsonRead::decimalFromAny(o, key, 0);
}

// The objects of a list value; anything that is not a list, and entries that are not objects, drop out.
QList<QJsonObject> objectsOf(const QJsonValue &value)
{
    QList<QJsonObject> out;
    // An absent or null list also lands here and reads as empty, so a day with no dispensings is
    // not an error.
    if (!value.isArray())
        return out;
    for (const QJsonValue &entry : value.toArray())
        if (entry.isObject())
            out.append(entry.toObject());
    return out;
}

// Shared by ClosingReport::fromJson and listFromReply so both read a report the same way; only
// "closed_by_name" has a fallback other than empty, "Staff", the struct's own default.
ClosingReport readReport(const QJsonObject &o)
{
    ClosingReport r;
    r.id = JsonRead::textFormOr(o, QStringLiteral("id"));
    r.formattedReportDate = JsonRead::textFormOr(o, QStringLiteral("formatted_report_date"));
    r.branchName = JsonRead::textFormOr(o, QStringLiteral("branch_name"));
    r.closedByName = JsonRead::textFormOr(o, QStringLiteral("closed_by_name"), QStringLiteral("Staff"));
    r.cashCollection = amount(o, QStringLiteral("cash_collection"));
    r.onlineCollection = amount(o, QStringLiteral("online_collection"));
    r.dueGenerated = amount(o, QStringLiteral("due_generated"));
    r.dueCollected = amount(o, QStringLiteral("due_collected"));
    r.totalAmount = amount(o, QStringLiteral("total_amount"));
    r.status = JsonRead::textFormOr(o, QStringLiteral("status"));
    // raw keeps the whole entry, keys not read above included.
    r.raw = o;
    return r;
}

} // namespace

// reportStatus can be none even with a report: "closing_report": 5 gives hasReport true but no
// status, so this returns none rather than "Pending Submission".
std::optional<QString> DailyClosing::statusWord() const
{
    if (!hasReport)
        return pendingSubmission;
    return reportStatus;
}

std::optional<DailyClosing> DailyClosing::fromJson(const QJsonValue &reply, QString *error)
{
    return JsonRead::guarded([&] {
        // A reply that is no object throws here, labelled "closing", and guarded turns that into
        // nullopt.
        const QJsonObject o = JsonRead::asObject(reply, QStringLiteral("closing"));
        DailyClosing d;
        // The figures are the server's: a day without them is no day at all, never one of zeros.
        const QJsonObject summary = JsonRead::requiredObject(o, QStringLiteral("summary"));
        d.totalCash = amount(summary, QStringLiteral("total_cash"));
        d.totalOnline = amount(summary, QStringLiteral("total_online"));
        d.totalOverall = amount(summary, QStringLiteral("total_overall"));
        d.cashDispensed = amount(summary, QStringLiteral("cash_dispensed"));
        d.cashDueCollected = amount(summary, QStringLiteral("cash_due_collected"));
        d.onlineDispensed = amount(summary, QStringLiteral("online_dispensed"));
        d.onlineDueCollected = amount(summary, QStringLiteral("online_due_collected"));
        d.dueGenerated = amount(summary, QStringLiteral("due_generated"));
        d.dueCollected = amount(summary, QStringLiteral("due_collected"));

        // A report of an unexpected kind still counts as one, so the day is not offered again.
        const QJsonValue report = o.value(QStringLiteral("closing_report"));
        // isMissing treats only absent and null as no report; a number, text or list here still
        // sets hasReport, which also makes canSubmit false.
        d.hasReport = !JsonRead::isMissing(report);
        // Only an object can carry a status; for any other kind reportStatus stays none.
        if (report.isObject())
            d.reportStatus = JsonRead::textFormOrNull(report.toObject(), QStringLiteral("status"));

        // Entries keep the reply's order; a non-list value gives no entries and a non-object entry
        // is skipped, never an error.
        for (const QJsonObject &e : objectsOf(o.value(QStringLiteral("dispensings")))) {
            ClosingDispensing x;
            x.rxNumber = JsonRead::textFormOr(e, QStringLiteral("rx_number"));
            x.patientName = JsonRead::textFormOr(e, QStringLiteral("patient_name"));
            x.patientMobile = JsonRead::textFormOr(e, QStringLiteral("patient_mobile"));
            x.time = JsonRead::textFormOr(e, QStringLiteral("time"));
            x.paymentMode = JsonRead::textFormOr(e, QStringLiteral("payment_mode"));
            x.billAmount = amount(e, QStringLiteral("bill_amount"));
            x.amountPaid = amount(e, QStringLiteral("amount_paid"));
            x.dueAdded = amount(e, QStringLiteral("due_added"));
            d.dispensings.append(x);
        }
        for (const QJsonObject &e : objectsOf(o.value(QStringLiteral("due_logs")))) {
            ClosingDueLog x;
            x.time = JsonRead::textFormOr(e, QStringLiteral("time"));
            x.patientName = JsonRead::textFormOr(e, QStringLiteral("patient_name"));
            x.patientMobile = JsonRead::textFormOr(e, QStringLiteral("patient_mobile"));
            x.collectedBy = JsonRead::textFormOr(e, QStringLiteral("collected_by"));
            x.paymentMode = JsonRead::textFormOr(e, QStringLiteral("payment_mode"));
            // "-" matches the struct's default, so a missing note looks the same whether or not
            // the entry was read.
            x.notes = JsonRead::textFormOr(e, QStringLiteral("notes"), QStringLiteral("-"));
            x.amountCollected = amount(e, QStringLiteral("amount_collected"));
            d.dueLogs.append(x);
        }
        // raw holds the whole reply object, not only the parts read above.
        d.raw = o;
        return d;
    }, error);
}

// Unlike the day's lists, a lone entry that is no object fails the read, labelled "report".
std::optional<ClosingReport> ClosingReport::fromJson(const QJsonValue &entry, QString *error)
{
    return JsonRead::guarded([&] { return readReport(JsonRead::asObject(entry, QStringLiteral("report"))); }, error);
}

// Absent or null "reports" give an empty list rather than a failure; any other value goes through
// listOf, each entry read by readReport, and one unreadable entry fails the whole list.
std::optional<QList<ClosingReport>> ClosingReport::listFromReply(const QJsonObject &reply, QString *error)
{
    return JsonRead::guarded([&] {
        const QJsonValue reports = reply.value(QStringLiteral("reports"));
        if (JsonRead::isMissing(reports))
            return QList<ClosingReport>();
        return JsonRead::listOf<ClosingReport>(reports, QStringLiteral("reports"), readReport);
    }, error);
}
