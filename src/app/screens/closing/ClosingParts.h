#pragma once
// What the daily closing and its verification share: the two breakdown tables of a day
// (dispensings and dues collected) and the money forms they use.

#include "kit/Card.h"
#include "kit/RowList.h"
#include "models/DailyClosing.h"

#include <QList>
#include <QString>

namespace Kit {
class EmptyState;
class Pill;
}

namespace ClosingParts {

// "₹1500.00" (the breakdowns, the day's cards) and "₹ 1500.00" (the admin's list).
QString money(double amount);
QString listMoney(double amount);
// A dispensing's due: "+₹12.50" when above 0, else "-".
QString dueAdded(double due);
bool isCredit(const ClosingDispensing &d);

// One breakdown card: its title and count pill, a divider, then the table, or the empty
// line when the day has no entries. The daily closing shares the card's width by weights
// down to a least width (it scrolls sideways below it); the verification screen uses
// fixed widths.
class BreakdownCard : public Kit::Card
{
    Q_OBJECT
public:
    enum class Kind { Dispensings, DueLogs };
    enum class Widths { Shared, Fixed };

    BreakdownCard(Kind kind, Widths widths, QWidget *parent = nullptr);

    void setDispensings(const QList<ClosingDispensing> &entries);
    void setDueLogs(const QList<ClosingDueLog> &entries);

    Kit::Pill *countPill() const { return count; }
    Kit::RowList *table() const { return rows; }
    Kit::EmptyState *emptyLine() const { return empty; }

private:
    void showCount(int n);
    Kind kind;
    Widths widths;
    Kit::Pill *count = nullptr;
    Kit::RowList *rows = nullptr;
    Kit::EmptyState *empty = nullptr;
    Kit::RowModel<ClosingDispensing> *dispensingModel = nullptr;
    Kit::RowModel<ClosingDueLog> *dueModel = nullptr;
};

} // namespace ClosingParts
