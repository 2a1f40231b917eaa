/*
 * Turns raw API replies into outcomes for reads and writes, with helpers for query strings,
 * time-out text and log text. A read is judged by judgeRead: a non-200 status yields a message,
 * while a 200 must carry a JSON object whose status passes. A write goes through write: it calls
 * onSend, sends by verb, calls onReply, then judgeWrite sorts the reply into accepted, refused or
 * not confirmed. The WriteRequest and ReadRequest builders only set the logging callbacks that
 * write and the failure handler later call.
 */
#include "services/ApiServiceOperations.h"

#include <QJsonArray>
#include <QUrl>

namespace ApiOps {

namespace {
// A pool with one thread, so queued work runs one task at a time rather than side by side.
struct ReaderPool : QThreadPool {
    ReaderPool()
    {
        setMaxThreadCount(1);
        // An expiry of -1 keeps the idle thread alive instead of letting it end and be recreated.
        setExpiryTimeout(-1);
        setObjectName(QStringLiteral("replies"));
    }
};
// Built on the first call to theReaderPool and destroyed at program exit.
Q_GLOBAL_STATIC(ReaderPool, theReaderPool)
} // namespace

QThreadPool *readerPool() { return theReaderPool(); }

QString uri(const QString &value)
{
    // Every character except the unreserved ones is encoded, so "a b&c" becomes "a%20b%26c"; '&',
    // '=' and '/' in a value cannot split the query.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString withQuery(const QString &path, const QStringList &items)
{
    // Items must already be encoded; for example "/x" with "a=1" and "b=2" gives "/x?a=1&b=2".
    if (items.isEmpty())
        return path;
    return path + QLatin1Char('?') + items.join(QLatin1Char('&'));
}

std::optional<QJsonObject> successObject(const ApiReply &reply)
{
    // Only a 200 whose JSON object has the exact string "success" as its status gives an object.
    if (reply.status != 200)
        return std::nullopt;
    const auto object = ApiService::jsonObject(reply);
    if (!object || object->value(QStringLiteral("status")).toString() != QLatin1String("success"))
        return std::nullopt;
    return object;
}

bool isAcceptedStatus(const ApiReply &reply)
{
    // 201 counts as accepted alongside 200.
    return reply.status == 200 || reply.status == 201;
}

QString bodyForLog(const ApiBody &body, bool isJson)
{
    return ApiService::redactForLog(body, isJson);
}

QString replyForLog(const ApiReply &reply)
{
    return ApiService::bodyForLog(reply);
}

QString timeoutText(std::chrono::milliseconds limit)
{
    // 8000 ms gives "8 seconds" and 1500 ms gives "1.5 seconds".
    const double seconds = double(limit.count()) / 1000.0;
    return QStringLiteral("The server did not answer within %1 seconds.").arg(seconds);
}

} // namespace ApiOps

QString ApiFailure::plainText() const
{
    // An untrusted failure shows its own userText; any other failure gets one of two fixed texts,
    // chosen by whether a reply came.
    if (untrusted())
        return userText;
    return noReply() ? ApiText::cannotReach : ApiText::notUnderstood;
}

namespace {

QString contentTypeOf(const ApiReply &reply)
{
    // Looked up under the lowercase name.
    return reply.headers.value(QStringLiteral("content-type"));
}

QString serverMessage(const QJsonObject &object)
{
    const QJsonValue message = object.value(QStringLiteral("message"));
    // A missing or non-string message gives an empty string, which callers replace with
    // ApiText::refused.
    return message.isString() ? message.toString().trimmed() : QString();
}

} // namespace

bool ApiService::isHtmlPage(const ApiReply &reply)
{
    // Parameters are cut off, so "Text/HTML; charset=utf-8" becomes "text/html".
    const QString mime = contentTypeOf(reply).section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    if (mime == QLatin1String("text/html"))
        return true;
    // With the body left out, the raw bytes are sniffed instead; the first non-space character
    // decides, and an empty or all-space body is not HTML.
    if (reply.bodyLeftOut) {
        for (const char c : reply.rawBody) {
            if (!QChar::isSpace(uchar(c)))
                return c == '<';
        }
        return false;
    }
    for (QChar c : reply.body) {
        if (!c.isSpace())
            return c == QLatin1Char('<');
    }
    return false;
}

QString ApiService::bodyForLog(const ApiReply &reply)
{
    // A page from a proxy may carry anything; its type is what helps.
    if (isHtmlPage(reply)) {
        // The page body is not logged; only its content type is.
        const QString type = contentTypeOf(reply);
        return QStringLiteral("(an HTML page, ") + (type.isEmpty() ? QStringLiteral("no content type") : type)
            + QStringLiteral(")");
    }
    return redactForLog(reply.text());
}

ApiService::ReadRequest &ApiService::ReadRequest::errorInLine()
{
    // The name is copied now, so changing operation later does not change the logged name.
    const QString name = operation;
    onError = [name](const QString &reason) { qCDebug(lcApi).noquote() << "Error in " + name + ": " + reason; };
    return *this;
}

std::pair<std::optional<QJsonObject>, QString> ApiService::judgeRead(const ApiReply &reply, bool needsSuccess)
{
    if (reply.status != 200) {
        // A refusal returns rather than throws; the server's JSON message is used when present,
        // and an HTML page is never parsed.
        const auto object = isHtmlPage(reply) ? std::nullopt : jsonObject(reply);
        const QString message = object ? serverMessage(*object) : QString();
        return {std::nullopt, message.isEmpty() ? ApiText::refused : message};
    }
    // A 200 with an HTML page throws, unlike a non-200 status, which only refuses.
    if (isHtmlPage(reply))
        throw ApiError(QStringLiteral("an HTML page came with status 200 (") + contentTypeOf(reply) + QLatin1Char(')'));
    const QJsonValue value = jsonValue(reply); // throws with the parser's text
    if (!value.isObject())
        throw ApiError(QStringLiteral("The reply is not a JSON object."));
    const QJsonObject object = value.toObject();
    const QJsonValue status = object.value(QStringLiteral("status"));
    // Without needsSuccess, anything but "error" passes, including a missing status.
    const bool passes = needsSuccess ? status == QJsonValue(QStringLiteral("success"))
                                     : status != QJsonValue(QStringLiteral("error"));
    if (!passes) {
        const QString message = serverMessage(object);
        return {std::nullopt, message.isEmpty() ? ApiText::refused : message};
    }
    return {object, QString()};
}

ApiService::WriteRequest &ApiService::WriteRequest::standardLines()
{
    const QString name = QStringLiteral("ApiService.") + operation;
    // Body and isJson are copied at this call, so set them before calling standardLines.
    const ApiBody sent = body;
    const bool json = isJson;
    onSend = [name, sent, json] { qCDebug(lcApi).noquote() << name + ": body=" + ApiOps::bodyForLog(sent, json); };
    onReply = [name](const ApiReply &reply) {
        qCDebug(lcApi).noquote() << name + ": status=" + QString::number(reply.status) + " body=" + bodyForLog(reply);
    };
    onError = [name](const QString &reason) { qCDebug(lcApi).noquote() << name + " error: " + reason; };
    return *this;
}

ApiService::WriteRequest &ApiService::WriteRequest::errorInLine()
{
    const QString name = operation;
    onError = [name](const QString &reason) { qCDebug(lcApi).noquote() << "Error in " + name + ": " + reason; };
    return *this;
}

namespace {

// A gateway between the client and the server answered for it: the server may have had the
// write and done it, or not.
bool isGatewayFailure(const ApiReply &reply, const std::optional<QJsonObject> &object)
{
    // With a JSON object, a 502 or 504 is read as a refusal instead.
    return (reply.status == 502 || reply.status == 504) && !object;
}

} // namespace

WriteResult ApiService::judgeWrite(const ApiReply &reply, const WriteRequest &request)
{
    WriteResult result;
    result.status = reply.status;
    // A cut-short reply or an HTML page is not parsed, so it never counts as the server's object.
    const std::optional<QJsonObject> object = isHtmlPage(reply) || reply.cutShort ? std::nullopt : jsonObject(reply);
    if (object) {
        result.reply = *object;
        result.serverMessage = serverMessage(*object);
    }

    // Any status other than 200 or 201 is a refusal, except a 502 or 504 with no object, whose
    // outcome is unknown.
    if (!ApiOps::isAcceptedStatus(reply)) {
        if (isGatewayFailure(reply, object))
            return WriteResult::notConfirmed(reply.status);
        result.message = object ? serverMessage(*object) : QString();
        if (result.message.isEmpty())
            result.message = ApiText::refused;
        return result;
    }
    if (reply.cutShort) {
        // The server said it took the write, but what it said of it was lost with the connection.
        qCWarning(lcApi).noquote() << "ApiService." + request.operation + ": the reply to status "
                + QString::number(reply.status) + " was cut short; the write is not confirmed";
        return WriteResult::notConfirmed(reply.status);
    }
    if (isHtmlPage(reply)) {
        // Whatever its status, a proxy's or portal's page says nothing of the write itself.
        qCWarning(lcApi).noquote() << "ApiService." + request.operation + ": status " + QString::number(reply.status)
                + " came with an HTML page (" + contentTypeOf(reply) + "); the write is not confirmed";
        return WriteResult::notConfirmed(reply.status);
    }
    // With an accepted status, only "error" refuses; a missing or other status is accepted.
    if (object) {
        result.message = serverMessage(*object);
        if (object->value(QStringLiteral("status")) == QJsonValue(QStringLiteral("error"))) {
            if (result.message.isEmpty())
                result.message = ApiText::refused;
            return result;
        }
        result.accepted = true;
        return result;
    }
    // No object: unconfirmed when one is needed, otherwise accepted, with request.madeUp, if
    // given, copied in as reply and message.
    if (request.needsObject)
        return WriteResult::notConfirmed(reply.status);
    if (request.madeUp) {
        result.reply = *request.madeUp;
        result.message = serverMessage(*request.madeUp);
        result.serverMessage = result.message;
    }
    result.accepted = true;
    return result;
}

QCoro::Task<WriteResult> ApiService::write(WriteRequest request)
{
    // Both the failure handler and the send task hold the request through this pointer.
    auto shared = std::make_shared<const WriteRequest>(std::move(request));
    auto onFailure = [shared](const ApiFailure &failure) {
        if (shared->onError)
            shared->onError(failure.reason);
        // Only a write that provably never left is one the user may simply send again.
        return failure.neverSent() ? WriteResult::failed(failure.plainText()) : WriteResult::notConfirmed();
    };
    auto guard = guardedFailure<WriteResult>(shared->operation, shared->limit, onFailure, [shared]() -> QCoro::Task<WriteResult> {
        if (shared->onSend)
            shared->onSend();
        // Only exact "DELETE" and "PUT" are matched; any other verb is sent as a POST.
        auto request = shared->verb == QLatin1String("DELETE") ? httpDelete(shared->path)
                       : shared->verb == QLatin1String("PUT")  ? put(shared->path, shared->body, shared->isJson)
                                                               : post(shared->path, shared->body, shared->isJson);
        const ApiReply reply = co_await std::move(request);
        if (shared->onReply)
            shared->onReply(reply);
        WriteResult result = judgeWrite(reply, *shared);
        // An answer that cannot be read is an error of the operation, logged as one.
        if (result.unconfirmed() && shared->onError)
            shared->onError(reply.cutShort      ? QStringLiteral("the reply was cut short")
                            : isHtmlPage(reply) ? QStringLiteral("an HTML page came with status ") + QString::number(reply.status)
                                                    + QStringLiteral(" (") + contentTypeOf(reply) + QStringLiteral(")")
                                                : QStringLiteral("The reply is not a JSON object."));
        co_return result;
    });
    // guardedFailure is given the operation name, the limit and onFailure along with the send
    // task.
    co_return co_await std::move(guard);
}
