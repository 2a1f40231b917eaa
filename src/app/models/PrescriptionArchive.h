#pragma once
// What the doctor's prescription archive makes of the orders the clinic state holds: the date
// presets, the patient-name search, the pages and each row's texts. Pure: no widgets.

#include "models/Prescription.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace PrescriptionArchive {

inline const QString allTime = QStringLiteral("All Time");
inline const QString custom = QStringLiteral("Custom");
// The presets in the drop-down's order; "Custom" last.
inline const QStringList presets{allTime,
                                 QStringLiteral("Today"),
                                 QStringLiteral("Yesterday"),
                                 QStringLiteral("Last 5 Days"),
                                 QStringLiteral("Last 10 Days"),
                                 QStringLiteral("Last 1 Month"),
                                 custom};

// The preset's test of a prescription's calendar day, counted in whole local days from today:
// "Today" and "Yesterday" one day; "Last 5 Days", "Last 10 Days" and "Last 1 Month" today and
// the 5, 10 or 30 days before it, and any later day; "Custom" the picked day (every day while
// none is picked); "All Time" and any other text every day.
bool inRange(const QString &preset, const std::optional<QDate> &customDay, const QDate &day, const QDate &today);

// The query as it is matched: lower-cased, everything but ASCII letters, digits, "_" and white
// space removed, trimmed.
QString normalisedQuery(const QString &query);
// Kept: the preset passes the prescription's own day and the name (lower-cased and stripped
// the same way, not trimmed) contains the normalised query. The held order is kept.
QList<PrescriptionPtr> matching(const QList<PrescriptionPtr> &orders, const QString &preset,
                                const std::optional<QDate> &customDay, const QString &query, const QDate &today);

inline constexpr int pageSize = 20;
int pageCount(int matches); // at least 1
// The rows of page (from 1) of the matches; none past the end.
QList<PrescriptionPtr> page(const QList<PrescriptionPtr> &matches, int page);
// "Showing 21 - 25 of 25 prescriptions".
QString pagingText(int page, int matches);

// The branch column: the prescription's clinic name, else "Main Branch".
QString branchShown(const Prescription &rx);

// The status pill, by the lower-cased status.
enum class StatusKind { Pending, Dispensed, Delivered, Other };
StatusKind statusKind(const QString &status);
// "Pending at Counter", "Dispensed by Pharmacy", "Delivered", else the status as stored.
QString statusLabel(const QString &status);

} // namespace PrescriptionArchive
