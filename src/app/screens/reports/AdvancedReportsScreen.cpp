/*
 * Shows an admin's revenue figures for a range of days and a branch choice: a filter bar with a
 * range field and a branch combo, above a section that shows loading, a failure or seven figure
 * cards. A change of range or branch, the first show, a switch of the clinic's active branch and a
 * retry all call fetchData, which asks the AdminReportStore to load. The store's changed signal
 * drives rebuild, which fills the cards from the store's Remote report. The cards sit in two
 * grids, which arrange re-flows after each change of page width. The range starts as the current
 * month up to today.
 */
#include "screens/reports/AdvancedReportsScreen.h"

#include "kit/Card.h"
#include "kit/Controls.h"
#include "kit/EmptyState.h"
#include "kit/SectionState.h"
#include "kit/FilterBar.h"
#include "kit/Text.h"
#include "models/Branch.h"
#include "models/Format.h"
#include "providers/ClinicProvider.h"
#include "providers/ReportStores.h"
#include "theme/AppTheme.h"
#include "theme/ScreenTheme.h"
#include "toolkit/Icons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
namespace ReportHue = ScreenTheme::Reports;

namespace {

// A figure card: icon and label, the value in large heavy type, the caption.
Kit::Text *metricCard(QWidget *parent, QGridLayout *grid, QList<QWidget *> *cards, const QString &label, const QString &icon,
                      QRgb color, const QString &caption)
{
    // Returns the value label so rebuild can set it. The card is placed by the count of cards
    // before it: the third card, with size 2, goes to row 1, column 0.
    auto *card = new Kit::Card(parent, 16);
    card->setObjectName(u"metricCard"_s);
    card->setSpacing(6);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new Kit::Glyph(icon, AppTheme::color(color), 18, card));
    head->addWidget(new Kit::ElidedLabel(label, AppTheme::caption, Kit::Tone::Muted, card), 1);
    card->column()->addLayout(head);
    auto *value = new Kit::ElidedLabel({}, AppTheme::figure, Kit::Tone::Normal, card);
    value->setColor(AppTheme::color(color));
    card->column()->addWidget(value);
    card->column()->addWidget(new Kit::ElidedLabel(caption, AppTheme::captionBody, Kit::Tone::Muted, card));
    grid->addWidget(card, int(cards->size()) / 2, int(cards->size()) % 2);
    cards->append(card);
    return value;
}

// A payment card: its label over the value.
Kit::Text *paymentCard(QWidget *parent, QGridLayout *grid, QList<QWidget *> *cards, const QString &label, QRgb color)
{
    // Placed by the same count as metricCard, so three payment cards fill row 0 and then row 1,
    // column 0.
    auto *card = new Kit::Card(parent, 14);
    card->setObjectName(u"paymentCard"_s);
    card->setSpacing(4);
    card->column()->addWidget(new Kit::ElidedLabel(label, AppTheme::caption, Kit::Tone::Muted, card));
    auto *value = new Kit::ElidedLabel({}, AppTheme::amount, Kit::Tone::Normal, card);
    value->setColor(AppTheme::color(color));
    card->column()->addWidget(value);
    grid->addWidget(card, int(cards->size()) / 2, int(cards->size()) % 2);
    cards->append(card);
    return value;
}

// The cards two to a row, or one under another.
void placeCards(QGridLayout *grid, const QList<QWidget *> &cards, int columns)
{
    // Every card is taken out before re-adding, so no new position meets a stale one. With one
    // column, the fourth card (i 3) goes to row 3, column 0.
    for (QWidget *card : cards)
        grid->removeWidget(card);
    for (int i = 0; i < cards.size(); ++i)
        grid->addWidget(cards.at(i), i / columns, i % columns);
    // With a single column, column 1 gets no stretch, so the empty column takes no share of the
    // width.
    grid->setColumnStretch(1, columns > 1 ? 1 : 0);
}

Kit::DateRange currentMonth()
{
    // From the first of this month to today; on the first of a month the start and end are the
    // same day.
    const QDate today = QDate::currentDate();
    return {QDate(today.year(), today.month(), 1), today};
}

} // namespace

AdvancedReportsScreen::AdvancedReportsScreen(AppContext *ctx, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::top(u"Admin Advanced Analytics & Reports"_s, true, true), Body::Scroll, parent),
      days(currentMonth())
{
    setObjectName(u"AdvancedReportsScreen"_s);
    // The store is given the clinic, or none without a context.
    reportStore = new AdminReportStore(ctx ? ctx->clinic() : nullptr, this);
    connect(reportStore, &Store::changed, this, [this] { rebuild(); });
    contentLayout()->addWidget(buildFilters());
    contentLayout()->addWidget(buildArea(), 1);
    // Only a context with a clinic can report a switch of the active branch.
    if (ClinicProvider *clinic = ctx ? ctx->clinic() : nullptr)
        connect(clinic, &ClinicProvider::activeBranchChanged, this, &AdvancedReportsScreen::followActiveBranch);
    connect(this, &Kit::Page::widthChanged, this, [this] {
        // After the pass that resized the page: a grid changed inside it may be left unlaid-out.
        QTimer::singleShot(0, this, [this] { arrange(); });
    });
    // Until a load completes, rebuild shows the loading state; the first fetch is made in
    // onFirstShown.
    rebuild();
}

