#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// The label data of one shipped prescription. All texts; a missing part gives empty
// texts, a part that is present but no object (or a field that is no text) makes the
// slip unreadable.
struct ShippingSlip
{
    QString prescriptionNumber;   // "prescription_number" of "shipping_slip"
    QString date;                 // "date" of "shipping_slip"
    QString recipientName;        // "recipient": "name", "mobile", "address"
    QString recipientMobile;
    QString recipientAddress;
    QString paymentStatus;        // "payment": "status", ("mode" dropped), "total_amount_formatted"
    QString totalAmountFormatted; // the amount as the server formats it
    QString clinicName;           // "sender": "clinic_name", "branch", "helpline"
    QString branch;
    QString helpline;

    // Reads the whole /courier/shipping-slip reply.
    static std::optional<ShippingSlip> fromJson(const QJsonValue &reply, QString *error = nullptr);
};
