/*
 * Runs the pharmacy desk: a live queue of pending orders and a detail pane to review, photograph,
 * price and dispense the shown one. arrange moves the two cards between a side-by-side host and a
 * one-column scroll as the width changes. rebuild recomputes the queue, picks the shown order
 * (chosenId while still pending, else the first) and refreshes every widget; it resets mode and
 * photo when the shown order changes. Photos decode off the GUI thread, tagged with photoPane, a
 * counter each switch of order raises, so late results for another order are dropped.
 */
#include "screens/pharmacy/PharmacyOrdersScreen.h"

#include "engine/PluginRegistry.h"
#include "kit/Button.h"
#include "kit/Card.h"
#include "kit/Controls.h"
#include "kit/Divider.h"
#include "kit/EmptyState.h"
#include "kit/Text.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "models/PharmacyRules.h"
#include "platform/FilePicker.h"
#include "platform/PlatformPlugins.h"
#include "providers/ClinicProvider.h"
#include "theme/AppTheme.h"
#include "toolkit/Icons.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/PictureDecoding.h"
#include "widgets/StatusBadge.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

using namespace Qt::StringLiterals;

namespace {

// Logical edge of the attachment thumbnail, in pixels.
constexpr int thumbSize = 40;


// A frameless scroll that only scrolls vertically, used for both arrangements.
QScrollArea *plainScroll(QWidget *parent)
{
    auto *s = new QScrollArea(parent);
    s->setProperty("kitScroll", true);
    s->setFrameShape(QFrame::NoFrame);
    s->setWidgetResizable(true);
    s->setFocusPolicy(Qt::NoFocus);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return s;
}

QString medicineCount(const PrescriptionPtr &rx) { return QString::number(rx->medicines.size()); }

// A photo as a small square with curved corners, at the screen's ratio; null when the file is
// no readable image. Any thread.
QImage roundedThumb(const QString &path, qreal dpr)
{
    // The pixel size is truncated: at a ratio of 1.5 the image is int(60.0) = 60 px with a 12 px
    // corner radius.
    return PictureDecoding::roundedThumbnail(path, int(thumbSize * dpr), 8 * dpr);
}

} // namespace

PharmacyOrdersScreen::PharmacyOrdersScreen(AppContext *ctx, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::top(u"Pharmacy Dashboard"_s, false, false, true), Body::Fixed, parent)
{
    setObjectName(u"PharmacyOrdersScreen"_s);
    setShowsStaleNotice();
    setMaxContentWidth(0);
    setContentMargins(0);

    buildQueueCard();
    buildDetailCard();

    // Host of the side-by-side arrangement: the queue card, then the scrolled detail card.
    wideHost = new QWidget(content());
    wideHost->setObjectName(u"twoPanes"_s);
    // Its panes stand side by side only from twoPanesFrom on, so they never hold a narrower
    // window wide (also while the page waits under another one).
    wideHost->setMinimumWidth(1);
    wideLayout = new QHBoxLayout(wideHost);
    wideLayout->setContentsMargins(20, 20, 20, 20);
    wideLayout->setSpacing(20);
    detailScroll = plainScroll(wideHost);
    auto *holder = new QWidget;
    detailHolderLayout = new QVBoxLayout(holder);
    detailHolderLayout->setContentsMargins(0, 0, 0, 0);
    // The trailing stretch keeps the detail card, which arrange inserts at index 0, at the top of
    // its scroll.
    detailHolderLayout->addStretch(1);
    detailScroll->setWidget(holder);
    wideLayout->addWidget(detailScroll, 1);

    narrowScroll = plainScroll(content());
    narrowScroll->setObjectName(u"oneColumn"_s);
    auto *column = new QWidget;
    narrowLayout = new QVBoxLayout(column);
    narrowLayout->setContentsMargins(16, 16, 16, 16);
    narrowLayout->setSpacing(16);
    // arrange inserts the queue and detail cards at indexes 0 and 1, above this stretch.
    narrowLayout->addStretch(1);
    narrowScroll->setWidget(column);

    contentLayout()->addWidget(wideHost, 1);
    contentLayout()->addWidget(narrowScroll, 1);

    // Every width change re-runs arrange, which returns early unless the arrangement flips.
    connect(this, &Kit::Page::widthChanged, this, [this] { arrange(); });
    if (ClinicProvider *clinic = ctx ? ctx->clinic() : nullptr)
        connect(clinic, &ClinicProvider::changed, this, [this] { rebuild(); });
    twoPanes = false; // so the first arrange places the cards
    // arrange ends with rebuild, so this call also fills the page for the first time.
    arrange();
}

