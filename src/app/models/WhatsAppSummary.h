#pragma once
// The short prescription message sent to a patient through WhatsApp, with WhatsApp's
// "*" bold markers.

#include "models/Prescription.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace WhatsAppSummary {

// The message, trimmed. Diagnosis is the case record's top-level "diagnosis"; the vitals
// line comes from its "vitals" map only, and only when that holds a "bp".
QString text(const Prescription &p, const QJsonObject &caseRecord, const QString &clinicName);

// The click-to-chat link for the patient's mobile with the message; nullopt when the
// patient has no mobile number.
std::optional<QString> link(const Prescription &p, const QJsonObject &caseRecord, const QString &clinicName);

} // namespace WhatsAppSummary
