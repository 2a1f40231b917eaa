// How ApiService's writes go out and what their outcome says, over real HTTP(S) against the local
// test server: a write reaches the server once whatever the connection does, and its result
// tells a refusal from a write that never left and from one that may have been saved.
#include "ApiTestSupport.h"
#include "TestServer.h"
#include "models/ClinicStats.h"
#include "services/ApiService.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <atomic>
#include <memory>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(TestServer::Reply)

namespace {

TestServer::Reply ok(const QJsonObject &body = {{"status", "success"}})
{
    return TestServer::json(body);
}

TestServer::Reply page(int status, const QByteArray &body, const QByteArray &type = "text/html")
{
    TestServer::Reply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = type;
    return reply;
}

QString uploadFile()
{
    static QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("scan.jpg"));
    QFile file(path);
    if (!file.exists() && (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(64 * 1024, 'x')) != 64 * 1024))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// One write of each kind a screen sends, by the route it takes.
struct WriteKind {
    const char *name;
    const char *method;
    const char *path;
    std::function<WriteResult()> send;
};

const QList<WriteKind> &writeKinds()
{
    static const QList<WriteKind> kinds{
        {"form POST", "POST", "/admin/symptoms", [] { return QCoro::waitFor(ApiService::storeSymptom("Cough")); }},
        {"JSON POST", "POST", "/dues/collect", [] { return QCoro::waitFor(ApiService::collectDue("7", "cash", "1", 500)); }},
        {"PUT", "PUT", "/admin/symptoms/4", [] { return QCoro::waitFor(ApiService::updateSymptom("4", "Cold")); }},
        {"DELETE", "DELETE", "/admin/symptoms/4", [] { return QCoro::waitFor(ApiService::deleteSymptom("4")); }},
        {"multipart upload", "POST", "/patient/upload-attachment",
         [] { return QCoro::waitFor(ApiService::uploadPatientAttachment("15", uploadFile(), "Scan")); }},
    };
    return kinds;
}

const WriteKind &writeKind(const QString &name)
{
    for (const WriteKind &kind : writeKinds())
        if (name == QLatin1String(kind.name))
            return kind;
    qFatal("no write kind %s", qPrintable(name));
}

QString outcomeName(const WriteResult &r)
{
    if (r.accepted)
        return QStringLiteral("accepted");
    if (r.unconfirmed())
        return QStringLiteral("unconfirmed");
    if (r.neverSent())
        return QStringLiteral("never sent");
    return QStringLiteral("refused");
}

// Answers one request with a status line and headers, then part of the body, then hangs up.
class CutShortServer
{
public:
    CutShortServer()
    {
        if (!server.listen(QHostAddress::LocalHost))
            qFatal("cannot listen");
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            QTcpSocket *socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray received = socket->property("received").toByteArray() + socket->readAll();
                socket->setProperty("received", received);
                // The whole request is in once its body (Content-Length) has come after the headers.
                const qsizetype end = received.indexOf("\r\n\r\n");
                if (end < 0 || socket->property("answered").toBool())
                    return;
                const QByteArray head = received.left(end).toLower();
                const qsizetype at = head.indexOf("content-length:");
                const int length = at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toInt();
                if (received.size() < end + 4 + length)
                    return;
                ++requests;
                socket->setProperty("answered", true);
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 400\r\n\r\n{\"status\":");
                socket->flush();
                socket->disconnectFromHost();
            });
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api/app").arg(server.serverPort()); }
    int requests = 0;

private:
    QTcpServer server;
};

} // namespace

class ApiWritesTest : public QObject
{
    Q_OBJECT

private slots:
    void writeGoesOutOnceOverADroppedConnection_data();
    void writeGoesOutOnceOverADroppedConnection();
    void readIsStillSentAgainOverADroppedConnection_data();
    void readIsStillSentAgainOverADroppedConnection();
    void outcomeOfAnAnswer_data();
    void outcomeOfAnAnswer();
    void writeThatNeverLeft();
    void writeThatTimedOut();
    void replyCutShortIsUnconfirmed();
    void writesStillGoOutWhole();
};

// The server did the work and closed the connection before it answered. Qt's network layer
// sends a request again on a new connection when one closes before its reply, if it can
// rewind the body: every write must reach the server once all the same, on a fresh
// connection and on one kept alive from an earlier reply.
void ApiWritesTest::writeGoesOutOnceOverADroppedConnection_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("keptAlive");
    for (const WriteKind &kind : writeKinds()) {
        QTest::addRow("%s, fresh connection", kind.name) << QString::fromLatin1(kind.name) << false;
        QTest::addRow("%s, kept-alive connection", kind.name) << QString::fromLatin1(kind.name) << true;
    }
}

