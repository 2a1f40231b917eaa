#pragma once
// What the pharmacy's screens make of the orders the clinic state holds and of the
// pharmacy report: the queue, the directory's search and pages, the day's log, the
// report's totals and its payment-mode filter. Pure: no widgets.

#include "models/Prescription.h"

#include <QDate>
#include <QJsonObject>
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
// A value read through its text as a decimal number; anything else is 0.
double number(const QJsonValue &value);
// The first of keys present with a value (not null), read as number(); 0 when none is.
double firstNumber(const QJsonObject &reply, const QStringList &keys);
double billedTotal(const QJsonObject &reply);
double collectedTotal(const QJsonObject &reply);
double duesGeneratedTotal(const QJsonObject &reply);
double duesRecoveredTotal(const QJsonObject &reply);
// The reply's "dispensings" objects (none when missing or no list).
QList<QJsonObject> dispensings(const QJsonObject &reply);
inline const QStringList modeFilters{QStringLiteral("All Modes"), QStringLiteral("Cash"), QStringLiteral("UPI"),
                                     QStringLiteral("Dues")};
bool passesModeFilter(const QJsonObject &dispensing, const QString &filter);

} // namespace PharmacyRules
