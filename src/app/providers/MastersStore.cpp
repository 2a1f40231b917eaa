/*
 * Keeps the branch, staff and symptom lists, each in its own Remote with its own ticket, and runs
 * their create, update and delete writes. Every write goes through thenReload: an accepted write
 * is followed by a fresh read of its list, and an unconfirmed one gets a judge. The judge reads
 * the list back and compares it with what was sent or with what was held before the write. The
 * staff list is also shared with the clinic provider both ways: a taken staff read is pushed with
 * adoptStaff, and staffChanged is taken in through takeClinicStaff. The adopting flag makes
 * takeClinicStaff ignore a staffChanged raised while adoptStaff runs.
 */
#include "providers/MastersStore.h"

#include "providers/ClinicProvider.h"
#include "providers/WriteCheck.h"
#include "services/ApiService.h"

#include <QSet>

MastersStore::MastersStore(ClinicProvider *clinic, QObject *parent) : Store(clinic, parent)
{
    // Each list is emptied at sign-out, and its reads in flight are dropped, through the base
    // class's registration.
    dropsAtSignOut(branchList, branchTicket);
    dropsAtSignOut(staffList, staffTicket);
    dropsAtSignOut(symptomList, symptomTicket);
    if (clinic) {
        connect(clinic, &ClinicProvider::staffChanged, this, &MastersStore::takeClinicStaff);
        // An empty clinic staff list leaves staffList idle rather than Ok with nothing in it.
        if (!clinic->staff().isEmpty())
            staffList.succeed(clinic->staff());
    }
}

// Replaces the held staff with the clinic's and notifies; adopting is true only while reload hands
// its own list to the clinic, so that push is not copied back.
void MastersStore::takeClinicStaff()
{
    // A fetch of this store under way decides its own state when it lands.
    if (adopting || staffList.isLoading() || !clinic())
        return;
    // Sets Ok even when the clinic's list is empty, unlike the constructor's seeding.
    staffList.succeed(clinic()->staff());
    notify();
}

