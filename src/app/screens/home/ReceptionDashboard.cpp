/*
 * Builds the reception page's four cards once, lays them out in one or two columns by the scroll
 * viewport's width, and refreshes them in place from the clinic provider. The constructor builds
 * every card before the first arrange, because arrange places all four cards and sets the queue
 * list's height. Viewport resizes and page width changes call fitContent, which re-arranges only
 * when the width crosses the breakpoint. Each provider change, and each change the view makes to
 * its own values, goes through refreshView, which updates the summary, search, booking and queue
 * cards in that order.
 */
#include "screens/home/ReceptionDashboard.h"

#include "AppContext.h"
#include "kit/Kit.h"
#include "models/DisplayText.h"
#include "screens/home/ReceptionQueue.h"
#include "providers/ClinicProvider.h"
#include "screens/shared/PatientsListDialog.h"
#include "theme/AppTheme.h"
#include "theme/ScreenTheme.h"
#include "screens/shared/ScreenLog.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The fixed look of one summary tile. Its label, picture and tint come from here, and dialogTitle
// names the patients list a tap on the tile opens.
struct SummaryLook
{
    const char *label;
    const char *asset;
    QRgb background;
    QRgb color;
    const char *dialogTitle;
};
// The row order here is the tile order, and it must match the order of the figures array in
// updateSummaryCard: new patients, appointments, consulted, pending.
constexpr SummaryLook summaryLooks[] = {
    {"New Patients", ":/assets/images/patient.png", ScreenTheme::Reception::newPatientsTint,
     ScreenTheme::Reception::newPatientsInk, "New Patients"},
    {"Appointments", ":/assets/images/appoinment.jpeg", ScreenTheme::Reception::visitsTint, ScreenTheme::Reception::visitsInk,
     "Today's Visits"},
    {"Consulted", ":/assets/images/doctor-visit.png", ScreenTheme::Reception::consultedTint, ScreenTheme::Reception::consultedInk,
     "Consulted Today"},
    {"Pending", ":/assets/images/pending.jpeg", AppTheme::neutralSoft, ScreenTheme::Reception::waitingInk, "Waiting in Queue"},
};

// Returns the first non-null patient whose id matches, skipping null entries, or nullptr when none
// matches or the list is empty.
PatientPtr findById(const QList<PatientPtr> &list, const QString &id)
{
    for (const PatientPtr &p : list) {
        if (p && p->id == id)
            return p;
    }
    return nullptr;
}

} // namespace

// Only primary, onPrimary, surface and onSurface are set; every other field keeps PickerStyle's
// defaults.
PickerStyle pickerTheme()
{
    PickerStyle style;
    style.primary = QColor::fromRgba(AppTheme::primary);
    style.onPrimary = Qt::white;
    style.surface = Qt::white;
    style.onSurface = QColor::fromRgba(AppTheme::textPrimary);
    return style;
}

// The booking date starts as the moment the view is built, with no booking time chosen.
ReceptionDashboardView::ReceptionDashboardView(AppContext *context, QWidget *parent)
    : ScreenPage(context, PageBarOptions::none(), Body::Scroll, parent), ctx(context),
      bookingDateValue(QDateTime::currentDateTime())
{
    setObjectName(QStringLiteral("receptionDashboard"));
    setShowsStaleNotice();
    // The cards keep their own margins, inside the 1200 px column.
    setContentMargins(0);
    setMaxContentWidth(maxContentWidth);
    scrollArea()->setObjectName(QStringLiteral("receptionScroll"));
    scrollArea()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    board = new QWidget(content());
    board->setObjectName(QStringLiteral("receptionContent"));
    contentLayout()->addWidget(board);

    // All four cards must exist before arrange runs, because arrange adds each card to the new
    // layout and calls into summaryGrid and queueList.
    buildSummaryCard();
    buildQuickSearchCard();
    buildBookAppointmentCard();
    buildAppointmentsCard();
    arrange(true);
    // The filter is installed after the first arrange, so the first viewport resize can switch to
    // the narrow layout if the window is smaller than the breakpoint.
    scrollArea()->viewport()->installEventFilter(this);
    connect(this, &Kit::Page::widthChanged, this, [this] { fitContent(); });

    // refreshView runs once here by hand, because the provider only signals on its next change.
    connect(clinic(), &ClinicProvider::changed, this, &ReceptionDashboardView::refreshView);
    refreshView();
}

ReceptionDashboardView::~ReceptionDashboardView() = default;

ClinicProvider *ReceptionDashboardView::clinic() const { return ctx->clinic(); }

