#pragma once
// The doctors a desk may book with, read from the staff list. Shared by the reception
// booking card and the admin dashboard's doctor count.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace ReceptionDoctors {

// A staff value as text: a string as it is, 7 as "7", true as "true"; missing or null
// as empty text.
QString textOf(const QJsonValue &value);

// "role" is "doctor" and "status" is "active", both lower-cased; nothing trimmed.
bool isActiveDoctor(const QJsonObject &staffUser);

// The active doctors in staff-list order.
QList<QJsonObject> activeDoctors(const QList<QJsonObject> &staff);

// The drop-down text: the name ("Unknown Doctor" without one), with "Dr. " put in front
// unless it already starts with "Dr.".
QString label(const QJsonObject &doctor);

// The doctor a booking sends: the chosen one while it is still active, else the first
// active doctor; none without active doctors.
std::optional<QString> shownDoctorId(const QList<QJsonObject> &active, const std::optional<QString> &chosen);

} // namespace ReceptionDoctors
