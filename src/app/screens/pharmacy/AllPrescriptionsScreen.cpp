/*
 * Lists every prescription the clinic provider holds, filtered by the search text and cut into
 * pages of PharmacyRules::pageSize. Three things trigger a refresh: the clinic's changed signal,
 * an edit of the search, and a pager request. Each goes through rebuild, which recomputes the
 * matches from scratch, clamps the page number, loads that page's slice into the row model, and
 * updates the count pill and the pager. pageNumber is the only state kept between rebuilds, and
 * typing resets it to 1. A pressed row opens that prescription through the shell, at most once per
 * press.
 */
#include "screens/pharmacy/AllPrescriptionsScreen.h"

#include "kit/Button.h"
#include "kit/Card.h"
#include "kit/Controls.h"
#include "kit/Pager.h"
#include "kit/Text.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "models/PharmacyRules.h"
#include "providers/ClinicProvider.h"
#include "navigation/Shell.h"
#include "theme/AppTheme.h"
#include "toolkit/Icons.h"
#include "toolkit/Navigator.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The table's visible height is pageSize times this height, so a full page fits.
constexpr int prescriptionRowHeight = 56;
}

AllPrescriptionsScreen::AllPrescriptionsScreen(AppContext *ctx, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::top(u"All Prescriptions"_s, true, true), Body::Scroll, parent)
{
    setObjectName(u"AllPrescriptionsScreen"_s);
    setShowsStaleNotice();

    contentLayout()->addWidget(buildHeader());
    contentLayout()->addWidget(buildTable());

    // The pager has no first or last buttons and shows a button for every page number.
    paging = new Kit::Pager({.firstLast = false, .numbers = Kit::Pager::Numbers::All}, content());
    paging->setObjectName(u"pagingBar"_s);
    contentLayout()->addWidget(paging);
    contentLayout()->addStretch(1);
    connect(paging, &Kit::Pager::pageRequested, this, &AllPrescriptionsScreen::goToPage);

    // Without a clinic no refresh signal is connected, and matches() stays empty.
    if (ClinicProvider *clinic = ctx ? ctx->clinic() : nullptr)
        connect(clinic, &ClinicProvider::changed, this, [this] { rebuild(); });
    // The first fill, run after all widgets exist because rebuild touches the model, the pill and
    // the pager.
    rebuild();
}

// The title with the count, its line and the search.
QWidget *AllPrescriptionsScreen::buildHeader()
{
    auto *header = new Kit::Card(content(), 20);
    header->setObjectName(u"directoryHeader"_s);
    header->setSpacing(10);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    auto *icon = new Kit::Glyph(u"receipt_long"_s, QColor::fromRgba(AppTheme::primary), 26, header);
    titleRow->addWidget(icon);
    auto *heading = new Kit::ElidedLabel(u"Global Prescription Directory"_s, AppTheme::mediumHeading, Kit::Tone::Normal, header);
    // Beside its count on a narrow window a word a line.
    heading->setMaxLines(3);
    titleRow->addWidget(heading, 0);
    count = new Kit::Pill({}, header);
    count->setObjectName(u"countPill"_s);
    titleRow->addWidget(count);
    titleRow->addStretch(1);
    header->column()->addLayout(titleRow);
    auto *line = new Kit::Text(u"Search and view prescriptions by RX Number, Patient UHID, Name, or Mobile Number"_s,
                               AppTheme::smallBody, Kit::Tone::Muted, header);
    line->setWordWrap(true);
    header->column()->addWidget(line);
    searchEdit = new QLineEdit(header);
    searchEdit->setObjectName(u"directorySearch"_s);
    searchEdit->setPlaceholderText(u"Search RX-..., UHID, Patient Name or Mobile Number..."_s);
    searchEdit->setFixedHeight(42);
    searchEdit->setClearButtonEnabled(true);
    searchEdit->addAction(Icons::icon(u"search"_s, QColor::fromRgba(AppTheme::textMuted), 18), QLineEdit::LeadingPosition);
    header->column()->addWidget(searchEdit);
    // A new search starts from page 1 before the rows are rebuilt.
    connect(searchEdit, &QLineEdit::textChanged, this, [this] {
        pageNumber = 1;
        rebuild();
    });
    return header;
}

