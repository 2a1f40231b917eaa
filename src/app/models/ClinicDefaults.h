#pragma once
// Built-in values the records fall back on when the server leaves them out.

#include <QString>

namespace ClinicDefaults {

// The clinic's home city and state: the default branch's address and the address of a
// patient registered without one.
inline QString cityAddress() { return QStringLiteral("Pune, MH"); }
// The doctor named on a prescription that names none, and on local appointments.
inline QString doctorName() { return QStringLiteral("Dr. Orvin Taskel"); }

} // namespace ClinicDefaults
