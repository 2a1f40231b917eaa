/*
 * Shows a doctor's consultation analytics for a range of days: a panel with the range field, a
 * button that returns to this month and two counters, above two tabs whose section shows loading,
 * a failure or a grid of consultation or prescription cards. A range change, the reset, the first
 * show and a retry call fetchReport, which asks the DoctorReportStore to load. The store's changed
 * signal, a tab switch and a width change that alters the column count run rebuild, which fills
 * the counters and only the current tab's grid. The column count is set by rebuild from the
 * content width and decides where each card goes. Consultation cards keep their list index, so
 * View Details opens the matching visit.
 */
#include "screens/reports/DatewiseReportsScreen.h"

#include "kit/Avatar.h"
#include "kit/Button.h"
#include "kit/Card.h"
#include "kit/Controls.h"
#include "kit/EmptyState.h"
#include "kit/SectionState.h"
#include "kit/StatTile.h"
#include "kit/TabBar.h"
#include "kit/Text.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "providers/ClinicProvider.h"
#include "providers/ReportStores.h"
#include "navigation/Shell.h"
#include "theme/AppTheme.h"
#include "theme/ScreenTheme.h"
#include "toolkit/Navigator.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QStackedWidget>
#include <QTimer>

#include <utility>

using namespace Qt::StringLiterals;
namespace ReportHue = ScreenTheme::Reports;

