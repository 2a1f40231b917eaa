#pragma once

#include "models/Patient.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One medicine line of a prescription.
struct PrescribedMedicine
{
    QString name;
    QString potency;
    QString dose;    // the dosage instruction
    int days = 5;
    double price = 15.0; // rupees per day

    // An entry of an order's "medicines": "name" required text, "potency" and "dose"
    // texts, "days" integer (default 5), "price" decimal from any (15.0 also when it
    // does not parse).
    static std::optional<PrescribedMedicine> fromJson(const QJsonValue &entry, QString *error = nullptr);

    // The line as the consultation save sends it: "name", "potency", "dose", "dosage"
    // (the same text as "dose"), "days" (integer), "price" (per day).
    QJsonObject toJson() const;
};

struct Prescription;
using PrescriptionPtr = std::shared_ptr<Prescription>;

// A prescription, which is also the pharmacy's order.
struct Prescription
{
    QString id;                  // the server's id, or "ord_" + milliseconds while only local
    QString prescriptionNumber;  // shown after "#"
    PatientPtr patient;
    QString doctorName;
    std::optional<QString> doctorDegree;
    std::optional<QString> doctorRegNo;
    std::optional<QString> clinicName;
    QDateTime date;
    QStringList symptoms;
    QString notes;               // instructions for the patient
    QString advice;              // dietary advice
    QList<PrescribedMedicine> medicines;
    double totalAmount = 0;
    QString status = QStringLiteral("pending"); // "pending", "dispensed", "delivered", ...
    bool isOnlineOrder = false;
    std::optional<QString> shippingAddress;
    std::optional<QString> paymentMode;
    int daysDispensed = 0;
    std::optional<QJsonObject> proforma; // the consultation's OPD case record

    bool isPending() const { return status == QLatin1String("pending"); }

    // One entry of the /orders "orders" list, read in the order: "patient" (an object,
    // order-entry rules; required), "medicines" (an array; required), "id",
    // "prescriptionNumber" (required), "doctorName", "doctorDegree", "doctorRegNo",
    // "clinic_name" else "clinicName", "date", "symptoms", "notes", "advice",
    // "totalAmount", "status", "isOnlineOrder", "shippingAddress", "paymentMode",
    // "amountPaid"/"amountDue" (dropped), "daysDispensed", "proforma".
    static std::optional<PrescriptionPtr> fromJson(const QJsonValue &entry, QString *error = nullptr);
    // The whole list; one unreadable entry (or no array) gives nullopt. With a shared
    // patient list, each order's patient is merged into it in reply order, only when the
    // whole list was readable.
    static std::optional<QList<PrescriptionPtr>> listFromJson(const QJsonValue &array,
                                                              QList<PatientPtr> *sharedPatients = nullptr,
                                                              QString *error = nullptr);
};
