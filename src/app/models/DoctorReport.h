#pragma once
// The doctor's report over a range of days (/reports/doctor): the two counters, the
// consultations and the prescriptions of the range. A reply reads whole or not at all: a
// counter that is no number or text, an "appointments" or "prescriptions" that is neither a
// list of objects nor null, or an amount that is no number does not read, so nothing of an
// older report is replaced by half a new one.

#include "models/Appointment.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

struct DoctorConsultation
{
    QString id;                        // "id" in its text form; empty when missing
    QString patientName = QStringLiteral("Unknown");
    QString mobile;
    std::optional<QString> date;       // as the server writes them
    std::optional<QString> time;
    QString status = QStringLiteral("pending");

    bool operator==(const DoctorConsultation &) const = default;

    // "date" and "time" joined by one blank, as shown on the card.
    QString whenShown() const;
    // The visit's time read as ISO 8601 (a blank may stand between date and time); the
    // present moment when either part is missing or the text is no date-time.
    QDateTime appointmentTime() const;
    // The visit as the consultation screen opens it: the one held patient with this mobile (of
    // several, the one of them with this name); without a mobile, the one held patient with this
    // name (trimmed, any case); otherwise a patient of this name and mobile without id, UHID,
    // age (0) or gender, which nothing is uploaded for.
    AppointmentPtr toAppointment(const QList<PatientPtr> &held) const;
};

struct DoctorPrescription
{
    QString rxNumber = QStringLiteral("RX-XXXX");
    QString patientName = QStringLiteral("Unknown");
    QString days = QStringLiteral("0"); // "days" in its text form
    double totalAmount = 0;
    QString status = QStringLiteral("Pending");

    bool operator==(const DoctorPrescription &) const = default;
};

struct DoctorReport
{
    QString totalAssigned = QStringLiteral("0"); // shown as the server sends it (12 or "12")
    QString consultedCount = QStringLiteral("0");
    QList<DoctorConsultation> consultations;     // "appointments", in the reply's order
    QList<DoctorPrescription> prescriptions;
    QJsonObject raw;

    bool operator==(const DoctorReport &) const = default;

    static std::optional<DoctorReport> fromJson(const QJsonValue &reply, QString *error = nullptr);
};
