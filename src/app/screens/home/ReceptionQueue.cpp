/*
 * Builds today's queue table, a kit row list in table mode over a model of appointment pointers
 * with five fixed columns, and decides each entry's status pill. makeList wires the list, its
 * empty line and the model together, and modelOf recovers that model from the list so callers can
 * fill it.
 */
#include "screens/home/ReceptionQueue.h"

#include "kit/EmptyState.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "theme/AppTheme.h"
#include "theme/ScreenTheme.h"

namespace ReceptionQueue {

namespace {
// The Part's column widths, with the table's 8 px side padding on the first and last.
constexpr int tokenWidth = 78, nameWidth = 150, doctorWidth = 150, timeWidth = 100, statusWidth = 118;
// 78 + 150 + 150 + 100 + 118 = 596, so the columns exactly fill tableWidth. Changing one width
// means changing another or tableWidth.
static_assert(tokenWidth + nameWidth + doctorWidth + timeWidth + statusWidth == tableWidth);
} // namespace

// Passes the two give-able columns' combined 60 px, which is why tightestWidth is 596 − 60 = 536.
int widthFor(int available) { return Kit::RowList::fittedWidth(tableWidth, 2 * columnGive, available); }

Pill pillFor(const Appointment &a)
{
    // Emergency wins over any status, so an emergency entry that has been consulted still shows
    // the EMERGENCY pill.
    if (a.isEmergency)
        return {QStringLiteral("EMERGENCY"), ScreenTheme::Reception::emergencyPill, ScreenTheme::Reception::emergencyPillTint};
    // The pill text is the status upper-cased, for example "pending" becomes "PENDING". The
    // comparisons are case-sensitive, so "Pending" takes the last, other-status branch.
    if (a.status == QLatin1String("consulted") || a.status == QLatin1String("approved"))
        return {a.status.toUpper(), ScreenTheme::Reception::donePill, ScreenTheme::Reception::donePillTint};
    if (a.status == QLatin1String("pending"))
        return {a.status.toUpper(), ScreenTheme::Reception::waitingPill, ScreenTheme::Reception::waitingPillTint};
    return {a.status.toUpper(), ScreenTheme::Reception::otherPill, ScreenTheme::Reception::otherPillTint};
}

Kit::RowList *makeList(QWidget *parent)
{
    auto *list = new Kit::RowList(Kit::RowList::Mode::Table, parent);
    list->setObjectName(QStringLiteral("queueList"));
    list->setRowHeight(rowHeight);
    // The rows only show the queue; they do not react to taps.
    list->setSelectable(false);
    list->setEmptyState(QString(), QStringLiteral("No appointments for today."));
    // Rows are keyed by appointment id, and a null appointment gets an empty key.
    auto *model = new Model([](const AppointmentPtr &a) { return a ? a->id : QString(); }, list);
    using Kit::Cell;
    model->setColumns({
        {QStringLiteral("TOKEN"), tokenWidth, 0,
         [](const AppointmentPtr &a) {
             Cell c = Cell::plain(DisplayText::cleaned(a->tokenNumber), AppTheme::labelStrong);
             // An emergency entry's token is drawn in the emergency pill colour, so it also stands
             // out outside the status column.
             if (a->isEmergency)
                 c.color = QColor::fromRgba(ScreenTheme::Reception::emergencyPill);
             return c;
         }},
        {QStringLiteral("PATIENT NAME"), nameWidth, 0,
         [](const AppointmentPtr &a) {
             Cell c = Cell::plain(DisplayText::cleaned(a->patient ? a->patient->name : QString()), AppTheme::labelStrong);
             c.secondary = DisplayText::cleaned(a->patient ? a->patient->mobile : QString());
             // Only the name and doctor columns carry columnGive; the other three keep their full
             // widths.
             return c;
         },
         columnGive},
        {QStringLiteral("DOCTOR"), doctorWidth, 0,
         [](const AppointmentPtr &a) { return Cell::plain(DisplayText::cleaned(a->doctorName), AppTheme::smallBody); }, columnGive},
        {QStringLiteral("TIME"), timeWidth, 0,
         [](const AppointmentPtr &a) {
             // An invalid appointment time leaves the cell empty rather than printing a formatted
             // invalid time.
             return Cell::plain(a->appointmentTime.isValid() ? Format::time12h(a->appointmentTime) : QString(),
                                AppTheme::smallBody);
         }},
        {QStringLiteral("STATUS"), statusWidth, 0,
         [](const AppointmentPtr &a) {
             const Pill p = pillFor(*a);
             return Cell::ofPill({p.text, QColor::fromRgba(p.color), QColor::fromRgba(p.background)});
         }},
    });
    list->setModel(model);
    return list;
}

// The static_cast relies on the list's model being the Model that makeList set. A null list gives
// nullptr.
Model *modelOf(Kit::RowList *list) { return list ? static_cast<Model *>(list->model()) : nullptr; }

} // namespace ReceptionQueue