QWidget *PharmacyOrdersScreen::buildQueueCard()
{
    // Built without a parent; arrange reparents the card by adding it to one of the two layouts.
    queueBox = new Kit::Card(nullptr, 16);
    queueBox->setObjectName(u"queueCard"_s);
    queueBox->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new Kit::Glyph(u"local_pharmacy"_s, AppTheme::color(AppTheme::primary), 20, queueBox));
    head->addWidget(new Kit::Text(u"LIVE QUEUE"_s, AppTheme::labelStrong, queueBox));
    head->addStretch(1);
    pending = new Kit::Pill({}, queueBox);
    pending->setObjectName(u"pendingPill"_s);
    head->addWidget(pending);
    queueBox->column()->addLayout(head);
    queueBox->column()->addWidget(new Kit::Divider(Qt::Horizontal, queueBox));

    queueModel = new Kit::RowModel<PrescriptionPtr>([](const PrescriptionPtr &rx) { return rx->id; });
    // The face reads shownKey and twoPanes when it is built, so rebuild sets shownKey before
    // refreshing the rows.
    queueModel->setCard([this](const PrescriptionPtr &rx) {
        const bool shown = rx->id == shownKey;
        Kit::CardFace card;
        card.lines = {{u"#"_s + DisplayText::isolated(rx->prescriptionNumber) + u"  "_s
                           + DisplayText::isolated(rx->patient ? rx->patient->name : QString()),
                       AppTheme::strong},
                      {medicineCount(rx) + u" Medicines • "_s + Format::time12h(rx->date), AppTheme::smallBody, Kit::Tone::Muted}};
        const StatusBadge::Look look = StatusBadge::lookFor(rx->status, false, rx->isOnlineOrder);
        card.sidePill = Kit::PillFace{look.label, AppTheme::color(look.text), AppTheme::color(look.background)};
        // The shown order is tinted with the primary colour, alpha 20 side by side and 13 in one
        // column.
        card.background = shown ? AppTheme::withAlpha(AppTheme::primary, twoPanes ? 20 : 13) : AppTheme::color(AppTheme::surface);
        card.border = AppTheme::color(shown ? AppTheme::primary : AppTheme::border);
        card.borderWidth = shown ? 1.5 : 1;
        card.radius = 12;
        return card;
    });
    queueRows = new Kit::RowList(Kit::RowList::Mode::Cards, queueBox);
    queueRows->setObjectName(u"queueList"_s);
    queueRows->setCardSpacing(8);
    queueRows->setModel(queueModel);
    queueRows->setEmptyState(u"checklist"_s, u"Queue is Empty"_s, u"No pending prescriptions in the queue."_s);
    queueBox->column()->addWidget(queueRows, 1);
    // A tap on any item, the shown one too, picks it afresh; arrow keys move the choice.
    connect(queueRows->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // Resolves the clicked row to its key, the prescription id.
        selectOrder(queueModel->keyAt(index.row()));
    });
    connect(queueRows, &Kit::RowList::selectionChanged, this, [this](const QString &key) {
        const PrescriptionPtr shown = shownOrder();
        // Ignored while rebuild itself syncs the selection, and when the key is already the shown
        // order, so a refresh never resets the mode or photo.
        if (!syncing && !key.isEmpty() && (!shown || shown->id != key))
            selectOrder(key);
    });
    return queueBox;
}

