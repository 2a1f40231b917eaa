/*
 * Runs the courier dispatch desk: four counter tiles, a filter bar and a paged table of orders
 * whose rows open the update, details and slip dialogs. The filter controls write into `state` and
 * call `fetchData`, which asks the `CourierStore` for a page and returns without waiting. The
 * store's `changed` signal then drives `rebuild`, which fills the counters, the pager and the rows
 * from the store's current page. `askedPage` records which page was requested, and `shownPage`
 * only follows it once a read succeeds, so row numbers and pager always agree with the rows on
 * screen.
 */
#include "screens/courier/DeliveryDashboardScreen.h"

#include "documents/PrescriptionPdf.h"
#include "kit/Button.h"
#include "kit/Card.h"
#include "kit/Controls.h"
#include "kit/DateTimeFields.h"
#include "kit/EmptyState.h"
#include "kit/FilterBar.h"
#include "kit/Pager.h"
#include "kit/RowList.h"
#include "kit/SearchField.h"
#include "kit/SectionState.h"
#include "kit/StatTile.h"
#include "kit/Text.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "providers/CourierStore.h"
#include "screens/courier/CourierDialogs.h"
#include "theme/ScreenTheme.h"
#include "toolkit/OverlayHost.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

namespace DeskHue = ScreenTheme::Courier;
using DeskRow = DeliveryDashboardScreen::Row;

// Keys of the row's buttons.
const QString updateKey = QStringLiteral("update");
// These keys are compared against the key that `RowList::actionClicked` reports in `buildTable`'s
// handler, so a renamed key must change in both places.
const QString detailsKey = QStringLiteral("details");
const QString slipKey = QStringLiteral("slip");

// A row is as tall as its three-line cells (the number and date, the payment).
constexpr int deskRowHeight = 76;

// Draws the given text in the desk's `onFill` colour on a ground of the given colour; the payment
// and dispatch pills both use it.
Kit::PillFace filledPill(const QString &text, QRgb color) { return {text, AppTheme::color(DeskHue::onFill), AppTheme::color(color)}; }

// The status is first reduced to a `DispatchLook`; `Other`, and any look not listed here, falls
// through to `pillOther`.
QRgb dispatchColor(const QString &status)
{
    switch (CourierRules::dispatchLook(status)) {
    case CourierRules::DispatchLook::Dispatched: return DeskHue::pillDispatched;
    case CourierRules::DispatchLook::Delivered: return DeskHue::pillDelivered;
    case CourierRules::DispatchLook::Pending: return DeskHue::pillPending;
    case CourierRules::DispatchLook::Cancelled: return DeskHue::pillCancelled;
    case CourierRules::DispatchLook::Other: break;
    }
    return DeskHue::pillOther;
}

// A small muted line, optionally with an icon; the empty default leaves the line without one.
Kit::CardLine muted(const QString &text, const QString &icon = {})
{
    Kit::CardLine line{text, AppTheme::smallLabel, Kit::Tone::Muted};
    line.icon = icon;
    return line;
}

// The number comes from `CourierRules::rowNumber(shownPage, i)` in `rebuildRows`, so it depends on
// the page shown and the row's slot, not on the order.
Kit::Cell numberCell(const DeskRow &r)
{
    Kit::Cell c;
    c.avatar = QString::number(r.number);
    c.iconColor = AppTheme::color(DeskHue::rowDisc);
    return c;
}

Kit::Cell prescriptionCell(const CourierOrder &o)
{
    // The RX number, then the date and the medicines count: three lines, which is what
    // `deskRowHeight` is sized for.
    Kit::Cell c = Kit::Cell::plain(DisplayText::cleaned(o.prescriptionNumber), AppTheme::smallStrong.colored(DeskHue::rxNumber));
    c.lines = {muted(DisplayText::cleaned(o.dateFormatted)),
               {CourierRules::medicinesText(o.medicinesCount), AppTheme::badge.colored(DeskHue::medicines)}};
    return c;
}

Kit::Cell patientCell(const CourierOrder &o)
{
    Kit::Cell c = Kit::Cell::plain(DisplayText::cleaned(o.patientName), AppTheme::smallStrong.colored(AppTheme::textPrimary));
    c.lines = {muted(DisplayText::cleaned(o.patientMobile), QStringLiteral("phone"))};
    return c;
}

