// ApiService's request steps, reply record, cookie and token rules, guard and logging,
// over real HTTP and HTTPS against the local test server.
#include "ApiTestSupport.h"
#include "TestServer.h"
#include "models/ClinicStats.h"
#include "models/ReplyReaders.h"
#include "services/ApiService.h"
#include "services/CredentialStore.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <mutex>
#include <vector>

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace std::chrono_literals;

namespace {

// Builds a JSON reply whose body defaults to {"status":"success"}; the tests expect a route
// answered this way to give status 200.
TestServer::Reply ok(const QJsonObject &body = {{"status", "success"}})
{
    return TestServer::json(body);
}

// Takes the reply by value and appends one Set-Cookie header per entry, in list order, so a route
// can send several cookies. An empty list leaves the reply unchanged.
TestServer::Reply withCookies(TestServer::Reply reply, const QList<QByteArray> &cookies)
{
    for (const QByteArray &c : cookies)
        reply.headers.append({"Set-Cookie", c});
    return reply;
}

// A request step under a guard, as an operation runs it; the failure answers status -1.
QCoro::Task<ApiReply> guardedStep(std::function<QCoro::Task<ApiReply>()> step, std::chrono::milliseconds limit = 4s)
{
    // -1 is never an HTTP status, so a reply with status -1 can only be the guard's own answer
    // after a time-out or a thrown error.
    ApiReply failure;
    failure.status = -1;
    return ApiService::guarded<ApiReply>(QStringLiteral("test"), limit, failure, std::move(step));
}

// Blocks the test function in QCoro::waitFor, which runs the event loop until the guard answers,
// either with the step's reply or with the -1 failure.
ApiReply run(std::function<QCoro::Task<ApiReply>()> step, std::chrono::milliseconds limit = 4s)
{
    return QCoro::waitFor(guardedStep(std::move(step), limit));
}

// The path is captured by value, so the step still holds its own copy if it runs on after the
// guard has answered.
ApiReply getNow(const QString &path) { return run([path] { return ApiService::get(path); }); }

// Resumes directly on the timer's signal, so nothing queued stands between it and the guard.
struct TimerFired {
    // Not owned here; finishAfter deletes it once the awaiting coroutine has resumed.
    QTimer *timer;
    // Always false, so the coroutine always suspends and resumes only from the timeout signal.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // The connection is single-shot and uses the timer as its context, so the handle is
        // resumed at most once and never after the timer is gone. Timer and coroutine share a
        // thread, so the call is direct and the body resumes inside the timeout emission itself.
        QObject::connect(timer, &QTimer::timeout, timer, [handle] { handle.resume(); }, Qt::SingleShotConnection);
    }
    void await_resume() const noexcept {}
};

// Counts finishAfter bodies that have started and not yet returned. A body keeps running after its
// guard has timed out, so a test waits for this to reach zero before it ends.
int bodiesRunning = 0;

// A body that finishes (true) after `after` on a precise timer of its own.
QCoro::Task<bool> finishAfter(std::chrono::milliseconds after)
{
    ++bodiesRunning;
    // Created on the heap and freed with deleteLater, because the body resumes inside this timer's
    // own timeout emission. Deleting it there would destroy the sender while it is still emitting.
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    // A precise timer lets the body finish close to `after`. The tests set `after` only 1.5 % away
    // from the guard's limit, and a coarse timer's slack could exceed that margin.
    timer->setTimerType(Qt::PreciseTimer);
    timer->start(after);
    co_await TimerFired{timer};
    timer->deleteLater();
    --bodiesRunning;
    co_return true;
}

// Runs a guard of `limit` over finishAfter(after) and notes how long it took to answer.
QCoro::Task<> timedGuard(std::chrono::milliseconds limit, std::chrono::milliseconds after, bool *answer,
                         qint64 *elapsedMs)
{
    // The clock starts before the guard is built, so the elapsed time covers the whole guarded
    // wait, including setup.
    QElapsedTimer clock;
    clock.start();
    // The failure value is false and finishAfter yields true, so `answer` tells which came first:
    // true means the body finished, false means the time-out. `elapsedMs` is written last, and
    // callers poll it for >= 0 as the sign that both outputs are set.
    auto guard = ApiService::guarded<bool>(QStringLiteral("test"), limit, false, [after] { return finishAfter(after); });
    *answer = co_await std::move(guard);
    *elapsedMs = clock.elapsed();
}

} // namespace

// QTest runs the private slots in declaration order. Each slot named X_data supplies rows, and
// QTest runs X once per row, reading them with QFETCH.
class ApiTransportTest : public QObject
{
    Q_OBJECT

private slots:
    void credentialsHeaders_data();
    void credentialsHeaders();
    void requestSteps_data();
    void requestSteps();
    void formBodyEncodesEveryValue();
    void jsonBodyKeepsTypesAndOrder();
    void replyRecord_data();
    void replyRecord();
    void cookieRule_data();
    void cookieRule();
    void noCookieJar();
    void lastArrivingCookieWins();
    void timeoutAnswersAtOnceAndReplyStillApplies();
    void timeoutNeverCutsTheLimitShort();
    void answerJustInsideTheLimitCounts();
    void noReplyIsSaidInPlainWords();
    void replyCutOffAfterItsStatusIsNoReply_data();
    void replyCutOffAfterItsStatusIsNoReply();
    void replyAfterLogoutSetsNoCookie();
    void guardTurnsErrorsIntoFailure();
    void guardedBodyOutlivesTimeout();
    void writesDoNotFollowRedirects();
    void readsFollowOnlySameOriginRedirects();
    void largeReadsAskAgainWithTheirETag();
    void tlsTrustedOnlyThroughCaFile();
    void loginToken_data();
    void loginToken();
    void jsonReaders_data();
    void jsonReaders();
    void redactForLog_data();
    void redactForLog();
    void signInExchangeLogsNoSecret();
    void failingStoreKeepsCredentialsUsable();
    void signInStoresCookieAndTokenInOneWrite();
    void storeWritesAreSerialised();
    void baseUrlSetting();
    void handBuiltMultipartRequest();
    void requestInFlightAtExit(); // keep last: the program ends with it still running
};

// Covers all four combinations of held credentials. An empty string means that credential is never
// set.
void ApiTransportTest::credentialsHeaders_data()
{
    QTest::addColumn<QString>("cookie");
    QTest::addColumn<QString>("token");
    QTest::newRow("none") << QString() << QString();
    QTest::newRow("cookie only") << "sid=abc" << QString();
    QTest::newRow("token only") << QString() << "tok-1";
    QTest::newRow("both") << "sid=abc" << "tok-1";
}

// Checks the headers the client adds on its own. Accept is always application/json. Cookie is the
// held pair as it stands, and Authorization is "Bearer " plus the token, each present only when
// that credential is held. A GET carries no Content-Type.
void ApiTransportTest::credentialsHeaders()
{
    QFETCH(QString, cookie);
    QFETCH(QString, token);
    TestServer server;
    ApiTestScope scope(server);
    server.on("GET", "/init", ok());
    // The setters are called only for non-empty values, so the "none" row checks what a fresh
    // scope sends.
    if (!cookie.isEmpty())
        ApiService::setCookie(cookie);
    if (!token.isEmpty())
        ApiService::setToken(token);

    QCOMPARE(getNow("/init").status, 200);
    // The recorded request's header names are looked up in lower case throughout these tests.
    const auto req = server.last("GET", "/init");
    QVERIFY(req);
    QCOMPARE(req->headers.value("accept"), QString("application/json"));
    QCOMPARE(req->headers.contains("cookie"), !cookie.isEmpty());
    QCOMPARE(req->headers.contains("authorization"), !token.isEmpty());
    if (!cookie.isEmpty())
        QCOMPARE(req->headers.value("cookie"), cookie);
    if (!token.isEmpty())
        QCOMPARE(req->headers.value("authorization"), "Bearer " + token);
    QVERIFY(!req->headers.contains("content-type"));
}

