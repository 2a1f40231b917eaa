/*
 * Reads one branch's pharmacy report for a day range into its Remote, where a newer read overtakes
 * an older one.
 */
#include "providers/PharmacyReportStore.h"

#include "services/ApiService.h"

PharmacyReportStore::PharmacyReportStore(ClinicProvider *clinic, QObject *parent) : Store(clinic, parent)
{
    dropsAtSignOut(remote, ticket);
}

QCoro::Task<> PharmacyReportStore::load(QString branchId, QString fromDate, QString toDate)
{
    auto loading = Store::load(remote, ticket, ApiService::getPharmacyReport(branchId, fromDate, toDate));
    co_await std::move(loading);
}
