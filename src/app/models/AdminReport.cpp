/*
 * Reads the admin report reply into one AdminReport. It takes the financial figures, the
 * appointment counts and the payment-method amounts from their nested maps.
 */
#include "models/AdminReport.h"

#include "models/JsonRead.h"
#include "models/ReportValues.h"

std::optional<AdminReport> AdminReport::fromJson(const QJsonValue &reply, QString *error)
{
    // guarded turns a failed read anywhere in the lambda into nullopt, with its message in error,
    // so one bad figure rejects the whole report.
    return JsonRead::guarded([&] {
        using namespace ReportValues;
        const QJsonObject o = JsonRead::asObject(reply, QStringLiteral("admin report"));
        // A missing "financials" map reads as empty, so every amount in it stays 0. The last
        // argument is the prefix naming where the key sits.
        const QJsonObject money = optionalObject(o, QStringLiteral("financials"), {});
        const QJsonObject methods = optionalObject(money, QStringLiteral("payment_breakdown"), QStringLiteral("financials."));
        const QJsonObject tokens = optionalObject(o, QStringLiteral("appointments"), {});
        const QString f = QStringLiteral("financials.");
        const QString p = QStringLiteral("payment_breakdown.");
        const QString a = QStringLiteral("appointments.");
        AdminReport r;
        r.dispensedPaid = amount(money, QStringLiteral("dispensed_paid"), f);
        r.duesRecovered = amount(money, QStringLiteral("due_recovered"), f);
        r.duesGenerated = amount(money, QStringLiteral("due_generated"), f);
        r.totalAppointments = count(tokens, QStringLiteral("total"), a);
        r.consulted = count(tokens, QStringLiteral("consulted"), a);
        r.cash = amount(methods, QStringLiteral("cash"), p);
        r.upi = amount(methods, QStringLiteral("upi"), p);
        r.card = amount(methods, QStringLiteral("card"), p);
        // raw keeps the whole reply object, so the defaulted operator== compares the reply as well
        // as the figures.
        r.raw = o;
        return r;
    }, error);
}
