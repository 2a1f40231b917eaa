#include "screens/courier/DeliveryDashboardScreen.h"

#include "documents/PrescriptionPdf.h"
#include "kit/Avatar.h"
#include "kit/Button.h"
#include "kit/Card.h"
#include "kit/Controls.h"
#include "kit/DateTimeFields.h"
#include "kit/EmptyState.h"
#include "kit/FilterBar.h"
#include "kit/Pager.h"
#include "kit/SearchField.h"
#include "kit/StatTile.h"
#include "kit/Text.h"
#include "models/Format.h"
#include "providers/CourierStore.h"
#include "screens/courier/CourierDialogs.h"
#include "theme/ScreenTheme.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/Spinner.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace CourierDesk {

namespace T = ScreenTheme::Courier; // NOLINT

QColor deskRgb(QRgb rgb) { return QColor::fromRgba(rgb); }

// The columns: "#" fixed, then parts of the row.
constexpr int numberWidth = 36;
const QList<int> parts = {2, 2, 3, 2, 2, 2, 2};
constexpr int partMinimum = 64;
constexpr int actionsMinimum = 184; // pencil, eye and "Slip" side by side
int minimumOf(int column) { return column == 7 ? actionsMinimum : parts[column - 1] * partMinimum; }
const QStringList headers = {QStringLiteral("#"), QStringLiteral("RX NO. & DATE"), QStringLiteral("PATIENT INFO"),
                             QStringLiteral("DELIVERY SHIPPING ADDRESS"), QStringLiteral("PAYMENT INFO"), QStringLiteral("DISPATCH STATUS"),
                             QStringLiteral("TRACKING DETAILS"), QStringLiteral("ACTIONS")};
int tableMinimum()
{
    int w = numberWidth;
    for (int col = 1; col <= int(parts.size()); ++col)
        w += minimumOf(col);
    return w + 9 * 12;
}

// The ground of one order row: white or the stripe, a thin rule under it.
class RowGround : public QWidget
{
public:
    RowGround(QRgb fill, QWidget *parent) : QWidget(parent), fill(fill) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), deskRgb(fill));
        p.fillRect(QRect(0, height() - 1, width(), 1), deskRgb(T::rowLine));
    }

private:
    QRgb fill;
};

Kit::PillFace filled(const QString &text, QRgb color) { return {text, deskRgb(T::onFill), deskRgb(color)}; }

QRgb dispatchColor(const QString &status)
{
    switch (CourierRules::dispatchLook(status)) {
    case CourierRules::DispatchLook::Dispatched: return T::pillDispatched;
    case CourierRules::DispatchLook::Delivered: return T::pillDelivered;
    case CourierRules::DispatchLook::Pending: return T::pillPending;
    case CourierRules::DispatchLook::Cancelled: return T::pillCancelled;
    case CourierRules::DispatchLook::Other: break;
    }
    return T::pillOther;
}

QWidget *cellColumn(QWidget *parent, QVBoxLayout **layout)
{
    auto *w = new QWidget(parent);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 10, 0, 10);
    v->setSpacing(2);
    *layout = v;
    w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return w;
}

Kit::Button *actionButton(const QString &icon, Kit::Button::ButtonTone tone, const QString &label, const QString &tip, QWidget *parent)
{
    auto *b = new Kit::Button(label, Kit::Button::Variant::Outlined, tone, parent);
    b->setSize(Kit::Button::Size::Small);
    b->setIconName(icon, 16);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    return b;
}

} // namespace CourierDesk

using namespace CourierDesk;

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

    if (ctx)
        connect(ctx->store<CourierStore>(), &Store::changed, this, &DeliveryDashboardScreen::rebuild);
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
    const QList<Face> faces = {{QStringLiteral("PENDING ORDERS"), T::pending, QStringLiteral("hourglass_empty")},
                               {QStringLiteral("DISPATCHED"), T::dispatched, QStringLiteral("local_shipping")},
                               {QStringLiteral("DELIVERED"), T::delivered, QStringLiteral("check_circle")},
                               {QStringLiteral("PENDING COD"), T::cod, QStringLiteral("currency_rupee")}};
    for (int i = 0; i < faces.size(); ++i) {
        auto *tile = new Kit::StatTile(faces[i].label, QString(), Kit::StatTile::Arrangement::Row, box);
        tile->setObjectName(QStringLiteral("counter%1").arg(i));
        tile->setInteractive(false);
        tile->setAccent(deskRgb(faces[i].color));
        tile->setIcon(faces[i].icon, 22, true);
        tile->labelLabel()->setTextStyle(AppTheme::caption.colored(T::counterLabel));
        tile->setValueStyle(AppTheme::figure.weighted(700).colored(faces[i].color));
        QColor tint = deskRgb(faces[i].color);
        tint.setAlphaF(0.08f);
        // Only the dispatched card is framed in its colour; the others keep a clear frame of the same width.
        tile->setColors(tint, i == 1 ? deskRgb(faces[i].color) : QColor(Qt::transparent), 2);
        counters << tile;
    }
    arrangeCounters(width());
    return box;
}