// Maps each verb and body kind to the Content-Type it must send. Form bodies are URL-encoded with
// a UTF-8 charset, JSON bodies are application/json, and GET and DELETE send none.
void ApiTransportTest::requestSteps_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<bool>("isJson");
    QTest::addColumn<QString>("contentType");
    QTest::newRow("GET") << "GET" << false << QString();
    QTest::newRow("POST form") << "POST" << false << "application/x-www-form-urlencoded; charset=utf-8";
    QTest::newRow("POST json") << "POST" << true << "application/json";
    QTest::newRow("PUT form") << "PUT" << false << "application/x-www-form-urlencoded; charset=utf-8";
    QTest::newRow("PUT json") << "PUT" << true << "application/json";
    QTest::newRow("DELETE") << "DELETE" << false << QString();
}

void ApiTransportTest::requestSteps()
{
    QFETCH(QString, verb);
    QFETCH(bool, isJson);
    QFETCH(QString, contentType);
    TestServer server;
    ApiTestScope scope(server);
    // A failing status is still answered as it is: the steps do not judge it.
    server.on(verb, "/admin/branches/7", TestServer::json(QJsonObject{{"status", "error"}}, 422));
    const ApiBody body{{"name", "Main"}, {"branch_id", 2}};
    // Only GET carries its parameters in the query; the other verbs send the path bare and put
    // data in the body.
    const QString path = verb == "GET" ? "/admin/branches/7?branch_id=2&date=2024-05-01" : "/admin/branches/7";

    // The lambda captures by reference. run blocks until the guard answers, and the 4 s default
    // does not run out here because the server answers at once.
    const ApiReply reply = run([&]() -> QCoro::Task<ApiReply> {
        if (verb == "GET")
            return ApiService::get(path);
        if (verb == "POST")
            return ApiService::post(path, body, isJson);
        if (verb == "PUT")
            return ApiService::put(path, body, isJson);
        // Only the DELETE row reaches this line.
        return ApiService::httpDelete(path);
    });
    QCOMPARE(reply.status, 422);
    const auto req = server.last();
    QVERIFY(req);
    QCOMPARE(req->method, verb);
    QCOMPARE(req->path, QString("/admin/branches/7"));
    QCOMPARE(req->headers.value("content-type"), contentType);
    if (verb == "GET") {
        QCOMPARE(req->query.queryItemValue("branch_id"), QString("2"));
        QCOMPARE(req->query.queryItemValue("date"), QString("2024-05-01"));
    }
    // GET and DELETE send no body. A form body arrives as text, so branch_id 2 reads back as "2",
    // while a JSON body keeps it a number.
    if (verb == "DELETE" || verb == "GET")
        QVERIFY(req->body.isEmpty());
    else if (isJson)
        QCOMPARE(req->json.toObject(), (QJsonObject{{"name", "Main"}, {"branch_id", 2}}));
    else
        QCOMPARE(req->form, (QMap<QString, QString>{{"name", "Main"}, {"branch_id", "2"}}));
}

void ApiTransportTest::formBodyEncodesEveryValue()
{
    TestServer server;
    ApiTestScope scope(server);
    server.on("POST", "/admin/symptoms", ok());
    // The values mix reserved characters, non-ASCII text, an integer, a double and a bool. One key
    // itself holds + & and =.
    const ApiBody body{{"name", "Joint pain + swelling & fever = bad"},
                       {"address", "Kozhikode, Kerala — 673001 · ünïcødé 漢字"},
                       {"branch_id", 2},
                       {"ratio", 2.5},
                       {"flag", true},
                       {"a+b&c=d", "key too"}};
    QCOMPARE(run([&] { return ApiService::post("/admin/symptoms", body); }).status, 200);
    const auto req = server.last("POST", "/admin/symptoms");
    QVERIFY(req);
    QCOMPARE(req->form.value("name"), QString("Joint pain + swelling & fever = bad"));
    QCOMPARE(req->form.value("address"), QString("Kozhikode, Kerala — 673001 · ünïcødé 漢字"));
    // Non-text values go out as their text form: 2 becomes "2", 2.5 becomes "2.5" and true becomes
    // "true".
    QCOMPARE(req->form.value("branch_id"), QString("2"));
    QCOMPARE(req->form.value("ratio"), QString("2.5"));
    QCOMPARE(req->form.value("flag"), QString("true"));
    QCOMPARE(req->form.value("a+b&c=d"), QString("key too"));
    // Exactly six pairs means no & or = inside a key or value split a pair in two.
    QCOMPARE(req->form.size(), 6);
    // A literal "+" would read back as a space on the server.
    QVERIFY(!req->body.contains('+'));
    // Traces the first value: each space becomes %20, + becomes %2B, & becomes %26 and = becomes
    // %3D. "name" comes first because it is first in the body.
    QVERIFY(req->body.startsWith("name=Joint%20pain%20%2B%20swelling%20%26%20fever%20%3D%20bad&"));
}

void ApiTransportTest::jsonBodyKeepsTypesAndOrder()
{
    TestServer server;
    ApiTestScope scope(server);
    server.on("POST", "/appointments/book", ok());
    // The body mixes an integer, a double, escaped quotes, a nested array of objects, a JSON null
    // and a false bool, so each type's survival can be checked.
    const ApiBody body{{"patient_id", 15},
                       {"branch_id", 2},
                       {"is_emergency", 0},
                       {"total_amount", 1234.5},
                       {"name", "Ravi \"R\" Kumar ü"},
                       {"local_id", "p_1718000000000"},
                       {"medicines", QJsonArray{QJsonObject{{"name", "Arnica"}, {"days", 7}}}},
                       {"doctor_id", QJsonValue::Null},
                       {"paid", false}};
    QCOMPARE(run([&] { return ApiService::post("/appointments/book", body, true); }).status, 200);
    const auto req = server.last("POST", "/appointments/book");
    QVERIFY(req);
    const QJsonObject sent = req->json.toObject();
    // QJsonValue stores every number as a double, so isDouble is the check that 15 went out as a
    // number and not as text.
    QVERIFY(sent.value("patient_id").isDouble());
    QCOMPARE(sent.value("patient_id").toInt(), 15);
    QCOMPARE(sent.value("total_amount").toDouble(), 1234.5);
    QCOMPARE(sent.value("name").toString(), QString("Ravi \"R\" Kumar ü"));
    QCOMPARE(sent.value("local_id").toString(), QString("p_1718000000000"));
    QCOMPARE(sent.value("medicines").toArray().at(0).toObject().value("days").toInt(), 7);
    QVERIFY(sent.value("doctor_id").isNull());
    QCOMPARE(sent.value("paid").toBool(), false);
    // Keys go out in the caller's order.
    QVERIFY(req->body.startsWith(R"({"patient_id":15,"branch_id":2,"is_emergency":0,"total_amount":1234.5,"name":)"));
}

void ApiTransportTest::replyRecord_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("expected");
    // Holds accented, currency, curly-quote and CJK characters, so a wrong decoding shows up in
    // the comparison.
    const QString text = QString::fromUtf8("Café € “quoted” 漢");
    QTest::newRow("json without charset is UTF-8")
        << QByteArray("application/json") << text.toUtf8() << text;
    QTest::newRow("problem+json without charset is UTF-8")
        << QByteArray("application/problem+json") << text.toUtf8() << text;
    // An explicit charset is used as named, whether or not it is quoted.
    QTest::newRow("explicit utf-8") << QByteArray("text/plain; charset=UTF-8") << text.toUtf8() << text;
    QTest::newRow("windows-1252") << QByteArray("text/plain; charset=windows-1252")
                                  << QByteArray("Caf\xe9 \x80 \x93quoted\x94") << QString::fromUtf8("Café € “quoted”");
    QTest::newRow("quoted charset") << QByteArray("text/html; charset=\"ISO-8859-1\"") << QByteArray("Caf\xe9")
                                    << QString::fromUtf8("Café");
    // text/html without a charset is read as Latin-1, so each byte becomes one character.
    QTest::newRow("html without charset is Latin-1")
        << QByteArray("text/html") << QByteArray("<p>Caf\xe9</p>") << QString::fromUtf8("<p>Café</p>");
    // The same text/html type is read as UTF-8 when the body parses as JSON, so the two UTF-8
    // bytes of é become one character, not two.
    QTest::newRow("JSON under text/html without charset is UTF-8")
        << QByteArray("text/html") << QByteArray(R"({"message":"Caf)") + QString::fromUtf8("é\"}").toUtf8()
        << QString::fromUtf8(R"({"message":"Café"})");
}

