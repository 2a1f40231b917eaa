#pragma once

#include "screens/shared/ScreenPage.h"
#include "kit/RowList.h"
#include "models/Prescription.h"

#include <QCoroTask>
#include <QDate>

#include <optional>

class QComboBox;
namespace Kit {
class FilterBar;
class Pager;
class Pill;
class SearchField;
}

// The doctor's archive of the branch's prescriptions the clinic state holds, by date preset
// and patient name (typed or spoken), 20 to a page in the held order; a row opens the
// prescription view.
class MyPrescriptionsScreen : public ScreenPage
{
    Q_OBJECT
public:
    explicit MyPrescriptionsScreen(AppContext *ctx, QWidget *parent = nullptr);

    const QString &preset() const { return datePreset; }
    const std::optional<QDate> &customDay() const { return chosenDay; }
    // A preset other than "Custom" applies at once; "Custom" opens the day picker, and a
    // cancelled picker keeps the preset in force.
    void choosePreset(const QString &preset);
    // The day "Custom" filters by (as a pick in the day picker does).
    void setCustomDay(const QDate &day);
    void setSearchQuery(const QString &query);
    void goToPage(int page);
    // Opens the row's prescription (as a click on the row does).
    void openRow(int row);

    int page() const { return pageNumber; }
    int pageCount() const;
    Kit::SearchField *searchBox() const { return search; }
    QComboBox *presetBox() const { return presetCombo; }
    Kit::Pill *countPill() const { return count; }
    Kit::RowList *table() const { return rows; }
    Kit::Pager *pagingBar() const { return paging; }
    Kit::FilterBar *header() const { return head; }
    const QList<PrescriptionPtr> &pageRows() const { return model->rows(); }

protected:
    void onFirstShown() override;

private:
    QWidget *buildHeader();
    QWidget *buildTable();
    void rebuild();
    void showPreset();
    void askByVoice();
    QCoro::Task<> pickCustomDay();

    QString datePreset;
    std::optional<QDate> chosenDay;
    QString query;
    int pageNumber = 1;
    bool picking = false;
    Kit::FilterBar *head = nullptr;
    QComboBox *presetCombo = nullptr;
    Kit::SearchField *search = nullptr;
    Kit::Pill *count = nullptr;
    Kit::RowModel<PrescriptionPtr> *model = nullptr;
    Kit::RowList *rows = nullptr;
    Kit::Pager *paging = nullptr;
};
