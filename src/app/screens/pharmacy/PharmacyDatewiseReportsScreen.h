#pragma once

#include "screens/shared/ScreenPage.h"
#include "kit/RowList.h"

#include "models/PharmacyReport.h"

#include <QCoroTask>
#include <QDate>

class PharmacyReportStore;
class QComboBox;
namespace Kit {
class Button;
class DateField;
class EmptyState;
class Pill;
class SectionState;
class Text;
}

// The server's pharmacy report of the active branch over a range of days: four totals and
// the dispensings, filtered by payment mode without a request.
class PharmacyDatewiseReportsScreen : public ScreenPage
{
    Q_OBJECT
public:
    explicit PharmacyDatewiseReportsScreen(AppContext *ctx, QWidget *parent = nullptr);

    const QDate &fromDate() const { return from; }
    const QDate &toDate() const { return to; }
    // A picked day that differs from the held one is kept and fetched at once.
    void setFromDate(const QDate &date);
    void setToDate(const QDate &date);
    void setModeFilter(const QString &filter);
    // The read of the current range and branch.
    QCoro::Task<> fetchReport();

    PharmacyReportStore *store() const { return reportStore; }
    QComboBox *modeBox() const { return modeCombo; }
    Kit::Button *filterButton() const { return filterBtn; }
    // The four figures, in order: billed, paid on the spot, dues extended, dues recovered.
    QStringList figures() const;
    Kit::Pill *countPill() const { return count; }
    Kit::RowList *table() const { return rows; }
    const QList<PharmacyDispensing> &shownRows() const { return model->rows(); }
    Kit::EmptyState *failure() const;

protected:
    void onFirstShown() override;

private:
    // The page's sections, top to bottom.
    QWidget *buildFilters();
    QWidget *buildReport();
    QWidget *buildFigures();
    QWidget *buildLog();
    void rebuild();

    QDate from;
    QDate to;
    QString mode = QStringLiteral("All Modes");
    PharmacyReportStore *reportStore = nullptr;
    Kit::DateField *fromField = nullptr;
    Kit::DateField *toField = nullptr;
    QComboBox *modeCombo = nullptr;
    Kit::Button *filterBtn = nullptr;
    QList<Kit::Text *> values;
    Kit::Pill *count = nullptr;
    Kit::RowModel<PharmacyDispensing> *model = nullptr;
    Kit::RowList *rows = nullptr;
    Kit::SectionState *section = nullptr;
};