void ApiWritesTest::writeGoesOutOnceOverADroppedConnection()
{
    QFETCH(QString, kind);
    QFETCH(bool, keptAlive);
    const WriteKind &write = writeKind(kind);
    TestServer server(false, keptAlive ? TestServer::Connections::KeptAlive : TestServer::Connections::OnePerRequest);
    ApiTestScope scope(server);
    server.on("POST", "/init", ok());
    server.on(write.method, write.path, TestServer::dropped());
    int earlierConnection = 0;
    if (keptAlive) {
        // An earlier write leaves the connection open (writes share theirs: HTTP/1.1, no
        // download buffer).
        (void)QCoro::waitFor(ApiService::post(QStringLiteral("/init"), ApiBody{}));
        QCOMPARE(server.count("POST", "/init"), 1);
        earlierConnection = server.last("POST", "/init")->clientPort;
    }

    const WriteResult result = write.send();
    QCOMPARE(server.count(write.method, write.path), 1);
    if (keptAlive) // it did go over the connection the earlier reply left open
        QCOMPARE(server.last(write.method, write.path)->clientPort, earlierConnection);
    QCOMPARE(outcomeName(result), QString("unconfirmed"));
    QCOMPARE(result.message, ApiText::unconfirmed);
    QCOMPARE(result.status, 0);
}

// A read, or a sign-in (which saves nothing), may be sent again: the answer still comes when the
// first connection drops.
void ApiWritesTest::readIsStillSentAgainOverADroppedConnection_data()
{
    QTest::addColumn<bool>("keptAlive");
    QTest::addColumn<bool>("signIn");
    QTest::newRow("read, fresh connection") << false << false;
    QTest::newRow("read, kept-alive connection") << true << false;
    QTest::newRow("sign-in, fresh connection") << false << true;
    QTest::newRow("sign-in, kept-alive connection") << true << true;
}

void ApiWritesTest::readIsStillSentAgainOverADroppedConnection()
{
    QFETCH(bool, keptAlive);
    QFETCH(bool, signIn);
    TestServer server(false, keptAlive ? TestServer::Connections::KeptAlive : TestServer::Connections::OnePerRequest);
    ApiTestScope scope(server);
    auto seen = std::make_shared<std::atomic<int>>(0);
    server.on("GET", "/init", ok());
    server.on("GET", "/stats", [seen](const TestServer::Request &) {
        return (*seen)++ == 0 ? TestServer::dropped() : ok({{"status", "success"}, {"stats", QJsonObject{{"todays_visits", 3}}}});
    });
    server.on("POST", "/login", [seen](const TestServer::Request &) {
        return (*seen)++ == 0 ? TestServer::dropped() : ok({{"status", "success"}, {"user", QJsonObject{{"id", 1}}}});
    });
    if (keptAlive)
        (void)QCoro::waitFor(ApiService::getBranches());

    if (signIn) {
        const auto answer = QCoro::waitFor(ApiService::login("a@b.in", "x"));
        QVERIFY(answer);
        QCOMPARE(answer->value("status").toString(), QString("success"));
        QCOMPARE(server.count("POST", "/login"), 2);
        return;
    }
    const auto stats = QCoro::waitFor(ApiService::getStats("1"));
    QVERIFY(stats);
    QCOMPARE(stats->todaysVisits, std::optional<int>(3));
    QCOMPARE(server.count("GET", "/stats"), 2);
}

// What an answer that came says of the write.
void ApiWritesTest::outcomeOfAnAnswer_data()
{
    QTest::addColumn<TestServer::Reply>("reply");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("message");
    const QByteArray html = "<html><body>Gateway</body></html>";
    QTest::newRow("accepted") << ok({{"status", "success"}, {"message", "Added"}}) << "accepted" << "Added";
    QTest::newRow("refused with the server's words")
        << TestServer::json(QJsonObject{{"status", "error"}, {"message", "Symptom exists"}}, 422) << "refused"
        << "Symptom exists";
    QTest::newRow("error envelope under 200") << ok({{"status", "error"}, {"message", "Not allowed"}}) << "refused"
                                              << "Not allowed";
    QTest::newRow("server error with JSON") << TestServer::json(QJsonObject{{"status", "error"}}, 500) << "refused"
                                            << ApiText::refused;
    QTest::newRow("service unavailable page") << page(503, html) << "refused" << ApiText::refused;
    // A gateway answered for the server: it may have had the write and done it.
    QTest::newRow("bad gateway page") << page(502, html) << "unconfirmed" << ApiText::unconfirmed;
    QTest::newRow("gateway time-out, empty") << page(504, "", "") << "unconfirmed" << ApiText::unconfirmed;
    QTest::newRow("gateway time-out, server's JSON")
        << TestServer::json(QJsonObject{{"status", "error"}, {"message", "Busy"}}, 504) << "refused" << "Busy";
    // Taken by something that says 200 but is not the clinic server's answer.
    QTest::newRow("HTML page under 200") << page(200, html) << "unconfirmed" << ApiText::unconfirmed;
    QTest::newRow("HTML page under 201, JSON type") << page(201, "  " + html, "application/json") << "unconfirmed"
                                                    << ApiText::unconfirmed;
}