// The chosen order: its head, medicines, bill, payment mode and the dispense button; the
// empty state while none is chosen.
QWidget *PharmacyOrdersScreen::buildDetailCard()
{
    detailBox = new Kit::Card(nullptr, 20);
    detailBox->setObjectName(u"detailCard"_s);

    emptyDetailView = new Kit::EmptyState(u"receipt_long"_s, u"No Prescription Selected"_s,
                                          u"Select a pending prescription order from the Live Queue to review and dispense."_s,
                                          detailBox);
    emptyDetailView->setObjectName(u"emptyDetail"_s);
    detailBox->column()->addWidget(emptyDetailView);

    orderPane = new QWidget(detailBox);
    orderPane->setObjectName(u"orderPane"_s);
    auto *col = new QVBoxLayout(orderPane);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    detailBox->column()->addWidget(orderPane);
    // buildOrderHead, buildMedicinesCard, buildBillBox and buildPaymentModes all parent widgets to
    // orderPane, so they must run after it exists.
    col->addLayout(buildOrderHead());
    col->addWidget(new Kit::Divider(Qt::Horizontal, orderPane));
    col->addWidget(buildMedicinesCard());
    col->addWidget(buildBillBox());
    col->addWidget(new Kit::Text(u"Select Payment Mode"_s, AppTheme::labelStrong, orderPane));
    col->addLayout(buildPaymentModes());

    dispenseBtn = new Kit::Button(u"Confirm & Dispense"_s, Kit::Button::Variant::Filled, Kit::Button::ButtonTone::Primary,
                                  orderPane);
    dispenseBtn->setObjectName(u"dispenseButton"_s);
    dispenseBtn->setIconName(u"check_circle"_s);
    dispenseBtn->setSize(Kit::Button::Size::Large);
    // Pressing the button starts dispense for the order shown at that moment.
    dispenseBtn->setAction([this] { return dispense(); });
    col->addWidget(dispenseBtn);
    return detailBox;
}

QLayout *PharmacyOrdersScreen::buildOrderHead()
{
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    title = new Kit::ElidedLabel({}, AppTheme::mediumHeading, Kit::Tone::Normal, orderPane);
    title->setObjectName(u"orderTitle"_s);
    subtitle = new Kit::ElidedLabel({}, AppTheme::smallBody, Kit::Tone::Muted, orderPane);
    subtitle->setObjectName(u"orderSubtitle"_s);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    head->addLayout(titles, 1);
    // Starts as pending; rebuild sets the shown order's real status.
    badge = new StatusBadge(u"pending"_s, false, false, orderPane);
    badge->setObjectName(u"orderBadge"_s);
    head->addWidget(badge, 0, Qt::AlignTop);
    return head;
}

// The attachment row (a tap attaches or shows the photo), then the medicines.
QWidget *PharmacyOrdersScreen::buildMedicinesCard()
{
    auto *medicines = new Kit::Card(orderPane, 16);
    medicines->setObjectName(u"medicinesCard"_s);
    medicines->setSpacing(10);
    medicines->column()->addWidget(new Kit::Text(u"Prescribed Medicines"_s, AppTheme::cardTitle, medicines));
    medicines->column()->addWidget(new Kit::Divider(Qt::Horizontal, medicines));
    attachArea = new Kit::TapArea(medicines, 8);
    attachArea->setObjectName(u"attachRow"_s);
    attachArea->setLook(Kit::Card::Look::Clear);
    auto *attach = new QHBoxLayout;
    attach->setSpacing(10);
    attachIcon = new QLabel(attachArea);
    attachIcon->setFixedSize(22, 22);
    attach->addWidget(attachIcon);
    attachText = new Kit::Text({}, AppTheme::labelStrong, attachArea);
    attachText->setObjectName(u"attachText"_s);
    attach->addWidget(attachText);
    attach->addStretch(1);
    attachThumb = new QLabel(attachArea);
    attachThumb->setObjectName(u"attachThumb"_s);
    attachThumb->setFixedSize(thumbSize, thumbSize);
    attach->addWidget(attachThumb);
    attachArea->column()->addLayout(attach);
    medicines->column()->addWidget(attachArea);
    // The task of the sheet is started and not awaited.
    connect(attachArea, &Kit::TapArea::clicked, this, [this] { (void)openAttachSheet(); });
    medicines->column()->addWidget(new Kit::Divider(Qt::Horizontal, medicines));
    medicines->column()->addWidget(buildMedicineList(medicines));
    return medicines;
}

