#include "services/ApiServiceOperations.h"

#include <QJsonArray>
#include <QUrl>

namespace ApiOps {

QString uri(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString withQuery(const QString &path, const QStringList &items)
{
    if (items.isEmpty())
        return path;
    return path + QLatin1Char('?') + items.join(QLatin1Char('&'));
}

std::optional<QJsonObject> successObject(const ApiReply &reply)
{
    if (reply.status != 200)
        return std::nullopt;
    const auto object = ApiService::jsonObject(reply);
    if (!object || object->value(QStringLiteral("status")).toString() != QLatin1String("success"))
        return std::nullopt;
    return object;
}

std::optional<QJsonObject> successObjectOrThrow(const ApiReply &reply)
{
    if (reply.status != 200)
        return std::nullopt;
    const QJsonValue value = ApiService::jsonValue(reply);
    if (!value.isObject())
        throw ApiError(QStringLiteral("The reply is not a JSON object."));
    return successObject(reply);
}

std::optional<QJsonObject> acceptedRead(const ApiReply &reply)
{
    if (reply.status != 200)
        return std::nullopt;
    const QJsonValue value = ApiService::jsonValue(reply);
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    if (object.value(QStringLiteral("status")).toString() == QLatin1String("error"))
        return std::nullopt;
    return object;
}

bool isAcceptedStatus(const ApiReply &reply)
{
    return reply.status == 200 || reply.status == 201;
}

bool saysError(const ApiReply &reply)
{
    const auto object = ApiService::jsonObject(reply);
    return object && object->value(QStringLiteral("status")).toString() == QLatin1String("error");
}

bool writeAccepted(const ApiReply &reply)
{
    return isAcceptedStatus(reply) && !saysError(reply);
}

std::optional<QJsonObject> writeAnswer(const ApiReply &reply, const QJsonObject &madeUp)
{
    if (!isAcceptedStatus(reply))
        return std::nullopt;
    if (auto object = ApiService::jsonObject(reply))
        return object;
    return madeUp;
}

std::optional<QJsonObject> writeReply(const ApiReply &reply)
{
    if (!isAcceptedStatus(reply))
        return std::nullopt;
    return ApiService::jsonObject(reply);
}

QList<QJsonObject> objectList(const QJsonValue &value, const QString &what)
{
    if (!value.isArray())
        throw ApiError(what + QStringLiteral(": expected an array"));
    QList<QJsonObject> out;
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject())
            throw ApiError(what + QLatin1Char('[') + QString::number(i) + QStringLiteral("]: expected an object"));
        out.append(array.at(i).toObject());
    }
    return out;
}

QString bodyForLog(const ApiBody &body, bool isJson)
{
    return ApiService::redactForLog(body, isJson);
}

QString replyForLog(const ApiReply &reply)
{
    return ApiService::redactForLog(reply.text());
}

QString timeoutText(std::chrono::milliseconds limit)
{
    const double seconds = double(limit.count()) / 1000.0;
    return QStringLiteral("The server did not answer within %1 seconds.").arg(seconds);
}

} // namespace ApiOps

QCoro::Task<bool> ApiService::acceptedWrite(QString operation, std::chrono::milliseconds limit, QString verb,
                                            QString path, ApiBody body, bool isJson)
{
    auto guard = guarded<bool>(operation, limit, false, [verb, path, body, isJson]() -> QCoro::Task<bool> {
        auto request = verb == QLatin1String("DELETE") ? httpDelete(path)
                       : verb == QLatin1String("PUT")  ? put(path, body, isJson)
                                                       : post(path, body, isJson);
        const ApiReply reply = co_await std::move(request);
        co_return ApiOps::writeAccepted(reply);
    });
    co_return co_await std::move(guard);
}
