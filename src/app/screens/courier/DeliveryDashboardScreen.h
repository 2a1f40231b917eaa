#pragma once

#include "screens/shared/ScreenPage.h"
#include "models/CourierRules.h"

#include <QCoroTask>
#include <QPointer>

class QComboBox;
class QGridLayout;
namespace Kit {
class Button;
class DateField;
class FilterBar;
class Pager;
class RowList;
class SearchField;
class SectionState;
class StatTile;
template <typename T>
class RowModel;
}

// The courier's home: the four counters, the filters, one server page of 15 orders with
// their dispatch update, details and shipping slip, and the paging row. The orders,
// counters and pages are CourierStore's; the desk keeps its filters and page number.
class DeliveryDashboardScreen : public ScreenPage
{
    Q_OBJECT
public:
    // What the table's body shows, in this order of precedence.
    enum class Body { Loading, Failed, Empty, Rows };

    explicit DeliveryDashboardScreen(AppContext *ctx, QWidget *parent = nullptr);

    // Starts one page read with the controls' values and returns at once.
    void fetchData();
    void resetFilters();
    void goToPage(int page);
    // A day as the date picker gives it.
    void chooseDay(QDate day);

    const CourierRules::Filters &filters() const { return state; }
    // The filters as the controls hold them now (the search box's text read at this moment).
    CourierRules::Filters currentFilters() const;
    Body body() const { return shown; }

    Kit::SearchField *searchBox() const { return search; }
    QComboBox *statusBox() const { return statusChoice; }
    QComboBox *paymentBox() const { return paymentChoice; }
    Kit::DateField *dateBox() const { return dateField; }
    Kit::Button *searchButton() const;
    Kit::Button *resetButton() const;
    Kit::StatTile *counter(int index) const { return counters.value(index); }
    Kit::Pager *pager() const { return paging; }
    // The table's body: its loading, its failure (over the page held from before) or its rows.
    Kit::SectionState *tableBody() const { return section; }
    Kit::RowList *orderList() const { return list; }

    // The row's three actions, as their buttons run them.
    void openUpdate(int row);
    QCoro::Task<> openDetails(int row);
    QCoro::Task<> openSlip(int row);

    // One row of the table: the order and its number on the desk's pages.
    struct Row
    {
        CourierOrderPtr order;
        int number = 0;
    };

protected:
    void onFirstShown() override;

private:
    void rebuild();
    void rebuildRows();
    CourierOrderPtr orderAt(int row) const;
    void arrangeCounters(int pageWidth);
    QWidget *buildCounters();
    QWidget *buildFilters();
    QWidget *buildTable();

    CourierRules::Filters state;
    // The page number of the last read asked for, and of the page on show: a failed step
    // leaves the pager and the row numbers at the page the rows are of.
    int askedPage = 1;
    int shownPage = 1;
    Body shown = Body::Loading;
    QList<Kit::StatTile *> counters;
    QGridLayout *counterGrid = nullptr;
    int counterColumns = 0;
    Kit::FilterBar *filterBar = nullptr;
    Kit::SearchField *search = nullptr;
    QComboBox *statusChoice = nullptr;
    QComboBox *paymentChoice = nullptr;
    Kit::DateField *dateField = nullptr;
    Kit::SectionState *section = nullptr;
    Kit::RowList *list = nullptr;
    Kit::RowModel<Row> *model = nullptr;
    Kit::Pager *paging = nullptr;
};
