#pragma once
// One page of the courier desk. Missing keys read as defaults; a value of the wrong JSON
// type anywhere makes the whole page unreadable (nullopt).

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The desk's counters for the current filter ("integer/decimal from any": never fail).
struct CourierStats
{
    int pendingCount = 0;        // "pending_count"
    int dispatchedCount = 0;     // "dispatched_count"
    int deliveredCount = 0;      // "delivered_count"
    double pendingCodAmount = 0; // "pending_cod_amount": rupees still to collect on delivery

    static std::optional<CourierStats> fromJson(const QJsonValue &v, QString *error = nullptr);
    static CourierStats read(const QJsonObject &o);
};

// The paging of the courier list; "current_page" and "per_page" are read and dropped.
struct PaginationData
{
    int lastPage = 1; // "last_page"
    int total = 0;    // "total": orders matching the filter

    static std::optional<PaginationData> fromJson(const QJsonValue &v, QString *error = nullptr);
    static PaginationData read(const QJsonObject &o);
};

// One medicine line of a courier order, read on its own. The desk shows only the count, so an
// order neither keeps nor reads its lines.
struct OrderMedicine
{
    QString medicineName; // "medicine_name"
    QString potency;
    QString dosage;
    int days = 0;
    double pricePerDay = 0; // "price_per_day"

    static std::optional<OrderMedicine> fromJson(const QJsonValue &v, QString *error = nullptr);
    static OrderMedicine read(const QJsonObject &o); // throws JsonRead::Error
};

struct CourierOrder;
using CourierOrderPtr = std::shared_ptr<CourierOrder>;

// One order on the courier desk.
struct CourierOrder
{
    QString id;                 // "id" in its text form, empty when missing
    QString prescriptionNumber; // "prescription_number"
    QString dateFormatted;      // "date_formatted", as the server formats it
    QString patientName;        // "name" of "patient" (empty when "patient" is missing)
    QString patientMobile;      // "mobile" of "patient"
    QString shippingAddress;    // "shipping_address"
    QString paymentStatus;      // "payment_status"
    double totalAmount = 0;     // "total_amount"
    QString paymentMode;        // "payment_mode"
    QString dispatchStatus;     // "dispatch_status"
    QString courierPartner;     // "courier_partner"
    QString trackingNumber;     // "tracking_number"
    QString courierNotes;       // "courier_notes"
    int medicinesCount = 0;     // "medicines_count"

    static std::optional<CourierOrderPtr> fromJson(const QJsonValue &v, QString *error = nullptr);
    static CourierOrderPtr read(const QJsonObject &o); // throws JsonRead::Error
};

// The whole /courier/dashboard reply: "orders" is checked to be an array first, then
// "stats", the orders (each an object) and "pagination" are read.
struct CourierDashboardResponse
{
    CourierStats stats;
    QList<CourierOrderPtr> orders;
    PaginationData pagination;

    static std::optional<CourierDashboardResponse> fromJson(const QJsonValue &reply, QString *error = nullptr);
};

// One medicine line of the prescription details: each value as the server sends it, in its
// text form (a number in its plain decimal form), empty when missing.
struct DetailMedicine
{
    QString medicineName; // "medicine_name"
    QString potency;
    QString dosage;
    QString days;

    bool operator==(const DetailMedicine &) const = default;
};

// One prescription of the details: the order's own ("current_prescription") or an earlier one
// of the patient ("patient_history").
struct DetailPrescription
{
    QString prescriptionNumber; // "prescription_number"
    QString dateFormatted;      // "date_formatted" (history entries)
    QList<DetailMedicine> medicines;

    bool operator==(const DetailPrescription &) const = default;
};

// The /courier/prescription-details reply: "current_prescription" (a map, empty when absent)
// and "patient_history" (a list, empty when absent). A part that is present with another
// shape, or a history entry that is no object: the reply does not read. A "medicines" that is
// no list reads as none, and a line that is no object is left out.
struct PrescriptionDetails
{
    DetailPrescription current;
    QList<DetailPrescription> history;
    QJsonObject raw;

    bool operator==(const PrescriptionDetails &) const = default;

    static std::optional<PrescriptionDetails> fromJson(const QJsonValue &reply, QString *error = nullptr);
};
