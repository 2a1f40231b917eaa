#pragma once
// What the courier desk makes of its filters and of one order: the page query, the row's
// number and pills' words, the paging line, the dispatch update's working values, the
// details' medicine lines and the shipping slip built from a row. Pure: no widgets.

#include "models/Courier.h"
#include "models/ShippingSlip.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace CourierRules {

inline constexpr int pageSize = 15;

struct Choice
{
    QString value;
    QString label;
};
// The desk's filters, "all" first.
const QList<Choice> &statusFilters();
const QList<Choice> &paymentFilters();
// The update dialog's choices.
const QList<Choice> &dispatchChoices();
const QList<Choice> &paymentChoices();
const QStringList &paymentModes();

// What the desk's controls hold.
struct Filters
{
    QString status = QStringLiteral("all");
    QString payment = QStringLiteral("all");
    QDate day;        // invalid: no date filter
    QString search;   // as typed
    int page = 1;
};
// "all", an empty or blank value and no day send nothing; the search is sent trimmed.
struct PageQuery
{
    std::optional<QString> status;
    std::optional<QString> paymentStatus;
    std::optional<QString> date; // "yyyy-MM-dd"
    std::optional<QString> search;
    int page = 1;
};
PageQuery query(const Filters &filters);

// (page - 1) * 15 + index + 1.
int rowNumber(int page, int index);
// "Showing page 2 of 3 (34 total orders)".
QString pagingText(int page, int lastPage, int total);

// The dispatch pill: the status in capitals, "_" as blanks.
QString dispatchText(const QString &status);
enum class DispatchLook { Dispatched, Delivered, Pending, Cancelled, Other };
DispatchLook dispatchLook(const QString &status);
// The payment pill: the status in capitals; paid only for "PAID".
QString paymentText(const QString &status);
bool isPaid(const QString &status);
// "1 Medicines": the same word for every count.
QString medicinesText(int count);

// The dispatch update's working values, taken from the row when the dialog opens.
struct Draft
{
    QString dispatchStatus; // as the server gave it
    QString paymentStatus;  // lower case; "unpaid" when empty
    QString paymentMode;    // "COD" when empty
    QString courierPartner;
    QString trackingNumber;
    QString courierNotes;

    static Draft of(const CourierOrder &order);
    // The payment-mode row shows only while the payment status is exactly "paid".
    bool showsPaymentMode() const { return paymentStatus == QLatin1String("paid"); }
};
// What the update sends: the texts trimmed, the mode "COD" unless paid. An empty value is
// left out of the request.
struct UpdateValues
{
    QString courierNotes;
    QString courierPartner;
    QString dispatchStatus;
    QString paymentMode;
    QString paymentStatus;
    QString trackingNumber;
};
UpdateValues updateValues(const Draft &draft);

// "- name (potency) : dosage x days days" (current order) or with "• " (history).
QString medicineLine(const DetailMedicine &m, const QString &bullet);
// "RX-1 - 05 Mar 2025".
QString historyHeading(const DetailPrescription &p);

// The slip the desk builds from its row when the server has none.
inline const QString fallbackClinic = QStringLiteral("Velmora Zerudarazu Zeride");
inline const QString fallbackBranch = QStringLiteral("Central Branch");
ShippingSlip slipFromRow(const CourierOrder &order, const QString &helpline);
// "PREPAID" for a payment status of "PAID" in any case; "COD (UNPAID)" for anything else.
QString paymentLine(const QString &paymentStatus);
bool isPrepaid(const QString &paymentStatus);

} // namespace CourierRules
