/*
 * Holds one page of courier orders under a single ticket. It turns a Query of optional filters
 * into the service's query, with absent filters sent as empty text. A failed page read has its
 * error rewritten through pageFailure before load stores it. Slip and details reads are passed
 * straight through. updateStatus sends the update, then takes one of two paths. When its answer is
 * unconfirmed, it reads the page back and compares the order's fields (pageShows). Otherwise it
 * reloads the page only when isSuccess holds.
 */
#include "providers/CourierStore.h"

#include "providers/WriteCheck.h"
#include "services/ApiService.h"

#include <QJsonValue>

CourierStore::CourierStore(ClinicProvider *clinic, QObject *parent) : Store(clinic, parent)
{
    // Only the page is registered; slips and details are never held here.
    dropsAtSignOut(current, pageTicket);
}

QCoro::Task<> CourierStore::fetchFirstPage()
{
    // A default-built Query, so every optional filter is absent.
    auto reading = fetchPage(Query{});
    co_await std::move(reading);
}

QCoro::Task<> CourierStore::fetchPage(Query query)
{
    ApiService::CourierQuery request;
    // None and empty text reach the service the same way, so neither filters.
    request.status = query.status.value_or(QString());
    request.paymentStatus = query.paymentStatus.value_or(QString());
    request.date = query.date.value_or(QString());
    request.search = query.search.value_or(QString());
    request.page = query.page;
    // The lambda takes the query by value so it owns it across the suspension. It changes only the
    // error text of a failed answer.
    auto read = [](ApiService::CourierQuery asked) -> QCoro::Task<ReadResult<CourierDashboardResponse>> {
        auto reading = ApiService::getCourierDashboard(asked);
        ReadResult<CourierDashboardResponse> answer = co_await std::move(reading);
        if (!answer)
            answer.error = pageFailure(answer.error);
        co_return answer;
    };
    // pageTicket lets the newest fetch decide what current holds.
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
    // No store state is touched and nothing is notified.
    co_return co_await std::move(reading);
}

QCoro::Task<ReadResult<PrescriptionDetails>> CourierStore::fetchPrescriptionDetails(QString prescriptionId)
{
    auto reading = ApiService::getPrescriptionDetails(prescriptionId);
    co_return co_await std::move(reading);
}

bool CourierStore::isSuccess(const WriteResult &result)
{
    // Saved after a lost answer: the page read back shows the update.
    if (result.unconfirmed())
        return result.accepted;
    // Example: an accepted reply {"status":"success"} gives true. {"status":"ok"}, or no status at
    // all, gives false even though the write was accepted.
    return result.accepted && result.reply.value(QStringLiteral("status")) == QJsonValue(QStringLiteral("success"));
}

std::optional<bool> CourierStore::pageShows(const QString &prescriptionId, const Update &update) const
{
    // Without a page there is nothing to compare.
    if (!current.isOk())
        return std::nullopt;
    // Null rows are skipped, and the first row with the id decides.
    for (const CourierOrderPtr &order : current.value().orders) {
        if (!order || order->id != prescriptionId)
            continue;
        // What was sent (an empty value is not sent) is what the order now reads.
        const std::pair<QString, QString> fields[] = {{update.dispatchStatus, order->dispatchStatus},
                                                      {update.courierPartner, order->courierPartner},
                                                      {update.trackingNumber, order->trackingNumber},
                                                      {update.paymentStatus, order->paymentStatus},
                                                      {update.paymentMode, order->paymentMode},
                                                      {update.courierNotes, order->courierNotes}};
        for (const auto &[sent, listed] : fields)
            if (!sent.isEmpty() && sent.trimmed().compare(listed.trimmed(), Qt::CaseInsensitive) != 0)
                return false;
        return true;
    }
    return std::nullopt; // not on the page read: nothing to tell from
}

QCoro::Task<std::optional<bool>> CourierStore::readBackPage(QString prescriptionId, Update update, Query reload)
{
    QPointer<CourierStore> self(this);
    auto reading = fetchPage(std::move(reload));
    co_await std::move(reading);
    // With the store gone, the outcome stays undecided.
    if (!self)
        co_return std::nullopt;
    co_return pageShows(prescriptionId, update);
}

QCoro::Task<WriteResult> CourierStore::updateStatus(QString prescriptionId, Update update, Query reload)
{
    QPointer<CourierStore> self(this);
    auto writing = ApiService::updateCourierStatus(prescriptionId, update.courierNotes, update.courierPartner,
                                                   update.dispatchStatus, update.paymentMode, update.paymentStatus,
                                                   update.trackingNumber);
    WriteResult result = co_await std::move(writing);
    if (!self)
        co_return result;
    // The read-back already fetches the page with reload, so this path returns without a second
    // fetch.
    if (result.unconfirmed()) {
        // The desk's page read back says whether the order took the update, and shows it.
        auto confirming = WriteCheck::confirmed(clinic(), std::move(result),
                                                [=, this] { return readBackPage(prescriptionId, update, reload); });
        co_return co_await std::move(confirming);
    }
    // A refused or non-"success" answer leaves the page as it was read last.
    if (isSuccess(result)) {
        auto reading = fetchPage(std::move(reload));
        co_await std::move(reading);
    }
    co_return result;
}
