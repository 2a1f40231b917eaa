#pragma once

#include "screens/shared/ScreenPage.h"
#include "kit/RowList.h"
#include "models/Prescription.h"

class QLineEdit;
namespace Kit {
class Button;
class Pager;
class Pill;
class Text;
}

// The branch's every prescription the clinic state holds, searched by number, patient name,
// mobile or UHID, 20 to a page; a row opens the prescription.
class AllPrescriptionsScreen : public ScreenPage
{
    Q_OBJECT
public:
    explicit AllPrescriptionsScreen(AppContext *ctx, QWidget *parent = nullptr);

    QLineEdit *searchBox() const { return searchEdit; }
    Kit::Pill *countPill() const { return count; }
    Kit::RowList *table() const { return rows; }
    const QList<PrescriptionPtr> &pageRows() const { return model->rows(); }
    int page() const { return pageNumber; }
    int pageCount() const;
    void goToPage(int page);
    Kit::Pager *pagingBar() const { return paging; }
    QString pagingText() const;
    Kit::Button *previousButton() const;
    Kit::Button *nextButton() const;
    // The numbered buttons, page 1 first.
    QList<Kit::Button *> pageButtons() const;
    void openRow(int row);

private:
    QWidget *buildHeader();
    QWidget *buildTable();
    void rebuild();
    QList<PrescriptionPtr> matches() const;

    int pageNumber = 1;
    QLineEdit *searchEdit = nullptr;
    Kit::Pill *count = nullptr;
    Kit::RowModel<PrescriptionPtr> *model = nullptr;
    Kit::RowList *rows = nullptr;
    Kit::Pager *paging = nullptr;
};
