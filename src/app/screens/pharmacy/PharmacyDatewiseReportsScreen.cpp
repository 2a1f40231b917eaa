/*
 * Shows a pharmacy report of the active branch over a range of days: four total cards, and a log
 * of dispensings that a payment-mode choice narrows. The report lives in a PharmacyReportStore
 * owned by the page. fetchReport asks the store to load, and every store change calls rebuild,
 * which picks a loading, failed or content view and fills the figures and log from the held
 * report. Date changes fetch at once, while the mode filter only re-filters the held report. The
 * first fetch waits for onFirstShown.
 */
#include "screens/pharmacy/PharmacyDatewiseReportsScreen.h"

#include "kit/Button.h"
#include "kit/Card.h"
#include "kit/Controls.h"
#include "kit/DateTimeFields.h"
#include "kit/EmptyState.h"
#include "kit/SectionState.h"
#include "kit/FilterBar.h"
#include "kit/Text.h"
#include "models/Branch.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "models/PharmacyRules.h"
#include "providers/ClinicProvider.h"
#include "providers/PharmacyReportStore.h"
#include "theme/AppTheme.h"
#include "theme/ScreenTheme.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Title of the failed view; the store's error text goes beneath it.
const QString failureTitle = QStringLiteral("The pharmacy report could not be loaded.");
constexpr int dispensingRowHeight = 56;
constexpr int dispensingTableWidth = 850;
constexpr int dispensingShares = 35;
// Splits 850 px into 35 shares, and the seven log columns take 6+6+6+5+4+4+4 = 35 of them. Integer
// division gives share(6) = 5100/35 = 145, share(5) = 121 and share(4) = 97, which sum to 847 px.
int dispensingShare(int n) { return dispensingTableWidth * n / dispensingShares; }


// One of the four figures: its title in its colour beside its icon, the value, the caption.
Kit::Text *figureCard(QWidget *parent, QBoxLayout *row, const QString &title, const QString &icon, QRgb color,
                      const QString &caption)
{
    auto *card = new Kit::Card(parent, 12);
    // 185 px, or what its title and caption need so neither is cut.
    const int need = std::max(QFontMetrics(AppTheme::caption.font()).horizontalAdvance(title) + 22,
                              QFontMetrics(AppTheme::captionBody.font()).horizontalAdvance(caption)) + 2 * 12 + 4;
    card->setMinimumWidth(std::max(185, need));
    // Matches the strip's 96 + 14 px height, so the cards fill it with 14 px left below.
    card->setFixedHeight(96);
    card->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new Kit::Glyph(icon, AppTheme::color(color), 16, card));
    auto *t = new Kit::ElidedLabel(title, AppTheme::caption, Kit::Tone::Normal, card);
    t->setColor(AppTheme::color(color));
    head->addWidget(t, 1);
    card->column()->addLayout(head);
    auto *value = new Kit::Text({}, AppTheme::smallHeading, card);
    value->setWeight(800);
    card->column()->addWidget(value);
    auto *c = new Kit::ElidedLabel(caption, AppTheme::captionBody, Kit::Tone::Muted, card);
    card->column()->addWidget(c);
    row->addWidget(card, 1);
    // Only the value label is handed back; the caller collects them in order, and rebuild writes
    // them by index.
    return value;
}

} // namespace

PharmacyDatewiseReportsScreen::PharmacyDatewiseReportsScreen(AppContext *ctx, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::top(u"Datewise Report"_s, true, true), Body::Scroll, parent)
{
    setObjectName(u"PharmacyDatewiseReportsScreen"_s);
    setMaxContentWidth(1150);
    const QDate today = QDate::currentDate();
    // The range starts on the first day of the current month and ends today.
    from = QDate(today.year(), today.month(), 1);
    to = today;
    // The store gets the clinic provider, or null without a context, and is parented to the page.
    reportStore = new PharmacyReportStore(ctx ? ctx->clinic() : nullptr, this);
    // Any store change, the start of a load included, redraws the section through rebuild.
    connect(reportStore, &Store::changed, this, [this] { rebuild(); });

    contentLayout()->addWidget(buildFilters());
    contentLayout()->addWidget(buildReport());
    contentLayout()->addStretch(1);
    // Before any fetch the store holds no value, so this first call shows the loading view rather
    // than empty figures.
    rebuild();
}

