/*
 * Reads the pharmacy report reply into totals and a list of dispensings. Each total comes from the
 * first non-null key among several alternatives. Each dispensing row is read leniently, as text
 * forms and amounts. Everything runs inside guarded, so a reply that is not an object, a
 * "dispensings" value that is not an array, or a row that is not an object makes the whole report
 * nullopt.
 */
#include "models/PharmacyReport.h"

#include "models/JsonRead.h"

#include <QJsonArray>

namespace {

double firstReportAmount(const QJsonObject &o, std::initializer_list<QString> keys)
{
    const QJsonValue v = JsonRead::firstNonNull(o, keys);
    // With no key set the total is 0, and a value that does not parse is 0 too: {"charges_total":
    // null, "total_billed": "140.50"} gives 140.5.
    return v.isUndefined() ? 0 : JsonRead::decimalFromAny(v, 0);
}

double reportAmount(const QJsonObject &o, const QString &key) { return JsonRead::decimalFromAny(o, key, 0); }

// Any JSON type is accepted as its text form, so report rows never throw on a wrong type.
std::optional<QString> reportText(const QJsonObject &o, const QString &key) { return JsonRead::textFormOrNull(o, key); }

PharmacyDispensing readReportDispensing(const QJsonObject &o)
{
    PharmacyDispensing d;
    d.date = reportText(o, QStringLiteral("date"));
    // rx_number and patient_mobile become empty text when missing, while date, patient name and
    // payment mode stay nullopt.
    d.rxNumber = reportText(o, QStringLiteral("rx_number")).value_or(QString());
    d.patientName = reportText(o, QStringLiteral("patient_name"));
    d.patientMobile = reportText(o, QStringLiteral("patient_mobile")).value_or(QString());
    d.paymentMode = reportText(o, QStringLiteral("payment_mode"));
    // Amounts accept numbers or numeric strings; a missing or unparsable amount counts as 0.
    d.charged = reportAmount(o, QStringLiteral("charged"));
    d.paid = reportAmount(o, QStringLiteral("paid"));
    d.due = reportAmount(o, QStringLiteral("due"));
    return d;
}

} // namespace

QDateTime PharmacyDispensing::when() const
{
    // A missing or unparsable date gives the current time; a date with a zone is parsed as UTC and
    // shown in local time.
    const std::optional<QDateTime> parsed = JsonRead::parseIsoDateTime(date.value_or(QString()));
    return parsed ? parsed->toLocalTime() : QDateTime::currentDateTime();
}

std::optional<PharmacyReport> PharmacyReport::fromJson(const QJsonValue &reply, QString *error)
{
    return JsonRead::guarded([&] {
        const QJsonObject o = JsonRead::asObject(reply, QStringLiteral("pharmacy report"));
        PharmacyReport r;
        r.billed = firstReportAmount(o, {QStringLiteral("charged_total"), QStringLiteral("charges_total"), QStringLiteral("total_billed")});
        r.collected = firstReportAmount(o, {QStringLiteral("collected_total"), QStringLiteral("total_collected")});
        r.duesGenerated = firstReportAmount(o, {QStringLiteral("due_generated_total"), QStringLiteral("dues_generated_total")});
        r.duesRecovered = firstReportAmount(o, {QStringLiteral("due_recovered_total"), QStringLiteral("dues_recovered_total"),
                                          QStringLiteral("previous_dues_recovered")});
        // A missing "dispensings" gives no rows; any value of another type throws and fails the
        // report.
        const QJsonArray list = JsonRead::array(o, QStringLiteral("dispensings"));
        for (qsizetype i = 0; i < list.size(); ++i)
            r.dispensings << readReportDispensing(
                JsonRead::asObject(list.at(i), QStringLiteral("dispensings[") + QString::number(i) + QLatin1Char(']')));
        // The whole reply object is kept as it was read, including keys that nothing above reads.
        r.raw = o;
        return r;
    }, error);
}