// Checks the whole reply record for one 201 reply: the status, the raw bytes, the decoded body and
// the headers.
void ApiTransportTest::replyRecord()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, raw);
    QFETCH(QString, expected);
    TestServer server;
    ApiTestScope scope(server);
    TestServer::Reply reply;
    reply.status = 201;
    reply.contentType = contentType;
    reply.body = raw;
    reply.headers = {{"X-Request-ID", "r-17"}};
    server.on("GET", "/stats", reply);

    const ApiReply got = getNow("/stats?branch_id=1");
    QCOMPARE(got.status, 201);
    QCOMPARE(got.rawBody, raw);
    QCOMPARE(got.body, expected);
    QCOMPARE(got.headers.value("x-request-id"), QString("r-17"));
    QCOMPARE(got.headers.value("content-type"), QString::fromLatin1(contentType));
    // Every header name is stored in lower case, so lookups such as "x-request-id" work however
    // the server spelled them.
    for (const QString &name : got.headers.keys())
        QCOMPARE(name, name.toLower());
}

// The held cookie is the name=value pair before the first ';', whatever the status. Of several
// Set-Cookie headers only the first counts. No header, or one whose pair is blank, keeps the
// cookie already held.
void ApiTransportTest::cookieRule_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QList<QByteArray>>("setCookies");
    QTest::addColumn<QString>("held");
    QTest::newRow("attributes after ;") << 200 << QList<QByteArray>{"laravel_session=eyJpdiI6; expires=Wed, 01 May 2024 10:00:00 GMT; Max-Age=7200; path=/; httponly; samesite=lax"}
                                       << "laravel_session=eyJpdiI6";
    QTest::newRow("no ;") << 200 << QList<QByteArray>{"sid=whole-value"} << "sid=whole-value";
    QTest::newRow("500 still sets") << 500 << QList<QByteArray>{"sid=from-error; Path=/"} << "sid=from-error";
    QTest::newRow("404 still sets") << 404 << QList<QByteArray>{"sid=nf"} << "sid=nf";
    QTest::newRow("two cookies: the first") << 200 << QList<QByteArray>{"XSRF-TOKEN=x1; Path=/", "sid=second; Path=/"}
                                           << "XSRF-TOKEN=x1";
    QTest::newRow("none keeps held") << 200 << QList<QByteArray>{} << "old=1";
    // The text before ';' is blank once trimmed, so no pair is taken and old=1 stays.
    QTest::newRow("empty keeps held") << 200 << QList<QByteArray>{" ; Path=/"} << "old=1";
}

// Starts from a held "old=1" and checks the memory copy, the stored copy and the log line against
// the row. It then checks that the held pair alone goes back on the next request.
void ApiTransportTest::cookieRule()
{
    QFETCH(int, status);
    QFETCH(QList<QByteArray>, setCookies);
    QFETCH(QString, held);
    TestServer server;
    ApiTestScope scope(server);
    ApiService::setCookie(QString("old=1"));
    server.on("GET", "/queue", withCookies(TestServer::json(QJsonObject{{"status", "x"}}, status), setCookies));

    LogCapture log;
    QCOMPARE(getNow("/queue?branch_id=1").status, status);
    QCOMPARE(ApiService::cookie(), std::optional<QString>(held));
    QCOMPARE(storedCookie(*scope.store()), held);
    // The update is logged only when the held value changes. So the "none" and "empty" rows log
    // nothing, and every other row logs once.
    QCOMPARE(log.contains("ApiService: Updated session cookie"), held != "old=1");
    // The held pair is what goes back.
    QCOMPARE(getNow("/queue?branch_id=1").status, status);
    QCOMPARE(server.last()->headers.value("cookie"), held);
}

// With two cookies set, the next request carries exactly "a=1", the first pair by the cookie rule.
// After clearSession it carries no Cookie header at all.
void ApiTransportTest::noCookieJar()
{
    TestServer server;
    ApiTestScope scope(server);
    server.on("GET", "/init", withCookies(ok(), {"a=1; Path=/", "b=2; Path=/"}));
    server.on("GET", "/stats", ok());
    getNow("/init");
    getNow("/stats");
    // Only the client's own header: Qt's jar would have added b=2.
    QCOMPARE(server.last("GET", "/stats")->headers.value("cookie"), QString("a=1"));
    ApiService::clearSession();
    getNow("/stats");
    QVERIFY(!server.last("GET", "/stats")->headers.contains("cookie"));
}

// Two requests are in flight at once. The order in which their replies arrive, not the order they
// were sent, decides which cookie is held.
void ApiTransportTest::lastArrivingCookieWins()
{
    TestServer server;
    ApiTestScope scope(server);
    auto slow = withCookies(ok(), {"sid=slow"});
    // The slow reply is released only after the fast one has been awaited, which forces the
    // arrival order.
    slow.gate = "slow"; // answers only after the second request's reply has landed
    auto fast = withCookies(ok(), {"sid=fast"});
    server.on("GET", "/slow", slow);
    server.on("GET", "/fast", fast);
    auto first = guardedStep([] { return ApiService::get("/slow"); });
    auto second = guardedStep([] { return ApiService::get("/fast"); });
    QCOMPARE(QCoro::waitFor(second).status, 200);
    QCOMPARE(ApiService::cookie(), std::optional<QString>("sid=fast"));
    server.openGate("slow");
    QCOMPARE(QCoro::waitFor(first).status, 200);
    QCOMPARE(ApiService::cookie(), std::optional<QString>("sid=slow"));
    // The stored copy follows arrival order as well, so the store ends on sid=slow.
    QCOMPARE(storedCookie(*scope.store()), QString("sid=slow"));
}

void ApiTransportTest::timeoutAnswersAtOnceAndReplyStillApplies()
{
    TestServer server;
    // A scale of 0.05 turns the 4 s limit into 200 ms, so the time-out comes long before the gate
    // opens.
    ApiTestScope scope(server, 0.05); // 4 s -> 200 ms
    auto late = withCookies(ok(), {"sid=late; Path=/"});
    late.gate = "late"; // held until the time-out has answered
    server.on("GET", "/stats", late);
    LogCapture log;

    QString error;
    // guardedWith hands its error text to the callback, and the callback's return value becomes
    // the guard's answer.
    const bool answer = QCoro::waitFor(ApiService::guardedWith<bool>(
        "getStats", 4s, [&](const QString &e) { error = e; return false; },
        []() -> QCoro::Task<bool> {
            const ApiReply reply = co_await ApiService::get("/stats?branch_id=1");
            co_return reply.status == 200;
        }));
    QCOMPARE(answer, false); // answered while the reply is still held: by the time-out
    // The error text names the limit as given, 4 seconds, not the scaled 200 ms actually waited.
    QVERIFY(error.contains("4 seconds"));
    QVERIFY(!ApiService::cookie());

    // The request was not cancelled: its reply lands, is logged and sets the cookie.
    server.openGate("late");
    // Waits up to 5000 ms for the late reply to set the cookie.
    QVERIFY(waitUntil([] { return ApiService::cookie().has_value(); }, 5000));
    QCOMPARE(*ApiService::cookie(), QString("sid=late"));
    QVERIFY(log.contains("ApiService GET Response [/stats?branch_id=1] | status: 200"));
    QVERIFY(log.contains("ApiService: Updated session cookie"));
    // A count of 1 shows that the time-out neither cancelled the request nor sent it again.
    QCOMPARE(server.count("GET", "/stats"), 1);
}