void ReceptionDashboardView::onFirstShown()
{
    // The first frame is on screen; bring the day's lists up to date once (unless the sign-in
    // that opened this dashboard has just done so).
    clinic()->refreshOnFirstFrame();
}

// ---- Layout ----

bool ReceptionDashboardView::eventFilter(QObject *watched, QEvent *event)
{
    // The event is always passed on to the base filter, so watching resizes never consumes them.
    if (watched == scrollArea()->viewport() && event->type() == QEvent::Resize)
        fitContent();
    return Kit::Page::eventFilter(watched, event);
}

void ReceptionDashboardView::fitContent()
{
    // The width is capped at the content maximum before the breakpoint test. A 1600 px viewport
    // counts as 1200 and is wide, a 900 px one is wide, and an 800 px one is narrow.
    const int width = qMin(scrollArea()->viewport()->width(), maxContentWidth);
    const bool wideNow = width >= wideBreakpoint;
    // Re-arranging only on a change of mode keeps ordinary resizes from rebuilding the layouts.
    if (wideNow != wide)
        arrange(wideNow);
}

void ReceptionDashboardView::arrange(bool wideLayout)
{
    wide = wideLayout;
    // Deleting the old layout leaves its widgets as children of board, so the same cards can go
    // into the new layout. summaryGrid survives because it sits in the summary card's own layout,
    // not in board's.
    delete board->layout();
    auto *column = new QVBoxLayout(board);
    if (wide) {
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(16);
        column->addWidget(summaryCard);
        auto *columns = new QHBoxLayout;
        columns->setSpacing(16);
        auto *left = new QVBoxLayout;
        left->setSpacing(16);
        // Top-aligned: a tall queue must not stretch the cards beside it.
        left->addWidget(searchCard, 0, Qt::AlignTop);
        left->addWidget(bookingCard, 0, Qt::AlignTop);
        left->addStretch(1);
        auto *right = new QVBoxLayout;
        right->addWidget(queueCard, 0, Qt::AlignTop);
        right->addStretch(1);
        columns->addLayout(left, 1);
        columns->addLayout(right, 1);
        column->addLayout(columns);
    } else {
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(10);
        column->addWidget(searchCard);
        column->addWidget(summaryCard);
        column->addWidget(bookingCard);
        column->addWidget(queueCard);
    }
    column->addStretch(1);

    // Summary boxes: one row of four, or two rows of two.
    for (Kit::StatTile *b : std::as_const(summaryBoxes))
        summaryGrid->removeWidget(b);
    // Tiles are taken out and re-added at grid positions from their index. With two per row, tiles
    // 0 to 3 go to (0,0), (0,1), (1,0) and (1,1); with four per row, all of them sit in row 0.
    const int perRow = wide ? 4 : 2;
    summaryGrid->setSpacing(wide ? 10 : 8);
    // Columns past perRow get no stretch, so in the narrow layout the empty columns 2 and 3 take
    // no width.
    for (int c = 0; c < 4; ++c)
        summaryGrid->setColumnStretch(c, c < perRow ? 1 : 0);
    for (int i = 0; i < summaryBoxes.size(); ++i)
        summaryGrid->addWidget(summaryBoxes[i], i / perRow, i % perRow);

    // The queue may grow to 550 px beside the left column, but in the stacked layout it is held to
    // 200 px.
    queueList->setMaxVisibleHeight(wide ? 550 : 200);
}

// ---- Today's Summary ----

void ReceptionDashboardView::buildSummaryCard()
{
    summaryCard = new Kit::Card(board);
    summaryCard->setObjectName(QStringLiteral("summaryCard"));
    summaryCard->setRadius(14);
    summaryCard->column()->addWidget(new Kit::Text(QStringLiteral("Today's Summary"), AppTheme::cardTitle, summaryCard));
    summaryGrid = new QGridLayout;
    summaryGrid->setContentsMargins(0, 0, 0, 0);
    summaryCard->column()->addLayout(summaryGrid);

    // One tile per summaryLooks row, each starting at "0" until the first updateSummaryCard.
    for (const SummaryLook &look : summaryLooks) {
        auto *box = new Kit::StatTile(QString::fromUtf8(look.label), QStringLiteral("0"), Kit::StatTile::Arrangement::Column,
                                      summaryCard);
        box->setObjectName(QStringLiteral("summaryBox"));
        box->setAccessibleName(QString::fromUtf8(look.label));
        box->setColors(QColor::fromRgba(look.background), QColor());
        box->setRadius(12);
        box->setPadding(12);
        box->column()->setSpacing(4);
        box->setAccent(QColor::fromRgba(look.color), /*colorLabel=*/true);
        box->setPictureFallback(QStringLiteral("image"), true);
        box->setPicture(QString::fromLatin1(look.asset), 32, 8);
        box->valueLabel()->setObjectName(QStringLiteral("summaryFigure"));
        box->valueLabel()->setColor(QColor::fromRgba(look.color));
        box->labelLabel()->setObjectName(QStringLiteral("summaryLabel"));
        box->labelLabel()->setWeight(600);
        box->setMinimumWidth(0);
        // An ignored horizontal policy with no minimum width lets the grid's column stretch share
        // the width equally, whatever each label's length.
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        const QString title = QString::fromUtf8(look.dialogTitle);
        // The title is captured by value, so each tile opens the list under its own dialog title.
        connect(box, &Kit::TapArea::clicked, this, [this, title] { openPatientsList(title); });
        summaryBoxes.append(box);
    }
}

