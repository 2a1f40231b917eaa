#pragma once

#include "Router.h"

#include <optional>

// Small steps the route files share.
namespace Support {

qint64 idOf(const QJsonObject &o, const char *key = "id");
QString str(const QJsonObject &o, const char *key);

// The branch a request names under `key` (body or query); fails the call when unknown.
const QJsonObject *requireBranch(Call &c, const QJsonValue &value);
// A "yyyy-MM-dd" day; fails the call when it is not one.
std::optional<QDate> requireDay(Call &c, const QString &text, const char *what);

// Sends a message through the sender account for `client` ("morning", "evening",
// "courier"; empty picks the shift account by the time of day). Answers whether the
// account was connected; sent messages are kept in the outbox.
bool sendWhatsApp(ClinicStore &store, const QString &phone, const QString &message, QString client = {});
QString shiftClient();

}  // namespace Support