// Every limit is waited in full: a coarse timer fires up to 5 % early, which cut replies
// that the server had already acted on.
void ApiTransportTest::timeoutNeverCutsTheLimitShort()
{
    // Each body finishes 200 ms after its limit. For example, a 60 ms limit meets a body that ends
    // at 260 ms, so every guard must answer false by time-out, and no earlier than its limit.
    const std::chrono::milliseconds limits[] = {60ms, 110ms, 170ms, 240ms, 330ms, 450ms};
    constexpr int n = std::size(limits);
    bool answers[n];
    qint64 elapsed[n];
    // -1 marks a guard that has not answered yet, which is what the waitUntil below polls for.
    std::fill(std::begin(elapsed), std::end(elapsed), qint64(-1));
    // The tasks are kept in a vector so they stay alive until every guard has answered.
    std::vector<QCoro::Task<>> runs;
    for (int i = 0; i < n; ++i)
        runs.push_back(timedGuard(limits[i], limits[i] + 200ms, &answers[i], &elapsed[i]));
    QVERIFY(waitUntil([&] { return std::all_of(std::begin(elapsed), std::end(elapsed), [](qint64 e) { return e >= 0; }); }));
    for (int i = 0; i < n; ++i) {
        QVERIFY(!answers[i]);
        QVERIFY2(elapsed[i] >= limits[i].count(),
                 qPrintable(QString("%1 ms limit answered after %2 ms").arg(limits[i].count()).arg(elapsed[i])));
    }
    // After the time-outs the bodies still run on. The test waits until all have returned so none
    // resumes after this function ends.
    QVERIFY(waitUntil([] { return bodiesRunning == 0; }));
}

// An answer that lands a little before the limit is the operation's answer, not a time-out.
void ApiTransportTest::answerJustInsideTheLimitCounts()
{
    // For each limit the body finishes at 98.5 % of it: 300 ms gives 295 ms, 600 ms gives 591 ms
    // and 1000 ms gives 985 ms, using integer division. The guard must answer true.
    for (const auto limit : {300ms, 600ms, 1000ms}) {
        bool answer = false;
        qint64 elapsed = -1;
        const auto after = std::chrono::milliseconds(limit.count() * 985 / 1000);
        // The local task keeps the guard alive until `elapsed` is set.
        auto run = timedGuard(limit, after, &answer, &elapsed);
        QVERIFY(waitUntil([&] { return elapsed >= 0; }));
        QVERIFY2(answer, qPrintable(QString("%1 ms limit, answer after %2 ms").arg(limit.count()).arg(after.count())));
    }
}

// No reply, a refused connection or a time-out reach the user as plain words; the technical
// reason goes to the log.
void ApiTransportTest::noReplyIsSaidInPlainWords()
{
    // A server is started and destroyed only to take its port, so nothing is listening there and
    // the connection is refused.
    int freePort = 0;
    {
        TestServer gone;
        freePort = gone.port();
    }
    TestServer server;
    ApiTestScope scope(server);
    ApiService::setBaseUrl(QString("http://127.0.0.1:%1/api/app").arg(freePort));
    LogCapture log;
    const auto login = QCoro::waitFor(ApiService::login("a@b.in", "x"));
    QVERIFY(login);
    // The user's message is the fixed ApiText::cannotReach text. The technical reason is checked
    // in the log instead.
    QCOMPARE(login->value("message").toString(), ApiText::cannotReach);
    QVERIFY(!login->value("message").toString().contains("refused", Qt::CaseInsensitive));
    QVERIFY2(log.contains("ApiService.login error: Connection refused"), qPrintable(log.lines().join('\n')));

    // A write that cannot reach the server fails with status 0 and the same plain message.
    const WriteResult write = QCoro::waitFor(ApiService::storeSymptom("Cough"));
    QVERIFY(!write);
    QCOMPARE(write.status, 0);
    QCOMPARE(write.message, ApiText::cannotReach);
}

void ApiTransportTest::replyCutOffAfterItsStatusIsNoReply_data()
{
    // Both rows promise a 64-byte body in Content-Length but send none or only part of it before
    // closing.
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("headers only") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 64\r\n\r\n");
    QTest::newRow("half a body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 64\r\n\r\n{\"status\":");
}