namespace {

// The tab labels double as the keys that showTab and tab compare.
const QString consultationsTab = QStringLiteral("Consultations");
const QString prescriptionsTab = QStringLiteral("Prescriptions");
// Fixed card heights, in pixels, keep every card in a grid row the same size.
constexpr int consultationHeight = 145;
constexpr int prescriptionHeight = 120;

// From the first of this month to today; the refresh button also returns here.
Kit::DateRange thisMonth()
{
    const QDate today = QDate::currentDate();
    return {QDate(today.year(), today.month(), 1), today};
}

Kit::PillFace consultationFace(const QString &status)
{
    // The status is matched without case: "Consulted" gets white text on the consulted colour, and
    // any unknown status falls to the other colour.
    const QString s = status.toLower();
    if (s == "approved"_L1)
        return {status, AppTheme::color(AppTheme::textPrimary), AppTheme::color(ReportHue::approvedPill)};
    if (s == "consulted"_L1)
        return {status, Qt::white, AppTheme::color(ReportHue::consultedPill)};
    return {status, AppTheme::color(AppTheme::primary), AppTheme::color(ReportHue::otherPill)};
}

// A grid's cards go in reading order; the grid scrolls with the page.
void clearGrid(QGridLayout *grid)
{
    // Takes items from the front until none remain. Each widget is deleted on a later turn of the
    // event loop, while its layout item is deleted now.
    while (QLayoutItem *item = grid->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}

} // namespace

DatewiseReportsScreen::DatewiseReportsScreen(AppContext *ctx, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::top(u"Clinical Consultation Analytics"_s, true, true), Body::Scroll, parent),
      days(thisMonth())
{
    setObjectName(u"DatewiseReportsScreen"_s);
    // The store is given the clinic, or none without a context.
    reportStore = new DoctorReportStore(ctx ? ctx->clinic() : nullptr, this);
    connect(reportStore, &Store::changed, this, [this] { rebuild(); });
    contentLayout()->addWidget(buildPanel());
    contentLayout()->addWidget(buildTabs(), 1);
    connect(this, &Kit::Page::widthChanged, this, [this] {
        // After the pass that resized the page: a height set inside it may be left unlaid-out.
        QTimer::singleShot(0, this, [this] { arrange(); });
    });
    // Until a load completes, rebuild shows the loading state with dashes in the counters; the
    // first fetch is made in onFirstShown.
    rebuild();
}

// The range, the refresh button and the two counters.
QWidget *DatewiseReportsScreen::buildPanel()
{
    auto *panel = new Kit::Card(content(), 16);
    panel->setObjectName(u"analyticsPanel"_s);
    // panelRow and tiles are kept as members so arrange can flip their direction.
    panelRow = new QBoxLayout(QBoxLayout::LeftToRight);
    panelRow->setSpacing(16);
    auto *rangeRow = new QHBoxLayout;
    rangeRow->setSpacing(10);
    rangeField = new Kit::DateRangeField(context() ? context()->overlays() : nullptr, days, panel);
    rangeField->setObjectName(u"analyticsRange"_s);
    rangeField->setFormat(u"dd MMM yyyy"_s, u"  -  "_s);
    rangeField->setBounds(QDate(2020, 1, 1), QDate(2030, 1, 1));
    rangeRow->addWidget(rangeField, 1);
    refresh = new Kit::Button({}, Kit::Button::Variant::Outlined, Kit::Button::ButtonTone::Neutral, panel);
    refresh->setObjectName(u"analyticsRefresh"_s);
    refresh->setIconName(u"refresh"_s);
    refresh->setToolTip(u"Back to this month"_s);
    rangeRow->addWidget(refresh);
    panelRow->addLayout(rangeRow, 1);
    tiles = new QBoxLayout(QBoxLayout::LeftToRight);
    tiles->setSpacing(12);
    // Both counters read "0" until rebuild sets their values.
    assigned = new Kit::StatTile(u"TOTAL ASSIGNED"_s, u"0"_s, Kit::StatTile::Arrangement::Row, panel);
    assigned->setObjectName(u"totalAssigned"_s);
    assigned->setAccent(AppTheme::color(ReportHue::assigned));
    assigned->setIcon(u"people"_s);
    consulted = new Kit::StatTile(u"CONSULTED & RX"_s, u"0"_s, Kit::StatTile::Arrangement::Row, panel);
    consulted->setObjectName(u"consultedCount"_s);
    consulted->setAccent(AppTheme::color(ReportHue::consulted));
    consulted->setIcon(u"check_circle"_s);
    for (Kit::StatTile *tile : {assigned, consulted}) {
        tile->setAccentBar(true);
        // The counters only show figures; they are not clickable.
        tile->setInteractive(false);
        tiles->addWidget(tile, 1);
    }
    panelRow->addLayout(tiles, 1);
    panel->column()->addLayout(panelRow);
    connect(rangeField, &Kit::DateRangeField::rangeChanged, this, &DatewiseReportsScreen::setRange);
    connect(refresh, &QAbstractButton::clicked, this, &DatewiseReportsScreen::resetRange);
    return panel;
}

// The two tabs over the report's section: its loading, its failure or a tab's cards.
QWidget *DatewiseReportsScreen::buildTabs()
{
    auto *box = new QWidget(content());
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    tabBar = new Kit::TabBar(box);
    tabBar->setObjectName(u"analyticsTabs"_s);
    // Tab index 0 is Consultations and 1 is Prescriptions; showTab, tab and the currentChanged
    // handler all rely on this order.
    for (const QString &label : {consultationsTab, prescriptionsTab})
        tabBar->addTab(label, AppTheme::color(ScreenTheme::Reports::tabAccent));
    v->addWidget(tabBar);
    section = new Kit::SectionState(box);
    section->setMinimumHeight(200);
    section->failedState()->setObjectName(u"analyticsFailed"_s);
    area = new QStackedWidget;
    // Builds the two pages alike, writing each page and grid through the member pointers.
    for (auto [page, grid] : {std::pair{&consultationsPage, &consultationsGrid}, std::pair{&prescriptionsPage, &prescriptionsGrid}}) {
        *page = new QWidget(area);
        auto *pv = new QVBoxLayout(*page);
        pv->setContentsMargins(0, 0, 0, 0);
        *grid = new QGridLayout;
        (*grid)->setSpacing(16);
        (*grid)->setContentsMargins(16, 16, 16, 16);
        pv->addLayout(*grid);
        pv->addStretch(1);
        area->addWidget(*page);
    }
    consultationsPage->setObjectName(u"consultationsArea"_s);
    prescriptionsPage->setObjectName(u"prescriptionsArea"_s);
    section->setContent(area);
    v->addWidget(section, 1);
    // A retry refetches the current range.
    connect(section, &Kit::SectionState::retryRequested, this, [this] { (void)fetchReport(); });
    // Index 1 shows prescriptions; any other index shows consultations.
    connect(tabBar, &Kit::TabBar::currentChanged, this, [this](int index) {
        showTab(index == 1 ? prescriptionsTab : consultationsTab);
    });
    return box;
}

// The first load waits for the first show rather than the constructor.
void DatewiseReportsScreen::onFirstShown() { (void)fetchReport(); }

QCoro::Task<> DatewiseReportsScreen::fetchReport()
{
    // The request carries only the two dates, formatted by Format::requestDate; the result arrives
    // through the store's changed signal.
    auto task = reportStore->load(Format::requestDate(days.start), Format::requestDate(days.end));
    co_await std::move(task);
}

void DatewiseReportsScreen::setRange(const Kit::DateRange &range)
{
    // An incomplete range is ignored with no fetch.
    if (!range.isComplete())
        return;
    days = range;
    rangeField->setRange(days);
    (void)fetchReport();
}

void DatewiseReportsScreen::resetRange()
{
    // Sets the field as well, so the shown range matches what is fetched.
    days = thisMonth();
    rangeField->setRange(days);
    (void)fetchReport();
}

void DatewiseReportsScreen::showTab(const QString &which)
{
    // Selects the tab, then rebuilds so the chosen grid is filled from the held report.
    tabBar->setCurrent(which == prescriptionsTab ? 1 : 0);
    rebuild();
}

QString DatewiseReportsScreen::tab() const { return tabBar->current() == 1 ? prescriptionsTab : consultationsTab; }

Kit::EmptyState *DatewiseReportsScreen::failure() const { return section->failedState(); }

QWidget *DatewiseReportsScreen::shownArea() const
{
    switch (section->state()) {
    case Kit::SectionState::State::Content: return area->currentWidget();
    case Kit::SectionState::State::Failed: return section->failedState();
    default: return section;
    }
}

// The range row beside the counters when there is room, above them when narrow; two card
// columns from 800 px.
void DatewiseReportsScreen::arrange()
{
    // For example, at 600 px the panel stacks the range above the counters, the counters stay side
    // by side and the cards take one column.
    const int w = content()->width();
    panelRow->setDirection(w >= 700 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Side by side the counters' titles would be cut on a phone-wide window.
    tiles->setDirection(w >= 480 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Rebuilds only when the card column count changes, for example when the width crosses 800 px.
    const int wanted = w >= 800 ? 2 : 1;
    if (wanted != columns)
        rebuild();
}

void DatewiseReportsScreen::rebuild()
{
    const Remote<DoctorReport> &report = reportStore->report();
    // Set before any early return, so arrange always compares against the width of the last
    // rebuild.
    columns = content()->width() >= 800 ? 2 : 1;
    if (report.isLoading()) {
        section->showLoading();
        return;
    }
    // A failed read is said as such: never counters of 0 that look like an empty range.
    const bool held = report.isOk();
    // Without a held report the counters show a dash, whether the report failed or has not loaded
    // yet.
    assigned->setValue(held ? report.value().totalAssigned : u"—"_s);
    consulted->setValue(held ? report.value().consultedCount : u"—"_s);
    if (report.isFailed()) {
        section->showFailed(u"The report could not be loaded."_s);
        section->failedState()->setText(report.error());
        return;
    }
    // Neither loading, failed nor held, as before the first fetch, shows as loading.
    if (!held) {
        section->showLoading();
        return;
    }
    // Only the current tab's grid is filled; a tab switch rebuilds and fills the other.
    if (tab() == prescriptionsTab) {
        fillPrescriptions(report.value().prescriptions);
        area->setCurrentWidget(prescriptionsPage);
    } else {
        fillConsultations(report.value().consultations);
        area->setCurrentWidget(consultationsPage);
    }
    section->showContent();
}

void DatewiseReportsScreen::fillConsultations(const QList<DoctorConsultation> &list)
{
    clearGrid(consultationsGrid);
    // Kept so openConsultation can find a visit by the index each card captured.
    shownVisits = list;
    if (list.isEmpty()) {
        // An empty list leaves one line in place of cards, and the column stretches keep their
        // previous values.
        consultationsGrid->addWidget(Kit::Text::emptyLine(u"No consultations found."_s, consultationsPage), 0, 0);
        return;
    }
    // With 2 columns, 5 cards fill rows 0, 0, 1, 1 and 2, so card 4 sits at row 2, column 0.
    for (int i = 0; i < list.size(); ++i)
        consultationsGrid->addWidget(consultationCard(list.at(i), i, consultationsPage), i / columns, i % columns);
    // Columns beyond the count get no stretch, so a single column takes the full width.
    for (int c = 0; c < 2; ++c)
        consultationsGrid->setColumnStretch(c, c < columns ? 1 : 0);
}

void DatewiseReportsScreen::fillPrescriptions(const QList<DoctorPrescription> &list)
{
    clearGrid(prescriptionsGrid);
    if (list.isEmpty()) {
        prescriptionsGrid->addWidget(Kit::Text::emptyLine(u"No prescriptions found."_s, prescriptionsPage), 0, 0);
        return;
    }
    for (int i = 0; i < list.size(); ++i)
        prescriptionsGrid->addWidget(prescriptionCard(list.at(i), prescriptionsPage), i / columns, i % columns);
    for (int c = 0; c < 2; ++c)
        prescriptionsGrid->setColumnStretch(c, c < columns ? 1 : 0);
}

// Icon, name, mobile and time; the status over "View Details".
QWidget *DatewiseReportsScreen::consultationCard(const DoctorConsultation &visit, int index, QWidget *parent)
{
    auto *card = new Kit::Card(parent, 16);
    card->setObjectName(u"consultationCard"_s);
    card->setFixedHeight(consultationHeight);
    auto *h = new QHBoxLayout;
    h->setSpacing(14);
    auto *badge = new Kit::Avatar(48, card);
    badge->setIcon(u"event_note"_s);
    badge->setColors(AppTheme::color(AppTheme::info), AppTheme::color(AppTheme::infoSoft));
    h->addWidget(badge, 0, Qt::AlignVCenter);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    lines->addStretch(1);
    auto *name = new Kit::ElidedLabel(DisplayText::cleaned(visit.patientName), AppTheme::strong, Kit::Tone::Normal, card);
    name->setObjectName(u"visitPatient"_s);
    lines->addWidget(name);
    lines->addWidget(new Kit::ElidedLabel(DisplayText::cleaned(visit.mobile), AppTheme::smallBody, Kit::Tone::Muted, card));
    lines->addWidget(new Kit::ElidedLabel(visit.whenShown(), AppTheme::smallBody, Kit::Tone::Muted, card));
    lines->addStretch(1);
    h->addLayout(lines, 1);
    auto *side = new QVBoxLayout;
    side->setSpacing(10);
    side->addStretch(1);
    auto *pill = new Kit::Pill(consultationFace(visit.status), card);
    pill->setObjectName(u"visitStatus"_s);
    side->addWidget(pill, 0, Qt::AlignRight);
    auto *view = new Kit::Button(u"View Details"_s, Kit::Button::Variant::Outlined, Kit::Button::ButtonTone::Info, card);
    view->setObjectName(u"viewDetails"_s);
    view->setSize(Kit::Button::Size::Small);
    side->addWidget(view, 0, Qt::AlignRight);
    side->addStretch(1);
    h->addLayout(side);
    card->column()->addLayout(h);
    // The index points into shownVisits, which the next fillConsultations replaces along with
    // these cards.
    connect(view, &QAbstractButton::clicked, this, [this, index] { openConsultation(index); });
    return card;
}

// Icon, number, name, days and amount; the status at the right. No action.
QWidget *DatewiseReportsScreen::prescriptionCard(const DoctorPrescription &rx, QWidget *parent)
{
    auto *card = new Kit::Card(parent, 16);
    card->setObjectName(u"prescriptionCard"_s);
    card->setFixedHeight(prescriptionHeight);
    auto *h = new QHBoxLayout;
    h->setSpacing(14);
    auto *badge = new Kit::Avatar(48, card);
    badge->setIcon(u"receipt_long"_s);
    badge->setColors(AppTheme::color(AppTheme::primaryDark), AppTheme::color(AppTheme::primarySoft));
    h->addWidget(badge, 0, Qt::AlignVCenter);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    lines->addStretch(1);
    auto *number = new Kit::ElidedLabel(DisplayText::cleaned(rx.rxNumber), AppTheme::strong, Kit::Tone::Primary, card);
    number->setObjectName(u"rxNumber"_s);
    lines->addWidget(number);
    lines->addWidget(new Kit::ElidedLabel(DisplayText::cleaned(rx.patientName), AppTheme::strong, Kit::Tone::Normal, card));
    auto *facts = new QHBoxLayout;
    facts->setSpacing(8);
    facts->addWidget(new Kit::Pill(Kit::PillFace::ofTone(DisplayText::isolated(rx.days) + u" Days"_s, Kit::Tone::Muted), card));
    auto *amount = new Kit::Text(Format::rupees(rx.totalAmount), AppTheme::labelStrong, Kit::Tone::Success, card);
    amount->setObjectName(u"rxAmount"_s);
    facts->addWidget(amount);
    facts->addStretch(1);
    lines->addLayout(facts);
    lines->addStretch(1);
    h->addLayout(lines, 1);
    const QString s = rx.status.toLower();
    // For example, "Dispensing" or "To Dispense" count as dispensing, while "Dispensed" and
    // statuses without "dispense" get the primary colour.
    const bool dispensing = s.contains("dispense"_L1) && s != "dispensed"_L1;
    // The status badge is a small card coloured as a pill; only an exact "dispensed" gets the
    // check icon.
    auto *pill = new Kit::Card(card, 0);
    pill->setObjectName(u"rxStatus"_s);
    pill->setPadding(10, 4);
    pill->setColors(AppTheme::color(dispensing ? ReportHue::dispensingPill : AppTheme::primary), QColor());
    auto *pillRow = new QHBoxLayout;
    pillRow->setSpacing(4);
    pillRow->addWidget(new Kit::Glyph(s == "dispensed"_L1 ? u"check_circle"_s : u"pending_actions"_s, Qt::white, 14, pill));
    pillRow->addWidget(new Kit::Text(DisplayText::cleaned(rx.status), AppTheme::badge.colored(AppTheme::white), pill));
    pill->column()->addLayout(pillRow);
    h->addWidget(pill, 0, Qt::AlignVCenter);
    card->column()->addLayout(h);
    return card;
}

void DatewiseReportsScreen::openConsultation(int index)
{
    AppContext *ctx = context();
    // Nothing opens for an index outside the shown visits, or, when there is a navigator, while
    // another page sits above this screen.
    if (!ctx || index < 0 || index >= shownVisits.size() || (ctx->navigator() && ctx->navigator()->top() != this))
        return;
    const ClinicProvider *clinic = ctx->clinic();
    // The visit becomes an appointment with the clinic's patients to draw on, or an empty patient
    // list without a clinic.
    const AppointmentPtr visit = shownVisits.at(index).toAppointment(clinic ? clinic->patients() : QList<PatientPtr>());
    ctx->shell()->open(Route::Consultation, {.appointment = visit});
}
