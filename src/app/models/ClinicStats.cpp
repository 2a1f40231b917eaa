/*
 * Reads the day's figures from a stats reply, each figure on its own, so one bad figure leaves the
 * others intact. statsFigure keeps two failures apart: a missing or null key gives none silently,
 * while a present value the reader rejects gives none and adds the key to wrongTyped for the log.
 */
#include "models/ClinicStats.h"

#include "models/JsonRead.h"

#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

// A JSON integer within int (Qt reads 12.0 as an integer, so integral numbers count).
std::optional<int> statsCount(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The checks come in this order so the cast is always defined: 12.0 passes as 12, 12.5 fails
    // trunc, and 3e9 fails the int range (above 2147483647) before static_cast could overflow.
    if (!std::isfinite(d) || std::trunc(d) != d || d < std::numeric_limits<int>::min()
        || d > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(d);
}

std::optional<double> statsAmount(const QJsonValue &v)
{
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return std::nullopt;
    return v.toDouble();
}

// The figure of `key`: none when it is missing, and none (with the key noted) when it does not read.
template <class T>
std::optional<T> statsFigure(const QJsonObject &o, const QString &key, std::optional<T> (*read)(const QJsonValue &),
                             QStringList &wrongTyped)
{
    const QJsonValue v = o.value(key);
    // Missing is tested before reading, so an absent key is never logged as wrong-typed.
    if (JsonRead::isMissing(v))
        return std::nullopt;
    std::optional<T> figure = read(v);
    if (!figure)
        wrongTyped.append(key);
    return figure;
}

} // namespace

std::optional<ClinicStats> ClinicStats::fromJson(const QJsonValue &value, QString *error)
{
    return JsonRead::guarded([&] {
        const QJsonObject o = JsonRead::asObject(value, QStringLiteral("stats"));
        ClinicStats stats;
        QString totalKey = QStringLiteral("total_patients");
        // Walks the fallback keys and stops at the first one present; with none present it ends on
        // "patients_count", which then reads as none. With only "total_patients_count" given, the
        // first pass moves to it and the second finds it and breaks.
        for (const QString &next : {QStringLiteral("total_patients_count"), QStringLiteral("patients_count")}) {
            if (!JsonRead::isMissing(o.value(totalKey)))
                break;
            totalKey = next;
        }
        stats.totalPatients = statsFigure(o, totalKey, statsCount, stats.wrongTyped);
        stats.todaysVisits = statsFigure(o, QStringLiteral("todays_visits"), statsCount, stats.wrongTyped);
        stats.waitingInQueue = statsFigure(o, QStringLiteral("waiting_in_queue"), statsCount, stats.wrongTyped);
        stats.consultedToday = statsFigure(o, QStringLiteral("consulted_today"), statsCount, stats.wrongTyped);
        stats.cashCollection = statsFigure(o, QStringLiteral("cash_collection"), statsAmount, stats.wrongTyped);
        stats.onlineCollection = statsFigure(o, QStringLiteral("online_collection"), statsAmount, stats.wrongTyped);
        return stats;
    }, error);
}
