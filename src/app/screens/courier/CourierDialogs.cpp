/*
 * Builds the courier desk's modal sheets on one shared frame. CourierSheet is a rounded card with
 * a coloured title bar (filled by setBar), a scrolling body and a footer of buttons that turns
 * vertical when the buttons no longer fit on one line. DispatchUpdateDialog copies the order into
 * a working draft, keeps that draft in step with each control, and on save sends the draft's
 * values to the courier store, closing only when the write succeeds. PrescriptionDetailsDialog
 * lists the current order's medicines and earlier prescriptions; ShippingSlipDialog draws a label
 * card that can be printed or saved as a PDF. Every open function shows nothing when the context
 * or its overlay host is missing, and openWaitCard shows a bare loading card.
 */
#include "screens/courier/CourierDialogs.h"

#include "AppContext.h"
#include "documents/DocumentSaving.h"
#include "documents/PrescriptionPdf.h"
#include "documents/ShippingLabelPdf.h"
#include "engine/PluginRegistry.h"
#include "kit/Button.h"
#include "kit/Card.h"
#include "kit/Controls.h"
#include "kit/Divider.h"
#include "kit/FormField.h"
#include "kit/Notice.h"
#include "kit/SectionState.h"
#include "kit/SheetHeader.h"
#include "kit/Text.h"
#include "models/DisplayText.h"
#include "platform/DirectoryService.h"
#include "platform/PlatformPlugins.h"
#include "platform/PrintingService.h"
#include "providers/CourierStore.h"
#include "screens/shared/ScreenPage.h"
#include "theme/ScreenTheme.h"
#include "toolkit/Icons.h"
#include "toolkit/OverlayHost.h"
#include "screens/shared/Printing.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

namespace CourierHue = ScreenTheme::Courier;

Kit::Text *sheetCaption(const QString &text, QWidget *parent) { return new Kit::Text(text, AppTheme::caption, Kit::Tone::Muted, parent); }

// A hint in the very light grey the dialog's fields use.
void lightHint(QWidget *edit)
{
    // Only the placeholder colour of a copied palette changes; the typed text keeps its normal
    // colour.
    QPalette pal = edit->palette();
    pal.setColor(QPalette::PlaceholderText, AppTheme::color(CourierHue::hint));
    edit->setPalette(pal);
}

// A box of the label card: its fill, border and a column.
Kit::Card *labelBox(QWidget *parent, QRgb ground, QRgb border, int padding = 10)
{
    // A rounded (6 px) box with tight 4 px spacing; the padding defaults to 10 px, and the
    // recipient box asks for 12 px.
    auto *b = new Kit::Card(parent, padding);
    b->setColors(AppTheme::color(ground), AppTheme::color(border));
    b->setRadius(6);
    b->setSpacing(4);
    return b;
}

// A dark chip with white bold text (the prescription number, the fragile mark).
Kit::Card *labelChip(const QString &text, QRgb ground, QWidget *parent, const QString &icon = {}, QRgb iconColor = 0)
{
    auto *b = new Kit::Card(parent, 0);
    b->setPadding(8, 4);
    // An invalid QColor is passed as the border, so the chip has only its fill.
    b->setColors(AppTheme::color(ground), QColor());
    b->setRadius(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    // The icon appears only when one is given, as for the fragile mark; the number chip is text
    // alone.
    if (!icon.isEmpty())
        row->addWidget(new Kit::Glyph(icon, AppTheme::color(iconColor), 12, b));
    row->addWidget(new Kit::Text(text, AppTheme::badge.colored(CourierHue::onFill), b));
    b->column()->addLayout(row);
    // Maximum horizontal policy keeps the chip as wide as its text instead of stretching across
    // the row.
    b->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return b;
}

} // namespace

// ---- the frame ----

CourierSheet::CourierSheet(int width, QWidget *parent) : QWidget(parent), preferredWidth(width)
{
    // The sheet never grows wider than the width it asks for in sizeHint.
    setMaximumWidth(width);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    frame = new Kit::Card(this, 0);
    frame->setSpacing(0);
    frame->setRadius(12);
    outer->addWidget(frame);

    // Empty until setBar puts the title bar in it; heightForWidth measures it either way.
    barBox = new QWidget(frame);
    frame->column()->addWidget(barBox);

    auto *scroll = new QScrollArea(frame);
    // The body follows the viewport's width, and with the horizontal bar off, wide content has to
    // wrap instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setProperty("kitScroll", true);
    // No Tab stop of its own (it would show no ring); it still follows the focus down.
    scroll->setFocusPolicy(Qt::NoFocus);
    bodyWidget = new QWidget(scroll);
    bodyColumn = new QVBoxLayout(bodyWidget);
    bodyColumn->setContentsMargins(20, 18, 20, 12);
    bodyColumn->setSpacing(14);
    scroll->setWidget(bodyWidget);
    // Stretch 1 goes to the scroll area alone, so the bar and the footer keep their heights and
    // the body takes what is left.
    frame->column()->addWidget(scroll, 1);

    foot = new QWidget(frame);
    footerRow = new QHBoxLayout(foot);
    footerRow->setContentsMargins(20, 10, 20, 16);
    footerRow->setSpacing(10);
    // This stretch is the footer's first item, so the buttons that subclasses add later sit at the
    // right end.
    footerRow->addStretch(1);
    frame->column()->addWidget(foot);
}