// The connection closes after the status line: a write that sends no body of its own would
// otherwise read as an empty 200 and count as done.
void ApiTransportTest::replyCutOffAfterItsStatusIsNoReply()
{
    QFETCH(QByteArray, sent);
    // A bare QTcpServer is used so the reply can be cut off at a chosen byte.
    QTcpServer cut;
    QVERIFY(cut.listen(QHostAddress::LocalHost));
    int answered = 0;
    connect(&cut, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *socket = cut.nextPendingConnection();
        // The "answered" property makes each socket answer only its first readyRead. The counter
        // across connections only has to reach at least one.
        connect(socket, &QTcpSocket::readyRead, socket, [socket, sent, &answered] {
            socket->readAll();
            if (socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            ++answered;
            socket->write(sent);
            socket->flush();
            // Disconnecting after the flush closes the connection before the promised
            // Content-Length has arrived.
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    });
    TestServer server;
    ApiTestScope scope(server);
    ApiService::setBaseUrl(QString("http://127.0.0.1:%1/api/app").arg(cut.serverPort()));

    // The write must fail with a message that does not claim success, and the read that follows
    // must yield no value.
    const WriteResult dispensed = QCoro::waitFor(ApiService::dispenseOrder("7", "Cash", 100, 100, 5));
    QVERIFY(answered >= 1);
    QVERIFY(!dispensed);
    QVERIFY(!dispensed.message.isEmpty());
    QVERIFY(!dispensed.message.contains("success", Qt::CaseInsensitive));
    QVERIFY(!QCoro::waitFor(ApiService::getStats("1")).has_value());
    // Drops kept-alive connections to the cut server so none carries over into later tests.
    ApiService::network()->clearConnectionCache();
}

// A reply to a request sent before clearSession still arrives, but its Set-Cookie must not bring
// the old session back. The memory copy and the store must both stay empty.
void ApiTransportTest::replyAfterLogoutSetsNoCookie()
{
    TestServer server;
    ApiTestScope scope(server);
    auto late = withCookies(ok(), {"sid=before-logout"});
    late.gate = "after-logout";
    server.on("GET", "/queue", late);
    ApiService::setCookie(QString("sid=signed-in"));
    ApiService::setToken(QString("tok"));

    // The 60 s limit keeps the guard from timing out while the gate holds the reply back.
    auto pending = guardedStep([] { return ApiService::get("/queue?branch_id=1"); }, 60s);
    // Waits until the server has the request, so clearSession surely comes after the request was
    // sent.
    QVERIFY(waitUntil([&] { return server.count("GET", "/queue") == 1; }));
    ApiService::clearSession();
    server.openGate("after-logout");
    QCOMPARE(QCoro::waitFor(pending).status, 200); // the reply arrived ...
    QVERIFY(!ApiService::cookie());                // ... and brought nothing back
    QVERIFY(!ApiService::token());
    // No credentials entry at all remains in the store under ApiService::credentialsKey.
    QVERIFY(!scope.store()->entries().contains(ApiService::credentialsKey));

    // Requests of the new session set it again, also after a null assignment alone.
    server.on("GET", "/queue", withCookies(ok(), {"sid=new"}));
    getNow("/queue?branch_id=1");
    QCOMPARE(ApiService::cookie(), std::optional<QString>("sid=new"));
    auto stale = guardedStep([] { return ApiService::get("/slow"); });
    auto slow = withCookies(ok(), {"sid=stale"});
    slow.delayMs = 300;
    server.on("GET", "/slow", slow);
    // Clearing the cookie alone, with no clearSession, must be enough to make the pending /slow
    // request stale, so its sid=stale arrives 300 ms later and is dropped.
    ApiService::setCookie(std::nullopt);
    QCoro::waitFor(stale);
    QVERIFY(!ApiService::cookie());
}

void ApiTransportTest::guardTurnsErrorsIntoFailure()
{
    // Connection refused: a port that was just freed.
    int freePort = 0;
    {
        TestServer gone;
        freePort = gone.port();
    }
    TestServer server;
    ApiTestScope scope(server);
    server.on("GET", "/html", TestServer::Reply{200, "<html>oops</html>", "text/html", {}, 0});

    // Pairs a label for the failure messages with a body that fails in its own way.
    struct Case {
        const char *name;
        std::function<QCoro::Task<QJsonObject>()> body;
    };
    const QList<Case> cases{
        {"network failure",
         [freePort]() -> QCoro::Task<QJsonObject> {
             ApiService::setBaseUrl(QString("http://127.0.0.1:%1/api/app").arg(freePort));
             const ApiReply reply = co_await ApiService::get("/init");
             co_return QJsonObject{{"status", reply.status}};
         }},
        {"body not JSON",
         [&server]() -> QCoro::Task<QJsonObject> {
             ApiService::setBaseUrl(server.baseUrl());
             const ApiReply reply = co_await ApiService::get("/html");
             // jsonValue throws ApiError when the body is not JSON, as jsonReaders checks, and the
             // guard turns that into the handler's answer.
             co_return ApiService::jsonValue(reply).toObject();
         }},
        {"plain exception",
         []() -> QCoro::Task<QJsonObject> {
             // The co_return below makes the lambda a coroutine, so the exception is raised inside
             // the task rather than when the lambda is called.
             throw std::runtime_error("wrong type");
             co_return QJsonObject{};
         }},
        {"unparseable URL",
         []() -> QCoro::Task<QJsonObject> {
             // A base URL that does not parse, so the request cannot even be built.
             ApiService::setBaseUrl("not a url");
             const ApiReply reply = co_await ApiService::get("/init");
             co_return QJsonObject{{"status", reply.status}};
         }},
    };
    for (const Case &c : cases) {
        QString error;
        const QJsonObject answer = QCoro::waitFor(ApiService::guardedWith<QJsonObject>(
            "login", 10s,
            [&](const QString &e) {
                error = e;
                return QJsonObject{{"status", "error"}, {"message", e}};
            },
            c.body));
        // For every case the handler received non-empty error text, and its answer is what the
        // guard returned.
        QVERIFY2(answer.value("status") == "error", c.name);
        QVERIFY2(!error.isEmpty(), c.name);
        QCOMPARE(answer.value("message").toString(), error);
    }
    // Puts back the base URL that the cases changed.
    ApiService::setBaseUrl(server.baseUrl());

    // The plain form answers the failure value; no exception leaves the guard.
    const auto answer = QCoro::waitFor(ApiService::guarded<std::optional<int>>(
        "getStats", 4s, std::nullopt, []() -> QCoro::Task<std::optional<int>> {
            const ApiReply reply = co_await ApiService::get("/html");
            co_return ApiService::jsonValue(reply).toInt();
        }));
    QVERIFY(!answer);
}

void ApiTransportTest::guardedBodyOutlivesTimeout()
{
    // The body's captures and locals are used after the guard has answered (ASan checks this).
    TestServer server;
    // A scale of 0.02 turns 4 s into 80 ms, so the guard answers false while the gate still holds
    // the reply.
    ApiTestScope scope(server, 0.02);
    auto late = ok();
    late.gate = "late"; // held until the guard has answered by its time-out
    server.on("GET", "/patients", late);
    // `seen` is shared so the body can still write to it after the guard has answered. `captured`
    // lives only inside the block, and the body must use its own copy after the block has ended.
    auto seen = std::make_shared<QStringList>();
    bool answeredSeenByBody = false;
    {
        const QString captured = QStringLiteral("captured-") + QString::number(42);
        const auto answer = QCoro::waitFor(ApiService::guarded<bool>(
            "getPatients", 4s, false, [captured, seen, &answeredSeenByBody]() -> QCoro::Task<bool> {
                // The handle is taken before the first suspension, because the body resumes only
                // after the guard has answered.
                const ApiGuardHandle guard = ApiService::currentGuard();
                const ApiReply reply = co_await ApiService::get("/patients?search=");
                seen->append(captured + ":" + QString::number(reply.status));
                // After the time-out the handle reports the guard as answered, and the body sees
                // that when it resumes.
                answeredSeenByBody = guard->answered;
                co_return true;
            }));
        QCOMPARE(answer, false);
    }
    server.openGate("late");
    QVERIFY(waitUntil([&] { return !seen->isEmpty(); }));
    QCOMPARE(seen->value(0), QString("captured-42:200"));
    QVERIFY(answeredSeenByBody);
}

void ApiTransportTest::writesDoNotFollowRedirects()
{
    TestServer server;
    ApiTestScope scope(server);
    // Each write verb gets a 302 to an absolute URL on the same server. Both the GET and POST
    // targets exist, so any follow would be counted.
    for (const QString verb : {"POST", "PUT", "DELETE"})
        server.on(verb, "/patients/register",
                  TestServer::Reply{302, "", "text/html", {{"Location", (server.baseUrl() + "/moved").toLatin1()}}, 0});
    server.on("GET", "/moved", ok());
    server.on("POST", "/moved", ok());
    const ApiBody body{{"name", "A"}};
    QCOMPARE(run([&] { return ApiService::post("/patients/register", body, true); }).status, 302);
    QCOMPARE(run([&] { return ApiService::put("/patients/register", body); }).status, 302);
    QCOMPARE(run([&] { return ApiService::httpDelete("/patients/register"); }).status, 302);
    // Every write answers its own 302, and neither target was ever asked.
    QCOMPARE(server.count("GET", "/moved") + server.count("POST", "/moved"), 0);
}

void ApiTransportTest::readsFollowOnlySameOriginRedirects()
{
    TestServer server;
    TestServer other;
    ApiTestScope scope(server);
    ApiService::setCookie(QString("sid=abc"));
    ApiService::setToken(QString("tok"));
    // A relative Location under the same base path is followed, and the Authorization header goes
    // along with it.
    server.on("GET", "/here", TestServer::Reply{302, "", "text/html", {{"Location", "/api/app/target"}}, 0});
    server.on("GET", "/target", ok({{"status", "success"}, {"where", "target"}}));
    // This Location points at a second server on another port, which is a different origin.
    server.on("GET", "/away", TestServer::Reply{302, "", "text/html", {{"Location", (other.baseUrl() + "/steal").toLatin1()}}, 0});
    other.on("GET", "/steal", ok());

    const ApiReply same = getNow("/here");
    QCOMPARE(same.status, 200);
    QCOMPARE(ApiService::jsonObject(same)->value("where").toString(), QString("target"));
    QCOMPARE(server.last("GET", "/target")->headers.value("authorization"), QString("Bearer tok"));

    getNow("/away");
    // Only the cross-origin hop is checked here: the other server gets no request at all.
    QCOMPARE(other.count("GET", "/steal"), 0); // the token never goes to another origin
}

// A large read the caller keeps is held when its reply names an ETag, and the next read of the
// address asks with If-None-Match: a 304 answers the held body again (its Set-Cookie is not given
// twice). A server that names no ETag, a read not kept, another address and a new session are
// asked for everything; a 304 nobody asked for is answered as it is.
void ApiTransportTest::largeReadsAskAgainWithTheirETag()
{
    TestServer server;
    ApiTestScope scope(server);
    // The handler reads body, tag and tagged under the same lock the test writes them under.
    struct Served {
        std::mutex lock;
        QByteArray body, tag;
        bool tagged = true;
    };
    auto served = std::make_shared<Served>();
    const auto serve = [served](const QByteArray &body, const QByteArray &tag, bool tagged) {
        std::lock_guard hold(served->lock);
        served->body = body;
        served->tag = tag;
        served->tagged = tagged;
    };
    const auto handler = [served](const TestServer::Request &request) {
        std::lock_guard hold(served->lock);
        // A 304 is sent only when the server names tags and the If-None-Match matches the current
        // one. Set-Cookie comes only with a full 200.
        if (served->tagged && request.headers.value("if-none-match").toLatin1() == served->tag)
            return TestServer::Reply{304, {}, {}, {{"ETag", served->tag}}};
        TestServer::Reply reply{200, served->body, "application/json; charset=utf-8", {{"Set-Cookie", "sid=served"}}};
        if (served->tagged)
            reply.headers.append({"ETag", served->tag});
        return reply;
    };
    server.on("GET", "/patients", handler);
    server.on("GET", "/queue", handler);
    // Gives the If-None-Match of the last GET, or an empty string when none was sent.
    const auto asked = [&server] { return server.last("GET")->headers.value("if-none-match"); };
    // `keep` is getRaw's second argument. Only reads made with true are held and later asked
    // again.
    const auto read = [](const QString &path, bool keep) { return run([=] { return ApiService::getRaw(path, keep); }); };
    const QByteArray small = "{\"status\":\"success\",\"patients\":[]}";
    serve(small, "\"v1\"", true);

    ApiReply reply = read("/patients?search=", true);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.rawBody, small);
    QVERIFY(!reply.notModified);
    QCOMPARE(asked(), QString());
    // The held cookie is changed so the next check can show that a 304 does not replay the earlier
    // Set-Cookie.
    ApiService::setCookie(QStringLiteral("sid=mine"));
    reply = read("/patients?search=", true);
    QCOMPARE(asked(), QString("\"v1\""));
    QCOMPARE(reply.status, 200);
    // The 304 is answered as a 200 flagged notModified, with the held body, its ETag and the hash
    // of that body.
    QVERIFY(reply.notModified);
    QCOMPARE(reply.rawBody, small);
    QCOMPARE(reply.headers.value("etag"), QString("\"v1\""));
    QCOMPARE(reply.bodyHash, ReplyReaders::bodyHash(small));
    // The returned buffer has at least ReplyReaders::padding bytes of free space after its data.
    QVERIFY(reply.rawBody.data_ptr().freeSpaceAtEnd() >= ReplyReaders::padding);
    QCOMPARE(ApiService::cookie(), std::optional<QString>("sid=mine"));

    // A read not kept sends no tag, and neither does /queue, whose earlier reply was not held
    // under this address.
    read("/patients?search=", false);
    QCOMPARE(asked(), QString());
    read("/queue?branch_id=1", true);
    QCOMPARE(asked(), QString());

    // A changed body, larger than the buffer it goes into, comes whole and is held in its turn.
    QByteArray large = "{\"status\":\"success\",\"patients\":[";
    // Builds a body of the numbers 0 to 39999, about 229,000 bytes, so the changed reply is far
    // larger than the small body it replaces.
    for (int i = 0; i < 40000; ++i)
        large += (i ? "," : "") + QByteArray::number(i);
    large += "]}";
    serve(large, "\"v2\"", true);
    reply = read("/patients?search=", true);
    // The read asks with the old "v1", gets the full new body, and holds it under "v2" for the
    // next read.
    QCOMPARE(asked(), QString("\"v1\""));
    QVERIFY(!reply.notModified);
    QCOMPARE(reply.rawBody, large);
    QVERIFY(reply.rawBody.data_ptr().freeSpaceAtEnd() >= ReplyReaders::padding);
    reply = read("/patients?search=", true);
    QCOMPARE(asked(), QString("\"v2\""));
    QCOMPARE(reply.rawBody, large);

    // A new session asks for everything.
    ApiService::clearSession();
    reply = read("/patients?search=", true);
    QCOMPARE(asked(), QString());
    QVERIFY(!reply.notModified);
    QCOMPARE(ApiService::cookie(), std::optional<QString>("sid=served"));

    // A server that stops naming one is asked plainly after its untagged reply.
    serve(small, QByteArray(), false);
    QCOMPARE(read("/patients?search=", true).rawBody, small);
    QCOMPARE(asked(), QString("\"v2\""));
    QCOMPARE(read("/patients?search=", true).rawBody, small);
    QCOMPARE(asked(), QString());

    // A 304 to a read that asked nothing is no body of its own.
    server.on("GET", "/orders", TestServer::Reply{304, {}, {}});
    reply = read("/orders?branch_id=1", true);
    QCOMPARE(reply.status, 304);
    QVERIFY(!reply.notModified);
    QVERIFY(reply.rawBody.isEmpty());
}

void ApiTransportTest::tlsTrustedOnlyThroughCaFile()
{
    // TestServer(true) serves HTTPS, as the base URL check below confirms.
    TestServer server(true);
    QVERIFY(server.baseUrl().startsWith("https://127.0.0.1:"));
    ApiTestScope scope(server);
    server.on("GET", "/init", withCookies(ok(), {"sid=tls"}));

    QCOMPARE(getNow("/init").status, 200);
    QCOMPARE(ApiService::cookie(), std::optional<QString>("sid=tls"));
    QCOMPARE(server.count("GET", "/init"), 1);
    // A large read goes out on a thread of its own, under the same trust.
    QCOMPARE(run([] { return ApiService::getRaw("/init"); }).status, 200);
    QCOMPARE(server.count("GET", "/init"), 2);

    // Without the CA the handshake fails: no request reaches the server, the guard answers failure.
    ApiService::setCaFile(QString());
    QString error;
    const bool answer = QCoro::waitFor(ApiService::guardedWith<bool>(
        "verifySession", 6s, [&](const QString &e) { error = e; return false; },
        []() -> QCoro::Task<bool> { co_return (co_await ApiService::get("/init")).status == 200; }));
    QCOMPARE(answer, false);
    QVERIFY(!error.isEmpty());
    QCOMPARE(run([] { return ApiService::getRaw("/init"); }).status, -1);
    QCOMPARE(server.count("GET", "/init"), 2);

    // A CA file that is not the signer is refused as well.
    TestServer stranger(true);
    ApiService::setCaFile(stranger.caFile());
    QCOMPARE(getNow("/init").status, -1);
    ApiService::setCaFile(server.caFile());
    QCOMPARE(getNow("/init").status, 200);
    // Setting the right CA file again restores both the ordinary read and the large read.
    QCOMPARE(run([] { return ApiService::getRaw("/init"); }).status, 200);
}

void ApiTransportTest::loginToken_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<bool>("stale");
    QTest::addColumn<QString>("held");
    QTest::addColumn<bool>("throws");
    // The token is replaced only when the reply succeeds and carries a text token. A null, missing
    // or error reply keeps "t-old". A number throws ApiError. A reply from an ended session sets
    // nothing, leaving the token cleared.
    QTest::newRow("success with token") << QJsonObject{{"status", "success"}, {"token", "t-new"}} << false << "t-new" << false;
    QTest::newRow("success, null token") << QJsonObject{{"status", "success"}, {"token", QJsonValue::Null}} << false << "t-old" << false;
    QTest::newRow("success, no token") << QJsonObject{{"status", "success"}} << false << "t-old" << false;
    QTest::newRow("error with token") << QJsonObject{{"status", "error"}, {"token", "t-new"}} << false << "t-old" << false;
    QTest::newRow("token not text") << QJsonObject{{"status", "success"}, {"token", 12}} << false << "t-old" << true;
    QTest::newRow("sent before logout") << QJsonObject{{"status", "success"}, {"token", "t-new"}} << true << QString() << false;
}