void DeliveryDashboardScreen::arrangeCounters(int pageWidth)
{
    // Four in a row where each keeps room for its label and figure, else two by two.
    const int columns = pageWidth < 760 ? 2 : 4;
    if (columns == counterColumns)
        return;
    counterColumns = columns;
    for (int i = 0; i < counters.size(); ++i) {
        counterGrid->removeWidget(counters[i]);
        counterGrid->addWidget(counters[i], i / columns, i % columns);
    }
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
    statusChoice = filterBar->addChoice(statusLabels, 150, 2);
    statusChoice->setObjectName(QStringLiteral("statusFilter"));
    paymentChoice = filterBar->addChoice(paymentLabels, 150, 2);
    paymentChoice->setObjectName(QStringLiteral("paymentFilter"));
    dateField = filterBar->addDate(context() ? context()->overlays() : nullptr, QDate(), {}, 140, 1);
    dateField->setObjectName(QStringLiteral("dateFilter"));
    dateField->setPlaceholder(QStringLiteral("dd-mm-yyyy"));
    dateField->setRange(QDate(2000, 1, 1), QDate(2101, 1, 1));
    filterBar->addApply(QStringLiteral("Search"), QStringLiteral("search"), Kit::Button::ButtonTone::Primary);
    filterBar->addReset(QStringLiteral("Reset"));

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

QWidget *DeliveryDashboardScreen::buildTable()
{
    auto *card = new Kit::Card(content(), 0);
    card->setObjectName(QStringLiteral("courierTable"));
    tableScroll = new QScrollArea(card);
    tableScroll->setObjectName(QStringLiteral("courierTableScroll"));
    tableScroll->setFrameShape(QFrame::NoFrame);
    tableScroll->setWidgetResizable(true);
    tableScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The card's white shows through the scroll area.
    tableScroll->setProperty("kitScroll", true);
    table = new QWidget(tableScroll);
    table->setAutoFillBackground(false);
    table->setMinimumWidth(tableMinimum());
    auto *v = new QVBoxLayout(table);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto *head = new QWidget(table);
    head->setObjectName(QStringLiteral("courierHeader"));
    auto *hg = new QGridLayout(head);
    hg->setContentsMargins(12, 12, 12, 12);
    hg->setHorizontalSpacing(12);
    hg->setColumnMinimumWidth(0, numberWidth);
    for (int i = 0; i < headers.size(); ++i) {
        auto *t = new Kit::ElidedLabel(headers[i], AppTheme::badge.colored(T::counterLabel), Kit::Tone::Normal, head);
        t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        hg->addWidget(t, 0, i);
        if (i > 0) {
            hg->setColumnStretch(i, parts[i - 1]);
            hg->setColumnMinimumWidth(i, minimumOf(i));
        }
    }
    v->addWidget(head);
    auto *rule = new QWidget(table);
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette pal = rule->palette();
    pal.setColor(QPalette::Window, deskRgb(T::rowLine));
    rule->setPalette(pal);
    v->addWidget(rule);

    bodyBox = new QWidget(table);
    bodyBox->setObjectName(QStringLiteral("courierBody"));
    bodyLayout = new QVBoxLayout(bodyBox);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    v->addWidget(bodyBox);
    tableScroll->setWidget(table);
    card->column()->addWidget(tableScroll);
    // The table scrolls only sideways: the scroll area is as tall as its rows.
    table->installEventFilter(this);
    tableScroll->horizontalScrollBar()->installEventFilter(this);
    return card;
}

bool DeliveryDashboardScreen::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if ((watched == table && (t == QEvent::LayoutRequest || t == QEvent::Resize))
        || (watched == tableScroll->horizontalScrollBar() && (t == QEvent::Show || t == QEvent::Hide)))
        QMetaObject::invokeMethod(this, &DeliveryDashboardScreen::fitTableHeight, Qt::QueuedConnection);
    return Kit::Page::eventFilter(watched, event);
}

