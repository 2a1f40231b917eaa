#pragma once
// The refresh's large replies (/patients, /queue, /orders) read straight from their UTF-8 bytes
// into records, with the reading rules of JsonRead: lenient about missing keys, strict about
// types, and one broken entry makes the whole list unreadable. A body that is not well-formed
// JSON is no JSON object, as with Qt's parser. Pure: safe on any thread.

#include "models/Appointment.h"
#include "models/Patient.h"
#include "models/Prescription.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ReplyReaders {

// A list's records; for the queue and the orders also, per entry, the PatientKeys that its
// patient object carried.
template <class T>
struct Entries {
    QList<T> records;
    QList<quint16> carried;
};

// One reply envelope: {"status": "success", "<list>": [...]} in any key order.
template <class T>
struct Reply {
    bool isObject = false; // the body is one well-formed JSON object
    bool success = false;  // its "status" is the text "success"
    QString status;        // the text form of "status" ("null" when absent), for log lines
    std::optional<Entries<T>> list; // nullopt: absent, not an array, or an entry broke a rule
    QString error;         // why the body or the list did not read
};

// Padding beyond the size that lets the readers use a body without copying it.
constexpr qsizetype padding = 64;

// A body's fingerprint (its bytes hashed), so a reply with the last one's bytes need not be read.
quint64 bodyHash(const QByteArray &utf8);

Reply<PatientPtr> patients(const QByteArray &utf8);   // /patients "patients"
Reply<AppointmentPtr> queue(const QByteArray &utf8);  // /queue "appointments"
Reply<PrescriptionPtr> orders(const QByteArray &utf8); // /orders "orders"

// One JSON value (a list, or one entry) in its text form, as the QJsonValue readers hand it
// over. nullopt, with the reason in *error, when it does not read.
std::optional<QList<PatientPtr>> patientList(const QByteArray &json, QString *error = nullptr);
std::optional<Entries<AppointmentPtr>> appointmentList(const QByteArray &json, QString *error = nullptr);
std::optional<Entries<PrescriptionPtr>> prescriptionList(const QByteArray &json, QString *error = nullptr);
std::optional<PatientPtr> patientEntry(const QByteArray &json, Patient::Context context, QString *error = nullptr);
std::optional<AppointmentPtr> appointmentEntry(const QByteArray &json, QString *error = nullptr);
std::optional<PrescriptionPtr> prescriptionEntry(const QByteArray &json, QString *error = nullptr);
std::optional<PrescribedMedicine> medicineEntry(const QByteArray &json, QString *error = nullptr);

} // namespace ReplyReaders
