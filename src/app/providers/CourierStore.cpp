#include "providers/CourierStore.h"

#include "services/ApiService.h"

#include <QJsonValue>

CourierStore::CourierStore(ClinicProvider *clinic, QObject *parent) : Store(clinic, parent)
{
    dropsAtSignOut(current, pageTicket);
}

QCoro::Task<> CourierStore::fetchFirstPage()
{
    auto reading = fetchPage(Query{});
    co_await std::move(reading);
}

QCoro::Task<> CourierStore::fetchPage(Query query)
{
    ApiService::CourierQuery request;
    request.status = query.status.value_or(QString());
    request.paymentStatus = query.paymentStatus.value_or(QString());
    request.date = query.date.value_or(QString());
    request.search = query.search.value_or(QString());
    request.page = query.page;
    auto read = [](ApiService::CourierQuery asked) -> QCoro::Task<ReadResult<CourierDashboardResponse>> {
        auto reading = ApiService::getCourierDashboard(asked);
        ReadResult<CourierDashboardResponse> answer = co_await std::move(reading);
        if (!answer)
            answer.error = pageFailure(answer.error);
        co_return answer;
    };
    auto loading = load(current, pageTicket, read(std::move(request)));
    co_await std::move(loading);
}

QString CourierStore::pageFailure(const QString &reason)
{
    return readFailureText(QStringLiteral("Failed to load courier orders."), pageFailedText, reason);
}

QCoro::Task<ReadResult<ShippingSlip>> CourierStore::fetchShippingSlip(QString prescriptionId)
{
    auto reading = ApiService::getShippingSlip(prescriptionId);
    co_return co_await std::move(reading);
}

QCoro::Task<ReadResult<PrescriptionDetails>> CourierStore::fetchPrescriptionDetails(QString prescriptionId)
{
    auto reading = ApiService::getPrescriptionDetails(prescriptionId);
    co_return co_await std::move(reading);
}

bool CourierStore::isSuccess(const WriteResult &result)
{
    return result.accepted && result.reply.value(QStringLiteral("status")) == QJsonValue(QStringLiteral("success"));
}

QCoro::Task<WriteResult> CourierStore::updateStatus(QString prescriptionId, Update update, Query reload)
{
    QPointer<CourierStore> self(this);
    auto writing = ApiService::updateCourierStatus(prescriptionId, update.courierNotes, update.courierPartner,
                                                   update.dispatchStatus, update.paymentMode, update.paymentStatus,
                                                   update.trackingNumber);
    const WriteResult result = co_await std::move(writing);
    if (self && isSuccess(result)) {
        auto reading = fetchPage(std::move(reload));
        co_await std::move(reading);
    }
    co_return result;
}
