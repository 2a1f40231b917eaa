/*
 * Decides which held prescriptions the doctor's archive shows and what each row reads. matching
 * tests each prescription's date, converted to local time, with inRange, then applies the
 * stripped-name test, and it keeps the input order. page and pagingText slice and describe that
 * result, and the row helpers turn a prescription's clinic name and status into display text.
 * Nothing here keeps state between calls; the caller passes today in.
 */
#include "models/PrescriptionArchive.h"

#include <algorithm>

namespace PrescriptionArchive {

namespace {

// Lower-cased and stripped, without the trim, as a name is compared.
QString archiveStripped(const QString &text)
{
    QString out;
    const QString lower = text.toLower();
    out.reserve(lower.size());
    for (const QChar c : lower) {
        const char16_t u = c.unicode();
        // Keeps only ASCII lowercase letters, digits, "_" and what QChar::isSpace accepts. For
        // example, "O'Brien-Smith" becomes "obriensmith" and "José" becomes "jos".
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || c.isSpace())
            out += c;
    }
    return out;
}

} // namespace

bool inRange(const QString &preset, const std::optional<QDate> &customDay, const QDate &day, const QDate &today)
{
    // Whole calendar days, so a change of the clocks does not move a day across a boundary.
    if (preset == QLatin1String("Today"))
        return day == today;
    if (preset == QLatin1String("Yesterday"))
        return day == today.addDays(-1);
    if (preset == QLatin1String("Last 5 Days"))
        return day >= today.addDays(-5);
    if (preset == QLatin1String("Last 10 Days"))
        return day >= today.addDays(-10);
    if (preset == QLatin1String("Last 1 Month"))
        return day >= today.addDays(-30);
    if (preset == custom)
        return !customDay || day == *customDay;
    // "All Time" reaches this line, as does any unlisted text.
    return true;
}

QString normalisedQuery(const QString &query) { return archiveStripped(query).trimmed(); }

QList<PrescriptionPtr> matching(const QList<PrescriptionPtr> &orders, const QString &preset,
                                const std::optional<QDate> &customDay, const QString &query, const QDate &today)
{
    const QString wanted = normalisedQuery(query);
    QList<PrescriptionPtr> out;
    for (const PrescriptionPtr &rx : orders) {
        // The day is taken after converting to local time, so a date stored in another zone counts
        // on its local calendar day.
        if (!rx || !inRange(preset, customDay, rx->date.toLocalTime().date(), today))
            continue;
        // The query is trimmed but the name is not: query "  ann " becomes "ann" and matches
        // inside "Joanna". A prescription without a patient reads as an empty name and fails any
        // non-empty query.
        if (!wanted.isEmpty() && !archiveStripped(rx->patient ? rx->patient->name : QString()).contains(wanted))
            continue;
        out << rx;
    }
    return out;
}

int pageCount(int matches) { return std::max(1, (matches + pageSize - 1) / pageSize); }

QList<PrescriptionPtr> page(const QList<PrescriptionPtr> &matches, int page)
{
    // A page below 1 counts as page 1. The product is taken in qsizetype, so page 3 starts at
    // index 40.
    const qsizetype start = qsizetype(std::max(page, 1) - 1) * pageSize;
    // The last page returns fewer than 20 rows when the matches run out; a start at or past the
    // end gives an empty list.
    return start < matches.size() ? matches.mid(start, pageSize) : QList<PrescriptionPtr>();
}

QString pagingText(int page, int matches)
{
    // For page 2 with 25 matches: 2 * 20 - 19 = 21 and min(40, 25) = 25, giving "Showing 21 - 25
    // of 25 prescriptions".
    return QStringLiteral("Showing ") + QString::number(page * pageSize - (pageSize - 1)) + QStringLiteral(" - ")
        + QString::number(std::min(page * pageSize, matches)) + QStringLiteral(" of ") + QString::number(matches)
        + QStringLiteral(" prescriptions");
}

QString branchShown(const Prescription &rx)
{
    // A clinic name made only of spaces counts as none.
    const QString name = rx.clinicName.value_or(QString()).trimmed();
    return name.isEmpty() ? QStringLiteral("Main Branch") : name;
}

StatusKind statusKind(const QString &status)
{
    // Lower-casing makes "Pending" count as Pending here, although PharmacyRules::pendingQueue
    // needs the exact "pending".
    const QString s = status.toLower();
    if (s == QLatin1String("pending"))
        return StatusKind::Pending;
    if (s == QLatin1String("dispensed"))
        return StatusKind::Dispensed;
    if (s == QLatin1String("delivered"))
        return StatusKind::Delivered;
    return StatusKind::Other;
}

QString statusLabel(const QString &status)
{
    switch (statusKind(status)) {
    case StatusKind::Pending: return QStringLiteral("Pending at Counter");
    case StatusKind::Dispensed: return QStringLiteral("Dispensed by Pharmacy");
    case StatusKind::Delivered: return QStringLiteral("Delivered");
    case StatusKind::Other: break;
    }
    // Any other status comes back unchanged, in its stored case.
    return status;
}

} // namespace PrescriptionArchive