void DeliveryDashboardScreen::fitTableHeight()
{
    const QScrollBar *bar = tableScroll->horizontalScrollBar();
    const int h = table->sizeHint().height() + (bar->isVisible() ? bar->sizeHint().height() : 0);
    if (tableScroll->height() != h)
        tableScroll->setFixedHeight(h);
}

CourierRules::Filters DeliveryDashboardScreen::currentFilters() const
{
    CourierRules::Filters f = state;
    f.search = search->text();
    return f;
}

void DeliveryDashboardScreen::onFirstShown() { fetchData(); }

void DeliveryDashboardScreen::fetchData()
{
    if (!context())
        return;
    state.search = search->text();
    auto reading = context()->store<CourierStore>()->fetchPage(CourierRules::query(state));
    Q_UNUSED(reading); // runs by itself; the store's changed() redraws
}

void DeliveryDashboardScreen::resetFilters()
{
    state = CourierRules::Filters{};
    search->clear();
    statusChoice->setCurrentIndex(0);
    paymentChoice->setCurrentIndex(0);
    dateField->setDate(QDate());
    fetchData();
}

void DeliveryDashboardScreen::goToPage(int page)
{
    state.page = qMax(1, page);
    fetchData();
}

void DeliveryDashboardScreen::chooseDay(QDate day)
{
    if (!day.isValid())
        return;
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

    const bool paged = page.hasValue() && held.pagination.lastPage > 1;
    paging->setVisible(paged);
    if (paged) {
        paging->setPage(state.page, qMax(state.page, held.pagination.lastPage));
        paging->setSummary(CourierRules::pagingText(state.page, held.pagination.lastPage, held.pagination.total));
        // Previous from page 2, Next below the last page, even when the page number ran past it.
        paging->previousButton()->setEnabled(state.page >= 2);
        paging->nextButton()->setEnabled(state.page < held.pagination.lastPage);
    }
    rebuildRows();
}