// The address on two lines at most, the rest in the tooltip.
Kit::Cell addressCell(const CourierOrder &o)
{
    Kit::CardLine line{DisplayText::cleaned(o.shippingAddress), AppTheme::captionBody.colored(AppTheme::textPrimary)};
    line.maxLines = 2;
    line.icon = QStringLiteral("location_on");
    line.iconColor = AppTheme::color(DeskHue::addressPin);
    Kit::Cell c;
    c.lines = {line};
    return c;
}

Kit::Cell paymentCell(const CourierOrder &o)
{
    // The pill's colour follows `isPaid` while its text comes from `paymentText`, so the two are
    // derived separately from the same status.
    Kit::Cell c = Kit::Cell::ofPill(filledPill(CourierRules::paymentText(o.paymentStatus),
                                               CourierRules::isPaid(o.paymentStatus) ? DeskHue::pillPaid : DeskHue::pillUnpaid));
    c.lines = {{Format::rupeesGrouped(o.totalAmount), AppTheme::smallStrong.colored(AppTheme::textPrimary)},
               muted(QStringLiteral("Mode: ") + DisplayText::isolated(o.paymentMode))};
    return c;
}

Kit::Cell trackingCell(const CourierOrder &o)
{
    Kit::Cell c;
    // Only an empty tracking number selects the placeholder; a courier partner without a number
    // still shows "No Tracking Yet".
    if (o.trackingNumber.isEmpty())
        c.lines = {muted(QStringLiteral("No Tracking Yet"), QStringLiteral("remove_circle_outline"))};
    else
        c.lines = {{DisplayText::cleaned(o.courierPartner), AppTheme::captionBody.weighted(700).colored(AppTheme::textPrimary)}, muted(DisplayText::cleaned(o.trackingNumber))};
    return c;
}

Kit::Cell actionsCell()
{
    using Tone = Kit::Button::ButtonTone;
    constexpr auto outlined = Kit::Button::Variant::Outlined;
    Kit::Cell c;
    // The first two actions carry no text and show only their icon; "Slip" is the only labelled
    // one.
    c.actions = {{updateKey, QString(), outlined, Tone::Info, QStringLiteral("edit"), true, QStringLiteral("Update dispatch")},
                 {detailsKey, QString(), outlined, Tone::Warning, QStringLiteral("visibility"), true, QStringLiteral("Prescription details")},
                 {slipKey, QStringLiteral("Slip"), outlined, Tone::Primary, QStringLiteral("print"), true, QStringLiteral("Shipping slip")}};
    return c;
}

// "#" fixed, then parts of the row; each part keeps its least width and the table scrolls
// sideways below their sum.
QList<Kit::Column<DeskRow>> deskColumns()
{
    // The second number is the least width and the third the stretch share: 56 + 5 × 128 + 192 +
    // 190 = 1078 pixels, below which the table scrolls sideways.
    constexpr int part = 64;
    // Adapts a cell builder on `CourierOrder` to a column on `DeskRow` by dereferencing `r.order`;
    // `rebuildRows` drops null orders, so the dereference always has an order.
    auto order = [](Kit::Cell (*cell)(const CourierOrder &)) { return [cell](const DeskRow &r) { return cell(*r.order); }; };
    return {{QStringLiteral("#"), 56, 0, numberCell},
            {QStringLiteral("RX NO. & DATE"), 2 * part, 2, order(prescriptionCell)},
            {QStringLiteral("PATIENT INFO"), 2 * part, 2, order(patientCell)},
            {QStringLiteral("DELIVERY SHIPPING ADDRESS"), 3 * part, 3, order(addressCell)},
            {QStringLiteral("PAYMENT INFO"), 2 * part, 2, order(paymentCell)},
            {QStringLiteral("DISPATCH STATUS"), 2 * part, 2,
             [](const DeskRow &r) {
                 // Read once so the pill's text and colour come from the same status.
                 const QString status = r.order->dispatchStatus;
                 return Kit::Cell::ofPill(filledPill(CourierRules::dispatchText(status), dispatchColor(status)));
             }},
            {QStringLiteral("TRACKING DETAILS"), 2 * part, 2, order(trackingCell)},
            // the pencil, the eye and "Slip" side by side
            {QStringLiteral("ACTIONS"), 190, 2, [](const DeskRow &) { return actionsCell(); }}};
}

} // namespace