// The heading, the two days of the range, the payment mode and "Filter".
QWidget *PharmacyDatewiseReportsScreen::buildFilters()
{
    auto *bar = new Kit::FilterBar(content());
    bar->setObjectName(u"reportHeader"_s);
    bar->setSpacing(12);
    bar->setHeadingIcon(u"local_pharmacy"_s, AppTheme::color(AppTheme::primary));
    bar->setHeading(u"Pharmacy Revenue & Inventory Report"_s,
                    u"Analyze medicine sales, payment modes, and dues generated/recovered in your branch"_s);
    OverlayHost *overlays = context() ? context()->overlays() : nullptr;
    // The two fields open on the held range; overlays may be null when there is no context.
    fromField = bar->addDate(overlays, from, u"From "_s, 120);
    fromField->setObjectName(u"fromDate"_s);
    toField = bar->addDate(overlays, to, u"To "_s, 120);
    toField->setObjectName(u"toDate"_s);
    for (Kit::DateField *field : {fromField, toField}) {
        field->setRange(QDate(2020, 1, 1), QDate(2030, 12, 31));
        field->setFormat(u"dd-MM-yyyy"_s);
    }
    bar->addBreak();
    // The choices are PharmacyRules::modeFilters, the same list setModeFilter checks against.
    modeCombo = bar->addChoice(PharmacyRules::modeFilters, 150);
    modeCombo->setObjectName(u"modeFilter"_s);
    filterBtn = bar->addApply(u"Filter"_s);
    filterBtn->setObjectName(u"filterButton"_s);
    // Each date signal goes through a setter that ignores repeats, so the setters' own setDate
    // echoes end there.
    connect(fromField, &Kit::DateField::dateChanged, this, &PharmacyDatewiseReportsScreen::setFromDate);
    connect(toField, &Kit::DateField::dateChanged, this, &PharmacyDatewiseReportsScreen::setToDate);
    connect(modeCombo, &QComboBox::currentTextChanged, this, &PharmacyDatewiseReportsScreen::setModeFilter);
    // Filter reloads the current range and branch; the task is started and not awaited.
    connect(bar, &Kit::FilterBar::applyRequested, this, [this] { (void)fetchReport(); });
    return bar;
}

// The figures and the log, or their loading, or a failed read said as such in their place.
QWidget *PharmacyDatewiseReportsScreen::buildReport()
{
    // The section swaps between loading, failed and content views; its retry reloads the report.
    section = new Kit::SectionState(content());
    section->failedState()->setObjectName(u"reportFailed"_s);
    connect(section, &Kit::SectionState::retryRequested, this, [this] { (void)fetchReport(); });
    auto *report = new QWidget;
    auto *column = new QVBoxLayout(report);
    column->setContentsMargins(0, 0, 0, 0);
    // The figures and the log sit as far apart as the page's other sections.
    column->setSpacing(contentLayout()->spacing());
    column->addWidget(buildFigures());
    column->addWidget(buildLog());
    section->setContent(report);
    return section;
}