QWidget *PharmacyOrdersScreen::buildMedicineList(QWidget *parent)
{
    // Medicine rows are keyed by name, potency, dose and days joined with '|'.
    medicineModel = new Kit::RowModel<PrescribedMedicine>(
        [](const PrescribedMedicine &m) { return m.name + u'|' + m.potency + u'|' + m.dose + u'|' + QString::number(m.days); });
    medicineModel->setCard([](const PrescribedMedicine &m) {
        Kit::CardFace card;
        card.icon = u"medication"_s;
        card.iconColor = AppTheme::color(AppTheme::primary);
        card.lines = {{DisplayText::cleaned(m.name), AppTheme::strong},
                      {u"Potency: "_s + DisplayText::isolated(m.potency) + u" • Dose: "_s + DisplayText::isolated(m.dose),
                       AppTheme::smallBody, Kit::Tone::Muted}};
        card.sidePill = Kit::PillFace::ofTone(QString::number(m.days) + u" Days"_s, Kit::Tone::Info);
        card.border = QColor();
        card.borderWidth = 0;
        return card;
    });
    medicineRows = new Kit::RowList(Kit::RowList::Mode::Cards, parent);
    medicineRows->setObjectName(u"medicineList"_s);
    medicineRows->setSelectable(false);
    medicineRows->setCardSpacing(10);
    medicineRows->setMaxVisibleHeight(100000); // as tall as its lines; the pane scrolls
    medicineRows->setModel(medicineModel);
    medicineRows->setEmptyState(u"medication"_s, u"No medicines on this prescription"_s);
    return medicineRows;
}

QWidget *PharmacyOrdersScreen::buildBillBox()
{
    auto *billBox = new Kit::Card(orderPane, 16);
    billBox->setObjectName(u"billBox"_s);
    billBox->setTone(Kit::Tone::Primary);
    auto *billRow = new QHBoxLayout;
    billRow->addWidget(new Kit::Text(u"Total Bill Amount"_s, AppTheme::title, billBox));
    billRow->addStretch(1);
    bill = new Kit::Text({}, AppTheme::largeHeading, Kit::Tone::Primary, billBox);
    bill->setObjectName(u"billAmount"_s);
    billRow->addWidget(bill);
    billBox->column()->addLayout(billRow);
    return billBox;
}

QLayout *PharmacyOrdersScreen::buildPaymentModes()
{
    auto *chips = new QHBoxLayout;
    chips->setSpacing(10);
    // A label in paymentModes missing from this map gets an empty icon name.
    const QHash<QString, QString> icons{{u"Cash"_s, u"payments"_s}, {u"UPI"_s, u"qr_code"_s}, {u"Card"_s, u"credit_card"_s}};
    for (const QString &label : paymentModes) {
        auto *chip = new Kit::Button(label, Kit::Button::Variant::Outlined, Kit::Button::ButtonTone::Neutral, orderPane);
        chip->setObjectName(u"mode"_s + label);
        chip->setIconName(icons.value(label));
        chip->setSize(Kit::Button::Size::Large);
        chips->addWidget(chip, 1);
        // Chips are keyed by their label, which styleChips compares with the held mode.
        modeChips.insert(label, chip);
        connect(chip, &QPushButton::clicked, this, [this, label] { choosePaymentMode(label); });
    }
    return chips;
}

// Empty without a context or clinic provider; otherwise PharmacyRules::pendingQueue over all
// prescriptions.
QList<PrescriptionPtr> PharmacyOrdersScreen::queue() const
{
    const ClinicProvider *clinic = context() ? context()->clinic() : nullptr;
    return clinic ? PharmacyRules::pendingQueue(clinic->prescriptions()) : QList<PrescriptionPtr>();
}

PrescriptionPtr PharmacyOrdersScreen::shownOrder() const
{
    const QList<PrescriptionPtr> q = queue();
    // The chosen id wins only while that order is still pending. Once it is dispensed or gone, the
    // first queued order is shown, and null is returned when the queue is empty.
    if (!chosenId.isEmpty())
        for (const PrescriptionPtr &rx : q)
            if (rx->id == chosenId)
                return rx;
    return q.isEmpty() ? nullptr : q.first();
}

void PharmacyOrdersScreen::selectOrder(const QString &id)
{
    // Choosing an order, the shown one included, resets its mode to Cash and drops any photo.
    // Raising photoPane makes a decode still running for the previous pick land nowhere.
    chosenId = id;
    mode = u"Cash"_s;
    imagePath.clear();
    thumbnail = QPixmap();
    ++photoPane;
    rebuild();
}