// The buttons stand one under another where one line cannot hold them whole (set after
// the layout pass that resized the sheet).
void CourierSheet::resizeEvent(QResizeEvent *event)
{
    // Adds up the widths of the visible buttons only; the stretch item has no widget, so it is
    // skipped.
    QWidget::resizeEvent(event);
    const QMargins m = footerRow->contentsMargins();
    int needed = m.left() + m.right();
    int buttons = 0;
    for (int i = 0; i < footerRow->count(); ++i) {
        if (QWidget *w = footerRow->itemAt(i)->widget(); w && !w->isHidden()) {
            needed += w->sizeHint().width();
            ++buttons;
        }
    }
    // For example, buttons 90 and 140 px wide with 20 px margins and 10 px spacing need 280 px; a
    // sheet 260 px wide then stacks them.
    needed += footerRow->spacing() * qMax(0, buttons - 1);
    const auto direction = needed > width() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // A call is queued only when the direction really changes, so repeated resizes at the same
    // width queue nothing.
    if (footerRow->direction() != direction)
        QMetaObject::invokeMethod(this, [this, direction] { footerRow->setDirection(direction); }, Qt::QueuedConnection);
}

QSize CourierSheet::sizeHint() const { return QSize(preferredWidth, heightForWidth(preferredWidth)); }

// The whole body at that width: a window with room shows it without a scroll bar, and
// only a short one scrolls it.
int CourierSheet::heightForWidth(int width) const
{
    // Uses the widget's height for that width when it has one and it is not negative; otherwise
    // falls back to its size hint.
    const auto heightOf = [](const QWidget *w, int at) {
        const int h = w->hasHeightForWidth() ? w->heightForWidth(at) : -1;
        return h >= 0 ? h : w->sizeHint().height();
    };
    // The frame's own margins and its column's margins are both taken off the width, so the parts
    // are measured at the width they really get.
    const QMargins around = frame->column()->contentsMargins() + frame->contentsMargins();
    const int inner = width - around.left() - around.right();
    return heightOf(barBox, inner) + heightOf(bodyWidget, inner) + heightOf(foot, inner) + around.top() + around.bottom();
}

void CourierSheet::setBar(const QString &icon, const QString &title, QRgb ground, QRgb ink)
{
    // Only the top corners are rounded (12, 12, 0, 0), so the bar meets the body below it with a
    // straight edge.
    auto *bar = new Kit::Card(barBox, 0);
    bar->setPadding(16, 12);
    bar->setColors(AppTheme::color(ground), QColor());
    bar->setRadii(12, 12, 0, 0);
    auto *header = new Kit::SheetHeader(title, bar);
    header->setObjectName(QStringLiteral("sheetHeader"));
    header->setTitleStyle(AppTheme::cardTitle.colored(ink));
    header->setIcon(icon, AppTheme::color(ink), 22);
    // The close button's icon is redrawn in the bar's ink colour, so it shows against the bar's
    // fill.
    header->closeButton()->setIcon(Icons::icon(QStringLiteral("close"), AppTheme::color(ink), 22));
    bar->column()->addWidget(header);
    // The bar goes into barBox, which was made in the constructor, so it stays above the scrolling
    // body.
    auto *l = new QVBoxLayout(barBox);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(bar);
}

// ---- the dispatch update ----

