#include "providers/PharmacyReportStore.h"

#include "services/ApiService.h"

#include <QPointer>

QCoro::Task<> PharmacyReportStore::load(QString branchId, QString fromDate, QString toDate)
{
    QPointer<PharmacyReportStore> self(this);
    const RequestTicket::Stamp stamp = ticket.take();
    remote.startLoading();
    emit changed();
    auto request = ApiService::getPharmacyReport(branchId, fromDate, toDate);
    const auto reply = co_await std::move(request);
    if (!self || !stamp.isCurrent())
        co_return;
    if (reply)
        remote.succeed(*reply);
    else
        remote.fail(failureText);
    emit changed();
}
