#pragma once
// The rules of the patient screens that read no widget: the directory's search and pages,
// and the avatars' letters.

#include "models/Patient.h"

#include <QList>
#include <QString>

namespace PatientsLogic {

// ---- Directory search ----
// Lower-cased, every character but ASCII letters, digits, "_" and white space removed,
// then trimmed: " Ra-j! " -> "raj".
QString normaliseQuery(const QString &query);
// The name, lower-cased and stripped the same way (not trimmed), contains the query; an
// empty query matches every name.
bool nameMatches(const QString &name, const QString &normalisedQuery);
// The patients whose names match, in their order.
QList<PatientPtr> matches(const QList<PatientPtr> &patients, const QString &query);

// ---- Directory pages ----
inline constexpr int pageSize = 20;
inline constexpr int maxPages = 9999;

struct Page
{
    int page = 1;      // the page shown, 1..pages
    int pages = 1;     // at least 1, at most maxPages
    int first = 0;     // index of the page's first match
    int rows = 0;      // matches on this page
    int matches = 0;
};
// The page to show for a wish: lowered to the last page when the matches no longer reach it.
Page pageFor(int matchCount, int wantedPage);
// "Showing 21–21 of 21 patients", or "No records found matching search".
QString showingText(const Page &page);
// "Page 2 of 2 (1 items)".
QString pageText(const Page &page);

// ---- Avatars ----
// The first letters of the first two words (single spaces split, empty pieces dropped),
// upper-cased: "tara  vinod lal" -> "TV"; empty for an empty name.
QString initials(const QString &name);
// The name's first character, upper-cased; empty for an empty name.
QString firstLetter(const QString &name);

} // namespace PatientsLogic