DispatchUpdateDialog::DispatchUpdateDialog(AppContext *ctx, CourierOrderPtr row, CourierRules::PageQuery reload, Kit::Page *desk)
    : CourierSheet(520), context(ctx), deskPage(desk), order(std::move(row)), reloadQuery(std::move(reload))
{
    setObjectName(QStringLiteral("dispatchUpdateDialog"));
    // Every control edits this draft and never the order itself; Cancel leaves the order as it
    // was.
    working = CourierRules::Draft::of(*order);
    setBar(QStringLiteral("local_shipping"),
           QStringLiteral("Update Courier: ") + DisplayText::isolated(order->prescriptionNumber) + QStringLiteral(" (")
               + DisplayText::isolated(order->patientName) + QStringLiteral(")"),
           CourierHue::updateBar, CourierHue::updateBarInk);
    // Sections go into the body in display order: status, partner and tracking, payment status,
    // payment mode, notes, the note card, then the error line.
    bodyLayout()->addWidget(buildDispatchChoice());
    bodyLayout()->addLayout(buildTrackingFields());
    bodyLayout()->addWidget(buildPaymentChoice());
    bodyLayout()->addWidget(buildModeChoice());

    notes = new QPlainTextEdit(body());
    notes->setObjectName(QStringLiteral("notesEdit"));
    notes->setPlaceholderText(QStringLiteral("e.g. Handed over to the Delhivery pickup executive at 4 PM"));
    notes->setPlainText(working.courierNotes);
    // A fixed 64 px box; Tab moves the focus on to the next control instead of inserting a tab
    // character.
    notes->setFixedHeight(64);
    notes->setTabChangesFocus(true);
    lightHint(notes);
    // Each change copies the whole text into the draft, so the draft always holds what the box
    // shows.
    connect(notes, &QPlainTextEdit::textChanged, this, [this] { working.courierNotes = notes->toPlainText(); });
    bodyLayout()->addWidget(new Kit::FormField(QStringLiteral("Courier Dispatch Notes"), notes, body()));
    bodyLayout()->addWidget(buildWhatsAppNote());

    // Hidden until a save fails; runSave fills it in and shows it.
    error = Kit::Text::wrapped(QString(), AppTheme::smallBody, Kit::Tone::Error, body());
    error->setObjectName(QStringLiteral("updateError"));
    error->hide();
    bodyLayout()->addWidget(error);
    buildButtons();
    // Runs last so the payment mode row starts shown or hidden to match the draft's payment
    // status.
    showPaymentMode();
}

QWidget *DispatchUpdateDialog::buildDispatchChoice()
{
    dispatch = new QComboBox(body());
    dispatch->setObjectName(QStringLiteral("dispatchChoice"));
    // The colours and icons are read by the same index as dispatchChoices, so their order has to
    // match the choices.
    const QList<QRgb> dispatchColors = {CourierHue::pending, CourierHue::choicePacking, CourierHue::choiceDispatched, CourierHue::delivered, CourierHue::cod};
    const QStringList dispatchIcons = {QStringLiteral("circle"), QStringLiteral("inventory_2"), QStringLiteral("local_shipping"),
                                       QStringLiteral("check_box"), QStringLiteral("cancel")};
    const auto &choices = CourierRules::dispatchChoices();
    for (int i = 0; i < choices.size(); ++i)
        dispatch->addItem(Icons::icon(dispatchIcons.at(i), AppTheme::color(dispatchColors.at(i)), 16), choices.at(i).label, choices.at(i).value);
    dispatch->setPlaceholderText(QStringLiteral("Choose a status"));
    // findData gives -1 when the draft's status is not among the choices, which leaves the
    // placeholder showing.
    dispatch->setCurrentIndex(dispatch->findData(working.dispatchStatus)); // -1: none shown as chosen
    // activated fires only when the user picks an item, not on setCurrentIndex; a choice with
    // empty data leaves the draft unchanged.
    connect(dispatch, &QComboBox::activated, this, [this](int index) {
        if (const QString v = dispatch->itemData(index).toString(); !v.isEmpty())
            working.dispatchStatus = v;
    });
    return new Kit::FormField(QStringLiteral("Dispatch Status"), dispatch, body());
}

// The courier partner and the tracking number, side by side.
QLayout *DispatchUpdateDialog::buildTrackingFields()
{
    auto *pair = new QHBoxLayout;
    pair->setSpacing(12);
    partner = new Kit::FormField(QStringLiteral("Courier Partner"), QStringLiteral("e.g. Delhivery, Blue Dart"), body());
    partner->setObjectName(QStringLiteral("partnerField"));
    partner->setText(working.courierPartner);
    lightHint(partner->lineEdit());
    tracking = new Kit::FormField(QStringLiteral("Tracking / Docket No."), QStringLiteral("e.g. DEL123456789"), body());
    tracking->setObjectName(QStringLiteral("trackingField"));
    tracking->setText(working.trackingNumber);
    lightHint(tracking->lineEdit());
    // textEdited fires only for the user's own typing, so the setText calls above do not write
    // back into the draft.
    connect(partner->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &t) { working.courierPartner = t; });
    connect(tracking->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &t) { working.trackingNumber = t; });
    pair->addWidget(partner, 1);
    pair->addWidget(tracking, 1);
    return pair;
}

