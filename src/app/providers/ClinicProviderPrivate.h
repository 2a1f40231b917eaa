#pragma once
// Helpers shared by the files of ClinicProvider; not for screens.

#include "models/DisplayText.h"
#include "models/JsonRead.h"
#include "models/Patient.h"
#include "services/ApiService.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QString>

#include <optional>
#include <stdexcept>

Q_DECLARE_LOGGING_CATEGORY(lcClinic)

namespace ClinicDetail {

// Queue statuses the provider sets and compares.
inline const QString pending = QStringLiteral("pending");
inline const QString approved = QStringLiteral("approved");

inline void log(const QString &line) { qCDebug(lcClinic).noquote() << line; }

inline QString errorText(const std::exception &e)
{
    if (auto *api = dynamic_cast<const ApiError *>(&e))
        return api->message();
    if (auto *json = dynamic_cast<const JsonRead::Error *>(&e))
        return json->message();
    return QString::fromUtf8(e.what());
}

// A failure of a local store or plug-in; caught by the operation that met it.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

inline QString localId(const char *prefix, qint64 ms) { return QLatin1String(prefix) + QString::number(ms); }

// A front-desk reply counts as a success when its "status" is "success" or its "success" is
// true; an accepted reply that says neither is no success either.
inline bool isSuccess(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("status")) == QJsonValue(QStringLiteral("success"))
        || reply.value(QStringLiteral("success")) == QJsonValue(true);
}

inline WriteResult frontDeskOutcome(WriteResult result)
{
    if (result.accepted && !isSuccess(result.reply)) {
        result.accepted = false;
        if (result.message.isEmpty())
            result.message = ApiText::refused;
    }
    return result;
}

// Begins with U+1F481 U+200D U+2640 U+FE0F and a space.
inline QString newPatientBookedTitle() { return QStringLiteral("\U0001F481\u200D\u2640\uFE0F New Patient Booked"); }

// The patient's name as it stands inside a notification's sentence.
inline QString patientName(const PatientPtr &p) { return p ? DisplayText::isolated(p->name) : QString(); }
inline QString patientMobile(const PatientPtr &p) { return p ? p->mobile : QString(); }

} // namespace ClinicDetail
