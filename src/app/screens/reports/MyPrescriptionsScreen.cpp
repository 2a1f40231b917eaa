/*
 * Lists the prescriptions the clinic provider holds, filtered by a date preset or a picked custom
 * day and by a patient-name query, one page at a time, in a table whose rows open the prescription
 * view. Each filter setter stores its value, goes back to page 1 and calls rebuild. Rebuild
 * recomputes the whole match list from the clinic state, then fills the row model, the count pill,
 * the pager and the preset drop-down. The clinic's changed signal also calls rebuild, so the table
 * follows the held data without fetching anything itself.
 */
#include "screens/reports/MyPrescriptionsScreen.h"

#include "kit/Card.h"
#include "kit/Controls.h"
#include "kit/FilterBar.h"
#include "kit/Pager.h"
#include "kit/SearchField.h"
#include "kit/Text.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "models/PrescriptionArchive.h"
#include "providers/ClinicProvider.h"
#include "navigation/Shell.h"
#include "theme/AppTheme.h"
#include "theme/ScreenTheme.h"
#include "toolkit/Navigator.h"
#include "toolkit/Pickers.h"
#include "widgets/VoiceSearchDialog.h"
#include "screens/shared/ScreenLog.h"

#include <QComboBox>
#include <QPointer>
#include <QSignalBlocker>

#include <algorithm>

using namespace Qt::StringLiterals;
namespace ArchiveRules = PrescriptionArchive;
namespace ReportHue = ScreenTheme::Reports;

namespace {

// Also caps the table's visible height at the page size times this height, so a full page of rows
// fits in that height.
constexpr int archiveRowHeight = 58;
// Relative widths 2, 4, 2, 2, 3, 3 of a table at least 780 px wide.
constexpr int archiveUnit = 780 / 16;

// The label comes from the archive rules, and the ink and tint pair comes from the status kind.
// The Other kind, and any kind the switch does not name, gets the "other" colours.
Kit::PillFace statusFace(const QString &status)
{
    const QString label = ArchiveRules::statusLabel(status);
    switch (ArchiveRules::statusKind(status)) {
    case ArchiveRules::StatusKind::Pending: return {label, AppTheme::color(ReportHue::pendingInk), AppTheme::color(ReportHue::pendingTint)};
    case ArchiveRules::StatusKind::Dispensed: return {label, AppTheme::color(ReportHue::dispensedInk), AppTheme::color(ReportHue::dispensedTint)};
    case ArchiveRules::StatusKind::Delivered: return {label, AppTheme::color(ReportHue::deliveredInk), AppTheme::color(ReportHue::deliveredTint)};
    case ArchiveRules::StatusKind::Other: break;
    }
    return {label, AppTheme::color(ReportHue::otherInk), AppTheme::color(ReportHue::otherTint)};
}

} // namespace

// Starts on the all-time preset. The header and table are built before the first rebuild because
// rebuild writes into the model, the count pill, the pager and the drop-down.
MyPrescriptionsScreen::MyPrescriptionsScreen(AppContext *ctx, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::top(u"My Prescriptions"_s, true, true), Body::Scroll, parent),
      datePreset(ArchiveRules::allTime)
{
    setObjectName(u"MyPrescriptionsScreen"_s);
    setShowsStaleNotice();
    qCDebug(lcArchive) << "MyPrescriptionsScreen: initState: Requesting active data refresh...";
    contentLayout()->addWidget(buildHeader());
    contentLayout()->addWidget(buildTable());
    contentLayout()->addStretch(1);
    // The heading's subtitle shortens below 600 px of page width. Until the first width change,
    // the long subtitle set in buildHeader stays.
    connect(this, &Kit::Page::widthChanged, this, [this](int width) {
        head->setHeading(u"Prescription Directory"_s, width >= 600 ? u"Chronological archive of all prescriptions issued by you"_s
                                                                   : u"Archive of issued prescriptions"_s);
    });
    // With no context or no clinic, no connection is made and rebuild shows an empty table with a
    // total of 0.
    if (ClinicProvider *clinic = ctx ? ctx->clinic() : nullptr)
        connect(clinic, &ClinicProvider::changed, this, [this] { rebuild(); });
    rebuild();
}

