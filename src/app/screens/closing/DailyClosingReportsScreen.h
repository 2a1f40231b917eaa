#pragma once

#include "kit/Card.h"
#include "screens/shared/ScreenPage.h"
#include "kit/RowList.h"
#include "models/DailyClosing.h"
#include "services/WriteResult.h"

#include <QCoroTask>
#include <QDate>
#include <QStringList>

#include <optional>

class ClosingStore;
class QComboBox;
class QPlainTextEdit;
namespace ClosingParts {
class BreakdownCard;
}
namespace Kit {
class Button;
class DateField;
class TapArea;
}

// The admin's check of one submitted closing: its figures, optional notes and the approval.
class ApproveClosingDialog : public Kit::Card
{
    Q_OBJECT
public:
    explicit ApproveClosingDialog(const ClosingReport &report, QWidget *parent = nullptr);
    QPlainTextEdit *notesEdit() const { return notes; }
    Kit::Button *confirmButton() const { return confirm; }
    Kit::TapArea *closeButton() const { return close; }
    // Opened again after a failed approval: the notes typed before, and why it failed.
    void restore(const QString &typedNotes, const QString &failure);
    QSize sizeHint() const override;

private:
    QPlainTextEdit *notes;
    Kit::Text *failureLine;
    Kit::Button *confirm;
    Kit::TapArea *close;
};

// The admin's verification of the branches' daily closings: the list by branch and day, the
// approval with notes, the reset of an approved closing, and the day's details when one
// branch and one day are chosen.
class DailyClosingReportsScreen : public ScreenPage
{
    Q_OBJECT
public:
    static inline const QString allBranches = QStringLiteral("All Branches");
    static inline const QString allStaff = QStringLiteral("All Staff");

    explicit DailyClosingReportsScreen(AppContext *ctx, QWidget *parent = nullptr);

    // Reads the list for the chosen branch and day, then the day's details or none.
    QCoro::Task<> doFilter();
    void chooseBranch(const QString &branch);
    void chooseStaff(const QString &staff);
    // None is "All Dates".
    void chooseDate(std::optional<QDate> date);
    // The dialogs of one row of the list.
    QCoro::Task<> openApproveDialog(int row);
    QCoro::Task<> confirmReset(int row);

    const QString &chosenBranch() const { return branch; }
    const std::optional<QDate> &chosenDate() const { return date; }
    bool isFiltered() const { return filtered; }
    bool isBusy() const { return running || writing; }
    ClosingStore *store() const { return closing; }
    QComboBox *branchBox() const { return branchCombo; }
    Kit::DateField *dateBox() const { return dateField; }
    Kit::Button *filterButton() const { return filterBtn; }
    Kit::RowList *reportList() const { return list; }
    const QList<ClosingReport> &shownReports() const { return model->rows(); }
    ClosingParts::BreakdownCard *dispensingCard() const { return dispensings; }
    ClosingParts::BreakdownCard *duesCard() const { return dues; }

protected:
    void onFirstShown() override;

private:
    std::optional<QString> branchIdOf(const QString &name) const;
    bool isAdmin() const;
    void followActiveBranch();
    void fillBranchChoices();
    // The page's sections, top to bottom.
    QWidget *buildFilters();
    QWidget *buildReportList();
    void buildBreakdowns();
    Kit::Cell actionCell(const ClosingReport &report) const;
    void rowAction(int row, const QString &key);
    // The end of an approval or a reset: its outcome said, the list read again after a change.
    QCoro::Task<> finishWrite(QCoro::Task<WriteResult> pending, QString success, QString failure);
    void rebuild();

    QString branch = allBranches;
    QString staff = allStaff;
    std::optional<QDate> date;
    bool running = false;
    bool writing = false;
    bool filtered = false;
    quint64 runGeneration = 0;
    ClosingStore *closing = nullptr;
    QComboBox *branchCombo = nullptr;
    QComboBox *staffCombo = nullptr;
    Kit::DateField *dateField = nullptr;
    Kit::Button *filterBtn = nullptr;
    Kit::RowModel<ClosingReport> *model = nullptr;
    Kit::RowList *list = nullptr;
    ClosingParts::BreakdownCard *dispensings = nullptr;
    ClosingParts::BreakdownCard *dues = nullptr;
};
