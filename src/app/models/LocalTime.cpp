/*
 * Builds local date-times from a per-thread cache of each day's UTC offset, using millisecond
 * arithmetic instead of a C library conversion on every call. Days whose offset is not the same
 * all day, and invalid dates or times, go to Qt's LocalTime constructor.
 */
#include "LocalTime.h"

#include <QByteArray>
#include <QHash>
#include <QtGlobal>

#include <ctime>

namespace LocalTime {

void pinSystemZone()
{
    // An explicit TZ from the environment is left as it is.
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    // The leading colon names a zone file; tzset makes the C library read the new TZ now rather
    // than at its next conversion.
    qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    tzset();
}

namespace {

// A day's offset from UTC in seconds, when it is the same all day.
struct DayOffset {
    bool steady = false;
    int seconds = 0;
};

DayOffset offsetOf(QDate date)
{
    // Keyed by Julian day number; thread_local, so each thread fills its own cache and none shares
    // it.
    thread_local QHash<qint64, DayOffset> days;
    const auto found = days.constFind(date.toJulianDay());
    if (found != days.cend())
        return *found;
    const QDateTime first(date, QTime(0, 0), Qt::LocalTime);
    const QDateTime last(date, QTime(23, 59, 59, 999), Qt::LocalTime);
    DayOffset day;
    // Steady only when midnight and 23:59:59.999 both exist and have equal offsets; a day that
    // moves its clocks at 02:00 gets two offsets and is not steady.
    day.steady = first.isValid() && last.isValid() && first.offsetFromUtc() == last.offsetFromUtc();
    day.seconds = first.offsetFromUtc();
    // The whole cache is dropped at once past 20000 days and then refilled.
    if (days.size() > 20000) // a few decades of days; never grows without bound
        days.clear();
    days.insert(date.toJulianDay(), day);
    return day;
}

} // namespace

QDateTime at(QDate date, QTime time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime(date, time, Qt::LocalTime);
    const DayOffset day = offsetOf(date);
    if (!day.steady)
        return QDateTime(date, time, Qt::LocalTime);
    // The wall time is read as if it were UTC, then the offset is taken off: 10:30 on a +05:30 day
    // is 10:30Z minus 19800 s, or 05:00Z, which is 10:30 local.
    const qint64 wallMs = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    return QDateTime::fromMSecsSinceEpoch(wallMs - qint64(day.seconds) * 1000, Qt::LocalTime);
}

} // namespace LocalTime