// The pager starts hidden and only appears once `rebuild` sees more than one page. The closing
// `rebuild` paints the counters and the loading state before any read; the first fetch waits for
// `onFirstShown`.
DeliveryDashboardScreen::DeliveryDashboardScreen(AppContext *ctx, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::top(QStringLiteral("Courier Dispatch Dashboard")), Page::Body::Scroll, parent)
{
    setObjectName(QStringLiteral("DeliveryDashboardScreen"));
    contentLayout()->setSpacing(20);
    contentLayout()->addWidget(buildCounters());
    contentLayout()->addWidget(buildFilters());
    contentLayout()->addWidget(buildTable());
    paging = new Kit::Pager({.firstLast = false, .previousLabel = QStringLiteral("Previous"), .nextLabel = QStringLiteral("Next")},
                            content());
    paging->setObjectName(QStringLiteral("courierPager"));
    paging->hide();
    connect(paging, &Kit::Pager::pageRequested, this, &DeliveryDashboardScreen::goToPage);
    contentLayout()->addWidget(paging);
    contentLayout()->addStretch(1);

    // Without a context nothing connects to the store, and `rebuild` works from an empty `Remote`.
    if (ctx)
        connect(ctx->store<CourierStore>(), &Store::changed, this, &DeliveryDashboardScreen::rebuild);
    // The counter grid follows the page's width from here on.
    connect(this, &Kit::Page::widthChanged, this, [this](int width) { arrangeCounters(width); });
    rebuild();
}

QWidget *DeliveryDashboardScreen::buildCounters()
{
    auto *box = new QWidget(content());
    box->setObjectName(QStringLiteral("courierCounters"));
    counterGrid = new QGridLayout(box);
    counterGrid->setContentsMargins(0, 0, 0, 0);
    counterGrid->setSpacing(16);
    struct Face
    {
        QString label;
        QRgb color;
        QString icon;
    };
    const QList<Face> faces = {{QStringLiteral("PENDING ORDERS"), DeskHue::pending, QStringLiteral("hourglass_empty")},
                               {QStringLiteral("DISPATCHED"), DeskHue::dispatched, QStringLiteral("local_shipping")},
                               {QStringLiteral("DELIVERED"), DeskHue::delivered, QStringLiteral("check_circle")},
                               {QStringLiteral("PENDING COD"), DeskHue::cod, QStringLiteral("currency_rupee")}};
    // The tiles' order (pending, dispatched, delivered, COD) is the order `rebuild` writes
    // `counters[0..3]` in.
    for (int i = 0; i < faces.size(); ++i) {
        auto *tile = new Kit::StatTile(faces[i].label, QString(), Kit::StatTile::Arrangement::Row, box);
        tile->setObjectName(QStringLiteral("counter%1").arg(i));
        tile->setInteractive(false);
        tile->setAccent(AppTheme::color(faces[i].color));
        tile->setIcon(faces[i].icon, 22, true);
        tile->labelLabel()->setTextStyle(AppTheme::caption.colored(DeskHue::counterLabel));
        tile->setValueStyle(AppTheme::figure.weighted(700).colored(faces[i].color));
        QColor tint = AppTheme::color(faces[i].color);
        // An 8% tint of the tile's colour fills its ground.
        tint.setAlphaF(0.08f);
        // Only the dispatched card is framed in its colour; the others keep a clear frame of the same width.
        tile->setColors(tint, i == 1 ? AppTheme::color(faces[i].color) : QColor(Qt::transparent), 2);
        counters << tile;
    }
    // Places the tiles once at the width the page has now; later widths arrive through
    // `widthChanged`.
    arrangeCounters(width());
    return box;
}