void ApiTransportTest::loginToken()
{
    QFETCH(QJsonObject, reply);
    QFETCH(bool, stale);
    QFETCH(QString, held);
    QFETCH(bool, throws);
    TestServer server;
    ApiTestScope scope(server);
    ApiService::setToken(QString("t-old"));
    // The session is read before any clearSession, so the "sent before logout" row passes an id
    // that is already stale.
    const quint64 session = ApiService::currentSession();
    if (stale)
        ApiService::clearSession();
    bool threw = false;
    try {
        ApiService::applyLoginToken(reply, session);
    } catch (const ApiError &) {
        threw = true;
    }
    QCOMPARE(threw, throws);
    // The store must match the memory copy, with an empty string standing for no token.
    QCOMPARE(ApiService::token().value_or(QString()), held);
    QCOMPARE(storedToken(*scope.store()), held);
}

void ApiTransportTest::jsonReaders_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("isJson");
    QTest::addColumn<bool>("isObject");
    // jsonObject has a value only for an object. jsonValue accepts any single JSON value,
    // including null, and throws ApiError with a message on HTML, empty text or text holding more
    // than one value.
    QTest::newRow("object") << R"({"status":"success"})" << true << true;
    QTest::newRow("array") << "[1,2]" << true << false;
    QTest::newRow("null") << "null" << true << false;
    QTest::newRow("number") << "7" << true << false;
    QTest::newRow("text") << R"("ok")" << true << false;
    QTest::newRow("html") << "<!DOCTYPE html><html></html>" << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("two values") << "1,2" << false << false;
    QTest::newRow("bracket trick") << "1],[2" << false << false;
}

