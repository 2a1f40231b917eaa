#pragma once
// The pharmacy report of one branch over a range of days (/reports/pharmacy): four totals
// and the dispensings. Amounts are read through their text as decimal numbers (0 when missing
// or no number); texts in their text form. "dispensings" that is present must be a list of
// objects, or the reply does not read.

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

struct PharmacyDispensing
{
    std::optional<QString> date; // "date" as the server wrote it
    QString rxNumber;            // "rx_number"
    std::optional<QString> patientName;   // "patient_name"
    QString patientMobile;                // "patient_mobile"
    std::optional<QString> paymentMode;   // "payment_mode"
    double charged = 0;
    double paid = 0;
    double due = 0;

    bool operator==(const PharmacyDispensing &) const = default;

    // "date" read as ISO 8601 in local time; the present moment when it is none.
    QDateTime when() const;
    QString patientShown() const { return patientName.value_or(QStringLiteral("Unknown")); }
    QString modeShown() const { return paymentMode.value_or(QStringLiteral("Cash")); }
};

struct PharmacyReport
{
    // For each total the first of its keys present with a value.
    double billed = 0;         // "charged_total", "charges_total", "total_billed"
    double collected = 0;      // "collected_total", "total_collected"
    double duesGenerated = 0;  // "due_generated_total", "dues_generated_total"
    double duesRecovered = 0;  // "due_recovered_total", "dues_recovered_total", "previous_dues_recovered"
    QList<PharmacyDispensing> dispensings; // in the server's order
    QJsonObject raw;

    bool operator==(const PharmacyReport &) const = default;

    static std::optional<PharmacyReport> fromJson(const QJsonValue &reply, QString *error = nullptr);
};