QWidget *DispatchUpdateDialog::buildPaymentChoice()
{
    payment = new QComboBox(body());
    payment->setObjectName(QStringLiteral("paymentChoice"));
    const QList<QRgb> paymentColors = {CourierHue::pillUnpaid, CourierHue::pillPaid};
    for (int i = 0; i < CourierRules::paymentChoices().size(); ++i) {
        const auto &choice = CourierRules::paymentChoices().at(i);
        payment->addItem(Icons::icon(QStringLiteral("circle"), AppTheme::color(paymentColors.at(i)), 12), choice.label, choice.value);
    }
    // As with the status, an unknown payment status selects nothing.
    payment->setCurrentIndex(payment->findData(working.paymentStatus));
    connect(payment, &QComboBox::activated, this, [this](int index) {
        if (const QString v = payment->itemData(index).toString(); !v.isEmpty())
            working.paymentStatus = v;
        // Runs after every pick, even one with empty data, so the mode row always matches the
        // draft.
        showPaymentMode();
    });
    return new Kit::FormField(QStringLiteral("Payment Status"), payment, body());
}

// Shown only where the payment status asks for a mode (showPaymentMode()).
QWidget *DispatchUpdateDialog::buildModeChoice()
{
    mode = new QComboBox(body());
    mode->setObjectName(QStringLiteral("modeChoice"));
    mode->addItems(CourierRules::paymentModes());
    // indexOf gives -1 when the draft's mode is not in the list, and then no mode shows as chosen.
    mode->setCurrentIndex(int(CourierRules::paymentModes().indexOf(working.paymentMode)));
    connect(mode, &QComboBox::activated, this, [this](int index) {
        if (const QString v = mode->itemText(index); !v.isEmpty())
            working.paymentMode = v;
    });
    modeField = new Kit::FormField(QStringLiteral("Payment Mode"), mode, body());
    modeField->setObjectName(QStringLiteral("modeRow"));
    return modeField;
}

QWidget *DispatchUpdateDialog::buildWhatsAppNote()
{
    auto *note = new Kit::Card(body(), 12);
    note->setObjectName(QStringLiteral("whatsAppNote"));
    note->setColors(AppTheme::color(CourierHue::whatsAppNote), QColor());
    auto *nh = new QHBoxLayout;
    nh->setSpacing(10);
    nh->addWidget(new Kit::Glyph(QStringLiteral("chat"), AppTheme::color(CourierHue::whatsAppNoteInk), 18, note), 0, Qt::AlignTop);
    auto *noteText = Kit::Text::wrapped(QString(), AppTheme::smallBody.colored(CourierHue::whatsAppNoteInk), note);
    noteText->setTextFormat(Qt::RichText);
    // Rich text, so the status name in the note shows in bold.
    noteText->setText(QStringLiteral("Updating status to <b>Dispatched</b> will automatically send a WhatsApp tracking alert to the patient!"));
    nh->addWidget(noteText, 1);
    note->column()->addLayout(nh);
    return note;
}

// Cancel, and the save that keeps the dialog open until the server takes the update.
void DispatchUpdateDialog::buildButtons()
{
    cancel = new Kit::Button(QStringLiteral("Cancel"), Kit::Button::Variant::Text, Kit::Button::ButtonTone::Muted, this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, [this] { OverlayHost::closeDialog(this); });
    save = new Kit::Button(QStringLiteral("Update & Save"), Kit::Button::Variant::Filled, Kit::Button::ButtonTone::Attention, this);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setDefault(true);
    // The draft's values are taken when the button is pressed, so edits made while the save is
    // running do not go into this write.
    save->setAction([this]() -> QCoro::Task<> {
        error->hide();
        // runSave is given guarded pointers and copies instead of this, because the dialog can be
        // closed before the write ends.
        return runSave(QPointer<DispatchUpdateDialog>(this), context, deskPage, order->id, CourierRules::updateValues(working),
                       reloadQuery);
    });
    footer()->addWidget(cancel);
    footer()->addWidget(save);
}

QWidget *DispatchUpdateDialog::modeRow() const { return modeField; }
QLineEdit *DispatchUpdateDialog::partnerEdit() const { return partner->lineEdit(); }
QLineEdit *DispatchUpdateDialog::trackingEdit() const { return tracking->lineEdit(); }

