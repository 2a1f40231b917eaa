/*
 * Supplies the courier desk's fixed choice lists and the pure conversions between its controls,
 * the server's order fields and display text. The choice lists are function-local statics, built
 * on first call and returned by reference. query and updateValues shape what is sent, and
 * Draft::of seeds the update dialog from a row so that updateValues can later read it back. The
 * remaining helpers turn statuses, counts and medicine lines into the desk's words, and
 * slipFromRow builds a shipping slip from a row.
 */
#include "models/CourierRules.h"

#include "models/DisplayText.h"
#include "models/Format.h"

#include <QLocale>

namespace CourierRules {

const QList<Choice> &statusFilters()
{
    static const QList<Choice> all = {
        {QStringLiteral("all"), QStringLiteral("All Statuses")},
        {QStringLiteral("pending"), QStringLiteral("🟡 Pending")},
        {QStringLiteral("packing"), QStringLiteral("📦 Packing")},
        {QStringLiteral("dispatched"), QStringLiteral("🚚 Dispatched")},
        {QStringLiteral("delivered"), QStringLiteral("✅ Delivered")},
        {QStringLiteral("cancelled"), QStringLiteral("❌ Cancelled")},
    };
    return all;
}

const QList<Choice> &paymentFilters()
{
    static const QList<Choice> all = {
        {QStringLiteral("all"), QStringLiteral("All Payments")},
        {QStringLiteral("paid"), QStringLiteral("🟢 Paid")},
        {QStringLiteral("unpaid"), QStringLiteral("🔴 Unpaid/COD")},
    };
    return all;
}

const QList<Choice> &dispatchChoices()
{
    static const QList<Choice> all = {
        {QStringLiteral("pending"), QStringLiteral("Pending Packing")},
        {QStringLiteral("packing"), QStringLiteral("Packing In Progress")},
        {QStringLiteral("dispatched"), QStringLiteral("Dispatched / In Transit")},
        {QStringLiteral("delivered"), QStringLiteral("Delivered")},
        {QStringLiteral("cancelled"), QStringLiteral("Cancelled / Returned")},
    };
    return all;
}

const QList<Choice> &paymentChoices()
{
    static const QList<Choice> all = {
        {QStringLiteral("unpaid"), QStringLiteral("UNPAID (Collect Cash / COD)")},
        {QStringLiteral("paid"), QStringLiteral("PAID (Online / Received)")},
    };
    return all;
}

const QStringList &paymentModes()
{
    static const QStringList all = {QStringLiteral("COD"), QStringLiteral("UPI"), QStringLiteral("Cash"), QStringLiteral("Card"),
                                    QStringLiteral("Online")};
    return all;
}

PageQuery query(const Filters &filters)
{
    PageQuery q;
    // A value counts as chosen only when, trimmed, it is neither empty nor "all": "  paid " sends
    // "paid", while " all " and "" send nothing.
    const auto chosen = [](const QString &value) -> std::optional<QString> {
        const QString v = value.trimmed();
        if (v.isEmpty() || v == QLatin1String("all"))
            return std::nullopt;
        return v;
    };
    q.status = chosen(filters.status);
    q.paymentStatus = chosen(filters.payment);
    // An invalid QDate, the default, means no date filter, so the key stays unset.
    if (filters.day.isValid())
        q.date = Format::requestDate(filters.day);
    if (const QString s = filters.search.trimmed(); !s.isEmpty())
        q.search = s;
    // Pages below 1, such as 0 or -3, are raised to 1 before sending.
    q.page = qMax(1, filters.page);
    return q;
}

// With pageSize 15, index 0 on page 3 gives (3 - 1) * 15 + 0 + 1 = 31; a page of 0 is treated as
// page 1.
int rowNumber(int page, int index) { return (qMax(1, page) - 1) * pageSize + index + 1; }

QString pagingText(int page, int lastPage, int total)
{
    return QStringLiteral("Showing page %1 of %2 (%3 total orders)").arg(page).arg(lastPage).arg(total);
}

QString dispatchText(const QString &status) { return status.toUpper().replace(QLatin1Char('_'), QLatin1Char(' ')); }

DispatchLook dispatchLook(const QString &status)
{
    // Compared in lower case, so "Delivered" and "DELIVERED" look alike; "packing" and any unknown
    // value fall to Other.
    const QString s = status.toLower();
    if (s == QLatin1String("dispatched"))
        return DispatchLook::Dispatched;
    if (s == QLatin1String("delivered"))
        return DispatchLook::Delivered;
    if (s == QLatin1String("pending"))
        return DispatchLook::Pending;
    if (s == QLatin1String("cancelled"))
        return DispatchLook::Cancelled;
    return DispatchLook::Other;
}

QString paymentText(const QString &status) { return status.toUpper(); }
bool isPaid(const QString &status) { return status.toUpper() == QLatin1String("PAID"); }

QString medicinesText(int count) { return QString::number(count) + QStringLiteral(" Medicines"); }

Draft Draft::of(const CourierOrder &order)
{
    Draft d;
    d.dispatchStatus = order.dispatchStatus;
    // Lowered so that the exact "paid" test in showsPaymentMode matches a server "PAID"; an empty
    // status starts as "unpaid".
    d.paymentStatus = order.paymentStatus.toLower();
    if (d.paymentStatus.isEmpty())
        d.paymentStatus = QStringLiteral("unpaid");
    d.paymentMode = order.paymentMode.isEmpty() ? QStringLiteral("COD") : order.paymentMode;
    d.courierPartner = order.courierPartner;
    d.trackingNumber = order.trackingNumber;
    d.courierNotes = order.courierNotes;
    return d;
}

UpdateValues updateValues(const Draft &draft)
{
    UpdateValues u;
    u.courierNotes = draft.courierNotes.trimmed();
    u.courierPartner = draft.courierPartner.trimmed();
    u.dispatchStatus = draft.dispatchStatus;
    u.paymentStatus = draft.paymentStatus;
    // The chosen mode is sent only while the draft is paid; a draft set to "unpaid" with mode
    // "UPI" still sends "COD".
    u.paymentMode = draft.showsPaymentMode() ? draft.paymentMode : QStringLiteral("COD");
    u.trackingNumber = draft.trackingNumber.trimmed();
    return u;
}

QString medicineLine(const DetailMedicine &m, const QString &bullet)
{
    using DisplayText::isolated;
    // Only the server's values pass through isolated; the fixed punctuation and the words "x" and
    // "days" are joined around them.
    return bullet + isolated(m.medicineName) + QStringLiteral(" (") + isolated(m.potency) + QStringLiteral(") : ") + isolated(m.dosage)
           + QStringLiteral(" x ") + isolated(m.days) + QStringLiteral(" days");
}

QString historyHeading(const DetailPrescription &p)
{
    return DisplayText::isolated(p.prescriptionNumber) + QStringLiteral(" - ") + DisplayText::isolated(p.dateFormatted);
}

ShippingSlip slipFromRow(const CourierOrder &order, const QString &helpline)
{
    ShippingSlip s;
    s.prescriptionNumber = order.prescriptionNumber;
    s.date = order.dateFormatted;
    s.recipientName = order.patientName;
    s.recipientMobile = order.patientMobile;
    s.recipientAddress = order.shippingAddress;
    s.paymentStatus = order.paymentStatus.toUpper();
    // The amount goes through Format::rupeesGrouped; clinic and branch are always the fallback
    // names, since a row carries neither.
    s.totalAmountFormatted = Format::rupeesGrouped(order.totalAmount);
    s.clinicName = fallbackClinic;
    s.branch = fallbackBranch;
    s.helpline = helpline;
    return s;
}

// Trims before comparing, unlike isPaid, so " paid " counts as prepaid here.
bool isPrepaid(const QString &paymentStatus) { return paymentStatus.trimmed().toUpper() == QLatin1String("PAID"); }

QString paymentLine(const QString &paymentStatus)
{
    return isPrepaid(paymentStatus) ? QStringLiteral("PREPAID") : QStringLiteral("COD (UNPAID)");
}

} // namespace CourierRules
