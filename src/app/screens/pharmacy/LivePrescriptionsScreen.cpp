/*
 * Lists the clinic state's pending prescriptions in a headerless two-column table, each row
 * offering one Dispense action. That action changes no prescription: backToDesk returns to the
 * previous page and leaves a snack bar naming the order. The queue comes from
 * PharmacyRules::pendingQueue and is recomputed by rebuild on each changed signal of the clinic
 * provider.
 */
#include "screens/pharmacy/LivePrescriptionsScreen.h"

#include "kit/Notice.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "providers/ClinicProvider.h"
#include "models/PharmacyRules.h"
#include "navigation/Shell.h"
#include "theme/AppTheme.h"
#include "toolkit/SnackBarHost.h"

#include <QPointer>

using namespace Qt::StringLiterals;

LivePrescriptionsScreen::LivePrescriptionsScreen(AppContext *ctx, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::top(u"Live Prescriptions"_s, true, true), Body::Fixed, parent)
{
    setObjectName(u"LivePrescriptionsScreen"_s);
    setShowsStaleNotice();
    setMaxContentWidth(maxWidth);
    // Rows are keyed by prescription id.
    model = new Kit::RowModel<PrescriptionPtr>([](const PrescriptionPtr &rx) { return rx->id; });
    model->setColumns({
        {u"PRESCRIPTION"_s, 0, 1,
         [](const PrescriptionPtr &rx) {
             Kit::Cell c = Kit::Cell::plain(DisplayText::cleaned(rx->patient ? rx->patient->name : QString()), AppTheme::strong);
             // The second line reads like "3 medicines  •  " followed by the 12-hour time of the
             // prescription.
             c.secondary = QString::number(rx->medicines.size()) + u" medicines  •  "_s + Format::time12h(rx->date);
             c.icon = u"receipt_long"_s;
             c.iconColor = QColor::fromRgba(AppTheme::info);
             return c;
         }},
        {QString(), 140, 0,
         [](const PrescriptionPtr &) {
             Kit::Cell c;
             // The one action per row, so actionClicked below ignores the action name.
             c.actions = {{u"dispense"_s, u"Dispense"_s, Kit::Button::Variant::Filled, Kit::Button::ButtonTone::Info}};
             c.align = Qt::AlignRight | Qt::AlignVCenter;
             return c;
         }},
    });
    rows = new Kit::RowList(Kit::RowList::Mode::Table, content());
    rows->setObjectName(u"liveList"_s);
    rows->setHeaderVisible(false);
    rows->setSelectable(false);
    rows->setRowHeight(64);
    rows->setModel(model);
    rows->setEmptyState(u"checklist"_s, u"No pending prescriptions in queue."_s);
    contentLayout()->addWidget(rows, 1);
    // The row index is checked against the current model size, since a refresh may have shrunk the
    // list.
    connect(rows, &Kit::RowList::actionClicked, this, [this](int row, const QString &) {
        if (row >= 0 && row < model->size())
            backToDesk(model->at(row));
    });
    if (ClinicProvider *clinic = ctx ? ctx->clinic() : nullptr)
        connect(clinic, &ClinicProvider::changed, this, [this] { rebuild(); });
    rebuild();
}

void LivePrescriptionsScreen::rebuild()
{
    const ClinicProvider *clinic = context() ? context()->clinic() : nullptr;
    model->setRows(clinic ? PharmacyRules::pendingQueue(clinic->prescriptions()) : QList<PrescriptionPtr>());
}

void LivePrescriptionsScreen::backToDesk(const PrescriptionPtr &order)
{
    AppContext *ctx = context();
    // Does nothing without a context or an order.
    if (!ctx || !order)
        return;
    const QString text = u"Please select #"_s + DisplayText::isolated(order->prescriptionNumber) + u" from the queue to dispense."_s;
    // The snack bar host is taken from the context before back() tears down this page; the
    // QPointer becomes null if that host is destroyed.
    QPointer<SnackBarHost> snacks = ctx->snackBars();
    ctx->shell()->back(); // this page is gone after this line
    Kit::notify(snacks, text, Kit::Tone::Success);
}
