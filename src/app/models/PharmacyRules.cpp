#include "models/PharmacyRules.h"

#include "models/JsonRead.h"

#include <QJsonArray>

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

int pageCount(int matches) { return std::max(1, (matches + pageSize - 1) / pageSize); }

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

double number(const QJsonValue &value) { return JsonRead::decimalFromAny(value, 0); }

double firstNumber(const QJsonObject &reply, const QStringList &keys)
{
    for (const QString &key : keys) {
        const QJsonValue v = reply.value(key);
        if (!v.isUndefined() && !v.isNull())
            return number(v);
    }
    return 0;
}

double billedTotal(const QJsonObject &reply)
{
    return firstNumber(reply, {u"charged_total"_s, u"charges_total"_s, u"total_billed"_s});
}
double collectedTotal(const QJsonObject &reply) { return firstNumber(reply, {u"collected_total"_s, u"total_collected"_s}); }
double duesGeneratedTotal(const QJsonObject &reply)
{
    return firstNumber(reply, {u"due_generated_total"_s, u"dues_generated_total"_s});
}
double duesRecoveredTotal(const QJsonObject &reply)
{
    return firstNumber(reply, {u"due_recovered_total"_s, u"dues_recovered_total"_s, u"previous_dues_recovered"_s});
}

QList<QJsonObject> dispensings(const QJsonObject &reply)
{
    QList<QJsonObject> out;
    for (const QJsonValue &v : reply.value(u"dispensings"_s).toArray())
        if (v.isObject())
            out << v.toObject();
    return out;
}

bool passesModeFilter(const QJsonObject &dispensing, const QString &filter)
{
    if (filter == "All Modes"_L1)
        return true;
    const QJsonValue modeValue = dispensing.value(u"payment_mode"_s);
    const QString mode = modeValue.isString() ? modeValue.toString().toLower() : QString();
    if (filter == "Dues"_L1)
        return mode == "due"_L1 || number(dispensing.value(u"due"_s)) > 0;
    return !mode.isEmpty() && mode == filter.toLower();
}

} // namespace PharmacyRules