// Two figure cards a row where their amounts fit, one under another on a narrow window.
void AdvancedReportsScreen::arrange()
{
    // For example, at 600 px the metric cards go one per row while the payment cards stay two to a
    // row.
    const int w = content()->width();
    placeCards(metricGrid, metricCards, w >= 640 ? 2 : 1);
    placeCards(paymentGrid, paymentCards, w >= 480 ? 2 : 1);
}

// The range and the branch, in two equal halves.
QWidget *AdvancedReportsScreen::buildFilters()
{
    bar = new Kit::FilterBar(content());
    bar->setObjectName(u"advancedFilters"_s);
    rangeField = bar->addDateRange(context() ? context()->overlays() : nullptr, days, 260, 1);
    rangeField->setObjectName(u"advancedRange"_s);
    rangeField->setBounds(QDate(2020, 1, 1), QDate(2030, 1, 1));
    branchCombo = bar->addChoice(choices, 200, 1);
    branchCombo->setObjectName(u"advancedBranch"_s);
    // fillChoices needs branchCombo, so it runs only after addChoice has created it.
    fillChoices();
    connect(rangeField, &Kit::DateRangeField::rangeChanged, this, &AdvancedReportsScreen::setRange);
    // activated fires only on the user's pick, so the setCurrentText in fillChoices never comes
    // back here.
    connect(branchCombo, &QComboBox::activated, this, [this](int index) { chooseBranch(branchCombo->itemText(index)); });
    return bar;
}

// The report's section: its loading, its failure, or the figures.
QWidget *AdvancedReportsScreen::buildArea()
{
    area = new Kit::SectionState(content());
    area->setMinimumHeight(200);
    area->failedState()->setObjectName(u"advancedFailed"_s);
    // A retry refetches with the current range and branch.
    connect(area, &Kit::SectionState::retryRequested, this, [this] { (void)fetchData(); });
    figuresPage = new QWidget;
    auto *v = new QVBoxLayout(figuresPage);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    auto *grid = new QGridLayout;
    metricGrid = grid;
    grid->setSpacing(16);
    // values keeps reading order: indexes 0 to 3 are these metric cards and 4 to 6 the payment
    // cards appended below, which rebuild sets by index.
    values << metricCard(figuresPage, grid, &metricCards, u"ACTUAL REVENUE COLLECTED"_s, u"account_balance_wallet"_s, ReportHue::revenue,
                         u"Dispensed Paid + Dues Recovered"_s)
           << metricCard(figuresPage, grid, &metricCards, u"TOTAL DUES GENERATED"_s, u"money_off"_s, ReportHue::duesGenerated,
                         u"Unpaid credit during this period"_s)
           << metricCard(figuresPage, grid, &metricCards, u"PREVIOUS DUES RECOVERED"_s, u"savings"_s, ReportHue::duesRecovered,
                         u"Debt recovered in this timeframe"_s)
           << metricCard(figuresPage, grid, &metricCards, u"TOTAL CONSULTATIONS"_s, u"medical_services"_s, ReportHue::consultations,
                         u"Consulted / Assigned tokens"_s);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    v->addLayout(grid);

    auto *panel = new Kit::Card(figuresPage, 20);
    panel->setObjectName(u"paymentBreakdown"_s);
    panel->setSpacing(14);
    panel->column()->addWidget(new Kit::Text(u"Revenue Breakdown by Payment Method"_s, AppTheme::cardTitle, panel));
    auto *methods = new QGridLayout;
    paymentGrid = methods;
    methods->setSpacing(14);
    values << paymentCard(panel, methods, &paymentCards, u"CASH COLLECTIONS"_s, ReportHue::cash)
           << paymentCard(panel, methods, &paymentCards, u"UPI COLLECTIONS"_s, ReportHue::upi)
           << paymentCard(panel, methods, &paymentCards, u"CARD & ONLINE"_s, ReportHue::card);
    methods->setColumnStretch(0, 1);
    methods->setColumnStretch(1, 1);
    panel->column()->addLayout(methods);
    v->addWidget(panel);
    v->addStretch(1);
    area->setContent(figuresPage);
    return area;
}