// The four totals of the range, scrolling sideways when narrow.
QWidget *PharmacyDatewiseReportsScreen::buildFigures()
{
    auto *strip = new QScrollArea(content());
    strip->setProperty("kitScroll", true);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setFocusPolicy(Qt::NoFocus);
    // Only sideways scrolling; the strip's height is fixed just below.
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    strip->setFixedHeight(96 + 14);
    auto *cards = new QWidget;
    auto *cardRow = new QHBoxLayout(cards);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(10);
    // The order here sets values[0..3] as billed, paid on spot, dues extended and dues recovered,
    // which rebuild and figures() rely on.
    values << figureCard(cards, cardRow, u"TOTAL MEDICINE BILLING"_s, u"receipt_long"_s, ScreenTheme::Pharmacy::billed,
                         u"Overall medicine charges billed"_s)
           << figureCard(cards, cardRow, u"AMOUNT PAID ON SPOT"_s, u"payments"_s, ScreenTheme::Pharmacy::paid,
                         u"Direct cash/online on dispensing"_s)
           << figureCard(cards, cardRow, u"DUES (CREDIT) EXTENDED"_s, u"account_balance_wallet"_s, ScreenTheme::Pharmacy::duesExtended,
                         u"Added to patient due balances"_s)
           << figureCard(cards, cardRow, u"PREVIOUS DUES RECOVERED"_s, u"savings"_s, ScreenTheme::Pharmacy::duesRecovered,
                         u"Recovered by branch staff"_s);
    strip->setWidget(cards);
    return strip;
}

// "Dispensing Transactions Log": the dispensings that pass the mode filter.
QWidget *PharmacyDatewiseReportsScreen::buildLog()
{
    auto *log = new Kit::Card(content(), 0);
    log->setObjectName(u"logCard"_s);
    auto *logHead = new QHBoxLayout;
    logHead->setContentsMargins(20, 16, 20, 8);
    logHead->addWidget(new Kit::Text(u"Dispensing Transactions Log"_s, AppTheme::cardTitle, log));
    logHead->addStretch(1);
    count = new Kit::Pill({}, log);
    count->setObjectName(u"transactionsPill"_s);
    logHead->addWidget(count);
    log->column()->addLayout(logHead);
    // Rows are keyed by rx number, date and patient name joined with '|', with missing parts as
    // empty text.
    model = new Kit::RowModel<PharmacyDispensing>([](const PharmacyDispensing &d) {
        return d.rxNumber + u'|' + d.date.value_or(QString()) + u'|' + d.patientName.value_or(QString());
    });
    model->setColumns({
        {u"DATE & TIME"_s, dispensingShare(6), 0,
         [](const PharmacyDispensing &d) {
             // One timestamp feeds both lines of the cell: the date first, the 12-hour time
             // beneath.
             const QDateTime at = d.when();
             Kit::Cell c = Kit::Cell::plain(Format::dateDdMmmYyyy(at));
             c.secondary = Format::time12h(at);
             return c;
         }},
        {u"# RX NUMBER"_s, dispensingShare(6), 0,
         [](const PharmacyDispensing &d) { return Kit::Cell::plain(DisplayText::cleaned(d.rxNumber), AppTheme::labelStrong, Kit::Tone::Primary); }},
        {u"PATIENT NAME"_s, dispensingShare(6), 0,
         [](const PharmacyDispensing &d) {
             Kit::Cell c = Kit::Cell::plain(DisplayText::cleaned(d.patientShown()), AppTheme::labelStrong);
             c.secondary = DisplayText::cleaned(d.patientMobile);
             return c;
         }},
        {u"PAYMENT MODE"_s, dispensingShare(5), 0,
         [](const PharmacyDispensing &d) { return Kit::Cell::ofPill({d.modeShown(), Qt::white, AppTheme::color(AppTheme::info)}); }},
        {u"BILL AMOUNT"_s, dispensingShare(4), 0, [](const PharmacyDispensing &d) { return Kit::Cell::plain(Format::rupees(d.charged)); }},
        {u"PAID NOW"_s, dispensingShare(4), 0,
         [](const PharmacyDispensing &d) {
             return Kit::Cell::plain(Format::rupees(d.paid), AppTheme::labelStrong, Kit::Tone::Success);
         }},
        {u"DUE ADDED"_s, dispensingShare(4), 1,
         [](const PharmacyDispensing &d) {
             // A zero or negative due shows a dash instead of an amount.
             return d.due > 0 ? Kit::Cell::plain(Format::rupees(d.due), AppTheme::labelStrong, Kit::Tone::Error)
                              : Kit::Cell::plain(u"-"_s);
         }},
    });
    rows = new Kit::RowList(Kit::RowList::Mode::Table, log);
    rows->setObjectName(u"reportRows"_s);
    rows->setRowHeight(dispensingRowHeight);
    rows->setSelectable(false);
    rows->setMaxVisibleHeight(1000000); // as tall as the range; the page scrolls
    rows->setModel(model);
    rows->setEmptyState(u"receipt_long"_s, u"No transactions found for this selection."_s);
    log->column()->addWidget(rows);
    return log;
}