void DispatchUpdateDialog::showPaymentMode()
{
    // The row shows only when the draft's payment status calls for a mode, and then it selects the
    // mode the draft holds.
    modeField->setVisible(working.showsPaymentMode());
    if (working.showsPaymentMode())
        mode->setCurrentIndex(int(CourierRules::paymentModes().indexOf(working.paymentMode)));
    // Showing or hiding the row changes the sheet's height, so the layout is asked to measure it
    // again.
    updateGeometry();
}

DispatchUpdateDialog *DispatchUpdateDialog::open(AppContext *ctx, CourierOrderPtr order, CourierRules::PageQuery reload,
                                                 Kit::Page *desk)
{
    // Without an order there is nothing to edit, so nothing is shown and the caller gets nullptr.
    if (!ctx || !ctx->overlays() || !order)
        return nullptr;
    // The order, the reload query and the desk are handed to the dialog; the dialog is then shown
    // with no value expected back.
    auto *dialog = new DispatchUpdateDialog(ctx, std::move(order), std::move(reload), desk);
    (void)ctx->overlays()->showDialog<bool>(dialog, true);
    return dialog;
}

QCoro::Task<> DispatchUpdateDialog::runSave(QPointer<DispatchUpdateDialog> self, QPointer<AppContext> ctx, QPointer<Kit::Page> desk,
                                            QString orderId, CourierRules::UpdateValues values, CourierRules::PageQuery reload)
{
    // Without a context there is no store to write to, and the save ends at once.
    if (!ctx)
        co_return;
    QPointer<CourierStore> store(ctx->store<CourierStore>());
    auto writing = store->updateStatus(orderId, values, reload);
    // While this waits, the dialog or the desk page can close; the QPointers show which of them
    // are still there.
    const WriteResult result = co_await std::move(writing);
    // Success is judged by CourierStore::isSuccess alone; any other result goes to the failure
    // path below.
    const bool saved = CourierStore::isSuccess(result);
    if (saved) {
        // Closed meanwhile: the reload shows the change; nothing more to say.
        if (self) {
            // The dialog closes on success, and the desk shows the server's message, or savedText
            // when there is none.
            OverlayHost::closeDialog(self);
            if (desk)
                desk->notify(DisplayText::cleaned(result.messageOr(savedText)), Kit::Tone::Success, Kit::Notice::defaultDurationMs);
        }
        co_return;
    }
    // A lost answer says what the page read back found (the rows show it too).
    const QString said = outcomeText(result, {}, failedText);
    if (self) {
        // The message stays inside the open dialog, so the user can change the fields and save
        // again.
        self->error->setText(said);
        self->error->show();
        self->updateGeometry();
    } else if (desk) {
        // The dialog was closed while it saved: a failure still reaches the user.
        desk->notify(said, Kit::Tone::Error, Kit::Notice::defaultDurationMs);
    }
}

// ---- the details ----

PrescriptionDetailsDialog::PrescriptionDetailsDialog(const PrescriptionDetails &details, QWidget *parent) : CourierSheet(600, parent)
{
    setObjectName(QStringLiteral("prescriptionDetailsDialog"));
    setBar(QStringLiteral("assignment"),
           QStringLiteral("Prescription Details - ") + DisplayText::isolated(details.current.prescriptionNumber), CourierHue::detailsBar,
           CourierHue::onFill);
    // Lists the current order's medicines, then a divider and the patient's earlier prescriptions,
    // one card each.
    auto *current = new Kit::Text(QStringLiteral("Current Order"), AppTheme::title.weighted(700), body());
    bodyLayout()->addWidget(current);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(8);
    for (const DetailMedicine &m : details.current.medicines) {
        // Current medicines use a "- " prefix; the history cards use "• ".
        auto *line = Kit::Text::wrapped(CourierRules::medicineLine(m, QStringLiteral("- ")), AppTheme::body, body());
        line->setObjectName(QStringLiteral("currentMedicine"));
        lines->addWidget(line);
    }
    bodyLayout()->addLayout(lines);
    bodyLayout()->addWidget(new Kit::Divider(Qt::Horizontal, body()));
    bodyLayout()->addWidget(new Kit::Text(QStringLiteral("Patient History"), AppTheme::title.weighted(700), body()));
    // The "no history" line shows only for an empty history; the loop below then adds no cards.
    if (details.history.isEmpty()) {
        auto *none = new Kit::Text(QStringLiteral("No previous history found."), AppTheme::body, Kit::Tone::Muted, body());
        none->setObjectName(QStringLiteral("noHistory"));
        bodyLayout()->addWidget(none);
    }
    for (const DetailPrescription &p : details.history) {
        auto *card = new Kit::Card(body(), 12);
        card->setObjectName(QStringLiteral("historyCard"));
        card->setColors(AppTheme::color(CourierHue::historyCard), QColor());
        card->setSpacing(4);
        card->column()->addWidget(Kit::Text::wrapped(CourierRules::historyHeading(p), AppTheme::strong, card));
        for (const DetailMedicine &m : p.medicines)
            card->column()->addWidget(Kit::Text::wrapped(CourierRules::medicineLine(m, QStringLiteral("• ")), AppTheme::smallBody, card));
        bodyLayout()->addWidget(card);
    }
    // The stretch keeps short content at the top of the body.
    bodyLayout()->addStretch(1);
    auto *closeButton = new Kit::Button(QStringLiteral("Close"), Kit::Button::Variant::Text, Kit::Button::ButtonTone::Neutral, this);
    connect(closeButton, &QPushButton::clicked, this, [this] { OverlayHost::closeDialog(this); });
    footer()->addWidget(closeButton);
}