void DeliveryDashboardScreen::clearBody()
{
    while (QLayoutItem *item = bodyLayout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}

void DeliveryDashboardScreen::rebuildRows()
{
    clearBody();
    const Remote<CourierDashboardResponse> &page =
        context() ? context()->store<CourierStore>()->page() : Remote<CourierDashboardResponse>{};
    const QList<CourierOrderPtr> &orders = page.value().orders;
    const bool idle = page.isIdle() && !page.hasValue();
    if (page.isLoading() || idle) {
        shown = Body::Loading;
        auto *box = new QWidget(bodyBox);
        box->setObjectName(QStringLiteral("courierLoading"));
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(0, 40, 0, 40);
        v->setSpacing(12);
        v->addWidget(new Spinner(deskRgb(AppTheme::primary), 28, 3, box), 0, Qt::AlignHCenter);
        v->addWidget(new Kit::Text(QStringLiteral("Loading orders..."), AppTheme::body, Kit::Tone::Muted, box), 0, Qt::AlignHCenter);
        bodyLayout->addWidget(box);
        box->show();
        fitTableHeight();
        return;
    }
    if (page.isFailed()) {
        shown = Body::Failed;
        auto *failed = new Kit::EmptyState(QStringLiteral("wifi_off"), QString(), page.error(), bodyBox);
        failed->setObjectName(QStringLiteral("courierFailed"));
        failed->setAction(QStringLiteral("Retry"), [this] { fetchData(); });
        if (failed->actionButton()) {
            failed->actionButton()->setIconName(QStringLiteral("refresh"));
            failed->actionButton()->setObjectName(QStringLiteral("retryButton"));
        }
        bodyLayout->addWidget(failed);
        failed->show();
        // The page held from before stays under the failure, so nothing on screen is lost.
    } else if (orders.isEmpty()) {
        shown = Body::Empty;
        auto *empty = new Kit::EmptyState(QStringLiteral("inbox"), QString(), QStringLiteral("No courier orders found."), bodyBox);
        empty->setObjectName(QStringLiteral("courierEmpty"));
        bodyLayout->addWidget(empty);
        empty->show();
        fitTableHeight();
        return;
    } else {
        shown = Body::Rows;
    }
    for (int i = 0; i < orders.size(); ++i) {
        QWidget *row = orderRow(*orders[i], i, bodyBox);
        bodyLayout->addWidget(row);
        row->show();
    }
    fitTableHeight();
}

QWidget *DeliveryDashboardScreen::orderRow(const CourierOrder &order, int index, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("courierRow"));
    row->setProperty("orderId", order.id);
    auto *grid = new QGridLayout(row);
    grid->setContentsMargins(12, 0, 12, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(0);
    grid->setColumnMinimumWidth(0, numberWidth);
    for (int i = 0; i < parts.size(); ++i) {
        grid->setColumnStretch(i + 1, parts[i]);
        grid->setColumnMinimumWidth(i + 1, minimumOf(i + 1));
    }
    auto *ground = new RowGround(index % 2 ? T::rowStripe : T::rowGround, row);
    grid->addWidget(ground, 0, 0, 1, 8);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnMinimumWidth(0, numberWidth + 12);

    // #
    auto *disc = new Kit::Avatar(24, row);
    disc->setObjectName(QStringLiteral("rowNumber"));
    disc->setColors(deskRgb(T::onFill), deskRgb(T::rowDisc));
    disc->setTextStyle(AppTheme::badge.colored(T::onFill));
    disc->setText(QString::number(CourierRules::rowNumber(state.page, index)));
    grid->addWidget(disc, 0, 0, Qt::AlignCenter);

    QVBoxLayout *v = nullptr;
    // RX NO. & DATE
    QWidget *rx = cellColumn(row, &v);
    v->addWidget(new Kit::ElidedLabel(order.prescriptionNumber, AppTheme::smallStrong.colored(T::rxNumber), Kit::Tone::Normal, rx));
    v->addWidget(new Kit::ElidedLabel(order.dateFormatted, AppTheme::smallLabel, Kit::Tone::Muted, rx));
    auto *count = new Kit::ElidedLabel(CourierRules::medicinesText(order.medicinesCount), AppTheme::badge.colored(T::medicines),
                                       Kit::Tone::Normal, rx);
    count->setObjectName(QStringLiteral("medicinesCount"));
    v->addWidget(count);
    grid->addWidget(rx, 0, 1);

    // PATIENT INFO
    QWidget *patient = cellColumn(row, &v);
    v->addWidget(new Kit::ElidedLabel(order.patientName, AppTheme::smallStrong.colored(AppTheme::textPrimary), Kit::Tone::Normal, patient));
    auto *phone = new QHBoxLayout;
    phone->setSpacing(4);
    phone->addWidget(new Kit::Glyph(QStringLiteral("phone"), deskRgb(AppTheme::textMuted), 12, patient));
    phone->addWidget(new Kit::ElidedLabel(order.patientMobile, AppTheme::smallLabel, Kit::Tone::Muted, patient), 1);
    v->addLayout(phone);
    grid->addWidget(patient, 0, 2);

    // DELIVERY SHIPPING ADDRESS
    auto *address = new Kit::Card(row, 6);
    address->setObjectName(QStringLiteral("shippingAddress"));
    address->setColors(deskRgb(AppTheme::white), deskRgb(AppTheme::border));
    address->setRadius(6);
    address->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *ah = new QHBoxLayout;
    ah->setSpacing(4);
    ah->addWidget(new Kit::Glyph(QStringLiteral("location_on"), deskRgb(T::addressPin), 14, address), 0, Qt::AlignTop);
    auto *addressText = new Kit::ElidedLabel(order.shippingAddress, AppTheme::captionBody.colored(AppTheme::textPrimary),
                                             Kit::Tone::Normal, address);
    addressText->setMaxLines(2);
    addressText->setObjectName(QStringLiteral("addressText"));
    ah->addWidget(addressText, 1);
    address->column()->addLayout(ah);
    grid->addWidget(address, 0, 3, Qt::AlignVCenter);

    // PAYMENT INFO
    QWidget *pay = cellColumn(row, &v);
    auto *paid = new Kit::Pill(filled(CourierRules::paymentText(order.paymentStatus),
                                      CourierRules::isPaid(order.paymentStatus) ? T::pillPaid : T::pillUnpaid),
                               pay);
    paid->setObjectName(QStringLiteral("paymentPill"));
    v->addWidget(paid, 0, Qt::AlignLeft);
    auto *amount = new Kit::ElidedLabel(Format::rupeesGrouped(order.totalAmount), AppTheme::smallStrong.colored(AppTheme::textPrimary),
                                        Kit::Tone::Normal, pay);
    amount->setObjectName(QStringLiteral("orderAmount"));
    v->addWidget(amount);
    v->addWidget(new Kit::ElidedLabel(QStringLiteral("Mode: ") + order.paymentMode, AppTheme::smallLabel, Kit::Tone::Muted, pay));
    grid->addWidget(pay, 0, 4);

    // DISPATCH STATUS
    auto *dispatch = new Kit::Pill(filled(CourierRules::dispatchText(order.dispatchStatus), dispatchColor(order.dispatchStatus)), row);
    dispatch->setObjectName(QStringLiteral("dispatchPill"));
    grid->addWidget(dispatch, 0, 5, Qt::AlignLeft | Qt::AlignVCenter);

    // TRACKING DETAILS
    QWidget *track = cellColumn(row, &v);
    track->setObjectName(QStringLiteral("trackingCell"));
    if (!order.trackingNumber.isEmpty()) {
        v->addWidget(new Kit::ElidedLabel(order.courierPartner, AppTheme::captionBody.weighted(700).colored(AppTheme::textPrimary),
                                          Kit::Tone::Normal, track));
        v->addWidget(new Kit::ElidedLabel(order.trackingNumber, AppTheme::smallLabel, Kit::Tone::Muted, track));
    } else {
        auto *none = new QHBoxLayout;
        none->setSpacing(4);
        none->addWidget(new Kit::Glyph(QStringLiteral("remove_circle_outline"), deskRgb(AppTheme::textMuted), 12, track));
        none->addWidget(new Kit::ElidedLabel(QStringLiteral("No Tracking Yet"), AppTheme::smallLabel, Kit::Tone::Muted, track), 1);
        v->addLayout(none);
    }
    grid->addWidget(track, 0, 6);

    // ACTIONS
    auto *actions = new QWidget(row);
    actions->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *ah2 = new QHBoxLayout(actions);
    ah2->setContentsMargins(0, 0, 0, 0);
    ah2->setSpacing(4);
    auto *edit = actionButton(QStringLiteral("edit"), Kit::Button::ButtonTone::Info, QString(), QStringLiteral("Update dispatch"), actions);
    edit->setObjectName(QStringLiteral("editAction"));
    auto *eye = actionButton(QStringLiteral("visibility"), Kit::Button::ButtonTone::Warning, QString(), QStringLiteral("Prescription details"), actions);
    eye->setObjectName(QStringLiteral("detailsAction"));
    auto *slip = actionButton(QStringLiteral("print"), Kit::Button::ButtonTone::Primary, QStringLiteral("Slip"), QStringLiteral("Shipping slip"), actions);
    slip->setObjectName(QStringLiteral("slipAction"));
    ah2->addWidget(edit);
    ah2->addWidget(eye);
    ah2->addWidget(slip);
    ah2->addStretch(1);
    grid->addWidget(actions, 0, 7);
    connect(edit, &QPushButton::clicked, this, [this, index] { openUpdate(index); });
    connect(eye, &QPushButton::clicked, this, [this, index] { (void)openDetails(index); });
    connect(slip, &QPushButton::clicked, this, [this, index] { (void)openSlip(index); });
    return row;
}

namespace {
CourierOrderPtr orderAt(AppContext *ctx, int row)
{
    if (!ctx)
        return {};
    const auto &orders = ctx->store<CourierStore>()->page().value().orders;
    return row >= 0 && row < orders.size() ? orders.at(row) : CourierOrderPtr();
}
} // namespace

void DeliveryDashboardScreen::openUpdate(int row)
{
    if (CourierOrderPtr order = orderAt(context(), row))
        DispatchUpdateDialog::open(context(), order, CourierRules::query(currentFilters()), this);
}

QCoro::Task<> DeliveryDashboardScreen::openDetails(int row)
{
    const CourierOrderPtr order = orderAt(context(), row);
    if (!order)
        co_return;
    QPointer<DeliveryDashboardScreen> self(this);
    QPointer<AppContext> ctx(context());
    QPointer<QWidget> wait = openWaitCard(ctx, QStringLiteral("Loading details..."));
    auto reading = ctx->store<CourierStore>()->fetchPrescriptionDetails(order->id);
    const ReadResult<PrescriptionDetails> details = co_await std::move(reading);
    if (wait)
        OverlayHost::closeDialog(wait);
    if (!self || !ctx)
        co_return;
    if (!details) {
        notify(QStringLiteral("Failed to load details"), Kit::Tone::Error, Kit::Notice::defaultDurationMs);
        co_return;
    }
    PrescriptionDetailsDialog::open(ctx, *details);
}

QCoro::Task<> DeliveryDashboardScreen::openSlip(int row)
{
    const CourierOrderPtr order = orderAt(context(), row);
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
