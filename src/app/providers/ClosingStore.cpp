#include "providers/ClosingStore.h"

#include "providers/ClinicProvider.h"
#include "services/ApiService.h"

ClosingStore::ClosingStore(ClinicProvider *clinic, QObject *parent) : Store(clinic, parent)
{
    dropsAtSignOut(dayRead, dayTicket);
    dropsAtSignOut(reportsRead, reportsTicket);
}

void ClosingStore::onSignedOut()
{
    dayKey.reset();
    dayFollowsBranch = false;
    reportsKey.reset();
}

void ClosingStore::onActiveBranchChanged()
{
    if (!dayKey || !dayFollowsBranch)
        return;
    (void)fetchDay(dayKey->second);
}

QString ClosingStore::activeBranchId() const
{
    return clinic() ? clinic()->activeBranch()->id : QString();
}

QCoro::Task<> ClosingStore::fetchDay(QString date, std::optional<QString> branchId)
{
    const QString branch = branchId.value_or(activeBranchId());
    const std::pair<QString, QString> key{branch, date};
    if (dayKey != key)
        dayRead.clear();
    dayKey = key;
    dayFollowsBranch = !branchId;
    auto loading = load(dayRead, dayTicket, ApiService::getDailyClosing(branch, date));
    co_await std::move(loading);
}

void ClosingStore::clearDay()
{
    dayTicket.drop();
    dayRead.clear();
    dayKey.reset();
    dayFollowsBranch = false;
    notify();
}

QCoro::Task<> ClosingStore::fetchReports(std::optional<QString> branchId, std::optional<QString> date)
{
    const std::pair<std::optional<QString>, std::optional<QString>> key{branchId, date};
    if (reportsKey != key)
        reportsRead.clear();
    reportsKey = key;
    auto loading = load(reportsRead, reportsTicket, ApiService::listDailyClosings(branchId, date));
    co_await std::move(loading);
}

QCoro::Task<WriteResult> ClosingStore::submit(QString date)
{
    QPointer<ClosingStore> self(this);
    const std::optional<QString> closer = clinic() ? clinic()->userId() : std::nullopt;
    if (!closer)
        co_return WriteResult::failed(ApiText::noUserId);
    const QString branch = activeBranchId();
    auto writing = ApiService::submitDailyClosing(branch, date, *closer);
    WriteResult result = co_await std::move(writing);
    if (self && result.unconfirmed()) {
        // Read the day back: a report on it is this submission.
        if (clinic())
            emit clinic()->checkingWrite();
        auto reading = ApiService::getDailyClosing(branch, date);
        const ReadResult<DailyClosing> day = co_await std::move(reading);
        if (self && clinic())
            emit clinic()->checkedWrite();
        result = result.checked(day ? std::optional<bool>(day->hasReport) : std::nullopt);
    }
    if (self && result.accepted) {
        // A day that followed the active branch goes on following it.
        auto reload = fetchDay(date, dayFollowsBranch ? std::nullopt : std::optional<QString>(branch));
        co_await std::move(reload);
    }
    co_return result;
}

QCoro::Task<WriteResult> ClosingStore::approve(QString closingId, QString adminNotes, std::optional<QString> date,
                                               std::optional<QString> branchId)
{
    QPointer<ClosingStore> self(this);
    const std::optional<QString> approver = clinic() ? clinic()->userId() : std::nullopt;
    if (!approver)
        co_return WriteResult::failed(ApiText::noUserId);
    auto writing = ApiService::approveDailyClosing(closingId, *approver, adminNotes);
    WriteResult result = co_await std::move(writing);
    if (self && result.unconfirmed()) {
        // The admin's list says what became of the closing.
        if (clinic())
            emit clinic()->checkingWrite();
        auto reading = ApiService::listDailyClosings(branchId, date);
        const ReadResult<QList<ClosingReport>> reports = co_await std::move(reading);
        if (self && clinic())
            emit clinic()->checkedWrite();
        std::optional<bool> saved;
        if (reports)
            for (const ClosingReport &report : *reports)
                if (report.id == closingId && (report.isApproved() || report.isPendingApproval()))
                    saved = report.isApproved();
        result = result.checked(saved);
    }
    if (self && result.accepted && date) {
        auto reload = fetchDay(*date, branchId);
        co_await std::move(reload);
    }
    co_return result;
}

QCoro::Task<WriteResult> ClosingStore::reset(QString closingId, std::optional<QString> date,
                                             std::optional<QString> branchId)
{
    QPointer<ClosingStore> self(this);
    if (!(clinic() ? clinic()->userId() : std::nullopt))
        co_return WriteResult::failed(ApiText::noUserId);
    auto writing = ApiService::resetDailyClosing(closingId);
    const WriteResult result = co_await std::move(writing);
    if (self && result.accepted && date) {
        auto reload = fetchDay(*date, branchId);
        co_await std::move(reload);
    }
    co_return result;
}
