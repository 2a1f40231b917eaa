/*
 * Filters, pages and totals the clinic's held orders and the pharmacy report's dispensings for the
 * pharmacy screens. Each list function copies the matching shared pointers or dispensings into a
 * new list in input order and leaves its input as it was. The order filters skip null pointers,
 * but totalCharged dereferences every pointer it is given, so it expects a list such as dayLog
 * returns.
 */
#include "models/PharmacyRules.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace PharmacyRules {

QList<PrescriptionPtr> pendingQueue(const QList<PrescriptionPtr> &orders)
{
    QList<PrescriptionPtr> out;
    for (const PrescriptionPtr &rx : orders)
        if (rx && rx->isPending())
            out << rx;
    return out;
}

QList<PrescriptionPtr> search(const QList<PrescriptionPtr> &orders, const QString &query)
{
    const QString q = query.trimmed().toLower();
    QList<PrescriptionPtr> out;
    for (const PrescriptionPtr &rx : orders) {
        if (!rx)
            continue;
        if (q.isEmpty()) {
            out << rx;
            continue;
        }
        const Patient *p = rx->patient.get();
        if (rx->prescriptionNumber.toLower().contains(q) || (p && (p->name.toLower().contains(q)
                                                                   || p->mobile.toLower().contains(q)
                                                                   || p->uhid.toLower().contains(q))))
            out << rx;
    }
    return out;
}

// Ceiling division: 41 matches give (41 + 19) / 20 = 3 pages. 0 matches give 0, which is raised to
// 1 so an empty directory still has page 1.
int pageCount(int matches) { return std::max(1, (matches + pageSize - 1) / pageSize); }

// pageCount is never below 1, so the clamp's bounds stay ordered. For example, page 5 with 30
// matches becomes 2.
int clampPage(int page, int matches) { return std::clamp(page, 1, pageCount(matches)); }

QList<PrescriptionPtr> dayLog(const QList<PrescriptionPtr> &orders, const QDate &day)
{
    QList<PrescriptionPtr> out;
    for (const PrescriptionPtr &rx : orders)
        if (rx && (rx->status == "dispensed"_L1 || rx->status == "delivered"_L1) && rx->date.date() == day)
            out << rx;
    return out;
}

double totalCharged(const QList<PrescriptionPtr> &log)
{
    double sum = 0;
    for (const PrescriptionPtr &rx : log)
        sum += rx->totalAmount;
    return sum;
}

bool isOnlineMode(const QString &mode) { return mode == "UPI"_L1 || mode == "Online"_L1; }

bool passesModeFilter(const PharmacyDispensing &dispensing, const QString &filter)
{
    if (filter == "All Modes"_L1)
        return true;
    // A missing mode reads as empty text. It never equals a named filter, but it can still pass
    // "Dues" through a due above 0.
    const QString mode = dispensing.paymentMode.value_or(QString()).toLower();
    // The lower-cased compare lets "Due" or "DUE" pass. A "Cash" dispensing with a due of 0.5
    // passes too.
    if (filter == "Dues"_L1)
        return mode == "due"_L1 || dispensing.due > 0;
    // The match ignores case, so filter "UPI" keeps "upi". The empty-mode test keeps an empty
    // filter from matching dispensings that have no mode.
    return !mode.isEmpty() && mode == filter.toLower();
}

QList<PharmacyDispensing> filtered(const PharmacyReport &report, const QString &filter)
{
    QList<PharmacyDispensing> out;
    for (const PharmacyDispensing &d : report.dispensings)
        if (passesModeFilter(d, filter))
            out << d;
    return out;
}

} // namespace PharmacyRules
