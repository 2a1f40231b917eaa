/*
 * Keeps two server reads: one branch's day, and the admin's list of closings for a filter. Each
 * read has its own ticket and the key it was asked with, so a new key empties the old figures
 * before the load. Submit, approve and reset each need a signed-in user id. Each sends its
 * request, then passes the result to WriteCheck::confirmed together with a read-back from the
 * anonymous namespace. An accepted write reads the day again. Sign-out forgets both keys. A branch
 * switch reads the day again only when it was asked for the active branch.
 */
#include "providers/ClosingStore.h"

#include "providers/ClinicProvider.h"
#include "providers/WriteCheck.h"
#include "services/ApiService.h"

namespace {

// The day read back: a report on it is the submission.
QCoro::Task<std::optional<bool>> closingSubmitted(QString branch, QString date)
{
    auto reading = ApiService::getDailyClosing(branch, date);
    const ReadResult<DailyClosing> day = co_await std::move(reading);
    // A failed read leaves the question open (nullopt). A day that was read answers by its
    // hasReport flag.
    co_return day ? std::optional<bool>(day->hasReport) : std::nullopt;
}

// What the admin's list read back must show of the closing: approved, or gone (a reset).
enum class ClosingCheck { Approved, Gone };

// Reads the admin's list with the caller's filter and looks for the closing by id. For Gone, any
// successful read answers: true when the id is absent. For Approved: true when approved, false
// when still pending, nullopt otherwise.
QCoro::Task<std::optional<bool>> closingListed(QString closingId, std::optional<QString> branchId, std::optional<QString> date,
                                               ClosingCheck wanted)
{
    auto reading = ApiService::listDailyClosings(branchId, date);
    const ReadResult<QList<ClosingReport>> reports = co_await std::move(reading);
    // The list could not be read, so neither outcome can be told.
    if (!reports)
        co_return std::nullopt;
    const ClosingReport *listed = nullptr;
    // No break, so if an id appeared twice the last row would decide.
    for (const ClosingReport &report : *reports)
        if (report.id == closingId)
            listed = &report;
    if (wanted == ClosingCheck::Gone)
        co_return listed == nullptr;
    // Not listed, or in a state neither before nor after an approval: nothing to tell from.
    if (!listed || !(listed->isApproved() || listed->isPendingApproval()))
        co_return std::nullopt;
    // Still pending means the approval did not take, so false rather than nullopt.
    co_return listed->isApproved();
}

} // namespace

ClosingStore::ClosingStore(ClinicProvider *clinic, QObject *parent) : Store(clinic, parent)
{
    // The keys kept here are not part of the registered reads; onSignedOut resets them separately.
    dropsAtSignOut(dayRead, dayTicket);
    dropsAtSignOut(reportsRead, reportsTicket);
}

void ClosingStore::onSignedOut()
{
    // Once the keys are reset, a branch switch after sign-out finds no day to read again.
    dayKey.reset();
    dayFollowsBranch = false;
    reportsKey.reset();
}

void ClosingStore::onActiveBranchChanged()
{
    // A day fetched for a named branch stays on that branch. The read is started and not awaited.
    if (!dayKey || !dayFollowsBranch)
        return;
    (void)fetchDay(dayKey->second);
}

QString ClosingStore::activeBranchId() const
{
    // With no clinic provider the id is empty text.
    return clinic() ? clinic()->activeBranch()->id : QString();
}

QCoro::Task<> ClosingStore::fetchDay(QString date, std::optional<QString> branchId)
{
    // With no branch given, the branch active at the moment of the call is used and stored in the
    // key.
    const QString branch = branchId.value_or(activeBranchId());
    const std::pair<QString, QString> key{branch, date};
    // Example: key (B1, D) then a request for (B2, D) differs, so the day is emptied first. A
    // repeat of (B1, D) keeps the old figures while it loads, and keeps them if that read fails.
    if (dayKey != key)
        dayRead.clear();
    dayKey = key;
    // The day follows the branch only when the caller named none.
    dayFollowsBranch = !branchId;
    auto loading = load(dayRead, dayTicket, ApiService::getDailyClosing(branch, date));
    co_await std::move(loading);
}

void ClosingStore::clearDay()
{
    // Dropping the ticket first stops a read under way from filling the day after it has been
    // emptied.
    dayTicket.drop();
    dayRead.clear();
    dayKey.reset();
    dayFollowsBranch = false;
    // Nothing here goes through load, so listeners are told directly.
    notify();
}

QCoro::Task<> ClosingStore::fetchReports(std::optional<QString> branchId, std::optional<QString> date)
{
    // None and an empty string count as different keys, so switching between them empties the
    // list.
    const std::pair<std::optional<QString>, std::optional<QString>> key{branchId, date};
    if (reportsKey != key)
        reportsRead.clear();
    reportsKey = key;
    auto loading = load(reportsRead, reportsTicket, ApiService::listDailyClosings(branchId, date));
    co_await std::move(loading);
}

QCoro::Task<WriteResult> ClosingStore::submit(QString date)
{
    // The store may be destroyed while suspended, so after each await self is checked before any
    // member is touched.
    QPointer<ClosingStore> self(this);
    const std::optional<QString> closer = clinic() ? clinic()->userId() : std::nullopt;
    if (!closer)
        co_return WriteResult::failed(ApiText::noUserId);
    // The branch is fixed before the write, so the read-back checks the branch the closing was
    // sent for even if the active branch changes meanwhile.
    const QString branch = activeBranchId();
    auto writing = ApiService::submitDailyClosing(branch, date, *closer);
    WriteResult result = co_await std::move(writing);
    // With the store gone, the server's answer is returned without a read-back.
    if (!self)
        co_return result;
    // Read the day back: a report on it is this submission.
    auto confirming = WriteCheck::confirmed(clinic(), std::move(result), [branch, date] { return closingSubmitted(branch, date); });
    result = co_await std::move(confirming);
    // dayFollowsBranch is read after both awaits, so it reflects the day's state at that point,
    // not at the call.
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
    // The approver id is sent with the request; without it nothing is sent.
    const std::optional<QString> approver = clinic() ? clinic()->userId() : std::nullopt;
    if (!approver)
        co_return WriteResult::failed(ApiText::noUserId);
    auto writing = ApiService::approveDailyClosing(closingId, *approver, adminNotes);
    WriteResult result = co_await std::move(writing);
    if (!self)
        co_return result;
    // The admin's list says what became of the closing.
    auto confirming = WriteCheck::confirmed(clinic(), std::move(result),
                                            [=] { return closingListed(closingId, branchId, date, ClosingCheck::Approved); });
    result = co_await std::move(confirming);
    // Without a date there is no day to reload. A missing branchId reloads for the active branch
    // and leaves the day following it.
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
    // The reset request itself carries only the id, but it is still refused without a signed-in
    // user.
    if (!(clinic() ? clinic()->userId() : std::nullopt))
        co_return WriteResult::failed(ApiText::noUserId);
    auto writing = ApiService::resetDailyClosing(closingId);
    WriteResult result = co_await std::move(writing);
    if (!self)
        co_return result;
    // A reset deletes the submission: gone from the admin's list, it was saved.
    auto confirming = WriteCheck::confirmed(clinic(), std::move(result),
                                            [=] { return closingListed(closingId, branchId, date, ClosingCheck::Gone); });
    result = co_await std::move(confirming);
    // Same reload rule as approve.
    if (self && result.accepted && date) {
        auto reload = fetchDay(*date, branchId);
        co_await std::move(reload);
    }
    co_return result;
}