void PharmacyOrdersScreen::choosePaymentMode(const QString &label)
{
    // An unknown label keeps the current mode; the chips are restyled either way.
    if (paymentModes.contains(label))
        mode = label;
    styleChips();
}

QCoro::Task<bool> PharmacyOrdersScreen::attachImage(QString path)
{
    QPointer<PharmacyOrdersScreen> self(this);
    // The ratio and the pane are read before the decode, since the await may outlast a window move
    // or a change of order.
    const qreal dpr = devicePixelRatioF();
    const quint64 pane = photoPane;
    // Counts decodes in flight per pane, so showAttachment says "Preparing the photo…" only for
    // the current order.
    ++preparingPhotos[pane];
    showAttachment();
    // Decoding and rounding run on the thread pool; path and ratio are captured by value.
    auto making = QtConcurrent::run([path, dpr] { return roundedThumb(path, dpr); });
    const QImage image = co_await std::move(making);
    // If the page was destroyed during the decode, false is returned without touching any member.
    if (!self)
        co_return false;
    // The entry is removed at zero, so showAttachment stops reporting a photo in preparation.
    if (--preparingPhotos[pane] <= 0)
        preparingPhotos.remove(pane);
    // A decoded photo is kept only if the same order is still shown. The return value reports only
    // whether the file decoded, so a photo for an order since switched away still returns true.
    if (!image.isNull() && pane == photoPane) {
        imagePath = path;
        thumbnail = QPixmap::fromImage(image);
        // With the ratio set, a 60 px image at a ratio of 1.5 shows at the 40 px logical size.
        thumbnail.setDevicePixelRatio(dpr);
    }
    showAttachment();
    co_return !image.isNull();
}

QCoro::Task<> PharmacyOrdersScreen::openAttachSheet()
{
    QPointer<PharmacyOrdersScreen> self(this);
    OverlayHost *host = context() ? context()->overlays() : nullptr;
    // Without an overlay host no sheet can be shown, so nothing happens.
    if (!host)
        co_return;
    auto *sheet = new QWidget;
    sheet->setObjectName(u"attachSheet"_s);
    auto *col = new QVBoxLayout(sheet);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(8);
    col->addWidget(new Kit::Text(u"Attach Prescription Image"_s, AppTheme::dialogTitle, sheet));
    auto *gallery = new Kit::TapArea(sheet, 12);
    gallery->setObjectName(u"chooseFromGallery"_s);
    gallery->setLook(Kit::Card::Look::Clear);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new Kit::Glyph(u"photo_library"_s, AppTheme::color(AppTheme::secondary), 22, gallery));
    row->addWidget(new Kit::Text(u"Choose from Gallery"_s, AppTheme::body, gallery));
    row->addStretch(1);
    gallery->column()->addLayout(row);
    col->addWidget(gallery);
    // The one option closes the sheet with the answer "gallery"; dismissing it yields no answer.
    connect(gallery, &Kit::TapArea::clicked, sheet, [sheet] { OverlayHost::closeDialog(sheet, QString(u"gallery"_s)); });

    auto shown = host->showBottomSheet<QString>(sheet);
    const std::optional<QString> choice = co_await std::move(shown);
    // A destroyed page or a dismissed sheet ends here.
    if (!self || !choice)
        co_return;
    PluginRegistry *plugins = context() ? context()->plugins() : nullptr;
    auto *picker = plugins ? plugins->get<FilePicker>(PluginNames::filePicker) : nullptr;
    // The file picker is looked up as a plugin; when none is registered, an error notice is shown
    // instead.
    if (!picker) {
        notify(u"Choosing a photo is not available here."_s, Kit::Tone::Error);
        co_return;
    }
    picker->pickFiles(window(), u"Attach Prescription Image"_s, u"Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"_s, false,
                      [self](const QStringList &paths) {
                          // The page may have gone while the picker was open; an empty pick does
                          // nothing.
                          if (!self || paths.isEmpty())
                              return;
                          // The callback returns at once, so an immediately invoked coroutine
                          // takes the page pointer and the first path by value, keeping them alive
                          // across the await. desk was checked just before the call; it is checked
                          // again after the await.
                          [](QPointer<PharmacyOrdersScreen> desk, QString path) -> QCoro::Task<> {
                              auto attaching = desk->attachImage(path);
                              const bool attached = co_await std::move(attaching);
                              if (desk && !attached)
                                  desk->notify(u"That file could not be read as an image."_s, Kit::Tone::Error);
                          }(self, paths.first());
                      });
}