void DeliveryDashboardScreen::arrangeCounters(int pageWidth)
{
    // Four in a row where each keeps room for its label and figure, else two by two.
    const int columns = pageWidth < 760 ? 2 : 4;
    // Skips regridding when the column count is unchanged, so most width changes cost nothing.
    if (columns == counterColumns)
        return;
    counterColumns = columns;
    // At a width of 700 there are two columns, and tiles 0–3 land at (0,0), (0,1), (1,0), (1,1).
    for (int i = 0; i < counters.size(); ++i) {
        counterGrid->removeWidget(counters[i]);
        counterGrid->addWidget(counters[i], i / columns, i % columns);
    }
    // Columns past the ones in use get no stretch, so two columns share the width evenly instead
    // of leaving room for four.
    for (int col = 0; col < 4; ++col)
        counterGrid->setColumnStretch(col, col < columns ? 1 : 0);
}

QWidget *DeliveryDashboardScreen::buildFilters()
{
    filterBar = new Kit::FilterBar(content());
    filterBar->setObjectName(QStringLiteral("courierFilters"));
    search = filterBar->addSearch(QStringLiteral("Search patient name, mobile, RX number..."), 220, 3);
    search->setObjectName(QStringLiteral("courierSearch"));
    QStringList statusLabels, paymentLabels;
    for (const auto &choice : CourierRules::statusFilters())
        statusLabels << choice.label;
    for (const auto &choice : CourierRules::paymentFilters())
        paymentLabels << choice.label;
    // The labels are added in the order of `statusFilters()`, which lets the `activated` handler
    // map the combo's index straight back to a filter value.
    statusChoice = filterBar->addChoice(statusLabels, 150, 2);
    statusChoice->setObjectName(QStringLiteral("statusFilter"));
    paymentChoice = filterBar->addChoice(paymentLabels, 150, 2);
    paymentChoice->setObjectName(QStringLiteral("paymentFilter"));
    dateField = filterBar->addDate(context() ? context()->overlays() : nullptr, QDate(), {}, 140, 1);
    dateField->setObjectName(QStringLiteral("dateFilter"));
    dateField->setPlaceholder(QStringLiteral("dd-mm-yyyy"));
    // Sets the range the date field accepts.
    dateField->setRange(QDate(2000, 1, 1), QDate(2101, 1, 1));
    filterBar->addApply(QStringLiteral("Search"), QStringLiteral("search"), Kit::Button::ButtonTone::Primary);
    filterBar->addReset(QStringLiteral("Reset"));

    // Pressing Enter in the search and pressing the Search button both restart at page 1;
    // `fetchData` reads the search text itself.
    connect(search, &QLineEdit::returnPressed, this, [this] {
        state.page = 1;
        fetchData();
    });
    connect(filterBar, &Kit::FilterBar::applyRequested, this, [this] {
        state.page = 1;
        fetchData();
    });
    connect(filterBar, &Kit::FilterBar::resetRequested, this, &DeliveryDashboardScreen::resetFilters);
    connect(statusChoice, &QComboBox::activated, this, [this](int index) {
        const auto &all = CourierRules::statusFilters();
        // An index outside the list, such as -1, falls back to "all" instead of reading past the
        // end.
        state.status = index >= 0 && index < all.size() ? all.at(index).value : QStringLiteral("all");
        state.page = 1;
        fetchData();
    });
    connect(paymentChoice, &QComboBox::activated, this, [this](int index) {
        const auto &all = CourierRules::paymentFilters();
        state.payment = index >= 0 && index < all.size() ? all.at(index).value : QStringLiteral("all");
        state.page = 1;
        fetchData();
    });
    connect(dateField, &Kit::DateField::dateChanged, this, &DeliveryDashboardScreen::chooseDay);
    return filterBar;
}

