#pragma once
// The rules of the front-desk screens that read no widget: the day's appointments and their
// search, token and status texts; the dues list, its total and search, the reminder, and the
// amount a user types to collect.

#include "kit/Controls.h"
#include "models/Appointment.h"
#include "models/Patient.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace FrontDesk {

// The key of the WhatsApp reminder button of a row (an appointment, a due).
inline const QString remindActionKey = QStringLiteral("whatsapp");

// ---- Today's appointments ----
// The appointment's day (year, month and day, each in its own zone) is the selected one's.
bool onDay(const QDateTime &when, const QDateTime &day);
// The query lower-cased and trimmed; it is found in the name, UHID or token (any case) or in
// the mobile number as stored. An empty query keeps every appointment.
bool appointmentMatches(const Appointment &a, const QString &query);
// The day's appointments that match, in their order.
QList<AppointmentPtr> dayAppointments(const QList<AppointmentPtr> &all, const QDateTime &day, const QString &query);
// "#" before a token that does not begin with one: "105" -> "#105".
QString tokenText(const QString &token);
// "Done", "Confirmed", "Waiting", "No Show", or the status as stored in grey.
Kit::PillFace statusPill(const QString &status);
// The doctor's name, or "Dr. Not Assigned".
QString doctorText(const QString &doctorName);
// The text the row's WhatsApp button sends the patient.
QString appointmentReminder(const Appointment &a);

// ---- Outstanding dues ----
// Patients who owe more than 0 (a zero, negative or unreadable due is not listed).
QList<PatientPtr> withDues(const QList<PatientPtr> &patients);
// The query trimmed and lower-cased, found in the name, UHID or mobile number (any case).
bool duesMatch(const Patient &p, const QString &query);
QList<PatientPtr> duesMatching(const QList<PatientPtr> &owing, const QString &query);
double totalDues(const QList<PatientPtr> &owing);
// "Hello Tara, this is a reminder regarding your outstanding due of ₹300.00 at ..."
QString duesReminder(const Patient &p);

// What a typed amount comes to: the amount to collect, or why it cannot be collected.
struct Amount
{
    std::optional<double> value;
    QString error;
};
// A finite number above 0 and not above what is due; grouping commas and blanks are allowed
// ("1,000"). Anything else keeps the sheet open with the reason.
Amount parseAmount(const QString &text, double due);

} // namespace FrontDesk
