/*
 * Picks out the active doctors from staff JSON objects and turns them into drop-down labels and
 * the doctor id a booking sends. Every value is read as text through textOf, so ids and roles
 * compare as strings.
 */
#include "screens/home/ReceptionDoctors.h"

#include "models/JsonRead.h"

namespace ReceptionDoctors {

QString textOf(const QJsonValue &value)
{
    // A missing or null value becomes empty text and is never passed to JsonRead::textForm.
    if (value.isNull() || value.isUndefined())
        return {};
    return JsonRead::textForm(value);
}

bool isActiveDoctor(const QJsonObject &staffUser)
{
    return textOf(staffUser.value(QStringLiteral("role"))).toLower() == QLatin1String("doctor")
        && textOf(staffUser.value(QStringLiteral("status"))).toLower() == QLatin1String("active");
}

QList<QJsonObject> activeDoctors(const QList<QJsonObject> &staff)
{
    QList<QJsonObject> out;
    for (const QJsonObject &user : staff) {
        if (isActiveDoctor(user))
            out.append(user);
    }
    return out;
}

QString label(const QJsonObject &doctor)
{
    const QJsonValue name = doctor.value(QStringLiteral("name"));
    // A missing or null name gives "Dr. Unknown Doctor", because the fallback does not itself
    // start with "Dr.". A present but empty name gives "Dr. ".
    const QString text = (name.isNull() || name.isUndefined()) ? QStringLiteral("Unknown Doctor") : textOf(name);
    return text.startsWith(QLatin1String("Dr.")) ? text : QStringLiteral("Dr. ") + text;
}

std::optional<QString> shownDoctorId(const QList<QJsonObject> &active, const std::optional<QString> &chosen)
{
    if (active.isEmpty())
        return std::nullopt;
    if (chosen) {
        for (const QJsonObject &doctor : active) {
            // The chosen id is compared as text against each active doctor's id. A chosen doctor
            // who is no longer active falls through to the first active doctor.
            if (textOf(doctor.value(QStringLiteral("id"))) == *chosen)
                return chosen;
        }
    }
    return textOf(active.first().value(QStringLiteral("id")));
}

} // namespace ReceptionDoctors
