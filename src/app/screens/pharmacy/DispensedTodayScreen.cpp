/*
 * Shows the prescriptions that PharmacyRules::dayLog picks from the clinic state for one day, with
 * their summed charge. The page has a header card and a six-column table below it. The date field
 * and the Today button both go through setLogDate, which keeps the day and calls rebuild. The
 * clinic provider's changed signal also calls rebuild. rebuild alone refills the table, the total
 * pill, the viewing line and the date field from the held day, so buildHeader and buildTable must
 * create those widgets before the constructor's first rebuild.
 */
#include "screens/pharmacy/DispensedTodayScreen.h"

#include "kit/Button.h"
#include "kit/Card.h"
#include "kit/Controls.h"
#include "kit/DateTimeFields.h"
#include "kit/Text.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "models/PharmacyRules.h"
#include "providers/ClinicProvider.h"
#include "theme/AppTheme.h"
#include "toolkit/FlowLayout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Fixed height of each table row, in pixels.
constexpr int dispensedRowHeight = 56;
constexpr int dispensedTableWidth = 820;
constexpr int dispensedShares = 14;
// Splits 820 px into 14 shares, and the six columns take 2+3+3+2+2+2 = 14 of them. Multiplying
// before dividing truncates once per column: share(2) = 1640/14 = 117 and share(3) = 2460/14 =
// 175, so the columns sum to 818 px.
int dispensedShare(int n) { return dispensedTableWidth * n / dispensedShares; }
} // namespace

DispensedTodayScreen::DispensedTodayScreen(AppContext *ctx, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::top(u"Dispensed Today"_s, true, true), Body::Scroll, parent)
{
    setObjectName(u"DispensedTodayScreen"_s);
    setShowsStaleNotice();
    setMaxContentWidth(1100);

    contentLayout()->addWidget(buildHeader());
    contentLayout()->addWidget(buildTable());
    contentLayout()->addStretch(1);

    // Without a context or clinic provider nothing connects, and rebuild shows an empty table with
    // a zero total.
    if (ClinicProvider *clinic = ctx ? ctx->clinic() : nullptr)
        connect(clinic, &ClinicProvider::changed, this, [this] { rebuild(); });
    // The changed signal only fires on later updates, so this first call fills the widgets for the
    // starting day, today.
    rebuild();
}

// The title, the day's total and the date filter.
QWidget *DispensedTodayScreen::buildHeader()
{
    auto *header = new Kit::Card(content(), 20);
    header->setObjectName(u"logHeader"_s);
    header->setSpacing(14);
    auto *top = new QWidget(header);
    auto *topFlow = new FlowLayout(top, 16, 10);
    topFlow->setRowAlignment(FlowLayout::RowAlignment::SpaceBetween);
    topFlow->setCenterItemsVertically(true);
    auto *titles = new QWidget(top);
    auto *titleCol = new QVBoxLayout(titles);
    titleCol->setContentsMargins(0, 0, 0, 0);
    titleCol->setSpacing(4);
    titleCol->addWidget(new Kit::Text(u"Dispensed Log & Cash Counter"_s, AppTheme::mediumHeading, titles));
    viewing = new Kit::Text({}, AppTheme::smallBody, Kit::Tone::Muted, titles);
    viewing->setObjectName(u"viewingLine"_s);
    titleCol->addWidget(viewing);
    topFlow->addWidget(titles);
    total = new Kit::Pill({}, top);
    total->setObjectName(u"totalPill"_s);
    topFlow->addWidget(total);
    header->column()->addWidget(top);

    auto *filter = new QHBoxLayout;
    filter->setSpacing(10);
    filter->addWidget(new Kit::Text(u"Filter Date: "_s, AppTheme::labelStrong, header));
    // The field opens on the held day; overlays may be null when there is no context.
    dateField = new Kit::DateField(context() ? context()->overlays() : nullptr, day, header);
    dateField->setObjectName(u"logDateBox"_s);
    // Days outside this range cannot be picked in the field.
    dateField->setRange(QDate(2020, 1, 1), QDate(2030, 1, 1));
    dateField->setFormat(u"dd-MM-yyyy"_s);
    filter->addWidget(dateField);
    today = new Kit::Button(u"Today"_s, Kit::Button::Variant::Outlined, Kit::Button::ButtonTone::Primary, header);
    today->setObjectName(u"todayButton"_s);
    today->setSize(Kit::Button::Size::Small);
    filter->addWidget(today);
    filter->addStretch(1);
    header->column()->addLayout(filter);
    // rebuild later calls dateField->setDate(day); if that emits dateChanged, setLogDate sees the
    // same day and returns, so no loop forms.
    connect(dateField, &Kit::DateField::dateChanged, this, &DispensedTodayScreen::setLogDate);
    connect(today, &QPushButton::clicked, this, [this] { setLogDate(QDate::currentDate()); });
    return header;
}