// The orders as painted rows under their header; their loading and failure in the section.
QWidget *DeliveryDashboardScreen::buildTable()
{
    auto *card = new Kit::Card(content(), 0);
    card->setObjectName(QStringLiteral("courierTable"));
    section = new Kit::SectionState(card);
    section->setObjectName(QStringLiteral("courierBody"));
    // The failure's line keeps off the card's edge, as the table's cells do.
    section->failedLine()->setContentsMargins(12, 10, 12, 0);
    list = new Kit::RowList(Kit::RowList::Mode::Table, section);
    list->setObjectName(QStringLiteral("courierRows"));
    list->setRowHeight(deskRowHeight);
    list->setSelectable(false);
    // Every row of the page shows: the page scrolls, the table only sideways.
    list->setMaxVisibleHeight(1 << 20);
    list->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setEmptyState(QStringLiteral("inbox"), QString(), QStringLiteral("No courier orders found."));
    list->emptyState()->setObjectName(QStringLiteral("courierEmpty"));
    // Rows are identified by order id.
    model = new Kit::RowModel<Row>([](const Row &r) { return r.order->id; }, list);
    model->setColumns(deskColumns());
    list->setModel(model);
    section->setContent(list);
    card->column()->addWidget(section);
    connect(section, &Kit::SectionState::retryRequested, this, &DeliveryDashboardScreen::fetchData);
    // The row index is the model's; `orderAt` checks its range before any dialog opens.
    connect(list, &Kit::RowList::actionClicked, this, [this](int row, const QString &key) {
        if (key == updateKey)
            openUpdate(row);
        else if (key == detailsKey)
            (void)openDetails(row);
        else if (key == slipKey)
            (void)openSlip(row);
    });
    return card;
}

CourierRules::Filters DeliveryDashboardScreen::currentFilters() const
{
    // A copy of `state` with the text currently typed, even if it was never applied; this is the
    // query the update dialog reloads with.
    CourierRules::Filters f = state;
    f.search = search->text();
    return f;
}

void DeliveryDashboardScreen::onFirstShown() { fetchData(); }

void DeliveryDashboardScreen::fetchData()
{
    if (!context())
        return;
    // The typed text becomes part of the filter, and `askedPage` records the page so `rebuild` can
    // adopt it once the read succeeds.
    state.search = search->text();
    askedPage = state.page;
    // Not awaited: the result reaches the screen only through the store's `changed` → `rebuild`.
    auto reading = context()->store<CourierStore>()->fetchPage(CourierRules::query(state));
    Q_UNUSED(reading); // runs by itself; the store's changed() redraws
}

void DeliveryDashboardScreen::resetFilters()
{
    state = CourierRules::Filters{};
    search->clear();
    statusChoice->setCurrentIndex(0);
    paymentChoice->setCurrentIndex(0);
    // If this emits `dateChanged`, `chooseDay` ignores the invalid date, so only the fetch below
    // runs.
    dateField->setDate(QDate());
    fetchData();
}

void DeliveryDashboardScreen::goToPage(int page)
{
    // Page numbers of zero or below become page 1.
    state.page = qMax(1, page);
    fetchData();
}

void DeliveryDashboardScreen::chooseDay(QDate day)
{
    // A cleared, invalid date changes nothing here; `state.day` is emptied only by `resetFilters`.
    if (!day.isValid())
        return;
    // Only writes back a day that differs, so a date that came from the field itself is not set
    // again.
    if (dateField->date() != day)
        dateField->setDate(day);
    state.day = day;
    state.page = 1;
    fetchData();
}

Kit::Button *DeliveryDashboardScreen::searchButton() const { return filterBar->applyButton(); }
Kit::Button *DeliveryDashboardScreen::resetButton() const { return filterBar->resetButton(); }

void DeliveryDashboardScreen::rebuild()
{
    const Remote<CourierDashboardResponse> &page =
        context() ? context()->store<CourierStore>()->page() : Remote<CourierDashboardResponse>{};
    const CourierDashboardResponse &held = page.value();
    const CourierStats &stats = held.stats;
    counters[0]->setValue(QString::number(stats.pendingCount));
    counters[1]->setValue(QString::number(stats.dispatchedCount));
    counters[2]->setValue(QString::number(stats.deliveredCount));
    counters[3]->setValue(Format::rupeesGrouped(stats.pendingCodAmount));

    // The newest read decides, so a page taken is the one asked last.
    if (page.isOk())
        shownPage = askedPage;
    // The pager shows only with a held value of more than one page; a single page hides it.
    const bool paged = page.hasValue() && held.pagination.lastPage > 1;
    paging->setVisible(paged);
    if (paged) {
        // `qMax` keeps the range from ending below the shown page: with `shownPage` 5 and
        // `lastPage` 3, the range ends at 5.
        paging->setPage(shownPage, qMax(shownPage, held.pagination.lastPage));
        paging->setSummary(CourierRules::pagingText(shownPage, held.pagination.lastPage, held.pagination.total));
        // Previous from page 2, Next below the last page, even when the page number ran past it.
        paging->previousButton()->setEnabled(shownPage >= 2);
        paging->nextButton()->setEnabled(shownPage < held.pagination.lastPage);
    }
    rebuildRows();
}

