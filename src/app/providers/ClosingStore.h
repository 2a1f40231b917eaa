#pragma once
// The daily closing: one branch's day, the admin's list of submitted closings, and the
// submit, approve and reset actions.

#include "models/DailyClosing.h"
#include "providers/Store.h"
#include "services/WriteResult.h"

#include <QList>
#include <QString>

#include <optional>

class ClosingStore : public Store
{
    Q_OBJECT
public:
    explicit ClosingStore(ClinicProvider *clinic, QObject *parent = nullptr);

    // The day last asked for. Asking for another branch or date empties it first, so figures
    // of one day never stand under another; a failed read of the same day keeps them. Both
    // are emptied at sign-out.
    const Remote<DailyClosing> &day() const { return dayRead; }
    // The admin's list for the last filter, emptied likewise when the filter changes.
    const Remote<QList<ClosingReport>> &reports() const { return reportsRead; }

    // date "yyyy-MM-dd"; no branch: the active branch, and the same day is read again for
    // the branch the clinic state switches to.
    QCoro::Task<> fetchDay(QString date, std::optional<QString> branchId = std::nullopt);
    // Empties the day; a read still under way is dropped.
    void clearDay();
    // Either may be none; "All", "All Branches" and "0" ask for every branch.
    QCoro::Task<> fetchReports(std::optional<QString> branchId, std::optional<QString> date);

    // Each is refused without a signed-in user id (the closer, the approver, the admin who
    // resets). When accepted, the day is read again before the answer: for submit always, for
    // approve and reset only when a date is given (the request itself needs only the id).
    QCoro::Task<WriteResult> submit(QString date);
    QCoro::Task<WriteResult> approve(QString closingId, QString adminNotes, std::optional<QString> date,
                                     std::optional<QString> branchId);
    QCoro::Task<WriteResult> reset(QString closingId, std::optional<QString> date, std::optional<QString> branchId);

protected:
    void onSignedOut() override;
    void onActiveBranchChanged() override;

private:
    QString activeBranchId() const;
    Remote<DailyClosing> dayRead;
    Remote<QList<ClosingReport>> reportsRead;
    RequestTicket dayTicket;
    RequestTicket reportsTicket;
    std::optional<std::pair<QString, QString>> dayKey;
    bool dayFollowsBranch = false; // the day was asked for the active branch
    std::optional<std::pair<std::optional<QString>, std::optional<QString>>> reportsKey;
};
