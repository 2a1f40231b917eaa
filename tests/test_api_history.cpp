// The patient-history, attachment, upload, symptom and cured-case operations of ApiService
// against the local test server.
#include "ApiOperationsFixture.h"

#include "models/CuredCase.h"
#include "models/PatientAttachment.h"
#include "models/Symptom.h"
#include "models/VisitHistory.h"
#include "services/FileDownload.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace OpTest;

namespace {

// The bare success envelope with no payload; rows that expect "null" use it to show that a reply
// lacking its list is not read as an empty one.
const QByteArray success = R"({"status":"success"})";
// An error envelope with a message; read rows expect "null" from it, and the upload row expects
// refusedWrite.
const QByteArray errorEnvelope = R"({"status":"error","message":"Not allowed"})";
// A body that is not JSON; rows that use it also serve it as text/html.
const QByteArray html = "<html><body>Bad gateway</body></html>";

// A function-local static, so one temporary directory is made on first use and shared by every row
// and slot, and it lasts until the program exits; files written in a _data slot are therefore
// still there when the matching test slot runs.
QTemporaryDir &scratchDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Writes data under name in the shared directory and returns the full path; a failed open or a
// short write ends the whole run through qFatal, so no row runs against a partly written file.
QString writeFile(const QString &name, const QByteArray &data)
{
    const QString path = QDir(scratchDir().path()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// An accepted upload as the attachment it stored, else what a screen would read.
QString describeAttachment(const WriteResult &upload)
{
    // A refused upload reads as "failed: " plus its message; for example, the missing-file row
    // expects "failed: " + ApiText::fileUnreadable.
    if (!upload.accepted)
        return QStringLiteral("failed: ") + upload.message;
    // The result tests false when the reply has no usable "attachment" object; the upload is then
    // accepted but describes no stored file.
    const auto a = PatientAttachment::fromJson(upload.reply.value("attachment"));
    if (!a)
        return QStringLiteral("accepted without an attachment");
    return (*a)->fileUrl + ((*a)->isImage ? QStringLiteral(" image") : QStringLiteral(" file"));
}

// Wraps an upload for patient "15" in an OpCall that blocks on the coroutine and yields
// describeAttachment's text. It captures by value so the call outlives the _data slot that builds
// it. The default title matches attachmentReply's title.
OpCall upload(const QString &path, const QString &title = QStringLiteral("Profile Upload"),
              const std::optional<QString> &visitId = std::nullopt)
{
    return OpCall{[=] {
        return describeAttachment(QCoro::waitFor(ApiService::uploadPatientAttachment("15", path, title, visitId)));
    }};
}

// Builds {"status":"success","history":...} around any JSON value, so rows can send a list, null
// or a list with wrong entries.
QByteArray historyReply(const QJsonValue &history)
{
    return compact(QJsonObject{{"status", "success"}, {"history", history}});
}

// One visit; historyFallback checks that the first parsed entry's notes are "Rest".
const QJsonObject visit{{"date", "2024-05-01 10:30:00"}, {"notes", "Rest"}, {"doctor", "Dr. Rao"}};
// A full attachment reply, reused by the upload rows and by uploadParts.
const QByteArray attachmentReply =
    R"({"status":"success","attachment":{"id":4,"title":"Profile Upload","file_url":"https://files.example/x.PNG","file_type":"application/octet-stream"}})";

} // namespace

// QtTest runs each slot once per row of the table that its *_data slot fills.
class ApiHistoryTest : public QObject
{
    Q_OBJECT

private slots:
    void requests_data();
    void requests();
    void answers_data();
    void answers();
    void historyFallback_data();
    void historyFallback();
    void uploadParts_data();
    void uploadParts();
    void uploadBodyTimeOut();
    void lateUploadReplyStillSetsCookie();
    void fileDownloadStopsAtItsLimit_data();
    void fileDownloadStopsAtItsLimit();
};

// Each row pairs a call with the method, the route, the full target with its query, the body kind
// and the exact body. A numeric id "15" goes out as the JSON number 15, while a local id stays a
// string. "p_17 8" becomes p_17%208 in the query.
void ApiHistoryTest::requests_data()
{
    requestColumns();
    QTest::newRow("history by number") << call([] { return ApiService::getPatientHistory("15"); }) << "POST"
                                       << "/patient/history" << "/patient/history" << "json"
                                       << QByteArray(R"({"patient_id":15})");
    QTest::newRow("history by local id") << call([] { return ApiService::getPatientHistory("p_1718000000000"); }) << "POST"
                                         << "/patient/history" << "/patient/history" << "json"
                                         << QByteArray(R"({"patient_id":"p_1718000000000"})");
    QTest::newRow("attachments") << call([] { return ApiService::getPatientAttachments("p_17 8"); }) << "GET"
                                 << "/patient/attachments" << "/patient/attachments?patient_id=p_17%208" << "none"
                                 << QByteArray();
    QTest::newRow("symptoms") << call([] { return ApiService::listSymptoms(); }) << "GET" << "/admin/symptoms"
                              << "/admin/symptoms" << "none" << QByteArray();
    QTest::newRow("cured, no filter") << call([] { return ApiService::getCuredPatients(); }) << "GET"
                                      << "/doctor/cured-patients" << "/doctor/cured-patients" << "none" << QByteArray();
    // Empty filters add no query at all, the same as passing no filters.
    QTest::newRow("cured, empty filters") << call([] { return ApiService::getCuredPatients(QString(), QString()); })
                                          << "GET" << "/doctor/cured-patients" << "/doctor/cured-patients" << "none"
                                          << QByteArray();
    // The first argument is the search and the second the symptom id. In the target the symptom_id
    // comes first, and the space is encoded as %20.
    QTest::newRow("cured, symptom and search")
        << call([] { return ApiService::getCuredPatients(QString("joint pain"), QString("4")); }) << "GET"
        << "/doctor/cured-patients" << "/doctor/cured-patients?symptom_id=4&search=joint%20pain" << "none" << QByteArray();
    // An "&" in the search is encoded as %26, so it cannot start a second query field.
    QTest::newRow("cured, search encoded") << call([] { return ApiService::getCuredPatients(QString("a&b")); }) << "GET"
                                           << "/doctor/cured-patients" << "/doctor/cured-patients?search=a%26b" << "none"
                                           << QByteArray();
}

// Every row is served the same one-visit history reply.
void ApiHistoryTest::requests()
{
    checkRequest(historyReply(QJsonArray{visit}));
}

void ApiHistoryTest::answers_data()
{
    answerColumns();
    // Each call is built once and shared by the rows of its group.
    const auto attachments = call([] { return ApiService::getPatientAttachments("15"); });
    const auto symptoms = call([] { return ApiService::listSymptoms(); });
    const auto cured = call([] { return ApiService::getCuredPatients(QString("pain")); });
    // The content is not a real PNG; the upload rows need only a readable file.
    const QString file = writeFile("scan.png", "PNGDATA");

    answerRow("attachments success", attachments, "GET", "/patient/attachments", 200,
              compact(QJsonObject{{"status", "success"},
                                  {"attachments", QJsonArray{QJsonObject{{"file_url", "a.pdf"}},
                                                             QJsonObject{{"file_url", "b"}, {"is_image", true}}}}}),
              "2 items");
    // One entry with a numeric title rejects the whole list and yields "null", rather than a list
    // with that entry dropped; the text-entry row below works the same way.
    answerRow("attachments title a number", attachments, "GET", "/patient/attachments", 200,
              R"({"status":"success","attachments":[{"file_url":"a.pdf","title":5}]})", "null");
    answerRow("attachments entry a text", attachments, "GET", "/patient/attachments", 200,
              R"({"status":"success","attachments":["a.pdf"]})", "null");
    answerRow("attachments error envelope", attachments, "GET", "/patient/attachments", 200, errorEnvelope, "null");
    // A 500 status gives "null" even with a success body, so the status code is checked as well as
    // the envelope.
    answerRow("attachments 500", attachments, "GET", "/patient/attachments", 500, success, "null");
    // A reply delayed by lateMs goes past the request's limit and also yields "null".
    answerRow("attachments time-out", attachments, "GET", "/patient/attachments", 200, success, "null",
              "application/json", lateMs);

    answerRow("symptoms success", symptoms, "GET", "/admin/symptoms", 200,
              R"({"status":"success","symptoms":[{"id":4,"name":"Joint pain"}]})", R"([{"id":4,"name":"Joint pain"}])");
    answerRow("symptoms entry a number", symptoms, "GET", "/admin/symptoms", 200, R"({"status":"success","symptoms":[4]})",
              "null");
    answerRow("symptoms not json", symptoms, "GET", "/admin/symptoms", 200, html, "null", "text/html");

    answerRow("cured success", cured, "GET", "/doctor/cured-patients", 200,
              R"({"status":"success","patients":[{"name":"Asha","visits":[]}]})", R"([{"name":"Asha","visits":[]}])");
    // A success envelope without "patients" gives "null", not an empty list.
    answerRow("cured list absent", cured, "GET", "/doctor/cured-patients", 200, success, "null");
    answerRow("cured visits a text", cured, "GET", "/doctor/cured-patients", 200,
              R"({"status":"success","patients":[{"name":"Asha","visits":"two"}]})", "null");
    answerRow("cured error envelope", cured, "GET", "/doctor/cured-patients", 200, errorEnvelope, "null");

    // Both 200 and 201 count as an accepted upload.
    answerRow("upload 200", upload(file), "POST", "/patient/upload-attachment", 200, attachmentReply,
              "https://files.example/x.PNG image");
    answerRow("upload 201", upload(file), "POST", "/patient/upload-attachment", 201, attachmentReply,
              "https://files.example/x.PNG image");
    // A refused upload carries the server's words, else a plain reason of its own.
    answerRow("upload error envelope", upload(file), "POST", "/patient/upload-attachment", 200, errorEnvelope,
              refusedWrite);
    // A reply without "status":"success" counts as refused, even when it carries an attachment.
    answerRow("upload without success", upload(file), "POST", "/patient/upload-attachment", 200,
              R"({"attachment":{"file_url":"x.png"}})", refusedPlain);
    answerRow("upload attachment a text", upload(file), "POST", "/patient/upload-attachment", 200,
              R"({"status":"success","attachment":"x.png"})", unconfirmed);
    // A 500 is refused even with a full attachment body.
    answerRow("upload 500", upload(file), "POST", "/patient/upload-attachment", 500, attachmentReply, refusedPlain);
    // An unreadable reply, a missing attachment object or headers that come too late each leave
    // the upload unconfirmed rather than refused.
    answerRow("upload not json", upload(file), "POST", "/patient/upload-attachment", 200, html, unconfirmed,
              "text/html");
    // This path is never written, so the upload fails on reading the file.
    answerRow("upload missing file", upload(QDir(scratchDir().path()).filePath("gone.png")), "POST",
              "/patient/upload-attachment", 200, attachmentReply, QStringLiteral("failed: ") + ApiText::fileUnreadable);
    answerRow("upload no headers in time", upload(file), "POST", "/patient/upload-attachment", 200, attachmentReply,
              unconfirmed, "application/json", lateMs);
}

void ApiHistoryTest::answers()
{
    checkAnswer();
}

// The POST is tried first; anything short of a history list falls back to the GET.
void ApiHistoryTest::historyFallback_data()
{
    // Each row sets how the POST and the fallback GET answer, the expected visit count (or
    // "null"), whether the GET was made and one log line to look for; an empty logLine skips that
    // check.
    QTest::addColumn<int>("postStatus");
    QTest::addColumn<QByteArray>("postBody");
    QTest::addColumn<int>("postDelay");
    QTest::addColumn<int>("getStatus");
    QTest::addColumn<QByteArray>("getBody");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("getAsked");
    QTest::addColumn<QString>("logLine");

    const QByteArray one = historyReply(QJsonArray{visit});
    const QByteArray two = historyReply(QJsonArray{visit, visit});
    // A good POST answer is used as it is, and the GET is never made.
    QTest::newRow("post answers") << 200 << one << 0 << 200 << two << "1" << false << QString();
    QTest::newRow("post 404") << 404 << errorEnvelope << 0 << 200 << two << "2" << true << QString();
    QTest::newRow("post history null") << 200 << historyReply(QJsonValue::Null) << 0 << 200 << two << "2" << true
                                       << QString();
    QTest::newRow("post error envelope") << 200 << errorEnvelope << 0 << 200 << two << "2" << true << QString();
    QTest::newRow("post entry a text") << 200 << historyReply(QJsonArray{"visit"}) << 0 << 200 << two << "2" << true
                                       << "ApiService.getPatientHistory POST error: \"history[0]\": expected an object, got a string";
    // The 2500 ms delay runs past the POST's scaled limit of 800 ms, yet the logged text still
    // names the unscaled 8 seconds.
    QTest::newRow("post time-out") << 200 << one << 2500 << 200 << two << "2" << true
                                   << "ApiService.getPatientHistory POST error: The server did not answer within 8 seconds.";
    // When both fail, the result is "null" and the GET was still made once.
    QTest::newRow("both fail") << 500 << one << 0 << 200 << errorEnvelope << "null" << true << QString();
    QTest::newRow("get not json") << 404 << one << 0 << 200 << html << "null" << true << QString();
    // A bad GET entry is logged with the GET prefix and the path of the faulty element.
    QTest::newRow("get entry a number") << 404 << one << 0 << 200 << historyReply(QJsonArray{1}) << "null" << true
                                        << "ApiService.getPatientHistory GET error: \"history[0]\": expected an object, got a number";
}

void ApiHistoryTest::historyFallback()
{
    QFETCH(int, postStatus);
    QFETCH(QByteArray, postBody);
    QFETCH(int, postDelay);
    QFETCH(int, getStatus);
    QFETCH(QByteArray, getBody);
    QFETCH(QString, expected);
    QFETCH(bool, getAsked);
    QFETCH(QString, logLine);

    TestServer &server = sharedServer();
    // Cleared so that the counts below see only this row's requests.
    server.clear();
    // With a delayed POST the limits are cut to a tenth: the POST gives up after 800 ms, and
    // the fallback still has 600 ms, room enough on a loaded machine.
    ApiTestScope scope(server, postDelay > 0 ? 0.1 : 1.0);
    LogCapture log;
    server.on("POST", "/patient/history", reply(postStatus, postBody, "application/json", postDelay));
    // The fallback uses a different route, /patient-history, which is served as text/html when the
    // row's body is the HTML page.
    server.on("GET", "/patient-history", reply(getStatus, getBody, getBody == html ? "text/html" : "application/json"));

    const auto history = QCoro::waitFor(ApiService::getPatientHistory("p_17"));
    // The count is compared as text so that "null" and the numbers share one column.
    QCOMPARE(history ? QString::number(history->size()) : QString("null"), expected);
    if (history)
        QCOMPARE(history->constFirst().notes, std::optional<QString>("Rest"));
    // The GET is made exactly once when the POST falls short, and never when it succeeds.
    QCOMPARE(server.count("GET", "/patient-history"), getAsked ? 1 : 0);
    if (getAsked)
        QCOMPARE(server.last("GET", "/patient-history")->target, QString("/api/app/patient-history?patient_id=p_17"));
    if (!logLine.isEmpty())
        QVERIFY2(log.contains(logLine), qPrintable(log.lines().join('\n')));
}

// Lists the expected form parts in order. An empty title drops the title part, and visit_id
// appears only when a visit is given. A quote in the file name is sent as %22.
void ApiHistoryTest::uploadParts_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("visitId");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("sentFileName");

    QTest::newRow("consultation") << "knee.jpg" << "Consultation Upload" << "31"
                                  << QStringList{"patient_id", "title", "visit_id", "file"} << "knee.jpg";
    QTest::newRow("profile, no visit") << "report.pdf" << "Profile Upload" << QString()
                                       << QStringList{"patient_id", "title", "file"} << "report.pdf";
    QTest::newRow("empty title") << "x-ray 2.png" << QString() << QString() << QStringList{"patient_id", "file"}
                                 << "x-ray 2.png";
    QTest::newRow("quote in the name") << "a\"b.txt" << "T" << QString() << QStringList{"patient_id", "title", "file"}
                                       << "a%22b.txt";
}

void ApiHistoryTest::uploadParts()
{
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    QFETCH(QString, visitId);
    QFETCH(QStringList, names);
    QFETCH(QString, sentFileName);

    TestServer &server = sharedServer();
    server.clear();
    ApiTestScope scope(server);
    // Set so that the checks below can see the cookie and the bearer token go out with the
    // multipart request.
    ApiService::setCookie(QString("sid=abc"));
    ApiService::setToken(QString("tok-1"));
    server.on("POST", "/patient/upload-attachment", reply(200, attachmentReply));
    // Nineteen bytes with an embedded NUL, a CRLF and a boundary-like "--edge". The explicit
    // length keeps the bytes after the NUL, and the last check proves the file part arrives byte
    // for byte.
    const QByteArray data("binary\0data\r\n--edge", 19);
    const QString path = writeFile(fileName, data);

    const auto answer = QCoro::waitFor(ApiService::uploadPatientAttachment(
        "15", path, title, visitId.isEmpty() ? std::nullopt : std::optional<QString>(visitId)));
    QVERIFY(answer);

    const auto sent = server.last("POST", "/patient/upload-attachment");
    QVERIFY(sent);
    QVERIFY(sent->headers.value("content-type").startsWith("multipart/form-data; boundary="));
    QCOMPARE(sent->headers.value("accept"), QString("application/json"));
    QCOMPARE(sent->headers.value("cookie"), QString("sid=abc"));
    QCOMPARE(sent->headers.value("authorization"), QString("Bearer tok-1"));
    QStringList sentNames;
    for (const auto &part : sent->parts)
        sentNames << part.name;
    QCOMPARE(sentNames, names);
    // The patient id always comes first, as the text "15".
    QCOMPARE(sent->parts.at(0).data, QByteArray("15"));
    if (!title.isEmpty())
        QCOMPARE(sent->parts.at(1).data, title.toUtf8());
    if (!visitId.isEmpty())
        QCOMPARE(sent->parts.at(2).data, visitId.toUtf8());
    // The file part comes last, named by sentFileName and sent as application/octet-stream.
    const auto &filePart = sent->parts.constLast();
    QCOMPARE(filePart.fileName, sentFileName);
    QCOMPARE(filePart.contentType, QString("application/octet-stream"));
    QCOMPARE(filePart.data, data);
}

// Headers in time but a body that never completes: the upload gives up 60 s (scaled) after
// the headers, not at the 30 s deadline for them. Timed from the moment the headers went out,
// with room for a timer that fires a little early and a loaded machine that runs late.
void ApiHistoryTest::uploadBodyTimeOut()
{
    // A raw server answers with headers that promise 400 bytes, sends only 10, and never closes,
    // so only the body limit can end the upload.
    QTcpServer stall;
    QVERIFY(stall.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> sockets;
    QElapsedTimer sinceHeaders;
    connect(&stall, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *socket = stall.nextPendingConnection();
        sockets << socket;
        // readyRead fires several times while the multipart body arrives; the "answered" property
        // makes sure the partial reply goes out once, and readAll keeps draining the rest.
        connect(socket, &QTcpSocket::readyRead, socket, [socket, &sinceHeaders] {
            socket->readAll();
            if (socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 400\r\n\r\n{\"status\":");
            socket->flush();
            // Started once the headers are flushed, so the wait below is measured from them.
            sinceHeaders.start();
        });
    });
    TestServer &server = sharedServer();
    ApiTestScope scope(server, 0.05); // 30 s -> 1500 ms, 60 s -> 3000 ms
    // Points the service at the stalling server instead of the shared one.
    ApiService::setBaseUrl(QString("http://127.0.0.1:%1/api/app").arg(stall.serverPort()));
    LogCapture log;
    const QString path = writeFile("stall.bin", "x");

    const auto answer = QCoro::waitFor(ApiService::uploadPatientAttachment("15", path, "T"));
    QVERIFY(!answer);
    QVERIFY(sinceHeaders.isValid());
    const qint64 waited = sinceHeaders.elapsed();
    // Well past the headers' 1500 ms, at the body's 3000 ms (a coarse timer may be 5 % early).
    QVERIFY2(waited >= 2700, qPrintable(QString::number(waited)));
    QVERIFY2(waited < 15000, qPrintable(QString::number(waited)));
    // The log names the unscaled body limit and never the 30-second header limit.
    QVERIFY(log.contains("Upload attachment error: The server did not answer within 60 seconds."));
    QVERIFY(!log.contains("Upload attachment error: The server did not answer within 30 seconds."));
    // The sockets are kept in the list by the handler and are deleted here by hand.
    qDeleteAll(sockets);
}

void ApiHistoryTest::lateUploadReplyStillSetsCookie()
{
    TestServer &server = sharedServer();
    server.clear();
    // At 0.02 the upload gives up quickly while the gated reply is still held.
    ApiTestScope scope(server, 0.02);
    TestServer::Reply late = reply(200, attachmentReply, "application/json");
    late.gate = "late"; // held until the upload has given up
    late.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "sid=late; Path=/; HttpOnly"));
    server.on("POST", "/patient/upload-attachment", late);
    const QString path = writeFile("late.png", "x");