// The heading, the date preset, the name search and the count.
QWidget *MyPrescriptionsScreen::buildHeader()
{
    head = new Kit::FilterBar(content());
    head->setObjectName(u"archiveHeader"_s);
    head->setHeading(u"Prescription Directory"_s, u"Chronological archive of all prescriptions issued by you"_s);
    presetCombo = head->addChoice(ArchiveRules::presets, 170, 0, u"calendar_today"_s);
    presetCombo->setObjectName(u"datePreset"_s);
    search = head->addSearch(u"Search by patient name..."_s, 280, 1);
    search->setObjectName(u"archiveSearch"_s);
    search->setVoiceEnabled(true);
    // Starts with an empty face; rebuild fills in "Total: n".
    count = new Kit::Pill({}, head);
    count->setObjectName(u"countPill"_s);
    head->addControl(count);
    // activated fires on a user pick even when the same item is chosen again, so picking Custom
    // again reopens the day picker. Programmatic changes are also blocked by showPreset.
    connect(presetCombo, &QComboBox::activated, this, [this](int index) { choosePreset(ArchiveRules::presets.value(index)); });
    // Every keystroke rebuilds and returns to page 1.
    connect(search, &QLineEdit::textChanged, this, &MyPrescriptionsScreen::setSearchQuery);
    connect(search, &Kit::SearchField::voiceRequested, this, &MyPrescriptionsScreen::askByVoice);
    return head;
}

// The table of the page's rows and the paging row under it.
QWidget *MyPrescriptionsScreen::buildTable()
{
    auto *card = new Kit::Card(content(), 0);
    card->setObjectName(u"archiveTable"_s);
    model = new Kit::RowModel<PrescriptionPtr>([](const PrescriptionPtr &rx) { return rx->id; });
    // Each column's width is its weight times archiveUnit, which is 780/16 = 48 in integer
    // division. For example, RX NUMBER gets 2 × 48 = 96 px, and the six columns together get 768
    // px. The weight is repeated as the third value.
    model->setColumns({
        {u"RX NUMBER"_s, 2 * archiveUnit, 2,
         [](const PrescriptionPtr &rx) {
             Kit::Cell c = Kit::Cell::plain(DisplayText::cleaned(rx->prescriptionNumber), AppTheme::labelStrong);
             c.color = AppTheme::color(ReportHue::rxNumber);
             c.underline = true; // it opens the prescription
             return c;
         }},
        {u"PATIENT NAME & MOBILE"_s, 4 * archiveUnit, 4,
         [](const PrescriptionPtr &rx) {
             // A prescription with no patient shows an empty name and an empty mobile.
             Kit::Cell c = Kit::Cell::plain(DisplayText::cleaned(rx->patient ? rx->patient->name : QString()), AppTheme::labelStrong);
             c.secondary = DisplayText::cleaned(rx->patient ? rx->patient->mobile : QString());
             return c;
         }},
        {u"BRANCH"_s, 2 * archiveUnit, 2, [](const PrescriptionPtr &rx) { return Kit::Cell::plain(ArchiveRules::branchShown(*rx)); }},
        {u"TOTAL AMOUNT"_s, 2 * archiveUnit, 2,
         [](const PrescriptionPtr &rx) { return Kit::Cell::plain(Format::rupees(rx->totalAmount), AppTheme::labelStrong); }},
        {u"DISPENSE STATUS"_s, 3 * archiveUnit, 3, [](const PrescriptionPtr &rx) { return Kit::Cell::ofPill(statusFace(rx->status)); }},
        {u"DATE & TIME"_s, 3 * archiveUnit, 3,
         [](const PrescriptionPtr &rx) { return Kit::Cell::plain(Format::dateTime12h(rx->date)); }},
    });
    rows = new Kit::RowList(Kit::RowList::Mode::Table, card);
    rows->setObjectName(u"archiveRows"_s);
    rows->setRowHeight(archiveRowHeight);
    rows->setSelectable(false);
    rows->setMaxVisibleHeight(ArchiveRules::pageSize * archiveRowHeight);
    rows->setModel(model);
    rows->setEmptyState(u"search_off"_s, u"No prescriptions found matching query."_s);
    card->column()->addWidget(rows);
    // A mouse click and the list's activated signal both end in openRow, whose guards decide
    // whether anything opens.
    connect(rows->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { openRow(index.row()); });
    connect(rows, &Kit::RowList::activated, this, &MyPrescriptionsScreen::openRow);

    paging = new Kit::Pager({.firstLast = false, .numbers = Kit::Pager::Numbers::Near, .allUpTo = 7}, card);
    paging->setObjectName(u"archivePaging"_s);
    card->column()->addWidget(paging);
    connect(paging, &Kit::Pager::pageRequested, this, &MyPrescriptionsScreen::goToPage);
    return card;
}

// Only asks the clinic to refresh; the new data arrives through its changed signal and rebuild.
void MyPrescriptionsScreen::onFirstShown()
{
    if (ClinicProvider *clinic = context() ? context()->clinic() : nullptr)
        clinic->refreshOnFirstFrame();
}

// Preset strings not in the list are ignored. Switching away from Custom keeps chosenDay, so a
// later Custom pick starts from that day.
void MyPrescriptionsScreen::choosePreset(const QString &preset)
{
    if (!ArchiveRules::presets.contains(preset))
        return;
    if (preset == ArchiveRules::custom) {
        // Also when it is already chosen: another day may be wanted.
        (void)pickCustomDay();
        return;
    }
    datePreset = preset;
    pageNumber = 1;
    rebuild();
}

