#pragma once
// Shared by the operation tests: an operation call as a table value, answers as short texts,
// and the check of what the client sent.

#include "ApiTestSupport.h"
#include "TestServer.h"
#include "models/ClinicStats.h"
#include "services/ApiService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaType>
#include <QTest>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// One operation call; it answers a short description of what the operation answered.
struct OpCall {
    std::function<QString()> run;
};
Q_DECLARE_METATYPE(OpCall)

namespace OpTest {

// One server for the whole program (starting and stopping one per row costs more than the
// rows); each check clears its routes and records first.
inline TestServer &sharedServer()
{
    static TestServer server;
    return server;
}

inline QString describe(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

inline QString describe(const std::optional<QJsonObject> &value)
{
    if (!value)
        return QStringLiteral("null");
    return QString::fromUtf8(QJsonDocument(*value).toJson(QJsonDocument::Compact));
}

// A write: the reply (or "true" when it carries none) when accepted, else the text a screen shows.
inline QString describe(const WriteResult &value)
{
    if (!value.accepted)
        return QStringLiteral("failed: ") + value.message;
    if (value.reply.isEmpty())
        return QStringLiteral("true");
    return QString::fromUtf8(QJsonDocument(value.reply).toJson(QJsonDocument::Compact));
}

template <class T>
QString describe(const std::optional<QList<T>> &value)
{
    if (!value)
        return QStringLiteral("null");
    return QString::number(value->size()) + QStringLiteral(" items");
}

// A record that keeps the server's map: that map.
template <class T>
    requires requires(const T &t) { QJsonValue(t.raw); }
QString describe(const std::optional<T> &value)
{
    if (!value)
        return QStringLiteral("null");
    return QString::fromUtf8(QJsonDocument(value->raw).toJson(QJsonDocument::Compact));
}

// A list of such records: their maps.
template <class T>
    requires requires(const T &t) { QJsonValue(t.raw); }
QString describe(const std::optional<QList<T>> &value)
{
    if (!value)
        return QStringLiteral("null");
    QJsonArray array;
    for (const T &record : *value)
        array.append(record.raw);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

inline QString describe(const std::optional<QList<QJsonObject>> &value)
{
    if (!value)
        return QStringLiteral("null");
    QJsonArray array;
    for (const QJsonObject &o : *value)
        array.append(o);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// A queue or orders read: its entries' count.
template <class T>
QString describe(const std::optional<ReplyReaders::Entries<T>> &value)
{
    if (!value)
        return QStringLiteral("null");
    return QString::number(value->records.size()) + QStringLiteral(" items");
}

// The figures of the day that read, as a map of their keys.
inline QString describe(const std::optional<ClinicStats> &value)
{
    if (!value)
        return QStringLiteral("null");
    QJsonObject o;
    const std::pair<const char *, std::optional<double>> figures[] = {
        {"total_patients", value->totalPatients},   {"todays_visits", value->todaysVisits},
        {"waiting_in_queue", value->waitingInQueue}, {"consulted_today", value->consultedToday},
        {"cash_collection", value->cashCollection}, {"online_collection", value->onlineCollection}};
    for (const auto &[key, figure] : figures)
        if (figure)
            o.insert(QLatin1String(key), *figure);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A read: what its value describes as ("null" for a failure).
template <class T>
QString describe(const ReadResult<T> &value)
{
    return describe(value.value);
}

// What a failed write answers, by cause.
inline const QString refusedWrite = QStringLiteral("failed: Not allowed"); // the envelope's own message
inline const QString refusedPlain = QStringLiteral("failed: ") + ApiText::refused;
inline const QString unreachable = QStringLiteral("failed: ") + ApiText::cannotReach;
inline const QString notUnderstood = QStringLiteral("failed: ") + ApiText::notUnderstood;
// A write that went out and got no readable answer: it may have been saved.
inline const QString unconfirmed = QStringLiteral("failed: ") + ApiText::unconfirmed;

// Runs an operation to its end (a test may block; product code never does).
template <class F>
OpCall call(F operation)
{
    return OpCall{[operation] { return describe(QCoro::waitFor(operation())); }};
}

inline TestServer::Reply reply(int status, const QByteArray &body, const QByteArray &contentType = "application/json",
                               int delayMs = 0)
{
    TestServer::Reply r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    r.delayMs = delayMs;
    return r;
}

inline QByteArray compact(const QJsonValue &value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// The columns of a request table: the call, the route it should hit, the full target with the
// query, and the body: "json" compares the raw bytes (order and types), "form" the decoded
// fields given as a JSON object text, "none" an empty body.
inline void requestColumns()
{
    QTest::addColumn<OpCall>("op");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("body");
}

inline void checkRequest(const QByteArray &answer = R"({"status":"success"})")
{
    QFETCH(OpCall, op);
    QFETCH(QString, method);
    QFETCH(QString, route);
    QFETCH(QString, target);
    QFETCH(QString, kind);
    QFETCH(QByteArray, body);

    TestServer &server = sharedServer();
    server.clear();
    ApiTestScope scope(server);
    server.on(method, route, reply(200, answer));
    op.run();

    QCOMPARE(server.requests().size(), 1);
    const TestServer::Request sent = server.requests().constFirst();
    QCOMPARE(sent.method, method);
    QCOMPARE(sent.path, route);
    QCOMPARE(sent.target, QStringLiteral("/api/app") + target);
    if (kind == QLatin1String("json")) {
        QCOMPARE(sent.headers.value(QStringLiteral("content-type")), QStringLiteral("application/json"));
        QCOMPARE(sent.body, body);
    } else if (kind == QLatin1String("form")) {
        QVERIFY(sent.headers.value(QStringLiteral("content-type")).startsWith(QLatin1String("application/x-www-form-urlencoded")));
        QJsonObject fields;
        for (auto it = sent.form.begin(); it != sent.form.end(); ++it)
            fields.insert(it.key(), it.value());
        QCOMPARE(compact(fields), compact(QJsonDocument::fromJson(body).object()));
    } else {
        QVERIFY(sent.body.isEmpty());
    }
}

// The columns of an answer table: the call and its route, the server's reply, the time scale
// (small for time-out rows) and the expected description.
inline void answerColumns()
{
    QTest::addColumn<OpCall>("op");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QString>("expected");
}

inline void checkAnswer()
{
    QFETCH(OpCall, op);
    QFETCH(QString, method);
    QFETCH(QString, route);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(int, delayMs);
    QFETCH(QString, expected);

    TestServer &server = sharedServer();
    server.clear();
    // A delayed row runs with every limit cut to a fiftieth (4 s becomes 80 ms), and the
    // server's delay is beyond the longest scaled limit.
    ApiTestScope scope(server, delayMs > 0 ? 0.02 : 1.0);
    server.on(method, route, reply(status, body, contentType, delayMs));
    QCOMPARE(op.run(), expected);
}

// Adds one answer row.
inline void answerRow(const char *name, const OpCall &op, const QString &method, const QString &route, int status,
                      const QByteArray &body, const QString &expected, const QByteArray &contentType = "application/json",
                      int delayMs = 0)
{
    QTest::newRow(name) << op << method << route << status << body << contentType << delayMs << expected;
}

// No answer at all: the scaled limit (a fiftieth) is the only way such a wait can end.
constexpr int lateMs = TestServer::never;

} // namespace OpTest
