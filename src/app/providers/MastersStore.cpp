#include "providers/MastersStore.h"

#include "providers/ClinicProvider.h"
#include "services/ApiService.h"

MastersStore::MastersStore(ClinicProvider *clinic, QObject *parent) : Store(clinic, parent)
{
    dropsAtSignOut(branchList, branchTicket);
    dropsAtSignOut(staffList, staffTicket);
    dropsAtSignOut(symptomList, symptomTicket);
    if (clinic) {
        connect(clinic, &ClinicProvider::staffChanged, this, &MastersStore::takeClinicStaff);
        if (!clinic->staff().isEmpty())
            staffList.succeed(clinic->staff());
    }
}

void MastersStore::takeClinicStaff()
{
    // A fetch of this store under way decides its own state when it lands.
    if (adopting || staffList.isLoading() || !clinic())
        return;
    staffList.succeed(clinic()->staff());
    notify();
}

QCoro::Task<> MastersStore::fetchBranches()
{
    auto loading = load(branchList, branchTicket, ApiService::listBranches());
    co_await std::move(loading);
}

QCoro::Task<> MastersStore::fetchStaff()
{
    QPointer<MastersStore> self(this);
    auto loading = load(staffList, staffTicket, ApiService::listUsers());
    const bool taken = co_await std::move(loading);
    // The front desk books with the same list.
    if (self && taken && clinic()) {
        adopting = true;
        clinic()->adoptStaff(staffList.value());
        adopting = false;
    }
}

QCoro::Task<> MastersStore::fetchSymptoms()
{
    auto loading = load(symptomList, symptomTicket, ApiService::listSymptoms());
    co_await std::move(loading);
}

QCoro::Task<WriteResult> MastersStore::thenReload(QCoro::Task<WriteResult> writing, List list)
{
    QPointer<MastersStore> self(this);
    const WriteResult result = co_await std::move(writing);
    if (!self || !result.accepted)
        co_return result;
    auto reload = list == List::Branches ? fetchBranches() : list == List::Staff ? fetchStaff() : fetchSymptoms();
    co_await std::move(reload);
    co_return result;
}

QCoro::Task<WriteResult> MastersStore::createBranch(QString name, QString address, QString status)
{
    auto writing = thenReload(ApiService::storeBranch(name, address, status), List::Branches);
    co_return co_await std::move(writing);
}

QCoro::Task<WriteResult> MastersStore::updateBranch(QString id, QString name, QString address, QString status)
{
    auto writing = thenReload(ApiService::updateBranch(id, name, address, status), List::Branches);
    co_return co_await std::move(writing);
}

QCoro::Task<WriteResult> MastersStore::deleteBranch(QString id)
{
    auto writing = thenReload(ApiService::deleteBranch(id), List::Branches);
    co_return co_await std::move(writing);
}

QCoro::Task<WriteResult> MastersStore::createStaffUser(QString name, QString email, QString mobile, QString password,
                                                       QString role, QList<qint64> branches, QString status)
{
    auto writing = thenReload(ApiService::storeUser(name, email, mobile, password, role, branches, status), List::Staff);
    co_return co_await std::move(writing);
}

QCoro::Task<WriteResult> MastersStore::updateStaffUser(QString id, QString name, QString email, QString mobile,
                                                       QString role, QList<qint64> branches, QString status,
                                                       std::optional<QString> password)
{
    auto writing =
        thenReload(ApiService::updateUser(id, name, email, mobile, role, branches, status, password), List::Staff);
    co_return co_await std::move(writing);
}

QCoro::Task<WriteResult> MastersStore::deleteStaffUser(QString id)
{
    auto writing = thenReload(ApiService::deleteUser(id), List::Staff);
    co_return co_await std::move(writing);
}

QCoro::Task<WriteResult> MastersStore::createSymptom(QString name)
{
    auto writing = thenReload(ApiService::storeSymptom(name), List::Symptoms);
    co_return co_await std::move(writing);
}

QCoro::Task<WriteResult> MastersStore::updateSymptom(QString id, QString name)
{
    auto writing = thenReload(ApiService::updateSymptom(id, name), List::Symptoms);
    co_return co_await std::move(writing);
}

QCoro::Task<WriteResult> MastersStore::deleteSymptom(QString id)
{
    auto writing = thenReload(ApiService::deleteSymptom(id), List::Symptoms);
    co_return co_await std::move(writing);
}
