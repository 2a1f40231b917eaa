/*
 * Builds the two breakdown tables of a closing day and the money strings that they and the closing
 * screens use. A BreakdownCard uses its Kind to choose one of the two row models built here. Each
 * model is a list of columns whose widths makeColumn derives from the card's Widths. The card
 * shows either its table or its empty line, depending on how many entries were last set. Only the
 * model matching the Kind is created, so the other setter finds a null model and does nothing. The
 * count pill's wording and tone follow both Kind and Widths.
 */
#include "screens/closing/ClosingParts.h"

#include "kit/Controls.h"
#include "kit/Divider.h"
#include "kit/EmptyState.h"
#include "kit/Text.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "theme/AppTheme.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace ClosingParts {

// Both money forms go through Format::rupees; listMoney passes its own prefix, which has a space
// after the rupee sign.
QString money(double amount) { return Format::rupees(amount); }
QString listMoney(double amount) { return Format::rupees(amount, u"₹ "_s); }
// Only a positive due gets the plus sign and amount: 12.5 gives "+" and rupees(12.5), while 0 or a
// negative due gives "-".
QString dueAdded(double due) { return due > 0 ? u"+"_s + Format::rupees(due) : u"-"_s; }
// A dispensing counts as credit only when some due was added; this one test drives both the status
// column and the due column.
bool isCredit(const ClosingDispensing &d) { return d.dueAdded > 0; }

