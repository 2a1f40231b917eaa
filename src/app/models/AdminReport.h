#pragma once
// The admin's report over a range of days, for one branch or all (/reports/admin): revenue,
// dues, consultations and the payment-method breakdown. Absent maps and numbers count as 0;
// an amount that is no number, a count that is no whole number, or a map that is no object
// makes the whole reply unreadable, so the figures are taken all together or not at all.

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

struct AdminReport
{
    double dispensedPaid = 0;  // "financials" -> "dispensed_paid"
    double duesRecovered = 0;  // "financials" -> "due_recovered"
    double duesGenerated = 0;  // "financials" -> "due_generated"
    qint64 totalAppointments = 0; // "appointments" -> "total"
    qint64 consulted = 0;         // "appointments" -> "consulted"
    double cash = 0;           // "financials" -> "payment_breakdown" -> "cash"
    double upi = 0;
    double card = 0;
    QJsonObject raw;

    bool operator==(const AdminReport &) const = default;

    // What was paid at dispensing and what came back of earlier dues.
    double actualRevenue() const { return dispensedPaid + duesRecovered; }

    static std::optional<AdminReport> fromJson(const QJsonValue &reply, QString *error = nullptr);
};
