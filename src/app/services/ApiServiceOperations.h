#pragma once
// Shared steps of the ApiService operations (ApiServiceFrontDesk/History/BackOffice.cpp):
// building paths and queries, the success tests and the answers of the writes.

#include "services/ApiService.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace ApiOps {

using namespace std::chrono_literals;

// One value for a query or a path segment, percent-encoded as a URI component.
QString uri(const QString &value);
// path, then "?" and the items joined with "&" when there is at least one.
QString withQuery(const QString &path, const QStringList &items);

// The reads' test: status 200 and a JSON object whose "status" is "success".
std::optional<QJsonObject> successObject(const ApiReply &reply);
// The same, for the reads that log their errors: a 200 whose body is no JSON object throws.
std::optional<QJsonObject> successObjectOrThrow(const ApiReply &reply);
// The reads judged on the status code alone: 200 and a JSON object that does not say
// "status" "error". A body that is not JSON throws (the caller's guard logs it).
std::optional<QJsonObject> acceptedRead(const ApiReply &reply);

// A write was accepted: 200 or 201, and no JSON object saying "status" "error".
bool isAcceptedStatus(const ApiReply &reply);
bool saysError(const ApiReply &reply);
bool writeAccepted(const ApiReply &reply);
// A write that answers a map: the decoded object (an error envelope included, for the caller
// to show), `madeUp` when the accepted reply carries no JSON object, nullopt for another status.
std::optional<QJsonObject> writeAnswer(const ApiReply &reply, const QJsonObject &madeUp);
// The same without a made-up map: no JSON object answers nullopt.
std::optional<QJsonObject> writeReply(const ApiReply &reply);

// A JSON array of objects as a new list; anything else throws ApiError.
QList<QJsonObject> objectList(const QJsonValue &value, const QString &what);

// A request body as the log lines show it (secrets hidden).
QString bodyForLog(const ApiBody &body, bool isJson = true);
// A reply body as the log lines show it.
QString replyForLog(const ApiReply &reply);

// The time-out text of the request steps' guard, for the upload's own limits.
QString timeoutText(std::chrono::milliseconds limit);

} // namespace ApiOps