QCoro::Task<> PharmacyOrdersScreen::dispense()
{
    QPointer<PharmacyOrdersScreen> self(this);
    ClinicProvider *clinic = context() ? context()->clinic() : nullptr;
    const PrescriptionPtr order = shownOrder();
    // With no clinic provider or no shown order there is nothing to dispense.
    if (!clinic || !order)
        co_return;
    // Paid and charged come from this one record: the provider looks it up by the same id.
    const QString id = order->id;
    // A refresh may show another order by the time the answer comes: the outcome names its own.
    const QString named = u"Order #"_s + DisplayText::isolated(order->prescriptionNumber) + u": "_s;
    // Mode and amount are copied before the await, so a change of chip while waiting does not
    // alter this request; the whole bill is sent as paid.
    const QString chosenMode = mode;
    const double paid = order->totalAmount;
    auto task = clinic->dispenseOrder(id, chosenMode, paid);
    const WriteResult result = co_await std::move(task);
    // If the page was destroyed while the write ran, nothing more happens.
    if (!self)
        co_return;
    if (result.accepted) {
        // Another order tapped meanwhile stays chosen.
        if (chosenId == id)
            chosenId.clear();
        // The dispensed order leaves the pending queue, so rebuild shows the chosen or first
        // remaining one.
        rebuild();
        // Notices only appear while the page is visible. A message from the result takes
        // precedence; otherwise the text depends on whether a WhatsApp message was sent.
        if (isVisible())
            notify(named + DisplayText::isolated(result.messageOr(result.whatsAppSent() ? dispensedText : dispensedQuietText)),
                   Kit::Tone::Success);
    } else {
        // A rejected write still rebuilds, so the pane reflects whatever the provider now holds.
        rebuild();
        if (isVisible())
            notify(named + DisplayText::isolated(result.messageOr(dispenseFailedText)), Kit::Tone::Error);
    }
}

void PharmacyOrdersScreen::rebuild()
{
    const QList<PrescriptionPtr> q = queue();
    // The pill counts every pending order, in the Error tone.
    pending->setFace(Kit::PillFace::ofTone(QString::number(q.size()) + u" Pending"_s, Kit::Tone::Error));
    const PrescriptionPtr shown = shownOrder();
    const QString nowShown = shown ? shown->id : QString();
    // Nothing is reset on the first fill, when shownKey is empty. For example, with shownKey "A",
    // after A is dispensed and the queue becomes [B], the mode returns to the first payment mode,
    // the photo is cleared and photoPane is raised.
    if (nowShown != shownKey && !shownKey.isEmpty()) {
        // Another order took the pane (the last one dispensed, a refresh): its payment is chosen
        // afresh, and the photo attached was the other order's.
        mode = paymentModes.first();
        imagePath.clear();
        thumbnail = QPixmap();
        ++photoPane;
    }
    shownKey = nowShown;
    // syncing brackets the row refresh and the selection sync, so the selectionChanged they cause
    // does not call selectOrder.
    syncing = true;
    queueModel->setRows(q);
    syncSelection();
    syncing = false;

    // Exactly one of the order pane and the empty state is visible.
    orderPane->setVisible(bool(shown));
    emptyDetailView->setVisible(!shown);
    if (shown) {
        title->setText(u"Dispense Order #"_s + DisplayText::isolated(shown->prescriptionNumber));
        subtitle->setText(u"Patient: "_s + DisplayText::isolated(shown->patient ? shown->patient->name : QString()) + u" • "_s
                          + Format::dateDdMmmYyyy(shown->date));
        badge->setStatus(shown->status, false, shown->isOnlineOrder);
        QList<PrescribedMedicine> lines = shown->medicines;
        medicineModel->setRows(lines);
        // The bill is shown grouped with a "₹ " prefix.
        bill->setText(Format::rupeesGrouped(shown->totalAmount, u"₹ "_s));
    } else {
        // With no order shown, the medicine list is emptied so no stale lines remain.
        medicineModel->setRows({});
    }
    // The attachment row and chips are refreshed on every rebuild, since mode and photo may have
    // been reset above.
    showAttachment();
    styleChips();
}

