/*
 * Turns /admin/users entries into StaffUser records and picks the doctor a booking uses. Reading
 * fails only for an entry that is not an object; every field goes through its text form. Branches
 * accept bare ids or id/name maps. activeDoctors filters a list, and bookingDoctorId chooses from
 * the list it is given, so it takes that filtered list.
 */
#include "models/StaffUser.h"

#include "models/JsonRead.h"

#include <QJsonArray>

namespace {

// Null, boolean and nested-array elements are skipped rather than failing the read. A number
// element 12 gives id "12" with an empty name.
QList<AssignedBranch> branchesOf(const QJsonValue &value)
{
    QList<AssignedBranch> out;
    if (!value.isArray())
        return out;
    for (const QJsonValue &element : value.toArray()) {
        if (element.isObject()) {
            const QJsonObject o = element.toObject();
            out.append({JsonRead::textFormOr(o, QStringLiteral("id")), JsonRead::textFormOr(o, QStringLiteral("name"))});
        } else if (element.isDouble() || element.isString()) {
            out.append({JsonRead::textForm(element), QString()});
        }
    }
    return out;
}

StaffUser readStaffUser(const QJsonObject &o)
{
    StaffUser u;
    u.id = JsonRead::textFormOr(o, QStringLiteral("id"));
    u.name = JsonRead::textFormOr(o, QStringLiteral("name"));
    u.email = JsonRead::textFormOr(o, QStringLiteral("email"));
    u.mobile = JsonRead::textFormOr(o, QStringLiteral("mobile"));
    u.role = JsonRead::textFormOr(o, QStringLiteral("role"));
    u.status = JsonRead::textFormOr(o, QStringLiteral("status"));
    u.branches = branchesOf(o.value(QStringLiteral("branches")));
    u.raw = o;
    return u;
}

} // namespace

QString withDoctorTitle(const QString &name)
{
    // The test is case-sensitive and needs the dot: "dr. Name" becomes "Dr. dr. Name", and "Dr
    // Name" becomes "Dr. Dr Name".
    return name.startsWith(QLatin1String("Dr.")) ? name : QStringLiteral("Dr. ") + name;
}

bool StaffUser::isRole(const QString &wanted) const
{
    return role.toLower() == wanted.toLower();
}

bool StaffUser::isActiveDoctor() const
{
    return isRole(QStringLiteral("doctor")) && status.toLower() == QLatin1String("active");
}

QString StaffUser::doctorLabel() const
{
    // Presence is judged on raw, not on name: a name key holding "" still counts as named and
    // yields "Dr. ". A missing one gives "Dr. Unknown Doctor".
    const bool named = !JsonRead::isMissing(raw.value(QStringLiteral("name")));
    return withDoctorTitle(named ? name : QStringLiteral("Unknown Doctor"));
}

std::optional<StaffUser> StaffUser::fromJson(const QJsonValue &entry, QString *error)
{
    return JsonRead::guarded([&] { return readStaffUser(JsonRead::asObject(entry, QStringLiteral("user"))); }, error);
}

std::optional<QList<StaffUser>> StaffUser::listFromJson(const QJsonValue &array, QString *error)
{
    return JsonRead::guarded([&] { return JsonRead::listOf<StaffUser>(array, QStringLiteral("users"), readStaffUser); },
                             error);
}

QList<StaffUser> StaffUser::activeDoctors(const QList<StaffUser> &staff)
{
    QList<StaffUser> out;
    for (const StaffUser &u : staff)
        if (u.isActiveDoctor())
            out.append(u);
    return out;
}

std::optional<QString> StaffUser::bookingDoctorId(const QList<StaffUser> &active, const std::optional<QString> &chosen)
{
    if (active.isEmpty())
        return std::nullopt;
    // A chosen id that is not among the given doctors falls back to the first of them; with an
    // empty list there is no id at all.
    if (chosen) {
        for (const StaffUser &doctor : active)
            if (doctor.id == *chosen)
                return chosen;
    }
    return active.first().id;
}