// Opens at most one day picker: with no overlay host, or a picker already open, the drop-down is
// reset to the preset in force and nothing opens. The picker starts on the last custom day or
// today and allows days from 1 Jan 2020 to today.
QCoro::Task<> MyPrescriptionsScreen::pickCustomDay()
{
    OverlayHost *host = context() ? context()->overlays() : nullptr;
    if (!host || picking) {
        showPreset();
        co_return;
    }
    QPointer<MyPrescriptionsScreen> self(this);
    picking = true;
    showPreset(); // the drop-down shows the preset in force while the picker is open
    const QDate today = QDate::currentDate();
    const QDate initial = chosenDay.value_or(today);
    const PickerStyle style;
    auto asking = Pickers::pickDate(host, initial, QDate(2020, 1, 1), today, style);
    const std::optional<QDate> picked = co_await std::move(asking);
    // The screen may be destroyed while the picker is open; then no member is touched. A cancel
    // gives no value and leaves the preset unchanged.
    if (!self)
        co_return;
    picking = false;
    if (picked)
        setCustomDay(*picked);
}

// An invalid date is ignored, leaving the preset and the page as they were.
void MyPrescriptionsScreen::setCustomDay(const QDate &day)
{
    if (!day.isValid())
        return;
    chosenDay = day;
    datePreset = ArchiveRules::custom;
    pageNumber = 1;
    rebuild();
}

// Voice results arrive here with text the field does not show yet. The field is set with its
// signals blocked so that textChanged does not call this method a second time. Typed text already
// matches, so nothing is written then.
void MyPrescriptionsScreen::setSearchQuery(const QString &text)
{
    if (search->text() != text) {
        const QSignalBlocker quiet(search);
        search->setText(text);
    }
    query = text;
    pageNumber = 1;
    rebuild();
}

// The callback can run after the screen is gone, so it goes through a QPointer.
void MyPrescriptionsScreen::askByVoice()
{
    QPointer<MyPrescriptionsScreen> self(this);
    VoiceSearchDialog::open(context(), [self](const QString &spoken) {
        if (self)
            self->setSearchQuery(spoken);
    });
}

// Only the lower bound is applied here, so page 0 or below becomes 1. rebuild clamps the upper end
// to the page count.
void MyPrescriptionsScreen::goToPage(int page)
{
    pageNumber = std::max(1, page);
    rebuild();
}

// Read from the pager, so it reflects the last rebuild.
int MyPrescriptionsScreen::pageCount() const { return paging->pages(); }

// The drop-down's current item and the custom item's label.
void MyPrescriptionsScreen::showPreset()
{
    const QSignalBlocker quiet(presetCombo);
    // The Custom item shows the picked day only while Custom is in force and a day is held;
    // otherwise it shows "Custom Date".
    const int customIndex = int(ArchiveRules::presets.indexOf(ArchiveRules::custom));
    presetCombo->setItemText(customIndex, datePreset == ArchiveRules::custom && chosenDay ? Format::dateDdMmmYyyy(*chosenDay)
                                                                                    : u"Custom Date"_s);
    presetCombo->setCurrentIndex(int(ArchiveRules::presets.indexOf(datePreset)));
}

// The page number is clamped before the page is sliced, so a narrower search never asks for a page
// past the end. The count pill shows all matches, not just the page's rows. The pager is hidden
// when nothing matches.
void MyPrescriptionsScreen::rebuild()
{
    qCDebug(lcArchive) << "MyPrescriptionsScreen: build: Rendering screen...";
    const ClinicProvider *clinic = context() ? context()->clinic() : nullptr;
    const QList<PrescriptionPtr> found = clinic ? ArchiveRules::matching(clinic->prescriptions(), datePreset, chosenDay, query,
                                                                    QDate::currentDate())
                                                : QList<PrescriptionPtr>();
    const int n = int(found.size());
    const int pages = ArchiveRules::pageCount(n);
    pageNumber = std::clamp(pageNumber, 1, pages);
    model->setRows(ArchiveRules::page(found, pageNumber));
    count->setFace(Kit::PillFace::ofTone(u"Total: "_s + QString::number(n), Kit::Tone::Success));
    paging->setVisible(n > 0);
    paging->setPage(pageNumber, pages);
    paging->setSummary(n > 0 ? ArchiveRules::pagingText(pageNumber, n) : QString());
    showPreset();
}

// Ignores rows outside the current page's model, a missing context, and presses made while another
// page covers this one.
void MyPrescriptionsScreen::openRow(int row)
{
    AppContext *ctx = context();
    // One open per press: a double click's second half finds this page covered.
    if (!ctx || row < 0 || row >= model->size() || (ctx->navigator() && ctx->navigator()->top() != this))
        return;
    ctx->shell()->open(Route::PrescriptionView, {.prescription = model->at(row)});
}