namespace {

// Height in pixels of every breakdown row, in both table kinds.
constexpr int breakdownRowHeight = 56;

// A column either by weight (its least width the weight's share of least) or fixed.
template <class T>
Kit::Column<T> makeColumn(BreakdownCard::Widths widths, const QString &title, int weight, int weights, int least, int fixed,
                      std::function<Kit::Cell(const T &)> cell)
{
    // Fixed gives the fixed width with weight 0, so the column never takes a share of spare width.
    // Shared gives a least width of least*weight/weights in integer division: the dispensing RX
    // column gets 790*12/84 = 112, not 112.86.
    if (widths == BreakdownCard::Widths::Fixed)
        return {title, fixed, 0, std::move(cell)};
    return {title, least * weight / weights, weight, std::move(cell)};
}

// Takes the cell by value and returns the changed copy, so a freshly built cell can be wrapped
// inline.
Kit::Cell rightAligned(Kit::Cell c)
{
    c.align = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

// Name on the strong label line and mobile on the secondary line, both passed through
// DisplayText::cleaned.
Kit::Cell person(const QString &name, const QString &mobile)
{
    Kit::Cell c = Kit::Cell::plain(DisplayText::cleaned(name), AppTheme::labelStrong);
    c.secondary = DisplayText::cleaned(mobile);
    return c;
}

// The day's dispensings: what each bill was, what was paid, what went on credit.
Kit::RowModel<ClosingDispensing> *dispensingRows(BreakdownCard::Widths widths)
{
    using D = ClosingDispensing;
    // 84 is the sum of the eight weights below (12+15+8+10+11+10+10+8), so the least widths of the
    // Shared columns add up to about 790.
    constexpr int weights = 84, least = 790;
    // Each row's key joins the Rx number, time and patient name with '|', so two rows that differ
    // in any of these get different keys.
    auto *model = new Kit::RowModel<D>([](const D &d) { return d.rxNumber + u'|' + d.time + u'|' + d.patientName; });
    model->setColumns({
        makeColumn<D>(widths, u"# RX NUMBER"_s, 12, weights, least, 130,
                      [](const D &d) { return Kit::Cell::plain(DisplayText::cleaned(d.rxNumber), AppTheme::labelStrong, Kit::Tone::Primary); }),
        makeColumn<D>(widths, u"PATIENT NAME"_s, 15, weights, least, 180,
                      [](const D &d) { return person(d.patientName, d.patientMobile); }),
        makeColumn<D>(widths, u"TIME"_s, 8, weights, least, 90, [](const D &d) { return Kit::Cell::plain(d.time); }),
        makeColumn<D>(widths, u"PAYMENT MODE"_s, 10, weights, least, 100,
                      [](const D &d) { return Kit::Cell::plain(d.paymentMode); }),
        makeColumn<D>(widths, u"PAYMENT STATUS"_s, 11, weights, least, 110,
                      [](const D &d) {
                          // Credit rows read "Credit (Due)" in the error tone; every other row
                          // reads "Paid" in the success tone.
                          return isCredit(d) ? Kit::Cell::plain(u"Credit (Due)"_s, AppTheme::labelStrong, Kit::Tone::Error)
                                             : Kit::Cell::plain(u"Paid"_s, AppTheme::labelStrong, Kit::Tone::Success);
                      }),
        makeColumn<D>(widths, u"BILL AMOUNT"_s, 10, weights, least, 110,
                      [](const D &d) { return rightAligned(Kit::Cell::plain(money(d.billAmount))); }),
        makeColumn<D>(widths, u"AMOUNT PAID"_s, 10, weights, least, 110,
                      [](const D &d) { return rightAligned(Kit::Cell::plain(money(d.amountPaid))); }),
        makeColumn<D>(widths, u"DUE ADDED"_s, 8, weights, least, 100,
                      [](const D &d) {
                          // Only credit rows show the due in the error tone; the rest get a plain
                          // "-" without any colour.
                          return rightAligned(isCredit(d) ? Kit::Cell::plain(dueAdded(d.dueAdded), AppTheme::labelStrong,
                                                                             Kit::Tone::Error)
                                                          : Kit::Cell::plain(u"-"_s));
                      }),
    });
    return model;
}

// The day's dues collected: when, from whom, by whom and how much.
Kit::RowModel<ClosingDueLog> *dueLogRows(BreakdownCard::Widths widths)
{
    using L = ClosingDueLog;
    // 63 is the sum of the six weights below (8+15+10+9+12+9); for example, PATIENT NAME gets a
    // least width of 630*15/63 = 150.
    constexpr int weights = 63, least = 630;
    // A due log's key joins its time, patient name and collector with '|'.
    auto *model = new Kit::RowModel<L>([](const L &l) { return l.time + u'|' + l.patientName + u'|' + l.collectedBy; });
    model->setColumns({
        makeColumn<L>(widths, u"TIME"_s, 8, weights, least, 90, [](const L &l) { return Kit::Cell::plain(l.time); }),
        makeColumn<L>(widths, u"PATIENT NAME"_s, 15, weights, least, 180,
                      [](const L &l) { return person(l.patientName, l.patientMobile); }),
        makeColumn<L>(widths, u"COLLECTED BY"_s, 10, weights, least, 120,
                      [](const L &l) { return Kit::Cell::plain(DisplayText::cleaned(l.collectedBy)); }),
        makeColumn<L>(widths, u"PAYMENT MODE"_s, 9, weights, least, 110,
                      [](const L &l) { return Kit::Cell::plain(l.paymentMode); }),
        makeColumn<L>(widths, u"NOTES"_s, 12, weights, least, 150, [](const L &l) { return Kit::Cell::plain(l.notes); }),
        makeColumn<L>(widths, u"AMOUNT COLLECTED"_s, 9, weights, least, 110,
                      [](const L &l) {
                          return rightAligned(
                              Kit::Cell::plain(money(l.amountCollected), AppTheme::labelStrong, Kit::Tone::Success));
                      }),
    });
    return model;
}

} // namespace

// Lays out the card top to bottom: a header of glyph, title and count pill, then a divider, the
// empty line, and the table. Only the model for this Kind is made, and it keeps the card's Widths.
BreakdownCard::BreakdownCard(Kind kind, Widths widths, QWidget *parent) : Kit::Card(parent, 0), kind(kind), widths(widths)
{
    const bool dispensings = kind == Kind::Dispensings;
    setObjectName(dispensings ? u"dispensingBreakdown"_s : u"duesBreakdown"_s);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(20, 16, 20, 12);
    head->setSpacing(10);
    head->addWidget(new Kit::Glyph(dispensings ? u"receipt_long"_s : u"payments"_s,
                                   QColor::fromRgba(dispensings ? AppTheme::primary : AppTheme::info), 22, this));
    auto *title = new Kit::ElidedLabel(dispensings ? u"Pharmacy Dispensing Breakdown"_s : u"Dues Collected Breakdown"_s,
                                       AppTheme::cardTitle, Kit::Tone::Normal, this);
    title->setMaxLines(2);
    head->addWidget(title, 1);
    count = new Kit::Pill({}, this);
    count->setObjectName(u"countPill"_s);
    head->addWidget(count);
    column()->addLayout(head);
    column()->addWidget(new Kit::Divider(Qt::Horizontal, this));

    empty = new Kit::EmptyState(dispensings ? u"receipt_long"_s : u"check_circle"_s,
                                dispensings ? u"No Dispensings Today"_s : u"No Dues Collected Today"_s, {}, this);
    empty->setObjectName(u"breakdownEmpty"_s);
    column()->addWidget(empty);

    rows = new Kit::RowList(Kit::RowList::Mode::Table, this);
    rows->setObjectName(u"breakdownRows"_s);
    rows->setRowHeight(breakdownRowHeight);
    rows->setSelectable(false);
    // A height no day reaches, so the table never scrolls on its own.
    rows->setMaxVisibleHeight(1000000); // as tall as the day; the page scrolls
    if (dispensings)
        rows->setModel(dispensingModel = dispensingRows(widths));
    else
        rows->setModel(dueModel = dueLogRows(widths));
    column()->addWidget(rows);
    // A new card starts on its empty line with a count of 0 until entries are set.
    showCount(0);
}

void BreakdownCard::setDispensings(const QList<ClosingDispensing> &entries)
{
    // On a dues card this pointer stays null, so the call is ignored.
    if (!dispensingModel)
        return;
    dispensingModel->setRows(entries);
    showCount(int(entries.size()));
}

void BreakdownCard::setDueLogs(const QList<ClosingDueLog> &entries)
{
    if (!dueModel)
        return;
    dueModel->setRows(entries);
    showCount(int(entries.size()));
}

void BreakdownCard::showCount(int n)
{
    const bool dispensings = kind == Kind::Dispensings;
    // Dues cards say "Recoveries". Dispensing cards say "Rx" when Shared and "Transactions" when
    // Fixed, so three entries on a Fixed card read "3 Transactions".
    const QString suffix = !dispensings ? u" Recoveries"_s : widths == Widths::Shared ? u" Rx"_s : u" Transactions"_s;
    count->setFace(Kit::PillFace::ofTone(QString::number(n) + suffix, widths == Widths::Shared ? Kit::Tone::Muted
                                                                                               : Kit::Tone::Info));
    // Exactly one of the empty line and the table is visible at a time.
    empty->setVisible(n == 0);
    rows->setVisible(n > 0);
}

} // namespace ClosingParts