void PrescriptionDetailsDialog::open(AppContext *ctx, const PrescriptionDetails &details)
{
    if (!ctx || !ctx->overlays())
        return;
    // The height is capped at 80 % of the overlay host's height, but never below 240 px: a 900 px
    // host gives 720, and a 250 px host gives 200, which becomes 240.
    auto *dialog = new PrescriptionDetailsDialog(details);
    // At most 80 % of the window's height.
    if (QWidget *host = ctx->overlays())
        dialog->setMaximumHeight(qMax(240, int(host->height() * 0.8)));
    (void)ctx->overlays()->showDialog<bool>(dialog, true);
}

// ---- the slip ----

ShippingSlipDialog::ShippingSlipDialog(AppContext *ctx, ShippingSlip slip, Kit::Page *desk)
    : CourierSheet(460), context(ctx), deskPage(desk), texts(std::move(slip))
{
    setObjectName(QStringLiteral("shippingSlipDialog"));
    setBar(QStringLiteral("print"), QStringLiteral("Shipping Address Label Slip"), CourierHue::slipBar, CourierHue::onFill);
    // The label card is the whole body; the footer holds Close, Save PDF and Print.
    bodyLayout()->addWidget(labelCard());

    close = new Kit::Button(QStringLiteral("Close"), Kit::Button::Variant::Text, Kit::Button::ButtonTone::Muted, this);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, [this] { OverlayHost::closeDialog(this); });
    savePdf = new Kit::Button(QStringLiteral("Save PDF"), Kit::Button::Variant::Outlined, Kit::Button::ButtonTone::Primary, this);
    savePdf->setObjectName(QStringLiteral("savePdfButton"));
    savePdf->setIconName(QStringLiteral("download"));
    // saveLabel is given the context, the slip texts and the desk page, not the dialog itself.
    connect(savePdf, &QPushButton::clicked, this, [this] { saveLabel(context, texts, deskPage); });
    print = new Kit::Button(QStringLiteral("Print Shipping Label"), Kit::Button::Variant::Filled, Kit::Button::ButtonTone::Primary, this);
    print->setObjectName(QStringLiteral("printLabelButton"));
    print->setDefault(true);
    print->setIconName(QStringLiteral("print"));
    connect(print, &QPushButton::clicked, this, [this] {
        // Copies are taken before closing, because closeDialog may delete the dialog; printLabel
        // uses only these copies.
        const ShippingSlip slip = texts;
        AppContext *ctx = context;
        // The window is read now, while the dialog is still part of it.
        QWidget *win = window();
        Kit::Page *desk = deskPage;
        OverlayHost::closeDialog(this); // this may be gone from here on
        printLabel(ctx, slip, win, desk);
    });
    footer()->addWidget(close);
    footer()->addWidget(savePdf);
    footer()->addWidget(print);
}

QWidget *ShippingSlipDialog::labelCard()
{
    auto *card = new Kit::Card(body(), 16);
    card->setObjectName(QStringLiteral("labelCard"));
    card->setColors(AppTheme::color(AppTheme::white), AppTheme::color(CourierHue::slipFrame), 1.5);
    card->setRadius(4);
    card->setSpacing(12);
    card->column()->addLayout(labelHead(card));
    card->column()->addWidget(new Kit::Divider(Qt::Horizontal, card));
    card->column()->addWidget(labelRecipient(card));
    card->column()->addLayout(labelPayment(card));
    card->column()->addWidget(new Kit::Divider(Qt::Horizontal, card));
    card->column()->addLayout(labelSender(card));
    return card;
}