    QVERIFY(!QCoro::waitFor(ApiService::uploadPatientAttachment("15", path, "T")));
    // While the reply is held, no cookie has been stored yet.
    QCOMPARE(ApiService::cookie(), std::nullopt);
    server.openGate("late");
    // Once the gate opens, the Set-Cookie of the reply the upload gave up on is still applied
    // within 5 s, and only "sid=late" is kept, without its Path and HttpOnly attributes.
    QVERIFY(waitUntil([] { return ApiService::cookie() == std::optional<QString>("sid=late"); }, 5000));
}

// An attachment's file is read only up to its limit: refused by the size its reply states, else
// once more than that has come, in plain words either way.
void ApiHistoryTest::fileDownloadStopsAtItsLimit_data()
{
    QTest::addColumn<bool>("statesSize");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("error"); // empty: the bytes come
    // A limit of 65,536 bytes; "far past" sends 40 times as much, 2,621,440 bytes, with no
    // Content-Length.
    const int limit = 64 * 1024;
    QTest::newRow("stated, at the limit") << true << limit << QString();
    QTest::newRow("stated, past the limit") << true << limit + 1 << QString("The file is larger than 64 KB and was not downloaded.");
    QTest::newRow("unstated, at the limit") << false << limit << QString();
    QTest::newRow("unstated, far past the limit") << false << 40 * limit
                                                  << QString("The file is larger than 64 KB and was not downloaded.");
}

