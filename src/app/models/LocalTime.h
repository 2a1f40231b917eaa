#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace LocalTime {

// Names the system's zone file in TZ when TZ is unset. Without it the C library checks
// /etc/localtime again on every local-time conversion, which a refresh does thousands of
// times; with it the zone is read once. The cost: a zone change needs a restart.
void pinSystemZone();

// QDateTime(date, time, Qt::LocalTime), made from the day's offset from UTC, which is looked
// up once per day and thread: the constructor asks the C library's mktime every time, and a
// refresh reads thousands of dates. A day whose offset changes (daylight saving) is left to
// the constructor. Invalid when the local time does not exist, as the constructor's.
QDateTime at(QDate date, QTime time);

} // namespace LocalTime
