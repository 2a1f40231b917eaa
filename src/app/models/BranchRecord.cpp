/*
 * Reads entries of the admin branch master. Each value is taken in its text form whatever its JSON
 * type, and a missing or null value gets a default.
 */
#include "models/BranchRecord.h"

#include "models/JsonRead.h"

namespace {

BranchRecord readBranchRecord(const QJsonObject &o)
{
    auto text = [&o](const QString &key, const QString &def = {}) {
        // textFormOrNull gives nullopt for a missing or null key, so def fills in; for example, a
        // null "status" reads as "active".
        return JsonRead::textFormOrNull(o, key).value_or(def);
    };
    BranchRecord b;
    b.id = text(QStringLiteral("id"));
    b.name = text(QStringLiteral("name"));
    b.address = text(QStringLiteral("address"));
    b.status = text(QStringLiteral("status"), QStringLiteral("active"));
    b.createdAt = JsonRead::textFormOrNull(o, QStringLiteral("created_at"));
    // "visits_count" is tried first, then "visits". An undefined result means neither is present,
    // and it reads as "0".
    const QJsonValue visits = JsonRead::firstNonNull(o, {QStringLiteral("visits_count"), QStringLiteral("visits")});
    b.visits = visits.isUndefined() ? QStringLiteral("0") : JsonRead::textForm(visits);
    // raw keeps the whole entry object alongside the fields read from it.
    b.raw = o;
    return b;
}

} // namespace

std::optional<BranchRecord> BranchRecord::fromJson(const QJsonValue &entry, QString *error)
{
    return JsonRead::guarded([&] { return readBranchRecord(JsonRead::asObject(entry, QStringLiteral("branch"))); }, error);
}

std::optional<QList<BranchRecord>> BranchRecord::listFromJson(const QJsonValue &array, QString *error)
{
    return JsonRead::guarded(
        [&] { return JsonRead::listOf<BranchRecord>(array, QStringLiteral("branches"), readBranchRecord); }, error);
}