ReceptionDashboardView::Summary ReceptionDashboardView::summaryOf(const QList<PatientPtr> &patients,
                                                                  const QList<AppointmentPtr> &appointments, QDate today)
{
    Summary s;
    for (const PatientPtr &p : patients) {
        // The day as the record holds it, without moving it to another zone.
        if (p && p->registeredOn.isValid() && p->registeredOn.date() == today)
            ++s.newPatients;
    }
    // Appointments counts every entry, null ones included. consulted and pending count only
    // non-null entries with those exact, case-sensitive statuses.
    s.appointments = int(appointments.size());
    for (const AppointmentPtr &a : appointments) {
        if (!a)
            continue;
        // "approved" is counted as consulted. For example, statuses consulted, approved, pending
        // and cancelled give appointments 4, consulted 2 and pending 1.
        if (a->status == QLatin1String("consulted") || a->status == QLatin1String("approved"))
            ++s.consulted;
        else if (a->status == QLatin1String("pending"))
            ++s.pending;
    }
    return s;
}

void ReceptionDashboardView::updateSummaryCard()
{
    const Summary s = summaryOf(clinic()->patients(), clinic()->appointments(), QDate::currentDate());
    // Indexed by tile position, so this order has to stay in step with summaryLooks.
    const int figures[] = {s.newPatients, s.appointments, s.consulted, s.pending};
    for (int i = 0; i < summaryBoxes.size(); ++i)
        summaryBoxes[i]->setValue(QString::number(figures[i]));
}

// ---- Shared ----

void ReceptionDashboardView::refreshView()
{
    // The active doctors are read once and passed on, so the booking card and its shown doctor id
    // are taken from the same list.
    const QList<StaffUser> doctors = clinic()->activeDoctors();
    updateSummaryCard();
    updateQuickSearchCard();
    updateBookAppointmentCard(doctors, StaffUser::bookingDoctorId(doctors, selectedDoctor));
    updateAppointmentsCard();
}

void ReceptionDashboardView::showToast(const QString &title, const QString &message, bool success)
{
    qCDebug(lcReception).noquote() << "ReceptionDashboardView.showToast:" << title;
    // Only the message is passed through DisplayText::cleaned; the title is shown as given, and
    // the title alone is logged.
    Kit::notify(ctx->snackBars(), Kit::Notice{.text = DisplayText::cleaned(message),
                                              .title = title,
                                              .tone = success ? Kit::Tone::Success : Kit::Tone::Error,
                                              .durationMs = Kit::Notice::shortDurationMs});
}

// The search results are searched first, then the provider's patients. A selection found in
// neither gives nullptr.
PatientPtr ReceptionDashboardView::selectedPatientRecord() const
{
    if (!selectedPatient)
        return nullptr;
    if (PatientPtr p = findById(results, *selectedPatient))
        return p;
    return findById(clinic()->patients(), *selectedPatient);
}

bool ReceptionDashboardView::isMobileNumber(const QString &text)
{
    // Anchored on both ends, so exactly ten ASCII digits match. A space, a leading plus sign or
    // eleven digits fail. The expression is built once and reused.
    static const QRegularExpression tenDigits(QStringLiteral("^[0-9]{10}$"));
    return tenDigits.match(text).hasMatch();
}

QDate ReceptionDashboardView::lastBookingDate(QDate today)
{
    // The later of the two days wins: while a year from today still falls before the fixed day,
    // the fixed day is the end of the range; after that the end moves forward with today.
    return qMax(QDate(2030, 1, 1), today.addYears(1));
}
