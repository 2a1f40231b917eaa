#pragma once
// What the pharmacy's screens make of the orders the clinic state holds and of the
// pharmacy report: the queue, the directory's search and pages, the day's log, the
// report's totals and its payment-mode filter. Pure: no widgets.

#include "models/PharmacyReport.h"
#include "models/Prescription.h"

#include <QDate>
#include <QList>
#include <QString>

namespace PharmacyRules {

// The orders whose status is exactly "pending", in the held order ("Pending" is not queued).
QList<PrescriptionPtr> pendingQueue(const QList<PrescriptionPtr> &orders);

// ---- The directory ----
// query trimmed and lower-cased; empty matches all. Otherwise the number, the patient's
// name, mobile or UHID, lower-cased, contains it.
QList<PrescriptionPtr> search(const QList<PrescriptionPtr> &orders, const QString &query);
inline constexpr int pageSize = 20;
// At least 1.
int pageCount(int matches);
// The page kept inside 1..pageCount.
int clampPage(int page, int matches);

// ---- The day's log ----
// Status exactly "dispensed" or "delivered", and the order's own date on day (in its own zone).
QList<PrescriptionPtr> dayLog(const QList<PrescriptionPtr> &orders, const QDate &day);
double totalCharged(const QList<PrescriptionPtr> &log);
// "UPI" and "Online" exactly.
bool isOnlineMode(const QString &mode);

// ---- The pharmacy report ----
inline const QStringList modeFilters{QStringLiteral("All Modes"), QStringLiteral("Cash"), QStringLiteral("UPI"),
                                     QStringLiteral("Dues")};
// "All Modes": every one; "Dues": a mode of "due" or a due above 0; else the mode in any case.
bool passesModeFilter(const PharmacyDispensing &dispensing, const QString &filter);
QList<PharmacyDispensing> filtered(const PharmacyReport &report, const QString &filter);

} // namespace PharmacyRules
