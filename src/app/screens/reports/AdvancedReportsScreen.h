#pragma once

#include "kit/DateRange.h"
#include "screens/shared/ScreenPage.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

class AdminReportStore;
class QComboBox;
class QGridLayout;

namespace Kit {
class EmptyState;
class FilterBar;
class SectionState;
class Text;
}

// The admin's revenue, dues, consultations and payment-method breakdown over a range of days,
// for every branch or one, as the server counts them.
class AdvancedReportsScreen : public ScreenPage
{
    Q_OBJECT
public:
    static inline const QString allBranches = QStringLiteral("All Branches");

    explicit AdvancedReportsScreen(AppContext *ctx, QWidget *parent = nullptr);

    const Kit::DateRange &range() const { return days; }
    void setRange(const Kit::DateRange &range);
    const QString &branch() const { return chosenBranch; }
    // A branch name of the choices, or "All Branches"; an empty choice is ignored.
    void chooseBranch(const QString &name);
    QStringList branchChoices() const { return choices; }
    QCoro::Task<> fetchData();
    // The id sent for the chosen branch: none for "All Branches", a name no branch has, or id "0".
    std::optional<QString> chosenBranchId() const;

    AdminReportStore *store() const { return reportStore; }
    QComboBox *branchBox() const { return branchCombo; }
    Kit::EmptyState *failure() const;
    // What the report area shows: the figures, the failure, or the section while it loads.
    QWidget *shownArea() const;
    // The seven values, in reading order: revenue, dues generated, dues recovered,
    // consultations, cash, UPI, card.
    QStringList figures() const;

protected:
    void onFirstShown() override;

private:
    QWidget *buildFilters();
    QWidget *buildArea();
    void fillChoices();
    void followActiveBranch();
    void rebuild();
    void arrange();

    Kit::DateRange days;
    QString chosenBranch = allBranches;
    QStringList choices{allBranches};
    AdminReportStore *reportStore = nullptr;
    Kit::FilterBar *bar = nullptr;
    Kit::DateRangeField *rangeField = nullptr;
    QComboBox *branchCombo = nullptr;
    Kit::SectionState *area = nullptr;
    QWidget *figuresPage = nullptr;
    QList<Kit::Text *> values;
    QGridLayout *metricGrid = nullptr;
    QGridLayout *paymentGrid = nullptr;
    QList<QWidget *> metricCards;
    QList<QWidget *> paymentCards;
};