// The first read waits until the page is first shown, not construction.
void PharmacyDatewiseReportsScreen::onFirstShown() { (void)fetchReport(); }

QCoro::Task<> PharmacyDatewiseReportsScreen::fetchReport()
{
    const ClinicProvider *clinic = context() ? context()->clinic() : nullptr;
    // Without a clinic provider or an active branch, the load is asked with an empty branch id.
    const BranchPtr branch = clinic ? clinic->activeBranch() : nullptr;
    auto task = reportStore->load(branch ? branch->id : QString(), Format::requestDate(from), Format::requestDate(to));
    // Awaiting the store's load lets a caller that awaits fetchReport know when the read has
    // finished.
    co_await std::move(task);
}

void PharmacyDatewiseReportsScreen::setFromDate(const QDate &date)
{
    // An invalid day or the one already held is ignored, which ends the echo of the setDate below.
    if (!date.isValid() || date == from)
        return;
    from = date;
    // Keeps the field in step when the day comes from code rather than the field.
    fromField->setDate(from);
    (void)fetchReport();
}

void PharmacyDatewiseReportsScreen::setToDate(const QDate &date)
{
    if (!date.isValid() || date == to)
        return;
    to = date;
    toField->setDate(to);
    (void)fetchReport();
}

void PharmacyDatewiseReportsScreen::setModeFilter(const QString &filter)
{
    // Only a non-empty entry of modeFilters is taken, so the held mode stays within that list or
    // at its initial value.
    if (filter.isEmpty() || !PharmacyRules::modeFilters.contains(filter))
        return;
    mode = filter;
    // Sets the combo only when it differs, so a call that came from the combo does not set it
    // again.
    if (modeCombo->currentText() != filter)
        modeCombo->setCurrentText(filter);
    // A new mode re-filters the report already held; nothing is fetched.
    rebuild();
}

Kit::EmptyState *PharmacyDatewiseReportsScreen::failure() const { return section->failedState(); }

QStringList PharmacyDatewiseReportsScreen::figures() const
{
    QStringList out;
    for (const Kit::Text *v : values)
        out << v->text();
    return out;
}

void PharmacyDatewiseReportsScreen::rebuild()
{
    const Remote<PharmacyReport> &report = reportStore->report();
    // A load in progress, or a store that has not yet loaded anything, shows the loading view and
    // leaves the figures and log untouched.
    if (report.isLoading() || (report.isIdle() && !report.hasValue())) {
        section->showLoading();
        return;
    }
    // A failed read is said as such: no zeros that look like a quiet day.
    if (report.isFailed()) {
        section->showFailed(failureTitle);
        section->failedState()->setText(report.error());
    } else {
        section->showContent();
    }
    // Figures and log are filled from the held report after both the failed and the content
    // branch.
    const PharmacyReport &held = report.value();
    values[0]->setText(Format::rupees(held.billed));
    values[1]->setText(Format::rupees(held.collected));
    values[2]->setText(Format::rupees(held.duesGenerated));
    // Recovered dues carry a leading "+", for example "+" followed by the rupee amount.
    values[3]->setText(u"+"_s + Format::rupees(held.duesRecovered));
    const QList<PharmacyDispensing> shown = PharmacyRules::filtered(held, mode);
    model->setRows(shown);
    // The pill counts the rows left after the mode filter, not all dispensings in the report.
    count->setFace(Kit::PillFace::ofTone(QString::number(shown.size()) + u" Transactions"_s, Kit::Tone::Info));
}
