#pragma once
// The courier desk's data: one page of orders, the shipping slip and details of an order,
// and the dispatch update.

#include "models/Courier.h"
#include "models/CourierRules.h"
#include "models/ShippingSlip.h"
#include "providers/Store.h"
#include "services/WriteResult.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class CourierStore : public Store
{
    Q_OBJECT
public:
    // An empty or missing filter is no filter.
    using Query = CourierRules::PageQuery;
    using Update = CourierRules::UpdateValues;

    static inline const QString pageFailedText =
        QStringLiteral("Failed to load courier orders. Please check your connection.");
    // What a failed page read says: pageFailedText only when the server could not be reached,
    // else "Failed to load courier orders." and what failed (the server's words, or that its
    // answer could not be read).
    static QString pageFailure(const QString &reason);

    explicit CourierStore(ClinicProvider *clinic, QObject *parent = nullptr);

    // The last page read; a failed read keeps it and says pageFailure(). Emptied at sign-out.
    const Remote<CourierDashboardResponse> &page() const { return current; }

    // The newest fetch decides the page and ends the loading state.
    QCoro::Task<> fetchPage(Query query);
    QCoro::Task<> fetchFirstPage(); // page 1, no filters

    // Passed back unchanged; nothing held, no notify.
    QCoro::Task<ReadResult<ShippingSlip>> fetchShippingSlip(QString prescriptionId);
    QCoro::Task<ReadResult<PrescriptionDetails>> fetchPrescriptionDetails(QString prescriptionId);

    // When the server says "status" "success", the page is read again with reload (the desk's
    // filters and page, so rows, filters and paging agree) before the answer. When its answer
    // is lost, that page read back says whether the order took the update (WriteResult::check).
    QCoro::Task<WriteResult> updateStatus(QString prescriptionId, Update update, Query reload = {});
    // What the desk counts as a saved update: taken, and "status" "success"; after a lost
    // answer, the page read back showing it.
    static bool isSuccess(const WriteResult &result);

private:
    // Whether the page as read shows the order with the update's values; nullopt when the
    // page was not read or does not list the order.
    std::optional<bool> pageShows(const QString &prescriptionId, const Update &update) const;
    QCoro::Task<std::optional<bool>> readBackPage(QString prescriptionId, Update update, Query reload);

    Remote<CourierDashboardResponse> current;
    RequestTicket pageTicket;
};
