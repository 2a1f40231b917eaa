/*
 * Holds pure helpers for the patient screens: name search, paging arithmetic and avatar letters,
 * all working on strings and counts with no widgets. The query and each name pass through the same
 * stripping, so both compare alike.
 */
#include "screens/patients/PatientsLogic.h"

#include <algorithm>

namespace PatientsLogic {

namespace {

QString stripped(const QString &lowered)
{
    QString out;
    out.reserve(lowered.size());
    for (const QChar c : lowered) {
        const char16_t u = c.unicode();
        // Only ASCII letters, digits and the underscore count as word characters, so "José" strips
        // to "jos"; any Unicode white space is kept.
        const bool word = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
        if (word || c.isSpace())
            out += c;
    }
    return out;
}

// One character, a surrogate pair kept whole.
QString firstChar(const QString &text)
{
    if (text.isEmpty())
        return {};
    // A high surrogate that is the last character is returned on its own, not paired with anything
    // past the end.
    return text.left(text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1);
}

} // namespace

QString normaliseQuery(const QString &query) { return stripped(query.toLower()).trimmed(); }

bool nameMatches(const QString &name, const QString &normalisedQuery)
{
    return normalisedQuery.isEmpty() || stripped(name.toLower()).contains(normalisedQuery);
}

QList<PatientPtr> matches(const QList<PatientPtr> &patients, const QString &query)
{
    const QString q = normaliseQuery(query);
    // A query that cleans to nothing returns the list exactly as given.
    if (q.isEmpty())
        return patients;
    QList<PatientPtr> out;
    for (const PatientPtr &p : patients)
        if (p && nameMatches(p->name, q))
            out.append(p);
    return out;
}

Page pageFor(int matchCount, int wantedPage)
{
    Page pg;
    pg.matches = std::max(0, matchCount);
    // This is ceiling division: 41 matches give (41+19)/20 = 3 pages, and 0 matches still give 1
    // page.
    pg.pages = std::clamp((pg.matches + pageSize - 1) / pageSize, 1, maxPages);
    pg.page = std::clamp(wantedPage, 1, pg.pages);
    pg.first = (pg.page - 1) * pageSize;
    // On a last page, 41 matches on page 3 give first 40 and rows 1.
    pg.rows = std::clamp(pg.matches - pg.first, 0, pageSize);
    return pg;
}

QString showingText(const Page &page)
{
    if (page.matches == 0)
        return QStringLiteral("No records found matching search");
    return QStringLiteral("Showing %1–%2 of %3 patients").arg(page.first + 1).arg(page.first + page.rows).arg(page.matches);
}

QString pageText(const Page &page)
{
    return QStringLiteral("Page %1 of %2 (%3 items)").arg(page.page).arg(page.pages).arg(page.rows);
}

QString initials(const QString &name)
{
    QString out;
    int taken = 0;
    for (const QString &piece : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        out += firstChar(piece);
        // Only the first two words count toward the initials.
        if (++taken == 2)
            break;
    }
    return out.toUpper();
}

QString firstLetter(const QString &name) { return firstChar(name).toUpper(); }

} // namespace PatientsLogic
