/*
 * Builds the signed-in user from the sign-in reply's user object without ever failing. Wrong types
 * and empty texts become empty or none, and the role falls back to doctor.
 */
#include "models/SignedInUser.h"

#include "models/JsonRead.h"

namespace {

// Only a non-empty JSON string counts: a number, null or "" all give nullopt, so a name of 7 reads
// as empty.
std::optional<QString> nonEmptyText(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (!v.isString() || v.toString().isEmpty())
        return std::nullopt;
    return v.toString();
}

} // namespace

QString SignedInUser::roleOf(const QJsonObject &user)
{
    const QJsonValue v = user.value(QStringLiteral("role"));
    // Any JSON type goes through its text form before trimming, so " Admin " reads "admin". A
    // missing value, or one that trims to nothing, becomes "doctor".
    const QString role = JsonRead::isMissing(v) ? QString() : JsonRead::textForm(v).trimmed().toLower();
    return role.isEmpty() ? QStringLiteral("doctor") : role;
}

SignedInUser SignedInUser::fromJson(const QJsonObject &user)
{
    SignedInUser u;
    const QJsonValue id = user.value(QStringLiteral("id"));
    // The blank test trims, but the stored id keeps its untrimmed text form.
    if (!JsonRead::isMissing(id) && !JsonRead::textForm(id).trimmed().isEmpty())
        u.id = JsonRead::textForm(id);
    u.name = nonEmptyText(user, QStringLiteral("name")).value_or(QString());
    u.email = nonEmptyText(user, QStringLiteral("email")).value_or(QString());
    u.role = roleOf(user);
    u.branchId = JsonRead::textFormOrNull(user, QStringLiteral("branch_id"));
    u.qualification = nonEmptyText(user, QStringLiteral("qualification"));
    u.registrationNumber = nonEmptyText(user, QStringLiteral("registration_number"));
    u.raw = user;
    return u;
}
