#pragma once
// Shared steps of the ApiService operations (ApiServiceFrontDesk/History/BackOffice.cpp):
// building paths and queries, the success tests and the answers of the writes.

#include "services/ApiService.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace ApiOps {

using namespace std::chrono_literals;

// One value for a query or a path segment, percent-encoded as a URI component.
QString uri(const QString &value);
// path, then "?" and the items joined with "&" when there is at least one.
QString withQuery(const QString &path, const QStringList &items);

// The reads' test: status 200 and a JSON object whose "status" is "success".
std::optional<QJsonObject> successObject(const ApiReply &reply);
// The statuses a write may be accepted with: 200 and 201.
bool isAcceptedStatus(const ApiReply &reply);

// The decode of a read from a record reader (`Record::fromJson(value, &error)`): it reads `key`
// of the reply, or the whole reply when `key` is empty, and throws the reader's reason when the
// value does not read.
template <class T>
std::function<T(const QJsonObject &)> decodeWith(std::optional<T> (*reader)(const QJsonValue &, QString *),
                                                 QString key = {})
{
    return [reader, key](const QJsonObject &reply) -> T {
        QString error;
        std::optional<T> value = reader(key.isEmpty() ? QJsonValue(reply) : reply.value(key), &error);
        if (!value)
            throw ApiError(error);
        return std::move(*value);
    };
}

// The same for a reader of the whole reply object.
template <class T>
std::function<T(const QJsonObject &)> decodeWith(std::optional<T> (*reader)(const QJsonObject &, QString *))
{
    return [reader](const QJsonObject &reply) -> T {
        QString error;
        std::optional<T> value = reader(reply, &error);
        if (!value)
            throw ApiError(error);
        return std::move(*value);
    };
}

// The body for the byte readers (models/ReplyReaders), which check its UTF-8 themselves: the
// bytes as they came when they are UTF-8 text, else the decoded text in UTF-8.
inline QByteArray readerBytes(const ApiReply &reply)
{
    return reply.rawIsUtf8 ? reply.rawBody : reply.text().toUtf8();
}

// A request body as the log lines show it (secrets hidden).
QString bodyForLog(const ApiBody &body, bool isJson = true);
// A reply body as the log lines show it (an HTML page only named by its type).
QString replyForLog(const ApiReply &reply);

// The time-out text of the request steps' guard, for the upload's own limits.
QString timeoutText(std::chrono::milliseconds limit);

// The one thread that reads the large replies. One thread, kept for the life of the process:
// its simdjson parser, its reply buffer and its heap arena are reused by every refresh, and
// the three replies of a refresh are read one after the other as they land.
QThreadPool *readerPool();

// Runs a pure decode (no shared state, no QObject) on the reader thread, so parsing a large
// reply never holds the UI thread. What the decode throws is thrown again here, with its text,
// so the callers' guards see the failure as before.
template <typename Decode>
QCoro::Task<std::invoke_result_t<Decode>> offThread(Decode decode)
{
    using R = std::invoke_result_t<Decode>;
    struct Outcome {
        std::optional<R> value;
        QString error;
    };
    // The result is moved out of this slot, not copied out of the future: a copy would keep
    // the decoded lists shared (and so copied again at their first change).
    auto outcome = std::make_shared<Outcome>();
    QFuture<void> future = QtConcurrent::run(readerPool(), [decode = std::move(decode), outcome]() {
        try {
            outcome->value.emplace(decode());
        } catch (const ApiError &e) {
            outcome->error = e.message();
        } catch (const std::exception &e) {
            outcome->error = QString::fromUtf8(e.what());
        } catch (...) {
            outcome->error = QStringLiteral("unknown error");
        }
    });
    co_await future;
    if (!outcome->value)
        throw ApiError(outcome->error);
    co_return std::move(*outcome->value);
}

} // namespace ApiOps

template <class T>
QCoro::Task<ReadResult<T>> ApiService::readLarge(ReadRequest request,
                                                 std::function<ReadResult<T>(const ApiReply &reply)> decode)
{
    auto shared = std::make_shared<const ReadRequest>(std::move(request));
    auto onFailure = [shared](const ApiFailure &failure) { return shared->template failure<T>(failure); };
    auto body = [shared, decode = std::move(decode)]() -> QCoro::Task<ReadResult<T>> {
        auto request = getRaw(shared->path, shared->keepsBody);
        const ApiReply reply = co_await std::move(request);
        if (shared->onReply)
            shared->onReply(reply);
        if (reply.status != 200)
            co_return ReadResult<T>::failed(judgeRead(reply, shared->needsSuccess).second, reply.status);
        auto decoding = ApiOps::offThread([decode, reply] { return decode(reply); });
        ReadResult<T> result = co_await std::move(decoding);
        result.status = reply.status;
        co_return result;
    };
    auto guard = guardedFailure<ReadResult<T>>(shared->operation, shared->limit, onFailure, std::move(body));
    co_return co_await std::move(guard);
}
