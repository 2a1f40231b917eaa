/*
 * Two report stores that read through Store::load: the doctor's uses the signed-in user and the
 * active branch, and the admin's a given branch or every branch.
 */
#include "providers/ReportStores.h"

#include "models/Branch.h"
#include "providers/ClinicProvider.h"
#include "services/ApiService.h"
#include "services/WriteResult.h"

DoctorReportStore::DoctorReportStore(ClinicProvider *clinic, QObject *parent) : Store(clinic, parent)
{
    dropsAtSignOut(remote, ticket);
}

QCoro::Task<> DoctorReportStore::load(QString fromDate, QString toDate)
{
    const ClinicProvider *state = clinic();
    const std::optional<QString> doctor = state ? state->userId() : std::nullopt;
    // A blank or whitespace-only id is refused like a missing one.
    if (!doctor || doctor->trimmed().isEmpty()) {
        // A refused read still overtakes one in flight: the newest request decides.
        ticket.drop();
        // The held report is kept beside the failure, as in a failed read.
        remote.fail(ApiText::noUserId);
        notify();
        co_return;
    }
    // With no active branch, an empty branch id is sent.
    const BranchPtr branch = state->activeBranch();
    auto loading = Store::load(remote, ticket, ApiService::getDoctorReport(*doctor, branch ? branch->id : QString(), fromDate, toDate));
    co_await std::move(loading);
}

AdminReportStore::AdminReportStore(ClinicProvider *clinic, QObject *parent) : Store(clinic, parent)
{
    dropsAtSignOut(remote, ticket);
}

QCoro::Task<> AdminReportStore::load(std::optional<QString> branchId, QString fromDate, QString toDate)
{
    auto loading = Store::load(remote, ticket, ApiService::getAdminReport(branchId, fromDate, toDate));
    co_await std::move(loading);
}