// "All Branches", then each branch name once, in the order of its first appearance.
void AdvancedReportsScreen::fillChoices()
{
    const ClinicProvider *clinic = context() ? context()->clinic() : nullptr;
    // The choices are rebuilt from scratch each time, with "All Branches" always first.
    choices = {allBranches};
    if (clinic)
        for (const BranchPtr &b : clinic->branches())
            if (b && !b->name.isEmpty() && !choices.contains(b->name))
                choices << b->name;
    // With the combo's signals blocked, clearing, refilling and setting the current text emit
    // nothing.
    const QSignalBlocker quiet(branchCombo);
    branchCombo->clear();
    const QIcon pin = Icons::icon(u"location_on"_s, AppTheme::color(AppTheme::textMuted), 16);
    for (const QString &name : std::as_const(choices))
        branchCombo->addItem(pin, name);
    // A chosen name that no listed branch has is still added, so the combo can show the current
    // choice.
    if (!choices.contains(chosenBranch))
        branchCombo->addItem(pin, chosenBranch);
    branchCombo->setCurrentText(chosenBranch);
}

void AdvancedReportsScreen::onFirstShown()
{
    // Each first show starts on "All Branches", with the choices reread from the clinic, before
    // the first load.
    chosenBranch = allBranches;
    fillChoices();
    (void)fetchData();
}

void AdvancedReportsScreen::setRange(const Kit::DateRange &range)
{
    // An incomplete range, such as a start with no end yet, is ignored with no fetch.
    if (!range.isComplete())
        return;
    days = range;
    // Writes the accepted range back to the field so the two agree.
    rangeField->setRange(days);
    (void)fetchData();
}

void AdvancedReportsScreen::chooseBranch(const QString &name)
{
    // An empty name changes nothing and fetches nothing.
    if (name.isEmpty())
        return;
    chosenBranch = name;
    // Refilling makes sure the name is in the combo and shown as current.
    fillChoices();
    (void)fetchData();
}

// A switch of the active branch: a single branch chosen follows it, "All Branches" stays.
void AdvancedReportsScreen::followActiveBranch()
{
    const ClinicProvider *clinic = context() ? context()->clinic() : nullptr;
    const BranchPtr active = clinic ? clinic->activeBranch() : nullptr;
    // For example, with "North" chosen and the active branch now "South", the choice becomes
    // "South"; with "All Branches" it stays.
    if (chosenBranch != allBranches && active && !active->name.isEmpty())
        chosenBranch = active->name;
    // Refills and refetches even when the choice is unchanged.
    fillChoices();
    (void)fetchData();
}

std::optional<QString> AdvancedReportsScreen::chosenBranchId() const
{
    if (chosenBranch == allBranches)
        return std::nullopt;
    const ClinicProvider *clinic = context() ? context()->clinic() : nullptr;
    if (!clinic)
        return std::nullopt;
    // The match ignores surrounding spaces and case, so " Main " finds a branch named "main".
    const QString wanted = chosenBranch.trimmed().toLower();
    for (const BranchPtr &b : clinic->branches())
        if (b && b->name.trimmed().toLower() == wanted)
            return b->id == "0"_L1 ? std::nullopt : std::optional<QString>(b->id);
    return std::nullopt;
}

QCoro::Task<> AdvancedReportsScreen::fetchData()
{
    // The dates go out through Format::requestDate, and the result arrives through the store's
    // changed signal, not through this task.
    auto task = reportStore->load(chosenBranchId(), Format::requestDate(days.start), Format::requestDate(days.end));
    co_await std::move(task);
}

Kit::EmptyState *AdvancedReportsScreen::failure() const { return area->failedState(); }

QWidget *AdvancedReportsScreen::shownArea() const
{
    // Loading, and any state other than content or failure, maps to the section itself.
    switch (area->state()) {
    case Kit::SectionState::State::Content: return figuresPage;
    case Kit::SectionState::State::Failed: return area->failedState();
    default: return area;
    }
}

QStringList AdvancedReportsScreen::figures() const
{
    QStringList out;
    for (const Kit::Text *v : values)
        out << v->text();
    return out;
}

void AdvancedReportsScreen::rebuild()
{
    const Remote<AdminReport> &report = reportStore->report();
    // An idle report shows as loading too, so no empty figures appear before the first fetch.
    if (report.isLoading() || report.isIdle()) {
        area->showLoading();
        return;
    }
    // A failed read is said as such, never as the figures of a quiet range.
    if (report.isFailed()) {
        // The failure view first gets a fixed headline, then its text is replaced by the store's
        // error.
        area->showFailed(u"The report could not be loaded."_s);
        area->failedState()->setText(report.error());
        return;
    }
    const AdminReport &r = report.value();
    // Actual revenue is derived by AdminReport itself rather than read as a single field.
    values[0]->setText(Format::rupeesGrouped(r.actualRevenue()));
    values[1]->setText(Format::rupeesGrouped(r.duesGenerated));
    // Recovered dues carry a leading "+" before the grouped rupee amount.
    values[2]->setText(u"+"_s + Format::rupeesGrouped(r.duesRecovered));
    // For example, 12 consulted of 15 appointments reads "12 / 15".
    values[3]->setText(QString::number(r.consulted) + u" / "_s + QString::number(r.totalAppointments));
    values[4]->setText(Format::rupeesGrouped(r.cash));
    values[5]->setText(Format::rupeesGrouped(r.upi));
    values[6]->setText(Format::rupeesGrouped(r.card));
    area->showContent();
}