void PharmacyOrdersScreen::syncSelection()
{
    // Selects the shown order's row, or clears the selection when the queue is empty.
    if (!shownKey.isEmpty())
        queueRows->selectKey(shownKey);
    else
        queueRows->view()->clearSelection();
}

void PharmacyOrdersScreen::styleChips()
{
    for (auto it = modeChips.cbegin(); it != modeChips.cend(); ++it) {
        // The chip for the held mode is filled in primary and the rest are outlined neutral; a
        // mode matching no chip leaves every chip outlined.
        const bool on = it.key() == mode;
        it.value()->setVariant(on ? Kit::Button::Variant::Filled : Kit::Button::Variant::Outlined);
        it.value()->setButtonTone(on ? Kit::Button::ButtonTone::Primary : Kit::Button::ButtonTone::Neutral);
    }
}

void PharmacyOrdersScreen::showAttachment()
{
    // Counts as attached only when both a path and a decoded thumbnail are held.
    const bool attached = !imagePath.isEmpty() && !thumbnail.isNull();
    attachIcon->setPixmap(Icons::pixmap(attached ? u"check_circle"_s : u"add_a_photo"_s,
                                        AppTheme::color(attached ? AppTheme::primary : AppTheme::secondary), 22));
    // A decode in flight for the current pane takes precedence over the attached text.
    attachText->setText(preparingPhotos.contains(photoPane) ? u"Preparing the photo…"_s
                        : attached         ? u"Prescription Attached"_s
                                           : u"Attach Prescription"_s);
    attachThumb->setPixmap(attached ? thumbnail : QPixmap());
    attachThumb->setVisible(attached);
}

void PharmacyOrdersScreen::arrange()
{
    // Side by side from twoPanesFrom pixels of width up, one column below that.
    const bool wide = width() >= twoPanesFrom;
    // Returns early when the arrangement is unchanged. On the first call the cards have no parent
    // yet, so they are always placed.
    if (wide == twoPanes && queueBox->parent())
        return;
    twoPanes = wide;
    if (wide) {
        narrowLayout->removeWidget(queueBox);
        narrowLayout->removeWidget(detailBox);
        wideLayout->insertWidget(0, queueBox);
        detailHolderLayout->insertWidget(0, detailBox);
        // The queue gets a fixed width beside the detail. Its fixed narrow height is lifted by
        // resetting the minimum and maximum, which setFixedHeight had set.
        queueBox->setFixedWidth(queueWidth);
        queueRows->setMinimumHeight(0);
        queueRows->setMaximumHeight(QWIDGETSIZE_MAX);
        queueRows->setMaxVisibleHeight(0);
    } else {
        wideLayout->removeWidget(queueBox);
        detailHolderLayout->removeWidget(detailBox);
        narrowLayout->insertWidget(0, queueBox);
        narrowLayout->insertWidget(1, detailBox);
        // Undoes the fixed wide width, which setFixedWidth had set as both minimum and maximum.
        queueBox->setMinimumWidth(0);
        queueBox->setMaximumWidth(QWIDGETSIZE_MAX);
        queueRows->setMaxVisibleHeight(narrowQueueHeight);
        // In one column the queue has a fixed height above the detail card.
        queueRows->setFixedHeight(narrowQueueHeight);
    }
    wideHost->setVisible(wide);
    narrowScroll->setVisible(!wide);
    // The highlight's tint differs between the two arrangements.
    rebuild();
}

// Read-backs of the shown text of the bill, the header and the attachment row.
QString PharmacyOrdersScreen::billText() const { return bill->text(); }
QString PharmacyOrdersScreen::headerTitle() const { return title->text(); }
QString PharmacyOrdersScreen::headerLine() const { return subtitle->text(); }
QString PharmacyOrdersScreen::attachLabel() const { return attachText->text(); }
