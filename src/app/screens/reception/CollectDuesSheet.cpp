/*
 * Builds the "Collect Dues" sheet and sends the typed payment to the clinic provider. The
 * constructor lays out the outstanding figure, an amount field prefilled with the whole due, the
 * payment-mode chips and a hidden failure line, and open() shows it as a drag-down overlay with
 * the amount selected. The record button runs recordPayment(), which checks the amount with
 * FrontDesk::parseAmount, awaits collectDues and then either closes the sheet or shows the
 * refusal. The chosen mode lives in mode and is kept in step with the chips by payModeSelected().
 */
#include "screens/reception/CollectDuesSheet.h"

#include "AppContext.h"
#include "kit/Kit.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "providers/ClinicProvider.h"
#include "screens/reception/FrontDeskLogic.h"
#include "services/WriteResult.h"
#include "toolkit/OverlayHost.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QLineEdit>

CollectDuesSheet::CollectDuesSheet(AppContext *context, PatientPtr shownPatient, OnCollected done, QWidget *parent)
    : Kit::Card(parent, 24), ctx(context), patient(std::move(shownPatient)), onCollected(std::move(done))
{
    setObjectName(QStringLiteral("collectDuesSheet"));
    // A null patient is swapped for a blank one, so every later patient-> read, here and in
    // recordPayment, has an object to read.
    if (!patient)
        patient = std::make_shared<Patient>();
    setSpacing(14);

    column()->addWidget(new Kit::SheetHeader(QStringLiteral("Collect Dues - ") + DisplayText::isolated(patient->name), this));

    auto *owed = new Kit::Card(this, 14);
    owed->setObjectName(QStringLiteral("outstandingBox"));
    owed->setTone(Kit::Tone::Error);
    auto *owedRow = new QHBoxLayout;
    owedRow->addWidget(new Kit::Text(QStringLiteral("Outstanding Amount:"), AppTheme::labelStrong, Kit::Tone::Error, owed), 1);
    auto *owedValue = new Kit::Text(QStringLiteral("₹ ") + Format::shortestDecimal(patient->duesAmount), AppTheme::strong,
                                    Kit::Tone::Error, owed);
    owedValue->setObjectName(QStringLiteral("outstandingValue"));
    owedRow->addWidget(owedValue);
    owed->column()->addLayout(owedRow);
    column()->addWidget(owed);

    amount = new Kit::FormField(QStringLiteral("Amount Being Paid (₹)"), QString(), this);
    amount->setObjectName(QStringLiteral("amountField"));
    amount->setNumeric(true);
    // Prefilled with the full due in its shortest decimal form, so pressing Enter at once collects
    // everything owed.
    amount->setText(Format::shortestDecimal(patient->duesAmount));
    column()->addWidget(amount);

    column()->addWidget(new Kit::Text(QStringLiteral("Payment Mode"), AppTheme::labelStrong, Kit::Tone::Muted, this));
    chips = new Kit::Chips(payModes, this);
    chips->setObjectName(QStringLiteral("payModeChips"));
    chips->setCurrent(mode);
    column()->addWidget(chips);
    connect(chips, &Kit::Chips::chosen, this, &CollectDuesSheet::payModeSelected);

    failure = new Kit::Text({}, AppTheme::smallBody, Kit::Tone::Error, this);
    failure->setObjectName(QStringLiteral("collectFailure"));
    failure->setWordWrap(true);
    failure->hide();
    column()->addWidget(failure);

    record = new Kit::Button(QStringLiteral("Record Payment & Send WhatsApp Receipt"), Kit::Button::Variant::Filled, this);
    record->setObjectName(QStringLiteral("recordPayment"));
    record->setSize(Kit::Button::Size::Large);
    record->setAction([this] { return recordPayment(); });
    record->setDefault(true); // Enter in the amount records it
    column()->addWidget(record);
    // Any edit to the amount takes the last server refusal off the screen.
    connect(amount, &Kit::FormField::edited, failure, &QWidget::hide);
}

void CollectDuesSheet::resizeEvent(QResizeEvent *event)
{
    Kit::Card::resizeEvent(event);
    // A narrow window keeps less margin, so the button's label stays whole. Set after the
    // layout pass that resized the sheet.
    const int padding = width() < narrowBelow ? 16 : 24;
    // Queued only when the margin must change: 24 on a sheet 480 wide or more, 16 on one of, say,
    // 400. Checking first keeps each resize from queueing padding that is already in place.
    if (column()->contentsMargins().left() != padding)
        QMetaObject::invokeMethod(this, [this, padding] { setPadding(padding, 24); }, Qt::QueuedConnection);
}

CollectDuesSheet *CollectDuesSheet::open(AppContext *ctx, PatientPtr patient, OnCollected onCollected)
{
    // Without an overlay host there is nowhere to show the sheet, so the caller gets nullptr.
    if (!ctx || !ctx->overlays())
        return nullptr;
    auto *sheet = new CollectDuesSheet(ctx, std::move(patient), std::move(onCollected));
    (void)ctx->overlays()->show<bool>(sheet, OverlayHost::dragDownSheetOptions());
    // Focus plus select-all means typing replaces the prefilled due rather than adding to it.
    sheet->amount->lineEdit()->setFocus();
    sheet->amount->lineEdit()->selectAll();
    return sheet;
}

void CollectDuesSheet::payModeSelected(const QString &chosen)
{
    // Labels outside payModes are ignored and the mode stays as it was.
    if (!payModes.contains(chosen))
        return;
    mode = chosen;
    // The chip is set only when it differs, so a tap on the chip that is already current is not
    // applied twice.
    if (chips->current() != chosen)
        chips->setCurrent(chosen);
}

QCoro::Task<> CollectDuesSheet::recordPayment()
{
    // The sheet and the context may be gone by the time collectDues finishes, so both are watched
    // through QPointer and checked after the await.
    QPointer<CollectDuesSheet> self(this);
    QPointer<AppContext> context = ctx;
    if (!context)
        co_return;
    // Only a sensible amount is sent; the sheet stays open with the reason otherwise.
    const FrontDesk::Amount typed = FrontDesk::parseAmount(amount->text(), patient->duesAmount);
    if (!typed.value) {
        amount->setError(typed.error);
        co_return;
    }
    failure->hide();
    // These copies are taken before the await, so the coroutine reads no member of a sheet
    // destroyed while it waited.
    PatientPtr who = patient;
    QString payMode = mode;
    const double paid = *typed.value;
    const OnCollected done = onCollected;
    auto task = context->clinic()->collectDues(who, payMode, paid);
    const WriteResult result = co_await std::move(task);
    if (result.accepted) {
        if (done)
            done(result);
        if (self)
            OverlayHost::closeDialog(self);
        co_return;
    }
    if (self) {
        failure->setText(DisplayText::cleaned(result.message));
        failure->show();
    } else if (context) {
        // Closed meanwhile: the refusal is still said.
        Kit::notify(context->snackBars(), DisplayText::cleaned(result.message), Kit::Tone::Error);
    }
}
