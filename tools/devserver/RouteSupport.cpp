/*
 * Small lookups and guards that the route files share. idOf and str read a field and fall back to
 * 0 or an empty string. requireBranch and requireDay write the failure reply themselves and return
 * null or nullopt, so a caller only has to return when it sees one. sendWhatsApp adds a message to
 * the store's outbox only when the chosen account's status is ready.
 */
#include "RouteSupport.h"

#include "Json.h"

namespace Support {

qint64 idOf(const QJsonObject &o, const char *key)
{
    // A missing or unreadable id gives 0.
    return Json::id(o.value(QLatin1String(key))).value_or(0);
}

QString str(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

const QJsonObject *requireBranch(Call &c, const QJsonValue &value)
{
    const auto id = Json::id(value);
    const QJsonObject *branch = id ? ClinicStore::find(c.store.branches, *id) : nullptr;
    if (!branch)
        c.fail(422, QStringLiteral("Unknown branch."));
    return branch;
}

std::optional<QDate> requireDay(Call &c, const QString &text, const char *what)
{
    const QDate d = Json::parseDay(text);
    if (!d.isValid()) {
        c.fail(422, QStringLiteral("The %1 must be a date written yyyy-MM-dd.").arg(QLatin1String(what)));
        return std::nullopt;
    }
    return d;
}

QString shiftClient()
{
    const QTime now = QTime::currentTime();
    // From 08:00 up to, but not including, 15:50 is morning; from 15:50 on and before 08:00 is
    // evening.
    return now >= QTime(8, 0) && now < QTime(15, 50) ? QStringLiteral("morning") : QStringLiteral("evening");
}

bool sendWhatsApp(ClinicStore &store, const QString &phone, const QString &message, QString client)
{
    if (client.isEmpty())
        client = shiftClient();
    if (store.whatsapp.value(client).toObject().value(QLatin1String("status")).toString() != QLatin1String("ready"))
        return false;
    store.outbox.push_back(QJsonObject{{"id", ClinicStore::nextId(store.outbox)},
                                       {"client", client},
                                       {"phone", phone},
                                       {"message", message},
                                       {"time", Json::isoNow()}});
    // The outbox is a demo log, not an archive: keep the latest few hundred.
    if (store.outbox.size() > 500)
        store.outbox.erase(store.outbox.begin());
    return true;
}

}  // namespace Support
