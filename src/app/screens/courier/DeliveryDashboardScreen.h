#pragma once

#include "screens/shared/ScreenPage.h"
#include "models/CourierRules.h"

#include <QCoroTask>
#include <QPointer>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
namespace Kit {
class Button;
class DateField;
class FilterBar;
class Pager;
class SearchField;
class StatTile;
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
    QWidget *tableBody() const { return bodyBox; }

    // The row's three actions, as their buttons run them.
    void openUpdate(int row);
    QCoro::Task<> openDetails(int row);
    QCoro::Task<> openSlip(int row);

protected:
    void onFirstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void rebuildRows();
    void arrangeCounters(int pageWidth);
    QWidget *buildCounters();
    QWidget *buildFilters();
    QWidget *buildTable();
    QWidget *orderRow(const CourierOrder &order, int index, QWidget *parent);
    void clearBody();
    void fitTableHeight();

    CourierRules::Filters state;
    Body shown = Body::Loading;
    QList<Kit::StatTile *> counters;
    QGridLayout *counterGrid = nullptr;
    int counterColumns = 0;
    Kit::FilterBar *filterBar = nullptr;
    Kit::SearchField *search = nullptr;
    QComboBox *statusChoice = nullptr;
    QComboBox *paymentChoice = nullptr;
    Kit::DateField *dateField = nullptr;
    QScrollArea *tableScroll = nullptr;
    QWidget *table = nullptr;
    QWidget *bodyBox = nullptr;
    QVBoxLayout *bodyLayout = nullptr;
    Kit::Pager *paging = nullptr;
};