// One page of the matches; a row opens its prescription.
QWidget *AllPrescriptionsScreen::buildTable()
{
    auto *tableCard = new Kit::Card(content(), 0);
    tableCard->setObjectName(u"directoryTable"_s);
    // Rows are keyed by the prescription's id.
    model = new Kit::RowModel<PrescriptionPtr>([](const PrescriptionPtr &rx) { return rx->id; });
    model->setColumns({
        {u"RX NUMBER"_s, 130, 0,
         [](const PrescriptionPtr &rx) { return Kit::Cell::plain(DisplayText::cleaned(rx->prescriptionNumber), AppTheme::labelStrong, Kit::Tone::Primary); }},
        {u"PATIENT NAME & CONTACT"_s, 250, 0,
         [](const PrescriptionPtr &rx) {
             Kit::Cell c = Kit::Cell::plain(DisplayText::cleaned(rx->patient ? rx->patient->name : QString()), AppTheme::labelStrong);
             if (rx->patient)
                 c.secondary = DisplayText::isolated(rx->patient->mobile) + u" | "_s + DisplayText::isolated(rx->patient->uhid);
             return c;
         }},
        {u"DOCTOR NAME"_s, 200, 0, [](const PrescriptionPtr &rx) { return Kit::Cell::plain(rx->doctorName); }},
        {u"TOTAL AMOUNT"_s, 130, 0, [](const PrescriptionPtr &rx) { return Kit::Cell::plain(Format::rupees(rx->totalAmount)); }},
        {u"STATUS"_s, 120, 0,
         [](const PrescriptionPtr &rx) {
             // Status is compared case-insensitively: "pending" gives a warning pill and any other
             // status a success pill, shown in capitals.
             const bool pending = rx->status.toLower() == "pending"_L1;
             return Kit::Cell::ofPill(Kit::PillFace::ofTone(rx->status.toUpper(), pending ? Kit::Tone::Warning : Kit::Tone::Success));
         }},
        {u"DATE"_s, 220, 1,
         [](const PrescriptionPtr &rx) {
             Kit::Cell c = Kit::Cell::plain(Format::dateDdMmmYyyy(rx->date));
             c.secondary = Format::time12h(rx->date);
             return c;
         }},
    });
    rows = new Kit::RowList(Kit::RowList::Mode::Table, tableCard);
    rows->setObjectName(u"directoryRows"_s);
    rows->setRowHeight(prescriptionRowHeight);
    rows->setMaxVisibleHeight(PharmacyRules::pageSize * prescriptionRowHeight);
    rows->setModel(model);
    rows->setEmptyState(u"search_off"_s, u"No prescriptions matched your search."_s);
    tableCard->column()->addWidget(rows);
    // Both the view's click and the list's activation reach openRow; its top-of-navigator check
    // stops a second open.
    connect(rows->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { openRow(index.row()); });
    connect(rows, &Kit::RowList::activated, this, &AllPrescriptionsScreen::openRow);
    return tableCard;
}

QList<PrescriptionPtr> AllPrescriptionsScreen::matches() const
{
    const ClinicProvider *clinic = context() ? context()->clinic() : nullptr;
    // Without a clinic the result is an empty list; otherwise the held prescriptions are searched
    // with the box's current text.
    return clinic ? PharmacyRules::search(clinic->prescriptions(), searchEdit->text()) : QList<PrescriptionPtr>();
}

// The matches are searched again on each call, not taken from the last rebuild.
int AllPrescriptionsScreen::pageCount() const { return PharmacyRules::pageCount(int(matches().size())); }

void AllPrescriptionsScreen::goToPage(int page)
{
    pageNumber = page;
    rebuild();
}

void AllPrescriptionsScreen::rebuild()
{
    const QList<PrescriptionPtr> found = matches();
    const int n = int(found.size());
    const int pages = PharmacyRules::pageCount(n);
    // Clamping keeps the page in range when the matches shrink, such as after a narrower search.
    pageNumber = PharmacyRules::clampPage(pageNumber, n);
    // With a page size of 20, page 3 starts at index 40, and mid takes at most 20 rows from there.
    const int first = (pageNumber - 1) * PharmacyRules::pageSize;
    model->setRows(found.mid(first, PharmacyRules::pageSize));
    count->setFace(Kit::PillFace::ofTone(QString::number(n) + u" Prescriptions"_s, Kit::Tone::Success));

    // The pager hides when nothing matches.
    paging->setVisible(n > 0);
    // The last index is capped at the match count: 45 matches on page 3 of 20 each read "Showing
    // 41 to 45 of 45".
    const int last = std::min(pageNumber * PharmacyRules::pageSize, n);
    paging->setPage(pageNumber, pages);
    paging->setSummary(u"Showing "_s + QString::number(n ? first + 1 : 0) + u" to "_s + QString::number(last) + u" of "_s
                       + QString::number(n) + u" prescriptions"_s);
}

QString AllPrescriptionsScreen::pagingText() const { return paging->summary(); }
Kit::Button *AllPrescriptionsScreen::previousButton() const { return paging->previousButton(); }
Kit::Button *AllPrescriptionsScreen::nextButton() const { return paging->nextButton(); }
QList<Kit::Button *> AllPrescriptionsScreen::pageButtons() const { return paging->numberButtons(); }

void AllPrescriptionsScreen::openRow(int row)
{
    AppContext *ctx = context();
    // One open per press: a double click's second half finds this page covered.
    if (!ctx || row < 0 || row >= model->size() || (ctx->navigator() && ctx->navigator()->top() != this))
        return;
    // The shell opens the prescription view with the prescription held in that page row.
    ctx->shell()->open(Route::PrescriptionView, {.prescription = model->at(row)});
}
