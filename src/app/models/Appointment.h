#pragma once

#include "models/Patient.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct Appointment;
using AppointmentPtr = std::shared_ptr<Appointment>;

// One queue entry: one visit with its token.
struct Appointment
{
    QString id;           // the server's id, or "app_" + milliseconds while only local
    QString tokenNumber;  // as the server formats it
    PatientPtr patient;
    QDateTime appointmentTime;
    QString status;       // "pending", "approved" (in the cabin), "consulted", other server words
    bool isEmergency = false;
    QString doctorName;

    // Waiting, not yet called to the cabin (exact comparison).
    bool isPending() const { return status == QLatin1String("pending"); }

    // One entry of the /queue "appointments" list, read in the order: "patient" (an object,
    // queue-entry rules; required), "id", "tokenNumber" (required), "branchId" (dropped),
    // "appointmentTime", "status" (required), "isEmergency", "doctorName".
    static std::optional<AppointmentPtr> fromJson(const QJsonValue &entry, QString *error = nullptr);
    // The whole list; one unreadable entry (or no array) gives nullopt. With a shared
    // patient list, each entry's patient is merged into it (Patient::mergeInto) in reply
    // order, but only when the whole list was readable: an unreadable reply changes nothing.
    static std::optional<QList<AppointmentPtr>> listFromJson(const QJsonValue &array,
                                                             QList<PatientPtr> *sharedPatients = nullptr,
                                                             QString *error = nullptr);
};