namespace {

// Ignores surrounding spaces and case, so a name sent as " Main " matches one listed as "main".
bool mastersSame(const QString &a, const QString &b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

// Linear search by id; the first match wins on duplicate ids, and the pointer is only good while
// the list is unchanged.
template <class T>
const T *mastersRecord(const QList<T> &list, const QString &id)
{
    for (const T &record : list)
        if (record.id == id)
            return &record;
    return nullptr;
}

// Before any successful read value() is empty, so this gives an empty set; that is why
// mastersCreated is also told whether a list was held.
template <class T>
QSet<QString> mastersIds(const Remote<QList<T>> &list)
{
    QSet<QString> ids;
    for (const T &record : list.value())
        ids.insert(record.id);
    return ids;
}

// A create is saved when the list read back holds a record like it that was not held before.
// With no list held before, one like it may be older: nothing to tell from.
template <class T, class Like>
std::optional<bool> mastersCreated(const QList<T> &now, bool heldBefore, const QSet<QString> &before, Like like)
{
    bool found = false;
    for (const T &record : now) {
        if (!like(record))
            continue;
        // Example: before {1,2}, now 1,2,3 with 3 alike gives true; only 2 alike gives false; no
        // list before and any alike gives nullopt.
        if (heldBefore && !before.contains(record.id))
            return true;
        found = true;
    }
    if (found && !heldBefore)
        return std::nullopt;
    return false;
}

// An update is saved when the record reads as it was sent; not listed any more, or read so
// before the update too (only the password changed), nothing tells.
template <class T, class Sent>
std::optional<bool> mastersUpdated(const QList<T> &now, const std::optional<T> &before, const QString &id, Sent sent)
{
    const T *record = mastersRecord(now, id);
    if (!record)
        return std::nullopt;
    // A mismatch answers false even when nothing was held before.
    if (!sent(*record))
        return false;
    if (before && sent(*before))
        return std::nullopt;
    return true;
}

// Copies the record so the judge compares with the list as it was at write time, not after the
// reload replaces it.
template <class T>
std::optional<T> mastersHeld(const Remote<QList<T>> &list, const QString &id)
{
    if (const T *record = mastersRecord(list.value(), id))
        return *record;
    return std::nullopt;
}

// Compared as sets of decimal text, so order and repeats do not count: ids [3,3] match a listed
// branch "3".
bool mastersSameBranches(const StaffUser &user, const QList<qint64> &branches)
{
    QSet<QString> sent, listed;
    for (qint64 id : branches)
        sent.insert(QString::number(id));
    for (const AssignedBranch &b : user.branches)
        listed.insert(b.id);
    return sent == listed;
}

} // namespace

// The answer of reload is dropped; callers read the state through branches().
QCoro::Task<> MastersStore::fetchBranches()
{
    auto loading = reload(List::Branches);
    co_await std::move(loading);
}

QCoro::Task<> MastersStore::fetchStaff()
{
    auto loading = reload(List::Staff);
    co_await std::move(loading);
}

QCoro::Task<> MastersStore::fetchSymptoms()
{
    auto loading = reload(List::Symptoms);
    co_await std::move(loading);
}

QCoro::Task<bool> MastersStore::reload(List list)
{
    // Guards the clinic hand-off after the await, since the store may be destroyed while the read
    // is in flight.
    QPointer<MastersStore> self(this);
    switch (list) {
    case List::Branches: {
        auto loading = load(branchList, branchTicket, ApiService::listBranches());
        co_return co_await std::move(loading);
    }
    case List::Symptoms: {
        auto loading = load(symptomList, symptomTicket, ApiService::listSymptoms());
        co_return co_await std::move(loading);
    }
    // Staff leaves the switch so its read can be handed to the clinic below.
    case List::Staff:
        break;
    }
    auto loading = load(staffList, staffTicket, ApiService::listUsers());
    const bool taken = co_await std::move(loading);
    // The front desk books with the same list.
    if (self && taken && clinic()) {
        adopting = true;
        clinic()->adoptStaff(staffList.value());
        adopting = false;
    }
    co_return taken;
}

// Answers nullopt when the store is gone or the read was not taken (failed or overtaken), since
// the held list then does not show the server now.
QCoro::Task<std::optional<bool>> MastersStore::listShows(List list, Judge judge)
{
    QPointer<MastersStore> self(this);
    auto reading = reload(list);
    const bool taken = co_await std::move(reading);
    if (!self || !taken)
        co_return std::nullopt;
    co_return judge();
}

QCoro::Task<WriteResult> MastersStore::thenReload(QCoro::Task<WriteResult> writing, List list, Judge judge)
{
    QPointer<MastersStore> self(this);
    WriteResult result = co_await std::move(writing);
    if (!self)
        co_return result;
    // Checked before accepted, so a lost answer is settled by the list read back rather than by a
    // plain reload.
    if (result.unconfirmed()) {
        // The list read back says whether the change was saved, and shows it either way.
        auto confirming = WriteCheck::confirmed(clinic(), std::move(result), [this, list, judge] { return listShows(list, judge); });
        co_return co_await std::move(confirming);
    }
    // A refused write returns without reading the list again.
    if (!result.accepted)
        co_return result;
    // The reload's outcome is ignored: the answer stays the write's even if this read fails.
    auto reloading = reload(list);
    co_await std::move(reloading);
    co_return result;
}

QCoro::Task<WriteResult> MastersStore::createBranch(QString name, QString address, QString status)
{
    // Taken before the write goes out, so the judge measures against the list as it stood then.
    const bool held = branchList.hasValue();
    const QSet<QString> before = mastersIds(branchList);
    // A new branch is recognised by its name alone.
    auto writing = thenReload(ApiService::storeBranch(name, address, status), List::Branches, [this, held, before, name] {
        return mastersCreated(branchList.value(), held, before, [&](const BranchRecord &b) { return mastersSame(b.name, name); });
    });
    co_return co_await std::move(writing);
}

QCoro::Task<WriteResult> MastersStore::updateBranch(QString id, QString name, QString address, QString status)
{
    const std::optional<BranchRecord> before = mastersHeld(branchList, id);
    auto writing = thenReload(ApiService::updateBranch(id, name, address, status), List::Branches, [=, this] {
        return mastersUpdated(branchList.value(), before, id, [&](const BranchRecord &b) {
            return mastersSame(b.name, name) && mastersSame(b.address, address) && mastersSame(b.status, status);
        });
    });
    co_return co_await std::move(writing);
}

// Saved when the id is no longer listed; this judge never answers nullopt, and an id already
// absent before also reads as saved.
QCoro::Task<WriteResult> MastersStore::deleteBranch(QString id)
{
    auto writing = thenReload(ApiService::deleteBranch(id), List::Branches,
                              [this, id] { return std::optional<bool>(!mastersRecord(branchList.value(), id)); });
    co_return co_await std::move(writing);
}

// A new staff user is recognised by email alone.
QCoro::Task<WriteResult> MastersStore::createStaffUser(QString name, QString email, QString mobile, QString password,
                                                       QString role, QList<qint64> branches, QString status)
{
    const bool held = staffList.hasValue();
    const QSet<QString> before = mastersIds(staffList);
    auto writing = thenReload(ApiService::storeUser(name, email, mobile, password, role, branches, status), List::Staff,
                              [this, held, before, email] {
                                  return mastersCreated(staffList.value(), held, before,
                                                        [&](const StaffUser &u) { return mastersSame(u.email, email); });
                              });
    co_return co_await std::move(writing);
}

QCoro::Task<WriteResult> MastersStore::updateStaffUser(QString id, QString name, QString email, QString mobile,
                                                       QString role, QList<qint64> branches, QString status,
                                                       std::optional<QString> password)
{
    const std::optional<StaffUser> before = mastersHeld(staffList, id);
    // The password is not among the compared fields; with only a password changed, the judge
    // therefore answers nullopt through mastersUpdated.
    auto writing = thenReload(ApiService::updateUser(id, name, email, mobile, role, branches, status, password), List::Staff,
                              [=, this] {
                                  return mastersUpdated(staffList.value(), before, id, [&](const StaffUser &u) {
                                      return mastersSame(u.name, name) && mastersSame(u.email, email) && mastersSame(u.mobile, mobile)
                                          && mastersSame(u.role, role) && mastersSame(u.status, status)
                                          && mastersSameBranches(u, branches);
                                  });
                              });
    co_return co_await std::move(writing);
}

QCoro::Task<WriteResult> MastersStore::deleteStaffUser(QString id)
{
    auto writing = thenReload(ApiService::deleteUser(id), List::Staff,
                              [this, id] { return std::optional<bool>(!mastersRecord(staffList.value(), id)); });
    co_return co_await std::move(writing);
}

QCoro::Task<WriteResult> MastersStore::createSymptom(QString name)
{
    const bool held = symptomList.hasValue();
    const QSet<QString> before = mastersIds(symptomList);
    // A new symptom is recognised by its name alone.
    auto writing = thenReload(ApiService::storeSymptom(name), List::Symptoms, [this, held, before, name] {
        return mastersCreated(symptomList.value(), held, before, [&](const Symptom &s) { return mastersSame(s.name, name); });
    });
    co_return co_await std::move(writing);
}

QCoro::Task<WriteResult> MastersStore::updateSymptom(QString id, QString name)
{
    const std::optional<Symptom> before = mastersHeld(symptomList, id);
    auto writing = thenReload(ApiService::updateSymptom(id, name), List::Symptoms, [=, this] {
        return mastersUpdated(symptomList.value(), before, id, [&](const Symptom &s) { return mastersSame(s.name, name); });
    });
    co_return co_await std::move(writing);
}

// Saved when the id is no longer listed, as for branches and staff.
QCoro::Task<WriteResult> MastersStore::deleteSymptom(QString id)
{
    auto writing = thenReload(ApiService::deleteSymptom(id), List::Symptoms,
                              [this, id] { return std::optional<bool>(!mastersRecord(symptomList.value(), id)); });
    co_return co_await std::move(writing);
}