QWidget *DispensedTodayScreen::buildTable()
{
    auto *tableCard = new Kit::Card(content(), 0);
    tableCard->setObjectName(u"logTable"_s);
    // Rows are keyed by prescription id.
    model = new Kit::RowModel<PrescriptionPtr>([](const PrescriptionPtr &rx) { return rx->id; });
    model->setColumns({
        {u"RX NUMBER"_s, dispensedShare(2), 0, [](const PrescriptionPtr &rx) { return Kit::Cell::plain(rx->prescriptionNumber, AppTheme::labelStrong); }},
        {u"PATIENT NAME & MOBILE"_s, dispensedShare(3), 0,
         [](const PrescriptionPtr &rx) {
             // A prescription without a patient shows an empty name and mobile rather than
             // failing.
             Kit::Cell c = Kit::Cell::plain(DisplayText::cleaned(rx->patient ? rx->patient->name : QString()), AppTheme::labelStrong);
             c.secondary = DisplayText::cleaned(rx->patient ? rx->patient->mobile : QString());
             return c;
         }},
        {u"DOCTOR"_s, dispensedShare(3), 0, [](const PrescriptionPtr &rx) { return Kit::Cell::plain(rx->doctorName); }},
        {u"PAYMENT MODE"_s, dispensedShare(2), 0,
         [](const PrescriptionPtr &rx) {
             // An order with no payment mode recorded is listed as Cash; modes that
             // PharmacyRules::isOnlineMode accepts get the Info tone, the rest Success.
             const QString mode = rx->paymentMode.value_or(u"Cash"_s);
             return Kit::Cell::ofPill(
                 Kit::PillFace::ofTone(mode, PharmacyRules::isOnlineMode(mode) ? Kit::Tone::Info : Kit::Tone::Success));
         }},
        {u"DAYS DISPENSED"_s, dispensedShare(2), 0,
         [](const PrescriptionPtr &rx) { return Kit::Cell::plain(QString::number(rx->daysDispensed) + u" Days"_s); }},
        {u"AMOUNT CHARGED"_s, dispensedShare(2), 1,
         [](const PrescriptionPtr &rx) {
             return Kit::Cell::plain(Format::rupees(rx->totalAmount), AppTheme::labelStrong, Kit::Tone::Success);
         }},
    });
    rows = new Kit::RowList(Kit::RowList::Mode::Table, tableCard);
    rows->setObjectName(u"logRows"_s);
    rows->setRowHeight(dispensedRowHeight);
    rows->setSelectable(false);
    rows->setMaxVisibleHeight(1000000); // as tall as the day; the page scrolls
    rows->setModel(model);
    rows->setEmptyState(u"receipt_long"_s, u"No prescriptions dispensed on this date."_s);
    tableCard->column()->addWidget(rows);
    return tableCard;
}

void DispensedTodayScreen::setLogDate(const QDate &date)
{
    // An invalid date or the day already held changes nothing, which also ends the echo from
    // rebuild's setDate.
    if (!date.isValid() || date == day)
        return;
    day = date;
    rebuild();
}

void DispensedTodayScreen::rebuild()
{
    const ClinicProvider *clinic = context() ? context()->clinic() : nullptr;
    // The table and the total pill come from this one list, so the total always sums exactly the
    // rows shown.
    const QList<PrescriptionPtr> entries = clinic ? PharmacyRules::dayLog(clinic->prescriptions(), day) : QList<PrescriptionPtr>();
    model->setRows(entries);
    viewing->setText(u"Viewing logs for date: "_s + Format::dateDMmmmYyyy(day));
    total->setFace(Kit::PillFace::ofTone(u"Total Charged: "_s + Format::rupees(PharmacyRules::totalCharged(entries)),
                                         Kit::Tone::Success));
    // Keeps the field in step when the day changed through the Today button or a call from code.
    dateField->setDate(day);
    // Decided at each build: the screen may stay open past midnight.
    today->setVisible(day != QDate::currentDate());
}