// The clinic, and the prescription's chip with the date.
QLayout *ShippingSlipDialog::labelHead(QWidget *card)
{
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    auto *clinic = new QVBoxLayout;
    clinic->setSpacing(2);
    // The clinic name is cleaned, upper-cased and shown on at most two lines, elided beyond that.
    auto *name = new Kit::ElidedLabel(DisplayText::cleaned(texts.clinicName.toUpper()), AppTheme::label.weighted(900).colored(CourierHue::delivered), Kit::Tone::Normal, card);
    name->setObjectName(QStringLiteral("labelClinic"));
    name->setMaxLines(2);
    clinic->addWidget(name);
    clinic->addWidget(new Kit::Text(QStringLiteral("OPD & ONLINE COURIER DISPATCH"), AppTheme::badge, Kit::Tone::Muted, card));
    head->addLayout(clinic, 1);
    auto *rx = new QVBoxLayout;
    rx->setSpacing(4);
    // The prescription number sits in a dark chip on the right, with the date under it.
    auto *number = labelChip(DisplayText::cleaned(texts.prescriptionNumber), CourierHue::slipChip, card);
    number->setObjectName(QStringLiteral("labelNumber"));
    rx->addWidget(number, 0, Qt::AlignRight);
    rx->addWidget(new Kit::Text(DisplayText::cleaned(texts.date), AppTheme::smallLabel, Kit::Tone::Muted, card), 0, Qt::AlignRight);
    head->addLayout(rx);
    return head;
}

QWidget *ShippingSlipDialog::labelRecipient(QWidget *card)
{
    auto *to = labelBox(card, CourierHue::recipientGround, CourierHue::recipientBorder, 12);
    to->setObjectName(QStringLiteral("labelRecipient"));
    to->column()->addWidget(new Kit::Text(QStringLiteral("TO (DELIVERY ADDRESS):"), AppTheme::badge, Kit::Tone::Muted, to));
    // The recipient's name and address wrap rather than elide, so the full address shows on the
    // label.
    to->column()->addWidget(Kit::Text::wrapped(DisplayText::cleaned(texts.recipientName), AppTheme::title.weighted(900), to));
    to->column()->addWidget(Kit::Text::wrapped(DisplayText::cleaned(texts.recipientAddress), AppTheme::label.weighted(400), to));
    auto *phone = new QHBoxLayout;
    phone->setSpacing(6);
    phone->addWidget(new Kit::Glyph(QStringLiteral("phone"), AppTheme::color(CourierHue::phoneIcon), 14, to));
    // The mobile number goes through isolated, not cleaned, the way the other numbers on this
    // sheet are treated.
    phone->addWidget(Kit::Text::wrapped(QStringLiteral("Mobile: ") + DisplayText::isolated(texts.recipientMobile), AppTheme::labelStrong, to),
                     1);
    to->column()->addLayout(phone);
    return to;
}

// How it is paid, and what to collect.
QLayout *ShippingSlipDialog::labelPayment(QWidget *card)
{
    auto *pay = new QHBoxLayout;
    pay->setSpacing(12);
    auto *modeBox = labelBox(card, CourierHue::modeGround, CourierHue::modeBorder);
    modeBox->setObjectName(QStringLiteral("labelPaymentMode"));
    modeBox->column()->addWidget(new Kit::Text(QStringLiteral("PAYMENT MODE"), AppTheme::badge, Kit::Tone::Muted, modeBox), 0, Qt::AlignHCenter);
    // The payment line is derived from the payment status; the amount below is used as already
    // formatted.
    auto *line = new Kit::Text(CourierRules::paymentLine(texts.paymentStatus), AppTheme::labelStrong, modeBox);
    line->setObjectName(QStringLiteral("labelPaymentLine"));
    modeBox->column()->addWidget(line, 0, Qt::AlignHCenter);
    auto *amountBox = labelBox(card, CourierHue::amountGround, CourierHue::amountBorder);
    amountBox->setObjectName(QStringLiteral("labelAmount"));
    amountBox->column()->addWidget(new Kit::Text(QStringLiteral("COLLECT AMOUNT"), AppTheme::badge, Kit::Tone::Muted, amountBox), 0,
                                   Qt::AlignHCenter);
    auto *amount = new Kit::Text(texts.totalAmountFormatted, AppTheme::labelStrong.colored(CourierHue::amountInk), amountBox);
    amount->setObjectName(QStringLiteral("labelAmountText"));
    amountBox->column()->addWidget(amount, 0, Qt::AlignHCenter);
    // Both boxes get stretch 1, so they split the width equally.
    pay->addWidget(modeBox, 1);
    pay->addWidget(amountBox, 1);
    return pay;
}