// Loading wins while a read runs; a failure stands over the page held from before, which
// stays on screen; an empty page says so.
void DeliveryDashboardScreen::rebuildRows()
{
    const Remote<CourierDashboardResponse> &page =
        context() ? context()->store<CourierStore>()->page() : Remote<CourierDashboardResponse>{};
    // Nothing has been read yet or a read is running: the loading state replaces the rows
    // entirely.
    if (page.isLoading() || (page.isIdle() && !page.hasValue())) {
        shown = Body::Loading;
        section->showLoading(QStringLiteral("Loading orders..."));
        return;
    }
    QList<Row> rows;
    const QList<CourierOrderPtr> &orders = page.value().orders;
    // Null orders are skipped, but numbering uses the original slot `i`, so a skipped slot leaves
    // a gap in the numbers.
    for (int i = 0; i < orders.size(); ++i)
        if (orders.at(i))
            rows << Row{orders.at(i), CourierRules::rowNumber(shownPage, i)};
    model->setRows(rows);
    // `Failed` takes precedence over `Empty`/`Rows`, while the rows set just above stay under the
    // failure.
    shown = page.isFailed() ? Body::Failed : rows.isEmpty() ? Body::Empty : Body::Rows;
    section->show(page);
}

CourierOrderPtr DeliveryDashboardScreen::orderAt(int row) const
{
    // An index out of range yields a null pointer, which every caller checks before use.
    return row >= 0 && row < model->size() ? model->at(row).order : CourierOrderPtr();
}

void DeliveryDashboardScreen::openUpdate(int row)
{
    // The reload query is built from the live filters, so the desk is read again with what is on
    // screen.
    if (CourierOrderPtr order = orderAt(row))
        DispatchUpdateDialog::open(context(), order, CourierRules::query(currentFilters()), this);
}

QCoro::Task<> DeliveryDashboardScreen::openDetails(int row)
{
    const CourierOrderPtr order = orderAt(row);
    if (!order)
        co_return;
    // Either the screen or the context can disappear while the read is awaited; these guards are
    // checked after it.
    QPointer<DeliveryDashboardScreen> self(this);
    QPointer<AppContext> ctx(context());
    QPointer<QWidget> wait = openWaitCard(ctx, QStringLiteral("Loading details..."));
    // The `ctx` pointer is not null-checked before this call.
    auto reading = ctx->store<CourierStore>()->fetchPrescriptionDetails(order->id);
    const ReadResult<PrescriptionDetails> details = co_await std::move(reading);
    // The wait card closes before the lifetime checks, so it comes down even if the screen has
    // gone.
    if (wait)
        OverlayHost::closeDialog(wait);
    if (!self || !ctx)
        co_return;
    // A failed read only shows a notice; no dialog opens.
    if (!details) {
        notify(QStringLiteral("Failed to load details"), Kit::Tone::Error, Kit::Notice::defaultDurationMs);
        co_return;
    }
    PrescriptionDetailsDialog::open(ctx, *details);
}

QCoro::Task<> DeliveryDashboardScreen::openSlip(int row)
{
    const CourierOrderPtr order = orderAt(row);
    if (!order)
        co_return;
    QPointer<DeliveryDashboardScreen> self(this);
    QPointer<AppContext> ctx(context());
    QPointer<QWidget> wait = openWaitCard(ctx, QStringLiteral("Loading slip..."));
    auto reading = ctx->store<CourierStore>()->fetchShippingSlip(order->id);
    const ReadResult<ShippingSlip> slip = co_await std::move(reading);
    if (wait)
        OverlayHost::closeDialog(wait);
    if (!self || !ctx)
        co_return;
    // No slip from the server: the label is built from the row, without a word about it.
    ShippingSlipDialog::open(ctx, slip ? *slip : CourierRules::slipFromRow(*order, PrescriptionPdf::Contact::fromSettings().helpline),
                             this);
}
