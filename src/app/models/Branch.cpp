/*
 * Builds Branch values from the /init reply and from the saved preference, and writes them back as
 * JSON. Reply entries go through readBranch, which requires a name and gives the address the city
 * default. The preference reader is looser: it defaults the id and leaves a missing name or
 * address empty.
 */
#include "models/Branch.h"

#include "models/ClinicDefaults.h"
#include "models/JsonRead.h"
#include "models/OrderedJson.h"

namespace {

// A name that is missing or is not text makes the entry unreadable, and guarded turns that into
// nullopt.
BranchPtr readBranch(const QJsonObject &o)
{
    auto b = std::make_shared<Branch>();
    b->id = JsonRead::idText(o, QStringLiteral("id"));
    b->name = JsonRead::requiredText(o, QStringLiteral("name"));
    b->address = JsonRead::text(o, QStringLiteral("address"), ClinicDefaults::cityAddress());
    return b;
}

} // namespace

BranchPtr Branch::builtInDefault()
{
    // The address comes from ClinicDefaults, so it matches the default that readBranch gives a
    // reply entry without one.
    return std::make_shared<Branch>(Branch{QStringLiteral("1"), QStringLiteral("Fernwick Clinic"), ClinicDefaults::cityAddress()});
}

std::optional<BranchPtr> Branch::fromJson(const QJsonValue &entry, QString *error)
{
    return JsonRead::guarded([&] { return readBranch(JsonRead::asObject(entry, QStringLiteral("branch"))); }, error);
}

std::optional<QList<BranchPtr>> Branch::listFromJson(const QJsonValue &array, QString *error)
{
    // listOf applies readBranch to each entry, so any unreadable entry rejects the whole list.
    return JsonRead::guarded([&] { return JsonRead::listOf<BranchPtr>(array, QStringLiteral("branches"), readBranch); }, error);
}

std::optional<BranchPtr> Branch::fromPreferenceJson(const QJsonValue &saved, QString *error)
{
    return JsonRead::guarded([&] {
        const QJsonObject o = JsonRead::asObject(saved, QStringLiteral("active_branch"));
        auto b = std::make_shared<Branch>();
        const QJsonValue id = o.value(QStringLiteral("id"));
        // A missing id falls back to "1", the built-in default's id. An id present in any type
        // takes its text form, so 3 is read as "3".
        b->id = JsonRead::isMissing(id) ? QStringLiteral("1") : JsonRead::textForm(id);
        b->name = JsonRead::text(o, QStringLiteral("name"));
        b->address = JsonRead::text(o, QStringLiteral("address"));
        return b;
    }, error);
}

QJsonObject Branch::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("address"), address}};
}

QByteArray Branch::toJsonText() const
{
    return OrderedJson::object({{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("address"), address}});
}