void ApiHistoryTest::fileDownloadStopsAtItsLimit()
{
    QFETCH(bool, statesSize);
    QFETCH(int, size);
    QFETCH(QString, error);
    const QByteArray body(size, 'p');
    // Writes the status line and headers, then the body in pieces, without a length when asked.
    QTcpServer files;
    QVERIFY(files.listen(QHostAddress::LocalHost));
    connect(&files, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *socket = files.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [socket, &body, statesSize] {
            // The server answers only once the request headers have ended, and only once per
            // socket.
            if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n");
            if (statesSize)
                socket->write("Content-Length: " + QByteArray::number(body.size()) + "\r\n");
            socket->write("\r\n");
            socket->write(body);
            // Without a Content-Length, closing the connection is what marks the end of the body.
            socket->disconnectFromHost();
        });
        // Each socket frees itself once the client has gone.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    });
    TestServer &server = sharedServer();
    ApiTestScope scope(server);
    const QString url = QString("http://127.0.0.1:%1/files/scan.png").arg(files.serverPort());
    // The error text names 64 KB, so the 64 * 1024 argument is the limit that applies to this
    // fetch.
    const ReadResult<QByteArray> fetched = QCoro::waitFor(FileDownload::fetch(url, FileDownload::defaultLimit, 64 * 1024));
    QCOMPARE(fetched.error, error);
    // An error is set exactly when no bytes are returned, and a body at the limit comes back
    // whole.
    QCOMPARE(fetched.has_value(), error.isEmpty());
    if (fetched)
        QCOMPARE(*fetched, body);
    // With no argument, the text names 25 MB instead.
    QCOMPARE(FileDownload::tooLargeText(), QString("The file is larger than 25 MB and was not downloaded."));
}

// Runs the tests under a QCoreApplication with no GUI; the moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(ApiHistoryTest)
#include "test_api_history.moc"