// The sender, and the fragile mark.
QLayout *ShippingSlipDialog::labelSender(QWidget *card)
{
    auto *from = new QHBoxLayout;
    from->setSpacing(12);
    auto *sender = new QVBoxLayout;
    sender->setSpacing(2);
    sender->addWidget(new Kit::Text(QStringLiteral("FROM (SENDER):"), AppTheme::badge, Kit::Tone::Muted, card));
    auto *senderName = Kit::Text::wrapped(DisplayText::cleaned(texts.clinicName), AppTheme::labelStrong, card);
    senderName->setObjectName(QStringLiteral("labelSender"));
    sender->addWidget(senderName);
    sender->addWidget(Kit::Text::wrapped(DisplayText::cleaned(texts.branch), AppTheme::smallBody, card));
    auto *help = Kit::Text::wrapped(QStringLiteral("Helpline: ") + DisplayText::isolated(texts.helpline), AppTheme::smallBody, card);
    help->setObjectName(QStringLiteral("labelHelpline"));
    sender->addWidget(help);
    from->addLayout(sender, 1);
    // The fragile chip is aligned to the bottom, next to the last lines of the sender block.
    from->addWidget(labelChip(QStringLiteral("FRAGILE MEDICINE"), CourierHue::fragileChip, card, QStringLiteral("warning"), CourierHue::fragileIcon), 0,
                    Qt::AlignBottom);
    return from;
}

ShippingSlipDialog *ShippingSlipDialog::open(AppContext *ctx, const ShippingSlip &slip, Kit::Page *desk)
{
    if (!ctx || !ctx->overlays())
        return nullptr;
    // The slip is copied into the dialog, so the caller's slip can change or go away after this
    // call.
    auto *dialog = new ShippingSlipDialog(ctx, slip, desk);
    (void)ctx->overlays()->showDialog<bool>(dialog, true);
    return dialog;
}

void ShippingSlipDialog::printLabel(AppContext *ctx, const ShippingSlip &slip, QWidget *window, Kit::Page *desk)
{
    // Built anew each time the service asks. A cancelled dialog says nothing.
    const QPointer<Kit::Page> page(desk);
    // The slip is captured by value in both callbacks: one draws the label onto the printer it is
    // given, and the other saves the PDF.
    ScreenPrinting::printOrOfferSave(
        ctx, desk, window, ShippingLabelPdf::jobName(slip.prescriptionNumber),
        [slip](QPrinter &printer) { return ShippingLabelPdf::print(slip, printer); },
        [ctx, slip, page] { saveLabel(ctx, slip, page); });
}

void ShippingSlipDialog::saveLabel(AppContext *ctx, const ShippingSlip &slip, Kit::Page *desk)
{
    QString error;
    // build returns no bytes when it fails, and it fills error with the reason.
    const auto bytes = ShippingLabelPdf::build(slip, &error);
    // With no desk page, the outcome is not shown anywhere.
    auto say = [desk](const QString &text, Kit::Tone tone) {
        if (desk)
            desk->notify(text, tone);
    };
    if (!bytes) {
        say(QStringLiteral("The shipping label PDF could not be made. ") + error, Kit::Tone::Error);
        return;
    }
    PluginRegistry *plugins = ctx ? ctx->plugins() : nullptr;
    const DocumentSaving::Saved saved = DocumentSaving::toDownloads(
        *bytes, plugins ? plugins->get<DirectoryService>(PluginNames::directoryService) : nullptr,
        ShippingLabelPdf::fileName(slip.prescriptionNumber));
    // A result without a path means the file was not written, and saved.error gives the reason.
    if (!saved.path) {
        say(QStringLiteral("The shipping label was not saved. ") + saved.error, Kit::Tone::Error);
        return;
    }
    say(QStringLiteral("Shipping label saved to: ") + *saved.path, Kit::Tone::Success);
}

QWidget *openWaitCard(AppContext *ctx, const QString &text)
{
    if (!ctx || !ctx->overlays())
        return nullptr;
    // A bare card with no padding and no parent, holding only a loading state with the given text;
    // with no overlay host it is not made, and the call returns nullptr.
    auto *card = new Kit::Card(nullptr, 0);
    card->setObjectName(QStringLiteral("waitCard"));
    auto *reading = new Kit::SectionState(card);
    reading->showLoading(text);
    card->column()->addWidget(reading);
    (void)ctx->overlays()->showDialog<bool>(card, false);
    return card;
}