void ApiTransportTest::jsonReaders()
{
    QFETCH(QString, body);
    QFETCH(bool, isJson);
    QFETCH(bool, isObject);
    ApiReply reply;
    reply.status = 200;
    reply.body = body;
    QCOMPARE(ApiService::jsonObject(reply).has_value(), isObject);
    bool threw = false;
    try {
        ApiService::jsonValue(reply);
    } catch (const ApiError &e) {
        threw = true;
        QVERIFY(!e.message().isEmpty());
    }
    QCOMPARE(threw, !isJson);
}

void ApiTransportTest::redactForLog_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("hiddenValues");
    QTest::addColumn<QStringList>("keptValues");
    // Values under secret keys are hidden: token, password, nested tokens, QR data and session
    // cookies, also inside arrays and inside broken JSON or form text. tokenNumber's 17 and other
    // plain values stay.
    QTest::newRow("json object")
        << R"({"status":"success","token":"T0K","user":{"name":"Asha","password":"pw1","auth_token":"T2"},"tokenNumber":17})"
        << QStringList{"T0K", "pw1", "T2"} << QStringList{"Asha", "17", "success"};
    QTest::newRow("json array of sessions")
        << R"([{"client":"main","qr":"data:image/png;base64,QRDATA","qr_code":"QRC"},{"session_cookie":"sid=9"}])"
        << QStringList{"QRDATA", "QRC", "sid=9"} << QStringList{"main"};
    QTest::newRow("broken json")
        << R"(<b>Error</b> {"password": "pw2", "token":"T3", "name":"Ok")"
        << QStringList{"pw2", "T3"} << QStringList{"Ok", "Error"};
    QTest::newRow("form text") << "email=a%40b.in&password=pw3&remember=1" << QStringList{"pw3"}
                               << QStringList{"a%40b.in", "remember=1"};
    QTest::newRow("plain") << "Service unavailable" << QStringList{} << QStringList{"Service unavailable"};
}

void ApiTransportTest::redactForLog()
{
    QFETCH(QString, text);
    QFETCH(QStringList, hiddenValues);
    QFETCH(QStringList, keptValues);
    // Only presence and absence are checked, not the text that replaces a hidden value.
    const QString out = ApiService::redactForLog(text);
    for (const QString &v : hiddenValues)
        QVERIFY2(!out.contains(v), qPrintable(out));
    for (const QString &v : keptValues)
        QVERIFY2(out.contains(v), qPrintable(out));
}

void ApiTransportTest::signInExchangeLogsNoSecret()
{
    TestServer server;
    ApiTestScope scope(server);
    const QString password = "S3cret-pass!";
    const QString token = "tok-9f8e7d6c5b4a";
    const QString cookieValue = "eyJpdiI6IkpXVCJ9";
    const QString qr = "2@QR-PAIRING-CODE";
    // The login reply sets both a token and a session cookie, and the later routes echo a
    // password, a CSRF token and a QR code, so every secret passes through the logging.
    server.on("POST", "/login",
              withCookies(ok({{"status", "success"},
                              {"token", token},
                              {"user", QJsonObject{{"id", 3}, {"email", "asha@clinic.in"}, {"role", "doctor"}}}}),
                          {("laravel_session=" + cookieValue + "; path=/; httponly").toLatin1()}));
    server.on("GET", "/init", ok({{"status", "success"}, {"branches", QJsonArray{}}, {"csrf_token", "CSRF-1"}}));
    server.on("POST", "/admin/users", ok({{"status", "success"}, {"user", QJsonObject{{"password", password}}}}));
    server.on("GET", "/admin/whatsapp/status", ok({{"status", "success"}, {"qr", qr}}));

    LogCapture log;
    const ApiReply login = run([&]() -> QCoro::Task<ApiReply> {
        return ApiService::post("/login", {{"email", "asha@clinic.in"}, {"password", password}});
    });
    // Applies the login reply the way a sign-in does, so the token and cookie are held and saved
    // before the later requests.
    ApiService::applyLoginReply(login, ApiService::jsonObject(login));
    QCOMPARE(ApiService::token(), std::optional<QString>(token));
    getNow("/init");
    run([&] {
        return ApiService::post("/admin/users", {{"name", "New"}, {"password", password}, {"role", "reception"}}, true);
    });
    run([&] { return ApiService::put("/admin/users/4", {{"name", "New"}, {"password", password}}); });
    getNow("/admin/whatsapp/status");

    const QStringList lines = log.lines();
    // At least ten lines are expected, so an empty or near-empty log cannot pass the secret checks
    // vacuously.
    QVERIFY(lines.size() >= 10);
    for (const QString &line : lines) {
        for (const QString &secret : {password, token, cookieValue, qr, QString("CSRF-1")})
            QVERIFY2(!line.contains(secret), qPrintable(line));
        // The email may appear in the log, but never in a "ApiService POST: " request line,
        // because the whole login payload is masked as ***.
        QVERIFY2(!line.contains("asha@clinic.in") || line.startsWith("ApiService POST: ") == false, qPrintable(line));
    }
    const QString base = server.baseUrl();
    QVERIFY(lines.contains("ApiService POST: " + base + "/login | payload: *** | headers: {Accept: application/json}"));
    QVERIFY(lines.contains("ApiService POST Response [/login] | status: 200"));
    QVERIFY(lines.contains("ApiService: Updated session cookie"));
    // Exactly one save line shows that the cookie and token were written together.
    QCOMPARE(lines.count("ApiService._saveCredentials: Saving session_credentials"), 1);
    QVERIFY(lines.contains("ApiService GET: " + base + "/init | headers: {Accept: application/json, Cookie: ***, Authorization: ***}"));
    // The logged body shows its keys sorted, with only the csrf_token value masked.
    QVERIFY(lines.contains(R"(ApiService GET Response [/init] | status: 200 | body: {"branches":[],"csrf_token":"***","status":"success"})"));
    QVERIFY(lines.contains(R"(ApiService POST: )" + base
                           + R"(/admin/users | payload: {"name":"New","password":"***","role":"reception"} | headers: {Accept: application/json, Content-Type: application/json, Cookie: ***, Authorization: ***})"));
    // A form payload is logged as {key: value} with its password masked. The logged headers list
    // no Content-Type for this form PUT.
    QVERIFY(lines.contains("ApiService PUT: " + base
                           + "/admin/users/4 | payload: {name: New, password: ***} | headers: {Accept: application/json, Cookie: ***, Authorization: ***}"));
}

void ApiTransportTest::failingStoreKeepsCredentialsUsable()
{
    TestServer server;
    ApiTestScope scope(server);
    FailingCredentialStore failing;
    // A store whose writes fail. The credentials must still work from memory.
    ApiService::setCredentialStore(&failing);
    server.on("POST", "/login", withCookies(ok({{"status", "success"}, {"token", "tok-f"}}), {"sid=f; Path=/"}));
    server.on("GET", "/init", ok());

    LogCapture log;
    const ApiReply login = run([] { return ApiService::post("/login", {{"email", "a"}, {"password", "b"}}); });
    ApiService::applyLoginReply(login, ApiService::jsonObject(login));
    // The save runs after applyLoginReply returns, so the test waits for at least one attempt
    // before checking the log.
    QVERIFY(waitUntil([&] { return failing.attempts() >= 1; }));
    QVERIFY(log.contains("ApiService: Error saving credentials: " + FailingCredentialStore::errorText));

    getNow("/init");
    // Both credentials still go out from memory even though the save failed.
    QCOMPARE(server.last("GET", "/init")->headers.value("cookie"), QString("sid=f"));
    QCOMPARE(server.last("GET", "/init")->headers.value("authorization"), QString("Bearer tok-f"));
    ApiService::clearSession();
    QVERIFY(log.contains("ApiService._saveCredentials: Removing session_credentials"));
    // Restores the scope's store for the tests that follow.
    ApiService::setCredentialStore(scope.store());
}

