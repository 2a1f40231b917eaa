// The admin's masters: branches, staff users and symptoms. Anyone signed in may read
// them (reception books with the doctors list, the doctor searches by symptom); only an
// administrator may change them.
#include "Json.h"
#include "RouteSupport.h"

#include <algorithm>

using Access = Router::Access;
using namespace Support;

namespace {

// Roles are matched after lowercasing; a role outside this list is refused.
const QStringList roles = {"doctor", "reception", "pharmacy", "courier", "delivery", "admin"};

std::optional<QString> requireStatus(Call &c)
{
    // An empty status means active. Any value other than active or inactive fails the call and
    // returns nullopt, so the caller must stop without replying again.
    const QString status = Json::text(c.field("status")).trimmed().toLower();
    if (status.isEmpty())
        return QStringLiteral("active");
    if (status != QLatin1String("active") && status != QLatin1String("inactive")) {
        c.fail(422, QStringLiteral("The status is \"active\" or \"inactive\"."));
        return std::nullopt;
    }
    return status;
}

// Another record of `table` than `except` whose `key` equals `value`, ignoring case.
bool taken(const ClinicStore::Table &table, const char *key, const QString &value, qint64 except)
{
    return std::any_of(table.begin(), table.end(), [&](const QJsonObject &o) {
        // The stored value is trimmed before the case-blind compare; except is the id of the
        // record being edited, and creates pass 0.
        return idOf(o) != except && str(o, key).trimmed().compare(value, Qt::CaseInsensitive) == 0;
    });
}

template <typename Pred>
void eraseIf(ClinicStore::Table &table, Pred pred)
{
    // Erase-remove drops every matching record in one pass.
    table.erase(std::remove_if(table.begin(), table.end(), pred), table.end());
}

// Validates a branch form into `out`; answers false after failing the call.
bool readBranch(Call &c, qint64 id, QJsonObject *out)
{
    // The name is checked for emptiness, then for a clash with another branch, then the status;
    // out is written only after all of them pass.
    const QString name = Json::text(c.field("name")).trimmed();
    if (name.isEmpty()) {
        c.fail(422, QStringLiteral("The branch name is required."));
        return false;
    }
    if (taken(c.store.branches, "name", name, id)) {
        c.fail(409, QStringLiteral("A branch named %1 exists already.").arg(name));
        return false;
    }
    const auto status = requireStatus(c);
    if (!status)
        return false;
    out->insert(QLatin1String("name"), name);
    out->insert(QLatin1String("address"), Json::text(c.field("address")).trimmed());
    out->insert(QLatin1String("status"), *status);
    return true;
}

// Validates a staff form into `out`; the password only when `passwordRequired` or given.
bool readUser(Call &c, qint64 id, bool passwordRequired, QJsonObject *out)
{
    const QString name = Json::text(c.field("name")).trimmed();
    const QString email = Json::text(c.field("email")).trimmed();
    const QString role = Json::text(c.field("role")).trimmed().toLower();
    // The password is kept untrimmed, unlike the other fields.
    const QString password = Json::text(c.field("password"));
    const auto refuse = [&c](int status, const QString &message) {
        c.fail(status, message);
        return false;
    };
    if (name.isEmpty())
        return refuse(422, QStringLiteral("The name is required."));
    if (!email.contains(QLatin1Char('@')))
        return refuse(422, QStringLiteral("Enter a valid e-mail address."));
    if (taken(c.store.users, "email", email, id))
        return refuse(409, QStringLiteral("The e-mail %1 belongs to another account.").arg(email));
    if (!roles.contains(role))
        return refuse(422, QStringLiteral("The role is one of doctor, reception, pharmacy, courier, admin."));
    // On creation a password is required; on update an empty one keeps the old salt and hash,
    // which the copied record still holds.
    if ((passwordRequired || !password.isEmpty()) && password.size() < 6)
        return refuse(422, QStringLiteral("The password needs at least 6 characters."));
    if (!c.field("branches").isArray() && !c.field("branches").isUndefined())
        return refuse(422, QStringLiteral("\"branches\" must be a list of branch ids."));
    QJsonArray branches;
    // Each entry may be a bare id or an object with an id, and must name an existing branch; an
    // absent list gives none.
    for (const QJsonValue &v : c.field("branches").toArray()) {
        const auto b = Json::id(v.isObject() ? v.toObject().value(QLatin1String("id")) : v);
        if (!b || !ClinicStore::find(c.store.branches, *b))
            return refuse(422, QStringLiteral("Unknown branch in \"branches\"."));
        branches.append(*b);
    }
    const auto status = requireStatus(c);
    if (!status)
        return false;
    out->insert(QLatin1String("name"), name);
    out->insert(QLatin1String("email"), email);
    out->insert(QLatin1String("mobile"), Json::text(c.field("mobile")).trimmed());
    out->insert(QLatin1String("role"), role);
    out->insert(QLatin1String("branches"), branches);
    out->insert(QLatin1String("status"), *status);
    if (!password.isEmpty()) {
        // Only a given password replaces the salt and hash, both made by Passwords::make.
        const auto digest = Passwords::make(password);
        out->insert(QLatin1String("password_salt"), digest.salt);
        out->insert(QLatin1String("password_hash"), digest.hash);
    }
    return true;
}

QJsonObject symptomWire(const ClinicStore &store, const QJsonObject &s)
{
    int count = 0;
    const QString name = str(s, "name");
    // Counts symptom entries across every prescription, matched by name in any case, so renaming a
    // symptom changes which saved entries count.
    for (const QJsonObject &rx : store.prescriptions)
        for (const QJsonValue &v : rx.value(QLatin1String("symptoms")).toArray())
            count += Json::text(v).compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return {{"id", idOf(s)}, {"name", name}, {"prescribed_count", count}};
}

void addBranchRoutes(Router &router)
{
    router.get("/admin/branches", Access::SignedIn, [](Call &c) {
        QJsonArray list;
        for (const QJsonObject &b : c.store.branches)
            list.append(c.store.branchMasterWire(b));
        c.ok({{"branches", list}});
    });

    router.post("/admin/branches", Access::Admin, [](Call &c) {
        // The new id and created_at are set before validation; a refused form discards the whole
        // record.
        QJsonObject b{{"id", ClinicStore::nextId(c.store.branches)}, {"created_at", Json::isoNow()}};
        if (!readBranch(c, 0, &b))
            return;
        c.store.branches.push_back(b);
        c.ok({{"message", QStringLiteral("Branch %1 created.").arg(str(b, "name"))}, {"branch", c.store.branchMasterWire(b)}});
    });

    router.put(R"(/admin/branches/(\d+))", Access::Admin, [](Call &c) {
        QJsonObject *b = ClinicStore::find(c.store.branches, c.pathArg(1).toLongLong());
        if (!b)
            return c.fail(404, QStringLiteral("Branch not found."));
        // Edits go into a copy, so a refused form leaves the stored branch unchanged.
        QJsonObject updated = *b;
        if (!readBranch(c, idOf(*b), &updated))
            return;
        *b = updated;
        c.ok({{"message", QStringLiteral("Branch %1 updated.").arg(str(*b, "name"))}, {"branch", c.store.branchMasterWire(*b)}});
    });

    router.del(R"(/admin/branches/(\d+))", Access::Admin, [](Call &c) {
        const qint64 id = c.pathArg(1).toLongLong();
        if (!ClinicStore::find(c.store.branches, id))
            return c.fail(404, QStringLiteral("Branch not found."));
        // Staff, patients and visits keep their branch id; deleting a branch they name
        // would leave them pointing at nothing.
        const auto names = [id](const QJsonObject &o) { return idOf(o, "branch_id") == id; };
        // A branch listed in any user's branches, or set as branch_id of any patient or
        // appointment, cannot be deleted.
        const bool staffed = std::any_of(c.store.users.begin(), c.store.users.end(), [id](const QJsonObject &u) {
            const QJsonArray b = u.value(QLatin1String("branches")).toArray();
            return std::any_of(b.begin(), b.end(), [id](const QJsonValue &v) { return Json::id(v) == id; });
        });
        if (staffed || std::any_of(c.store.patients.begin(), c.store.patients.end(), names) ||
            std::any_of(c.store.appointments.begin(), c.store.appointments.end(), names))
            return c.fail(409, QStringLiteral("This branch has staff or records. Set it inactive instead."));
        eraseIf(c.store.branches, [id](const QJsonObject &b) { return idOf(b) == id; });
        c.ok({{"message", "Branch deleted."}});
    });
}

void addUserRoutes(Router &router)
{
    router.get("/admin/users", Access::SignedIn, [](Call &c) {
        QJsonArray list;
        for (const QJsonObject &u : c.store.users)
            list.append(c.store.userWire(u));
        c.ok({{"users", list}});
    });

    router.post("/admin/users", Access::Admin, [](Call &c) {
        // Creation passes passwordRequired, so a new account always gets a salt and hash.
        QJsonObject u{{"id", ClinicStore::nextId(c.store.users)}};
        if (!readUser(c, 0, true, &u))
            return;
        c.store.users.push_back(u);
        c.ok({{"message", QStringLiteral("Account for %1 created.").arg(str(u, "name"))}, {"user", c.store.userWire(u)}});
    });

    router.put(R"(/admin/users/(\d+))", Access::Admin, [](Call &c) {
        QJsonObject *u = ClinicStore::find(c.store.users, c.pathArg(1).toLongLong());
        if (!u)
            return c.fail(404, QStringLiteral("User not found."));
        QJsonObject updated = *u;
        if (!readUser(c, idOf(*u), false, &updated))
            return;
        // Checked after validation: an administrator editing their own account cannot drop the
        // admin role or become inactive.
        if (idOf(*u) == c.userId && (str(updated, "role") != QLatin1String("admin") || str(updated, "status") != QLatin1String("active")))
            return c.fail(409, QStringLiteral("You cannot take away your own administrator access."));
        // Sessions end when the account becomes inactive or its password changes; the hash
        // comparison works because readUser rewrites the hash only when a password was given.
        const bool signOut = str(updated, "status") != QLatin1String("active") ||
                             str(updated, "password_hash") != str(*u, "password_hash");
        *u = updated;
        // The editor's own sessions are left open, so changing one's own password keeps the
        // current session.
        if (signOut && idOf(*u) != c.userId)
            c.sessions.closeAllOf(idOf(*u));
        c.ok({{"message", QStringLiteral("Account of %1 updated.").arg(str(*u, "name"))}, {"user", c.store.userWire(*u)}});
    });

    router.del(R"(/admin/users/(\d+))", Access::Admin, [](Call &c) {
        const qint64 id = c.pathArg(1).toLongLong();
        if (!ClinicStore::find(c.store.users, id))
            return c.fail(404, QStringLiteral("User not found."));
        if (id == c.userId)
            return c.fail(409, QStringLiteral("You cannot delete your own account."));
        // Sessions of the deleted user are closed together with removing the record.
        c.sessions.closeAllOf(id);
        eraseIf(c.store.users, [id](const QJsonObject &u) { return idOf(u) == id; });
        c.ok({{"message", "User deleted."}});
    });
}

void addSymptomRoutes(Router &router)
{
    router.get("/admin/symptoms", Access::SignedIn, [](Call &c) {
        QJsonArray list;
        for (const QJsonObject &s : c.store.symptoms)
            list.append(symptomWire(c.store, s));
        c.ok({{"symptoms", list}});
    });

    // Returns the trimmed name, or an empty text after failing the call, so callers treat empty as
    // already answered.
    const auto readName = [](Call &c, qint64 id) -> QString {
        const QString name = Json::text(c.field("name")).trimmed();
        if (name.isEmpty())
            c.fail(422, QStringLiteral("The symptom name is required."));
        else if (taken(c.store.symptoms, "name", name, id))
            c.fail(409, QStringLiteral("%1 is in the dictionary already.").arg(name));
        else
            return name;
        return {};
    };

    router.post("/admin/symptoms", Access::Admin, [readName](Call &c) {
        const QString name = readName(c, 0);
        if (name.isEmpty())
            return;
        c.store.symptoms.push_back(QJsonObject{{"id", ClinicStore::nextId(c.store.symptoms)}, {"name", name}});
        c.ok({{"message", QStringLiteral("%1 added.").arg(name)}, {"symptom", symptomWire(c.store, c.store.symptoms.back())}});
    });

    router.put(R"(/admin/symptoms/(\d+))", Access::Admin, [readName](Call &c) {
        QJsonObject *s = ClinicStore::find(c.store.symptoms, c.pathArg(1).toLongLong());
        if (!s)
            return c.fail(404, QStringLiteral("Symptom not found."));
        const QString name = readName(c, idOf(*s));
        if (name.isEmpty())
            return;
        s->insert(QLatin1String("name"), name);
        c.ok({{"message", QStringLiteral("Symptom renamed to %1.").arg(name)}, {"symptom", symptomWire(c.store, *s)}});
    });

    router.del(R"(/admin/symptoms/(\d+))", Access::Admin, [](Call &c) {
        const qint64 id = c.pathArg(1).toLongLong();
        if (!ClinicStore::find(c.store.symptoms, id))
            return c.fail(404, QStringLiteral("Symptom not found."));
        // Removing a symptom leaves the symptom texts saved on prescriptions as they were.
        eraseIf(c.store.symptoms, [id](const QJsonObject &s) { return idOf(s) == id; });
        c.ok({{"message", "Symptom removed."}});
    });
}

}  // namespace

void addMasterRoutes(Router &router)
{
    // Registers the branch, user and symptom routes in turn.
    addBranchRoutes(router);
    addUserRoutes(router);
    addSymptomRoutes(router);
}
