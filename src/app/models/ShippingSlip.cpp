/*
 * Reads the courier's shipping-slip reply. The reply must be an object whose "shipping_slip"
 * object, with its "recipient", "payment" and "sender" objects, fills the label one text at a
 * time.
 */
#include "models/ShippingSlip.h"

#include "models/JsonRead.h"

std::optional<ShippingSlip> ShippingSlip::fromJson(const QJsonValue &reply, QString *error)
{
    using namespace JsonRead;
    // Any JsonRead::Error thrown by the readers inside the lambda ends the read, and guarded hands
    // back nullopt with the reason in *error.
    return guarded([&] {
        const QJsonObject slip = object(asObject(reply, QStringLiteral("shipping slip reply")), QStringLiteral("shipping_slip"));
        ShippingSlip s;
        s.prescriptionNumber = text(slip, QStringLiteral("prescription_number"));
        s.date = text(slip, QStringLiteral("date"));
        const QJsonObject recipient = object(slip, QStringLiteral("recipient"));
        s.recipientName = text(recipient, QStringLiteral("name"));
        s.recipientMobile = text(recipient, QStringLiteral("mobile"));
        s.recipientAddress = text(recipient, QStringLiteral("address"));
        const QJsonObject payment = object(slip, QStringLiteral("payment"));
        s.paymentStatus = text(payment, QStringLiteral("status"));
        (void)text(payment, QStringLiteral("mode"));
        s.totalAmountFormatted = text(payment, QStringLiteral("total_amount_formatted"));
        const QJsonObject sender = object(slip, QStringLiteral("sender"));
        s.clinicName = text(sender, QStringLiteral("clinic_name"));
        s.branch = text(sender, QStringLiteral("branch"));
        s.helpline = text(sender, QStringLiteral("helpline"));
        return s;
    }, error);
}