void ApiWritesTest::outcomeOfAnAnswer()
{
    QFETCH(TestServer::Reply, reply);
    QFETCH(QString, outcome);
    QFETCH(QString, message);
    TestServer server;
    ApiTestScope scope(server);
    server.on("POST", "/admin/symptoms", reply);
    const WriteResult result = QCoro::waitFor(ApiService::storeSymptom("Cough"));
    QCOMPARE(outcomeName(result), outcome);
    QCOMPARE(result.message, message);
    QCOMPARE(result.status, reply.status);
    QCOMPARE(bool(result), outcome == QLatin1String("accepted"));
}

// No connection, or a TLS handshake that failed before a byte of the request went: the server
// cannot have it, and the user may simply send it again.
void ApiWritesTest::writeThatNeverLeft()
{
    int freePort = 0;
    {
        TestServer gone;
        freePort = gone.port();
    }
    {
        TestServer server;
        ApiTestScope scope(server);
        ApiService::setBaseUrl(QString("http://127.0.0.1:%1/api/app").arg(freePort));
        for (const WriteKind &write : writeKinds()) {
            const WriteResult result = write.send();
            QVERIFY2(result.neverSent(), write.name);
            QCOMPARE(result.message, ApiText::cannotReach);
        }
    }
    TestServer tls(true);
    ApiTestScope scope(tls);
    ApiService::setCaFile(QString()); // the test CA is not trusted: the handshake fails
    tls.on("POST", "/dues/collect", ok());
    const WriteResult result = writeKind("JSON POST").send();
    QCOMPARE(outcomeName(result), QString("never sent"));
    // Said as what it is, not as a lost connection.
    QVERIFY2(result.message.startsWith("The server's certificate is not trusted: it was issued by an authority"),
             qPrintable(result.message));
    QCOMPARE(tls.count("POST", "/dues/collect"), 0);
}

// The limit passed with the write on the server: it may yet be saved.
void ApiWritesTest::writeThatTimedOut()
{
    TestServer server;
    ApiTestScope scope(server, 0.02); // 15 s -> 300 ms, 4 s -> 80 ms; the server never answers in time
    TestServer::Reply never = ok();
    never.delayMs = 600000;
    server.on("POST", "/dues/collect", never);
    server.on("POST", "/admin/symptoms", never);
    for (const char *kind : {"JSON POST", "form POST"}) {
        const WriteResult result = writeKind(kind).send();
        QCOMPARE(outcomeName(result), QString("unconfirmed"));
        QCOMPARE(result.message, ApiText::unconfirmed);
        QCOMPARE(result.status, 0);
    }
    // Not cancelled: it reaches the server all the same, once.
    QVERIFY(waitUntil([&] { return server.count("POST", "/dues/collect") == 1; }));
    QCOMPARE(server.count("POST", "/dues/collect"), 1);
}

// The status came, the rest of the answer did not: whether the server took it is not known.
void ApiWritesTest::replyCutShortIsUnconfirmed()
{
    CutShortServer cut;
    TestServer server;
    ApiTestScope scope(server);
    ApiService::setBaseUrl(cut.baseUrl());
    const WriteResult result = writeKind("JSON POST").send();
    QCOMPARE(outcomeName(result), QString("unconfirmed"));
    QCOMPARE(result.status, 200);
    QCOMPARE(cut.requests, 1);
    const WriteResult upload = writeKind("multipart upload").send();
    QCOMPARE(outcomeName(upload), QString("unconfirmed"));
    QCOMPARE(cut.requests, 2);
}

// The body that cannot be sent twice still goes out whole, on fresh and reused connections.
void ApiWritesTest::writesStillGoOutWhole()
{
    TestServer server(false, TestServer::Connections::KeptAlive);
    ApiTestScope scope(server);
    server.on("POST", "/admin/symptoms", ok());
    server.on("POST", "/dues/collect", ok());
    server.on("PUT", "/admin/symptoms/4", ok());
    server.on("DELETE", "/admin/symptoms/4", ok());
    server.on("POST", "/patient/upload-attachment",
              ok({{"status", "success"}, {"attachment", QJsonObject{{"id", 9}, {"file_url", "https://files.example/a.jpg"}}}}));
    for (int round = 0; round < 2; ++round)
        for (const WriteKind &write : writeKinds())
            QVERIFY2(write.send().accepted, write.name);
    QCOMPARE(server.last("POST", "/admin/symptoms")->form.value("name"), QString("Cough"));
    QCOMPARE(server.last("POST", "/dues/collect")->json.toObject().value("amount").toInt(), 500);
    QCOMPARE(server.last("PUT", "/admin/symptoms/4")->form.value("name"), QString("Cold"));
    QCOMPARE(server.last("POST", "/patient/upload-attachment")->parts.constLast().data, QByteArray(64 * 1024, 'x'));
    QCOMPARE(server.requests().size(), 2 * writeKinds().size());
}

QTEST_GUILESS_MAIN(ApiWritesTest)
#include "test_api_writes.moc"