// The sign-in's cookie and token reach the store as one write: a kill between two writes would
// leave the cookie without its token for the next start.
void ApiTransportTest::signInStoresCookieAndTokenInOneWrite()
{
    TestServer server;
    ApiTestScope scope(server);
    MemoryCredentialStore slow(50); // a write still running when a second one would come
    ApiService::setCredentialStore(&slow);
    server.on("POST", "/login",
              withCookies(ok({{"status", "success"}, {"token", "tok-1"}, {"user", QJsonObject{{"id", 1}}}}),
                          {"sid=one; Path=/"}));
    const std::optional<QJsonObject> reply = QCoro::waitFor(ApiService::login("a@b.in", "pw"));
    QVERIFY(reply);
    QVERIFY(waitUntil([&] { return !slow.writesPending(); }));
    // Exactly one write, holding both the cookie and the token.
    QCOMPARE(slow.writes(), 1);
    QCOMPARE(SessionCredentials::fromText(slow.entries().value(ApiService::credentialsKey)),
             std::optional(SessionCredentials{QString("sid=one"), QString("tok-1")}));
    QCOMPARE(ApiService::cookie(), std::optional<QString>("sid=one"));
    ApiService::clearSession();
    // Waits for the removal write to finish before the slow store is swapped out.
    QVERIFY(waitUntil([&] { return !slow.writesPending(); }));
    ApiService::setCredentialStore(scope.store());
}

void ApiTransportTest::storeWritesAreSerialised()
{
    TestServer server;
    ApiTestScope scope(server);
    MemoryCredentialStore slow(30);
    ApiService::setCredentialStore(&slow);
    // Six changes in a row: four cookies, then a token set and cleared. Each one would need a
    // write.
    for (const QString v : {"sid=1", "sid=2", "sid=3", "sid=4"})
        ApiService::setCookie(v);
    ApiService::setToken(QString("t"));
    ApiService::setToken(std::nullopt);
    // A read waits for the writes before it.
    const auto pair = QCoro::waitFor(slow.read(ApiService::credentialsKey));
    // The entry holds only the cookie key: the token was set and then cleared before the coalesced
    // write ran.
    QCOMPARE(pair.value, std::optional<QString>(R"({"cookie":"sid=4"})"));
    // Gives any further write time to run before the writes are counted.
    QTest::qWait(100);
    QCOMPARE(storedCookie(slow), QString("sid=4"));
    QCOMPARE(storedToken(slow), QString());
    // Cookie and token go as one entry: the first write was in flight, the five after it were
    // replaced by the last.
    QCOMPARE(slow.writes(), 2);
    ApiService::setCredentialStore(scope.store());
}

void ApiTransportTest::baseUrlSetting()
{
    TestServer server;
    ApiTestScope scope(server);
    // A trailing slash is dropped from the stored base URL.
    ApiService::setBaseUrl(server.baseUrl() + "/");
    QCOMPARE(ApiService::baseUrl(), server.baseUrl());
    server.on("GET", "/patients", ok());
    // The parser encodes what a query may not hold; encoded values stay as they are.
    getNow("/patients?search=joint%20pain|x");
    // The server decodes both forms back: the %20 that was already encoded and the | that the
    // parser had to encode.
    QCOMPARE(server.last()->query.queryItemValue("search", QUrl::FullyDecoded), QString("joint pain|x"));
}

void ApiTransportTest::handBuiltMultipartRequest()
{
    // What an upload builds by hand: makeRequest, its own headers, readReply and the cookie rule.
    TestServer server;
    ApiTestScope scope(server);
    ApiService::setCookie(QString("sid=up"));
    ApiService::setToken(QString("tok"));
    server.on("POST", "/patient/upload-attachment",
              withCookies(ok({{"status", "success"}}), {"sid=after-upload; Path=/"}));

    const ApiReply reply = run([]() -> QCoro::Task<ApiReply> {
        // The request built here carries no Authorization, as the check below shows, so the cookie
        // is the only credential and is added by hand.
        QNetworkRequest request = ApiService::makeRequest("/patient/upload-attachment", true);
        request.setRawHeader("Cookie", ApiService::cookie()->toLatin1());
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        const auto field = [multi](const QByteArray &name, const QByteArray &value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"" + name + "\"");
            part.setBody(value);
            multi->append(part);
        };
        field("patient_id", "p_17");
        field("title", "Profile Upload");
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"file\"; filename=\"scan 1.pdf\"");
        file.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
        // The length 16 is given because the data holds a NUL byte. Built from the pointer alone,
        // the array would stop at that byte.
        file.setBody(QByteArray("%PDF-1.4\0binary\xff", 16));
        multi->append(file);
        // The session is read before sending, so readReply and updateCookie judge the reply
        // against the session it was sent in.
        const quint64 session = ApiService::currentSession();
        QNetworkReply *sent = ApiService::network()->post(request, multi);
        // Parenting the multipart to the reply frees it together with the reply.
        multi->setParent(sent);
        co_await qCoro(sent).waitForFinished();
        ApiReply answer = ApiService::readReply(sent, session);
        sent->deleteLater();
        // The cookie rule is applied by hand, as it is for requests built this way, and the new
        // pair replaces sid=up.
        ApiService::updateCookie(answer, session);
        co_return answer;
    });
    QCOMPARE(reply.status, 200);
    QCOMPARE(ApiService::cookie(), std::optional<QString>("sid=after-upload"));
    const auto req = server.last("POST", "/patient/upload-attachment");
    QVERIFY(req);
    QVERIFY(!req->headers.contains("authorization"));
    QVERIFY(req->headers.value("content-type").startsWith("multipart/form-data; boundary="));
    // The three parts arrive in append order, and the file part keeps its name, content type and
    // binary data byte for byte.
    QCOMPARE(req->parts.size(), 3);
    QCOMPARE(req->parts[0].name, QString("patient_id"));
    QCOMPARE(req->parts[0].data, QByteArray("p_17"));
    QCOMPARE(req->parts[1].name, QString("title"));
    QCOMPARE(req->parts[2].name, QString("file"));
    QCOMPARE(req->parts[2].fileName, QString("scan 1.pdf"));
    QCOMPARE(req->parts[2].contentType, QString("application/octet-stream"));
    QCOMPARE(req->parts[2].data, QByteArray("%PDF-1.4\0binary\xff", 16));
}

void ApiTransportTest::requestInFlightAtExit()
{
    // A timed-out request whose server goes away, and one still running when the application
    // object is destroyed: both wind down without touching freed memory or leaking (ASan/LSan).
    static TestServer *lingering = new TestServer; // outlives the application object on purpose
    auto slow = ok();
    // A 3000 ms delay outlasts every scaled limit below.
    slow.delayMs = 3000;
    lingering->on("GET", "/slow", slow);
    {
        TestServer server;
        // A scale of 0.01 turns the 4 s limit into 40 ms. This server is destroyed at the end of
        // the block while its request is still pending.
        ApiTestScope scope(server, 0.01);
        server.on("GET", "/slow", slow);
        QCOMPARE(run([] { return ApiService::get("/slow"); }).status, -1);
    }
    ApiService::setBaseUrl(lingering->baseUrl());
    // The scale is applied directly, outside any scope, so the 4 s default again becomes 40 ms.
    ApiService::setTimeScale(0.01);
    QCOMPARE(run([] { return ApiService::get("/slow"); }).status, -1);
    // A large read, on its own thread, is still running too.
    QCOMPARE(run([] { return ApiService::getRaw("/slow", true); }).status, -1);
    // Waits until both later requests have reached the lingering server, so they are still running
    // when the test ends.
    QVERIFY(waitUntil([] { return lingering->count("GET", "/slow") == 2; }));
}

// Creates a QCoreApplication with no GUI and runs every slot of the class.
QTEST_GUILESS_MAIN(ApiTransportTest)
#include "test_api_transport.moc"
