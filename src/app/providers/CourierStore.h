#pragma once
// The courier desk's data: one page of orders, the shipping slip and details of an order,
// and the dispatch update.

#include "models/Courier.h"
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
    struct Query {
        std::optional<QString> date;
        int page = 1;
        std::optional<QString> paymentStatus;
        std::optional<QString> search;
        std::optional<QString> status;
    };
    struct Update {
        QString courierNotes;
        QString courierPartner;
        QString dispatchStatus;
        QString paymentMode;
        QString paymentStatus;
        QString trackingNumber;
    };

    static inline const QString pageFailedText =
        QStringLiteral("Failed to load courier orders. Please check your connection.");

    explicit CourierStore(ClinicProvider *clinic, QObject *parent = nullptr);

    // The last page read; a failed read keeps it and says pageFailedText. Emptied at sign-out.
    const Remote<CourierDashboardResponse> &page() const { return current; }

    // The newest fetch decides the page and ends the loading state.
    QCoro::Task<> fetchPage(Query query);
    QCoro::Task<> fetchFirstPage(); // page 1, no filters

    // Passed back unchanged; nothing held, no notify.
    QCoro::Task<ReadResult<ShippingSlip>> fetchShippingSlip(QString prescriptionId);
    QCoro::Task<ReadResult<PrescriptionDetails>> fetchPrescriptionDetails(QString prescriptionId);

    // When the server says "status" "success", the first page without filters is read again
    // (whatever filters the desk had) before the answer.
    QCoro::Task<WriteResult> updateStatus(QString prescriptionId, Update update);

private:
    Remote<CourierDashboardResponse> current;
    RequestTicket pageTicket;
};
