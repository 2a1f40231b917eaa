// The demo server driven over HTTP as the client drives it: sign-in and sessions, the
// main road (register, book, approve, consult, dispense, statistics), the reply shapes
// the client reads, refusals, the daily closing, the courier pages, attachments, the
// state file and TLS. Each test starts its own server from the seed on a free port.
#include "DevServerProcess.h"
#include "TestEnv.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QNetworkReply>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

struct Reply {
    int status = 0;
    QByteArray body;
    QJsonObject json;
    QByteArray setCookie;
};

enum class Auth { Bearer, Cookie, Both };
struct Session {
    QString token;
    QByteArray cookie;
    Auth auth = Auth::Bearer;
};

// JSON has a single number type, so a whole-valued double counts as an integer here: 3.0 passes
// and 2.5 fails. A numeric string such as "3" fails because isDouble() is false for it.
bool isInt(const QJsonValue &v)
{
    return v.isDouble() && v.toDouble() == std::floor(v.toDouble());
}

// Used for the fields the client accepts as null. A key that is absent gives an Undefined value
// rather than Null, so a missing key still fails this check.
bool isTextOrNull(const QJsonValue &v)
{
    return v.isString() || v.isNull();
}

// Builds an application/x-www-form-urlencoded body by percent-encoding every key and value; a
// space becomes %20 and '@' becomes %40. For example, {{"a","b c"},{"d","e"}} gives "a=b%20c&d=e",
// and an empty list gives an empty body.
QByteArray formEncode(const QList<QPair<QString, QString>> &fields)
{
    QByteArray out;
    for (const auto &[k, v] : fields) {
        // A '&' goes only between pairs, never before the first one or after the last.
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(k) + '=' + QUrl::toPercentEncoding(v);
    }
    return out;
}

}  // namespace

// Every test talks to the server in server_ through the one manager net_. Each request uses the
// SSL settings in tls_. init() decides from dirty_ whether a test may reuse the running server.
class DevServerTest : public QObject {
    Q_OBJECT

private:
    // Pooled keep-alive connections are cleared whenever the server stops or base is pointed
    // elsewhere. Without that, a request could go out on a connection to a stopped server or to
    // another port.
    QNetworkAccessManager net_;
    // Tests that need other start options replace this server themselves. init() and
    // cleanupTestCase() stop whatever server is left here.
    std::unique_ptr<DevServer> server_;
    // Holds the default trust store. Only the TLS test adds its own certificate, and it puts the
    // default back right after its one request.
    QSslConfiguration tls_ = QSslConfiguration::defaultConfiguration();
    // Set by any test that changes records, so that the next init() starts a server from the seed
    // again.
    bool dirty_ = false;

    Reply send(const QByteArray &method, const QString &path, const QByteArray &body = {}, const QByteArray &type = {},
               const Session &session = {})
    {
        // Cookie loading and saving are both manual, so the manager's cookie jar never adds or
        // stores a cookie. Each request carries only the credentials its Session names, which lets
        // tests check the token and the cookie apart from each other.
        QNetworkRequest req(QUrl(server_->base + path));
        req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        req.setSslConfiguration(tls_);
        req.setRawHeader("Accept", "application/json");
        // A Content-Type header is sent only when a body type is given, so GET and DELETE requests
        // without a body omit it.
        if (!type.isEmpty())
            req.setRawHeader("Content-Type", type);
        // The token goes out for Bearer and Both, and the cookie for Cookie and Both, each only
        // when it is non-empty. A default Session{} therefore sends neither.
        if (!session.token.isEmpty() && session.auth != Auth::Cookie)
            req.setRawHeader("Authorization", "Bearer " + session.token.toUtf8());
        if (!session.cookie.isEmpty() && session.auth != Auth::Bearer)
            req.setRawHeader("Cookie", session.cookie);
        // sendCustomRequest sends the method verbatim, so one helper covers GET, POST and DELETE.
        QNetworkReply *reply = net_.sendCustomRequest(req, method, body);
        return finish(reply);
    }

    // Blocks until the reply ends or 15 s pass. On a timeout the reply is read as it stands and
    // the caller's comparisons decide the result. The spy is made before the isFinished() check,
    // so a reply that is already done needs no wait.
    Reply finish(QNetworkReply *reply)
    {
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait(15000);
        Reply r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
        // A body that is not a JSON object, such as an array, HTML or nothing, leaves json empty.
        // Tests use that to spot non-JSON replies.
        r.json = QJsonDocument::fromJson(r.body).object();
        r.setCookie = reply->rawHeader("Set-Cookie");
        // The reply is deleted later, at the next event-loop turn (for example inside the next
        // wait), after its data has been copied into r.
        reply->deleteLater();
        return r;
    }

    // Drops pooled connections before the stop and returns the stop result, so callers can check
    // that the server ended cleanly.
    bool stopServer()
    {
        net_.clearConnectionCache();
        return server_->stop();
    }

    // Thin wrappers over send(): JSON bodies go out compact, form bodies go through formEncode,
    // and each sets the matching Content-Type.
    Reply get(const QString &path, const Session &s) { return send("GET", path, {}, {}, s); }
    Reply postJson(const QString &path, const QJsonObject &body, const Session &s)
    {
        return send("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json", s);
    }
    Reply postForm(const QString &path, const QList<QPair<QString, QString>> &fields, const Session &s)
    {
        return send("POST", path, formEncode(fields), "application/x-www-form-urlencoded", s);
    }

    // Seeded accounts follow one pattern: the e-mail is the role name at the test domain and the
    // password is "demo-" plus the role. The form is posted with no session. The cookie is cut to
    // "name=value" at the first ';'. With no ';', left(-1) keeps the whole header, and a failed
    // sign-in yields an empty token and cookie.
    Session signIn(const QString &role)
    {
        const Reply r = postForm("/login", {{"email", role + "@sorvane.test"}, {"password", "demo-" + role}}, {});
        Session s;
        s.token = r.json.value("token").toString();
        s.cookie = r.setCookie.left(r.setCookie.indexOf(';'));
        return s;
    }

    // Reads the figures of branch 1 only. The result is an empty object when the reply has no
    // "stats" key.
    QJsonObject stats(const Session &s) { return get("/stats?branch_id=1", s).json.value("stats").toObject(); }

    // Linear search by "id". A miss returns an empty object, whose values then fail the caller's
    // comparisons instead of crashing.
    QJsonObject findById(const QJsonArray &list, qint64 id)
    {
        for (const QJsonValue &v : list)
            if (v.toObject().value("id").toInteger() == id)
                return v.toObject();
        return {};
    }

private slots:
    // Tests that only read or are refused share one server; a test that changes records
    // marks it dirty, and the next test gets a fresh one from the seed.
    void init()
    {
        // The first test finds no server. A server that is still clean is reused as it is.
        if (server_ && !dirty_)
            return;
        // If the stop fails, QVERIFY2 leaves init() here with dirty_ still set, so the next init()
        // tries again.
        if (server_)
            QVERIFY2(stopServer(), "the devserver did not end cleanly");
        // Cleared before the new start. Any test that writes sets it again itself.
        dirty_ = false;
        server_ = std::make_unique<DevServer>();
        QVERIFY2(server_->start(), "the devserver did not start");
    }

    void cleanupTestCase()
    {
        if (server_)
            QVERIFY2(stopServer(), "the devserver did not end cleanly");
    }

    // Each row gives an e-mail, a password, the expected status and the expected role; the role is
    // empty for refusals. The rows cover all five roles and an e-mail with spaces and capitals
    // that must still match. They also expect 401 for a wrong password or unknown account, 422 for
    // a blank password and 403 for an account that exists but is inactive.
    void signInChecksPasswordAndAnswersRoleBranchCookieAndToken_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("role");
        QTest::newRow("doctor") << "doctor@sorvane.test" << "demo-doctor" << 200 << "doctor";
        QTest::newRow("reception") << "reception@sorvane.test" << "demo-reception" << 200 << "reception";
        QTest::newRow("pharmacy") << "pharmacy@sorvane.test" << "demo-pharmacy" << 200 << "pharmacy";
        QTest::newRow("courier") << "courier@sorvane.test" << "demo-courier" << 200 << "courier";
        QTest::newRow("admin") << "admin@sorvane.test" << "demo-admin" << 200 << "admin";
        QTest::newRow("e-mail in capitals") << " Doctor@Sorvane.TEST " << "demo-doctor" << 200 << "doctor";
        QTest::newRow("wrong password") << "doctor@sorvane.test" << "demo-admin" << 401 << "";
        QTest::newRow("unknown account") << "nobody@sorvane.test" << "demo-doctor" << 401 << "";
        QTest::newRow("blank password") << "doctor@sorvane.test" << "   " << 422 << "";
        QTest::newRow("inactive account") << "sunil.negi@sorvane.test" << "demo-reception2" << 403 << "";
    }

    void signInChecksPasswordAndAnswersRoleBranchCookieAndToken()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, role);
        const Reply r = postForm("/login", {{"email", email}, {"password", password}}, {});
        QCOMPARE(r.status, status);
        // Every refusal must answer in the error JSON shape, with a message, and must give out
        // neither a cookie nor a token.
        if (status != 200) {
            QCOMPARE(r.json.value("status").toString(), QStringLiteral("error"));
            QVERIFY(!r.json.value("message").toString().isEmpty());
            QVERIFY(r.setCookie.isEmpty());
            QVERIFY(!r.json.contains("token"));
            return;
        }
        QCOMPARE(r.json.value("status").toString(), QStringLiteral("success"));
        const QJsonObject user = r.json.value("user").toObject();
        QCOMPARE(user.value("role").toString(), role);
        // The user must carry an integer id and branch 1. No password field of any kind may come
        // back.
        QVERIFY(isInt(user.value("id")));
        QCOMPARE(user.value("branch_id").toInteger(), 1);
        QVERIFY(!user.contains("password_hash") && !user.contains("password_salt") && !user.contains("password"));
        // The token must be at least 32 characters, and the cookie is checked for its session name
        // and the HttpOnly flag.
        QVERIFY(r.json.value("token").toString().size() >= 32);
        QVERIFY(r.setCookie.startsWith("halvenor_session="));
        QVERIFY(r.setCookie.contains("HttpOnly"));
        // Both credentials open the session on their own.
        const QByteArray cookie = r.setCookie.left(r.setCookie.indexOf(';'));
        // The brace order is {token, cookie, auth}. Each request sends only the one credential.
        QCOMPARE(get("/init", {r.json.value("token").toString(), {}, Auth::Bearer}).status, 200);
        QCOMPARE(get("/init", {{}, cookie, Auth::Cookie}).status, 200);
    }

    void requestsWithoutAValidSessionAreRefused_data()
    {
        // Each row is a method and a path. Together they span reads, writes, a DELETE and admin
        // pages, so the session check is tested on every kind of route.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("init") << QByteArray("GET") << "/init";
        QTest::newRow("stats") << QByteArray("GET") << "/stats?branch_id=1";
        QTest::newRow("patients") << QByteArray("GET") << "/patients?search=";
        QTest::newRow("queue") << QByteArray("GET") << "/queue?branch_id=1";
        QTest::newRow("book") << QByteArray("POST") << "/appointments/book";
        QTest::newRow("dispense") << QByteArray("POST") << "/orders/dispense";
        QTest::newRow("closing reset") << QByteArray("DELETE") << "/closing/daily/reset/1";
        QTest::newRow("staff list") << QByteArray("GET") << "/admin/users";
        QTest::newRow("whatsapp") << QByteArray("GET") << "/admin/whatsapp/status";
    }

    void requestsWithoutAValidSessionAreRefused()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        const Session nothing;
        // A 64-hex-digit token the server never issued, and a session cookie with an unknown
        // value.
        const Session forgedToken{QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"), {}, Auth::Bearer};
        const Session forgedCookie{{}, "halvenor_session=0123456789abcdef", Auth::Cookie};
        for (const Session &s : {nothing, forgedToken, forgedCookie}) {
            // "{}" is sent with every method, even GET. A 401 then points at the missing session
            // and not at a missing body.
            const Reply r = send(method, path, "{}", "application/json", s);
            QCOMPARE(r.status, 401);
            QCOMPARE(r.json.value("status").toString(), QStringLiteral("error"));
            QVERIFY(!r.json.value("message").toString().isEmpty());
        }
    }

    void mainRoadFromRegistrationToTheTakings()
    {
        // This test writes records, so the next test gets a new server.
        dirty_ = true;
        const Session reception = signIn("reception");
        // Counts are compared as differences from this snapshot, so the seed's own totals do not
        // matter.
        const QJsonObject before = stats(reception);

        // Reception registers a new patient (no token yet) and books one.
        Reply r = postJson("/patients/register",
                           {{"name", "Farah Qureshi"}, {"mobile", "9000012345"}, {"age", 41}, {"gender", "Female"},
                            {"address", "7, Sector 40, Gurugram"}, {"is_emergency", 0}, {"branch_id", 1}, {"register_only", 1}},
                           reception);
        QCOMPARE(r.status, 201);
        const QJsonObject patient = r.json.value("patient").toObject();
        const qint64 patientId = patient.value("id").toInteger();
        QVERIFY(patient.value("uhid").toString().startsWith("TARQ-"));
        QVERIFY(!r.json.contains("appointment"));
        // Searching by the exact mobile must find exactly the new patient.
        const QJsonArray found = get("/patients?search=9000012345", reception).json.value("patients").toArray();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).toObject().value("uhid"), patient.value("uhid"));

        r = postJson("/appointments/book", {{"patient_id", patientId}, {"branch_id", 1}, {"is_emergency", 0}}, reception);
        QCOMPARE(r.status, 201);
        const QString token = r.json.value("token_number").toString();
        const qint64 appointmentId = r.json.value("appointment").toObject().value("id").toInteger();
        QVERIFY(token.startsWith('#'));
        // Booking adds one visit today and one waiting token. Total patients is also one above the
        // snapshot, because of the registration.
        QJsonObject mid = stats(reception);
        QCOMPARE(mid.value("todays_visits").toInt(), before.value("todays_visits").toInt() + 1);
        QCOMPARE(mid.value("waiting_in_queue").toInt(), before.value("waiting_in_queue").toInt() + 1);
        QCOMPARE(mid.value("total_patients").toInt(), before.value("total_patients").toInt() + 1);

        // The doctor sees the token waiting, calls the patient in and writes the prescription.
        const Session doctor = signIn("doctor");
        // The queue uses camelCase keys, unlike the snake_case keys of the stats.
        QJsonObject entry = findById(get("/queue?branch_id=1", doctor).json.value("appointments").toArray(), appointmentId);
        QCOMPARE(entry.value("tokenNumber").toString(), token);
        QCOMPARE(entry.value("status").toString(), QStringLiteral("pending"));
        QCOMPARE(entry.value("patient").toObject().value("id").toInteger(), patientId);
        // Approving moves the entry from pending to approved, and the waiting count drops back to
        // the snapshot.
        r = postJson("/queue/approve", {{"appointment_id", appointmentId}, {"doctor_id", 2}}, doctor);
        QCOMPARE(r.status, 200);
        entry = findById(get("/queue?branch_id=1", doctor).json.value("appointments").toArray(), appointmentId);
        QCOMPARE(entry.value("status").toString(), QStringLiteral("approved"));
        QCOMPARE(stats(doctor).value("waiting_in_queue").toInt(), before.value("waiting_in_queue").toInt());

        // Each medicine carries both "dose" and "dosage" with the same text. The prices (20.0 +
        // 15.5 = 35.5) are not the total: total_amount is sent as 295.0, and the order must report
        // 295.0. So the given total is kept and the medicine prices are not added up.
        const QJsonArray medicines{QJsonObject{{"name", "Bryonia Alba 30 CH"}, {"potency", "30 CH"}, {"dose", "4 pills thrice daily"},
                                               {"dosage", "4 pills thrice daily"}, {"days", 7}, {"price", 20.0}},
                                   QJsonObject{{"name", "Arnica Montana"}, {"potency", "200 CH"}, {"dose", "2 drops"},
                                               {"dosage", "2 drops"}, {"days", 10}, {"price", 15.5}}};
        // appointment_id is sent as numeric text, which the server accepts. The refused-writes
        // test shows that non-numeric text such as "new_app" gets 404.
        r = postJson("/consultation/save",
                     {{"appointment_id", QString::number(appointmentId)}, {"notes", "Rest"}, {"advice", "Warm water"},
                      {"total_amount", 295.0}, {"medicines", medicines}, {"diagnosis", "Acute cough"},
                      {"symptoms", QJsonArray{"Cough", "Fever"}}},
                     doctor);
        QCOMPARE(r.status, 200);
        entry = findById(get("/queue?branch_id=1", doctor).json.value("appointments").toArray(), appointmentId);
        QCOMPARE(entry.value("status").toString(), QStringLiteral("consulted"));
        QCOMPARE(stats(doctor).value("consulted_today").toInt(), before.value("consulted_today").toInt() + 1);

        // The pharmacy finds the pending order and dispenses it for cash.
        const Session pharmacy = signIn("pharmacy");
        // The loop keeps the last order that belongs to the new patient; the consultation made
        // that patient's only order.
        QJsonObject order;
        for (const QJsonValue &v : get("/orders?branch_id=1", pharmacy).json.value("orders").toArray())
            if (v.toObject().value("patient").toObject().value("id").toInteger() == patientId)
                order = v.toObject();
        QCOMPARE(order.value("status").toString(), QStringLiteral("pending"));
        QCOMPARE(order.value("totalAmount").toDouble(), 295.0);
        QCOMPARE(order.value("medicines").toArray().size(), 2);
        // The expected name is the seeded display name of the doctor account that signed in.
        QCOMPARE(order.value("doctorName").toString(), QStringLiteral("Dr. Orvin Taskel"));
        QCOMPARE(order.value("symptoms").toArray(), (QJsonArray{"Cough", "Fever"}));
        QCOMPARE(order.value("proforma").toObject().value("diagnosis").toString(), QStringLiteral("Acute cough"));

        // days_dispensed is 10, which differs from the first medicine's 7 days; the order must
        // report 10 afterwards. Only the type of whatsapp_sent is checked, because whether a
        // message goes out depends on the server's setup.
        r = postJson("/orders/dispense",
                     {{"prescription_id", order.value("id")}, {"payment_mode", "Cash"}, {"amount_paid", 295.0},
                      {"amount_charged", 295.0}, {"days_dispensed", 10}},
                     pharmacy);
        QCOMPARE(r.status, 200);
        QVERIFY(r.json.value("whatsapp_sent").isBool());
        // A cash payment of 295 adds exactly 295 to cash and nothing to online. pending_orders is
        // back at the snapshot because the order made by the consultation is no longer pending.
        const QJsonObject after = stats(pharmacy);
        QCOMPARE(after.value("cash_collection").toDouble(), before.value("cash_collection").toDouble() + 295.0);
        QCOMPARE(after.value("online_collection").toDouble(), before.value("online_collection").toDouble());
        QCOMPARE(after.value("pending_orders").toInt(), before.value("pending_orders").toInt());
        order = findById(get("/orders?branch_id=1", pharmacy).json.value("orders").toArray(), order.value("id").toInteger());
        QCOMPARE(order.value("status").toString(), QStringLiteral("dispensed"));
        QCOMPARE(order.value("daysDispensed").toInt(), 10);

        // The visit is in the patient's history and in today's closing figures.
        const QJsonArray history = postJson("/patient/history", {{"patient_id", patientId}}, doctor).json.value("history").toArray();
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.at(0).toObject().value("notes").toString(), QStringLiteral("Rest"));
        // The date is today in ISO form (yyyy-MM-dd). The closing must list the dispensing by its
        // prescription number.
        const QJsonObject closing =
            get("/closing/daily?branch_id=1&date=" + QDate::currentDate().toString(Qt::ISODate), pharmacy).json;
        bool listed = false;
        for (const QJsonValue &v : closing.value("dispensings").toArray())
            listed = listed || v.toObject().value("rx_number") == order.value("prescriptionNumber");
        QVERIFY(listed);
        // The closing's cash total must equal the cash collection the stats showed after
        // dispensing.
        QCOMPARE(closing.value("summary").toObject().value("total_cash").toDouble(), after.value("cash_collection").toDouble());
    }

    // The test-only fault control: off by default; armed, it fails exactly one matching
    // request (and runs no handler for it), and the next one is served as usual.
    void testFaultsFailOneRequestAndOnlyWhenAsked()
    {
        const Session reception = signIn("reception");
        // A server started without the fault flag answers 404 to the fault path, even with no
        // session, and keeps serving as usual.
        QCOMPARE(postJson("/__faults", {{"method", "GET"}, {"path", "/stats"}, {"kind", "500"}}, {}).status, 404);
        QCOMPARE(get("/stats?branch_id=1", reception).status, 200);

        // A second server with faults enabled. The shared server is left untouched, which is why
        // this test does not set dirty_.
        DevServer faulty;
        QVERIFY2(faulty.start({"--test-faults"}), "the devserver did not start");
        const QString shared = server_->base;
        // Pointing base at the second server makes every helper talk to it. If a check returns
        // early, the guard puts base back and drops the pooled connections.
        server_->base = faulty.base;
        auto back = qScopeGuard([&] {
            server_->base = shared;
            net_.clearConnectionCache();
        });
        const Session s = signIn("reception");
        QVERIFY(!s.token.isEmpty());
        // An unknown fault kind is refused with 400, and nothing is armed.
        QCOMPARE(postJson("/__faults", {{"method", "GET"}, {"path", "/stats"}, {"kind", "sideways"}}, {}).status, 400);
        const QJsonObject before = stats(s);
        QVERIFY(!before.isEmpty());

        // With a 500 armed, only the next GET of /stats fails, in the error JSON shape; the
        // request after it gets 200 again.
        QCOMPARE(postJson("/__faults", {{"method", "GET"}, {"path", "/stats"}, {"kind", "500"}}, {}).status, 200);
        Reply r = get("/stats?branch_id=1", s);
        QCOMPARE(r.status, 500);
        QCOMPARE(r.json.value("status").toString(), QStringLiteral("error"));
        QCOMPARE(get("/stats?branch_id=1", s).status, 200);

        // The method "get" in lower case still matches a GET. The "html" kind answers 200 with an
        // HTML page, which leaves json empty.
        QCOMPARE(postJson("/__faults", {{"method", "get"}, {"path", "/stats"}, {"kind", "html"}}, {}).status, 200);
        r = get("/stats?branch_id=1", s);
        QCOMPARE(r.status, 200);
        QVERIFY(r.body.startsWith("<html>"));
        QVERIFY(r.json.isEmpty());

        // A write that fails is not applied: the cut-off registration makes no patient.
        QCOMPARE(postJson("/__faults", {{"method", "POST"}, {"path", "/patients/register"}, {"kind", "drop"}}, {}).status, 200);
        const QJsonObject patient{{"name", "Kiran Bose"}, {"mobile", "9000066001"}, {"age", 30}, {"gender", "Male"},
                                  {"branch_id", 1}, {"register_only", 1}};
        r = postJson("/patients/register", patient, s);
        QVERIFY(r.json.isEmpty());
        QCOMPARE(get("/patients?search=9000066001", s).json.value("patients").toArray().size(), 0);
        r = postJson("/patients/register", patient, s);
        QCOMPARE(r.status, 201);
        QCOMPARE(get("/patients?search=9000066001", s).json.value("patients").toArray().size(), 1);
        // The guard is dismissed and base is restored by hand, so server_ does not point at the
        // second server once that server is stopped.
        back.dismiss();
        server_->base = shared;
        net_.clearConnectionCache();
        QVERIFY2(faulty.stop(), "the devserver did not end cleanly");
    }

    void duesCollectionLowersTheDuesAndCountsTheTakings()
    {
        dirty_ = true;
        const Session reception = signIn("reception");
        // The loop keeps the last seeded patient who owes at least 100.
        QJsonObject owing;
        for (const QJsonValue &v : get("/patients?search=", reception).json.value("patients").toArray())
            if (v.toObject().value("duesAmount").toDouble() >= 100)
                owing = v.toObject();
        QVERIFY(!owing.isEmpty());
        const double dues = owing.value("duesAmount").toDouble();
        const double online = stats(reception).value("online_collection").toDouble();

        // Collecting one more than the amount owed is refused with 422 and changes nothing.
        Reply r = postJson("/dues/collect", {{"patient_id", owing.value("id")}, {"amount", dues + 1}, {"payment_mode", "Card"}, {"branch_id", 1}},
                           reception);
        QCOMPARE(r.status, 422);
        // "UPI / QR" counts as an online payment. For example, dues of 150 drop to 110, and the
        // online collection rises by 40.
        r = postJson("/dues/collect", {{"patient_id", owing.value("id")}, {"amount", 40.0}, {"payment_mode", "UPI / QR"}, {"branch_id", 1}},
                     reception);
        QCOMPARE(r.status, 200);
        const QJsonArray again = get("/patients?search=" + owing.value("mobile").toString(), reception).json.value("patients").toArray();
        QCOMPARE(again.at(0).toObject().value("duesAmount").toDouble(), dues - 40.0);
        QCOMPARE(stats(reception).value("online_collection").toDouble(), online + 40.0);
    }

    void repliesHaveTheKeysAndTypesTheClientReads()
    {
        const Session doctor = signIn("doctor");
        // Every patient must have the listed keys with these JSON types. A failure prints the
        // offending object.
        for (const QJsonValue &v : get("/patients?search=", doctor).json.value("patients").toArray()) {
            const QJsonObject p = v.toObject();
            QVERIFY2(isInt(p.value("id")) && p.value("uhid").isString() && p.value("name").isString() && isInt(p.value("age")) &&
                         p.value("gender").isString() && p.value("mobile").isString() && p.value("address").isString() &&
                         isInt(p.value("totalVisits")) && p.value("duesAmount").isDouble(),
                     qPrintable(QJsonDocument(p).toJson()));
            // registeredOn must parse as an ISO date-time.
            QVERIFY(QDateTime::fromString(p.value("registeredOn").toString(), Qt::ISODate).isValid());
        }
        // Both seeded branches must have a non-empty queue, and every appointment must fall on
        // today's date.
        for (const QString branch : {"1", "2"}) {
            const QJsonArray queue = get("/queue?branch_id=" + branch, doctor).json.value("appointments").toArray();
            QVERIFY(!queue.isEmpty());
            for (const QJsonValue &v : queue) {
                const QJsonObject a = v.toObject();
                QVERIFY2(a.value("patient").isObject() && a.value("tokenNumber").isString() && a.value("status").isString() &&
                             a.value("isEmergency").isBool() && a.value("doctorName").isString() &&
                             a.value("patient").toObject().value("mobile").isString(),
                         qPrintable(QJsonDocument(a).toJson()));
                QCOMPARE(QDateTime::fromString(a.value("appointmentTime").toString(), Qt::ISODate).date(), QDate::currentDate());
            }
            for (const QJsonValue &v : get("/orders?branch_id=" + branch, doctor).json.value("orders").toArray()) {
                const QJsonObject o = v.toObject();
                // medicinesOk starts from isArray(), so a missing "medicines" fails while an empty
                // array passes.
                bool medicinesOk = o.value("medicines").isArray();
                for (const QJsonValue &m : o.value("medicines").toArray())
                    medicinesOk = medicinesOk && m.toObject().value("name").isString() && m.toObject().value("potency").isString() &&
                                  m.toObject().value("dose").isString() && isInt(m.toObject().value("days")) &&
                                  m.toObject().value("price").isDouble();
                // doctorDegree, doctorRegNo, shippingAddress and paymentMode may be text or null,
                // and proforma may be an object or null. daysDispensed must be an integer.
                QVERIFY2(medicinesOk && o.value("patient").isObject() && o.value("prescriptionNumber").isString() &&
                             o.value("doctorName").isString() && isTextOrNull(o.value("doctorDegree")) &&
                             isTextOrNull(o.value("doctorRegNo")) && o.value("date").isString() && o.value("symptoms").isArray() &&
                             o.value("notes").isString() && o.value("advice").isString() && o.value("totalAmount").isDouble() &&
                             o.value("status").isString() && o.value("isOnlineOrder").isBool() &&
                             isTextOrNull(o.value("shippingAddress")) && isTextOrNull(o.value("paymentMode")) &&
                             isInt(o.value("daysDispensed")) && (o.value("proforma").isObject() || o.value("proforma").isNull()),
                         qPrintable(QJsonDocument(o).toJson()));
            }
        }
        // Courier pages use snake_case keys. Every key in the list below must be a string, not
        // null, even when it holds no text.
        const QJsonObject page = get("/courier/dashboard?page=1&per_page=15", signIn("courier")).json;
        for (const QJsonValue &v : page.value("orders").toArray()) {
            const QJsonObject o = v.toObject();
            bool ok = o.value("medicines").isArray() && isInt(o.value("medicines_count")) && o.value("total_amount").isDouble() &&
                      o.value("patient").isObject();
            for (const char *key : {"prescription_number", "date_formatted", "shipping_address", "payment_status", "payment_mode",
                                    "dispatch_status", "courier_partner", "tracking_number", "courier_notes"})
                ok = ok && o.value(key).isString();
            for (const QJsonValue &m : o.value("medicines").toArray())
                ok = ok && m.toObject().value("medicine_name").isString();
            QVERIFY2(ok, qPrintable(QJsonDocument(o).toJson()));
        }
        // Each entry of the symptom list needs an integer id and a name.
        for (const QJsonValue &v : get("/admin/symptoms", doctor).json.value("symptoms").toArray())
            QVERIFY(isInt(v.toObject().value("id")) && v.toObject().value("name").isString());
        const QJsonObject whatsapp = get("/admin/whatsapp/status", doctor).json;
        // The status reply must hold a string status for each of the three named clients.
        for (const char *client : {"morning", "evening", "courier"})
            QVERIFY(whatsapp.value(client).toObject().value("status").isString());
    }

    void refusedWrites_data()
    {
        // Each row gives the role that signs in, the method, the path, a raw body and the expected
        // refusal status.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // The id looks like an id made only on the client, so the server knows no such patient and
        // answers 404.
        QTest::newRow("book for a patient only held locally") << "reception" << QByteArray("POST") << "/appointments/book"
                                                              << QByteArray(R"({"patient_id":"p_1718000000000","branch_id":1,"is_emergency":0})") << 404;
        // Seeded patient 2 already holds an open token today, so a second booking answers 409.
        QTest::newRow("book a second open token today") << "reception" << QByteArray("POST") << "/appointments/book"
                                                        << QByteArray(R"({"patient_id":2,"branch_id":1,"is_emergency":0})") << 409;
        QTest::newRow("book with an unknown branch") << "reception" << QByteArray("POST") << "/appointments/book"
                                                     << QByteArray(R"({"patient_id":3,"branch_id":9,"is_emergency":0})") << 422;
        // User 4 is not a doctor, so naming that user as the doctor answers 422.
        QTest::newRow("book with a doctor who is no doctor") << "reception" << QByteArray("POST") << "/appointments/book"
                                                             << QByteArray(R"({"patient_id":3,"branch_id":1,"is_emergency":0,"doctor_id":4})") << 422;
        // The mobile "12ab" fails validation. A rule failure answers 422, while an unknown record
        // answers 404.
        QTest::newRow("register without a mobile") << "reception" << QByteArray("POST") << "/patients/register"
                                                   << QByteArray(R"({"name":"A","mobile":"12ab","age":3,"gender":"Male","address":"","is_emergency":0,"branch_id":1})") << 422;
        QTest::newRow("approve an unknown appointment") << "doctor" << QByteArray("POST") << "/queue/approve"
                                                        << QByteArray(R"({"appointment_id":99999})") << 404;
        QTest::newRow("consult a visit the server does not know") << "doctor" << QByteArray("POST") << "/consultation/save"
                                                                  << QByteArray(R"({"appointment_id":"new_app","notes":"","advice":"","total_amount":0,"medicines":[]})") << 404;
        // A medicine whose name is only a space is refused with 422.
        QTest::newRow("medicine without a name") << "doctor" << QByteArray("POST") << "/consultation/save"
                                                 << QByteArray(R"({"appointment_id":"52","notes":"","advice":"","total_amount":10,"medicines":[{"name":" ","days":5,"price":2}]})") << 422;
        // Prescription 1 is already dispensed; the courier test also treats it as a counter sale.
        QTest::newRow("dispense a dispensed order") << "pharmacy" << QByteArray("POST") << "/orders/dispense"
                                                    << QByteArray(R"({"prescription_id":1,"payment_mode":"Cash","amount_paid":10,"amount_charged":10,"days_dispensed":5})") << 409;
        // A JSON array where an object is expected answers 400.
        QTest::newRow("body that is no JSON object") << "pharmacy" << QByteArray("POST") << "/orders/dispense" << QByteArray("[1,2]") << 400;
        QTest::newRow("master write by a doctor") << "doctor" << QByteArray("POST") << "/admin/users"
                                                  << QByteArray(R"({"name":"X","email":"x@sorvane.test","mobile":"","password":"secret12","role":"doctor","branches":[1],"status":"active"})") << 403;
        // The e-mail differs from an existing one only in case and still counts as taken (409).
        QTest::newRow("account with a taken e-mail") << "admin" << QByteArray("POST") << "/admin/users"
                                                     << QByteArray(R"({"name":"X","email":"Doctor@sorvane.test","mobile":"","password":"secret12","role":"doctor","branches":[1],"status":"active"})") << 409;
        // The branch has records and user 1 is the admin who signed in. Both deletes conflict
        // (409) rather than being forbidden.
        QTest::newRow("delete a branch with records") << "admin" << QByteArray("DELETE") << "/admin/branches/1" << QByteArray() << 409;
        QTest::newRow("admin deletes own account") << "admin" << QByteArray("DELETE") << "/admin/users/1" << QByteArray() << 409;
        // Even an unknown path answers in the error JSON shape.
        QTest::newRow("unknown path") << "admin" << QByteArray("GET") << "/nowhere" << QByteArray() << 404;
    }

    void refusedWrites()
    {
        QFETCH(QString, role);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // A Content-Type is sent only with a body. Each row signs in again. A refusal must change
        // nothing, so dirty_ stays unset.
        const Reply r = send(method, path, body, body.isEmpty() ? QByteArray() : QByteArray("application/json"), signIn(role));
        QCOMPARE(r.status, status);
        QCOMPARE(r.json.value("status").toString(), QStringLiteral("error"));
        QVERIFY(!r.json.value("message").toString().isEmpty());
    }

    void dailyClosingIsSubmittedApprovedAndReset()
    {
        dirty_ = true;
        const Session pharmacy = signIn("pharmacy");
        const Session admin = signIn("admin");
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // Before any submission the day has no report, and closing_report is null.
        QVERIFY(get("/closing/daily?branch_id=1&date=" + today, pharmacy).json.value("closing_report").isNull());

        // closer_id is form text. Submitting a second time for the same branch and day answers
        // 409.
        const QList<QPair<QString, QString>> form{{"branch_id", "1"}, {"date", today}, {"closer_id", "4"}};
        QCOMPARE(postForm("/closing/daily/submit", form, pharmacy).status, 200);
        QCOMPARE(postForm("/closing/daily/submit", form, pharmacy).status, 409);
        // Listing by date must show exactly the one submitted report, pending approval and
        // carrying the closer's seeded name.
        const QJsonArray listed = get("/closing/daily/list?date=" + today, admin).json.value("reports").toArray();
        QCOMPARE(listed.size(), 1);
        const QJsonObject report = listed.at(0).toObject();
        QCOMPARE(report.value("status").toString(), QStringLiteral("pending_approval"));
        QCOMPARE(report.value("closed_by_name").toString(), QStringLiteral("Vikram Sethi"));
        const QString id = QString::number(report.value("id").toInteger());

        // The pharmacy role cannot approve, even when it names an approver id. The admin's
        // approval then stores its notes.
        QCOMPARE(postForm("/closing/daily/approve/" + id, {{"approver_id", "4"}, {"admin_notes", ""}}, pharmacy).status, 403);
        QCOMPARE(postForm("/closing/daily/approve/" + id, {{"approver_id", "1"}, {"admin_notes", "Cash verified"}}, admin).status, 200);
        QJsonObject day = get("/closing/daily?branch_id=1&date=" + today, pharmacy).json;
        QCOMPARE(day.value("closing_report").toObject().value("status").toString(), QStringLiteral("approved"));
        QCOMPARE(day.value("closing_report").toObject().value("admin_notes").toString(), QStringLiteral("Cash verified"));

        // After a DELETE reset the day shows no report again.
        QCOMPARE(send("DELETE", "/closing/daily/reset/" + id, {}, {}, admin).status, 200);
        QVERIFY(get("/closing/daily?branch_id=1&date=" + today, pharmacy).json.value("closing_report").isNull());
        // With no date, the branch value "All Branches" lists reports across branches; QUrl
        // percent-encodes the spaces in it.
        QCOMPARE(get("/closing/daily/list?branch_id=All Branches", admin).json.value("reports").toArray().size(), 2);
    }

    void courierDeskPagesFiltersAndUpdates()
    {
        dirty_ = true;
        const Session courier = signIn("courier");
        QJsonObject page = get("/courier/dashboard?page=1&per_page=15", courier).json;
        const QJsonObject pagination = page.value("pagination").toObject();
        // A last page of 3 at 15 per page means between 31 and 45 orders. Page 3 holds the rest:
        // for example, a total of 38 leaves 8 on it.
        QCOMPARE(pagination.value("last_page").toInt(), 3);
        QCOMPARE(page.value("orders").toArray().size(), 15);
        const int total = pagination.value("total").toInt();
        QCOMPARE(get("/courier/dashboard?page=3&per_page=15", courier).json.value("orders").toArray().size(), total - 30);

        // The dispatched count in the stats must equal the total that the status filter reports.
        const QJsonObject stats = page.value("stats").toObject();
        const int dispatched = stats.value("dispatched_count").toInt();
        page = get("/courier/dashboard?status=dispatched&page=1&per_page=15", courier).json;
        QCOMPARE(page.value("pagination").toObject().value("total").toInt(), dispatched);

        // The loop keeps the last pending order on the first page.
        QJsonObject pending;
        for (const QJsonValue &v : get("/courier/dashboard?status=pending&page=1&per_page=15", courier).json.value("orders").toArray())
            pending = v.toObject();
        // Marking it dispatched, with a partner and a tracking number, must raise the dispatched
        // total by exactly one.
        Reply r = postJson("/courier/status-update",
                           {{"prescription_id", pending.value("id").toInteger()}, {"dispatch_status", "dispatched"},
                            {"courier_partner", "Blue Dart"}, {"tracking_number", "BD123"}},
                           courier);
        QCOMPARE(r.status, 200);
        QCOMPARE(get("/courier/dashboard?status=dispatched&page=1&per_page=15", courier)
                     .json.value("pagination").toObject().value("total").toInt(),
                 dispatched + 1);
        // The slip for that order must carry the same prescription number, with the amount
        // formatted with the rupee sign.
        const QJsonObject slip = get("/courier/shipping-slip/" + QString::number(pending.value("id").toInteger()), courier)
                                     .json.value("shipping_slip").toObject();
        QCOMPARE(slip.value("prescription_number"), pending.value("prescription_number"));
        QVERIFY(slip.value("payment").toObject().value("total_amount_formatted").toString().startsWith(QStringLiteral("₹")));
        r = postJson("/courier/status-update", {{"prescription_id", 1}, {"dispatch_status", "dispatched"}}, courier);
        QCOMPARE(r.status, 422);  // a counter sale, not a courier order
    }

    void attachmentUploadNeedsOnlyTheCookieAndTheLinkServesTheFile()
    {
        dirty_ = true;
        const Session doctor = signIn("doctor");
        // The multipart body is built by hand. Once posted, it is parented to the reply, so it is
        // freed along with the reply.
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        // Only a part with a file name gets a filename and the octet-stream content type; plain
        // fields carry just their name.
        const auto field = [multi](const QByteArray &name, const QByteArray &value, const QByteArray &fileName = {}) {
            QHttpPart part;
            QByteArray disposition = "form-data; name=\"" + name + "\"";
            if (!fileName.isEmpty())
                disposition += "; filename=\"" + fileName + "\"";
            part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
            if (!fileName.isEmpty())
                part.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
            part.setBody(value);
            multi->append(part);
        };
        field("patient_id", "6");
        field("title", "Profile Upload");
        // The name holds "../" and a space. The returned link must end in "/x_ray.PNG", and
        // is_image must be true even though the part's type is octet-stream.
        field("file", "\x89PNG fake image", "../x ray.PNG");
        // Only the session cookie is set, with no token and no Accept header. The cookie jar adds
        // nothing because loading is manual.
        QNetworkRequest req(QUrl(server_->base + "/patient/upload-attachment"));
        req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        req.setRawHeader("Cookie", doctor.cookie);
        QNetworkReply *reply = net_.post(req, multi);
        multi->setParent(reply);
        const Reply r = finish(reply);
        QCOMPARE(r.status, 200);
        const QJsonObject a = r.json.value("attachment").toObject();
        QVERIFY(a.value("is_image").toBool());
        QVERIFY(a.value("file_url").toString().endsWith("/x_ray.PNG"));

        const QJsonArray list = get("/patient/attachments?patient_id=6", doctor).json.value("attachments").toArray();
        QCOMPARE(list.size(), 1);
        // The file link is fetched with no credentials at all and must serve the uploaded bytes
        // unchanged.
        QNetworkRequest fileReq{QUrl(a.value("file_url").toString())};
        const Reply file = finish(net_.get(fileReq));
        QCOMPARE(file.status, 200);
        QCOMPARE(file.body, QByteArray("\x89PNG fake image"));
        // A guessed link serves nothing.
        const QString guessed = a.value("file_url").toString().replace(QRegularExpression("files/[0-9a-f]{4}"), "files/0000");
        QCOMPARE(finish(net_.get(QNetworkRequest{QUrl(guessed)})).status, 404);
    }

    void stateFileKeepsRecordsAndSessionsAcrossRestartsWithoutSecrets()
    {
        dirty_ = true;
        // The temporary directory and its state file are removed when the test ends.
        QTemporaryDir dir;
        const QString state = dir.filePath("state.json");
        // The shared server is stopped so that this test can start one with a state file.
        QVERIFY(stopServer());
        server_ = std::make_unique<DevServer>();
        QVERIFY(server_->start({"--state", state}));
        const Session reception = signIn("reception");
        QVERIFY(!reception.token.isEmpty() && !reception.cookie.isEmpty());
        QCOMPARE(postJson("/patients/register",
                          {{"name", "Kept Patient"}, {"mobile", "9000099999"}, {"age", 50}, {"gender", "Male"}, {"address", ""},
                           {"is_emergency", 0}, {"branch_id", 2}, {"register_only", 1}},
                          reception)
                     .status,
                 201);
        // The file is read only after the stop.
        QVERIFY(stopServer());

        QFile saved(state);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        saved.close();
        // The file must keep the new patient but hold no demo password text and no "password" key.
        QVERIFY(text.contains("Kept Patient"));
        QVERIFY(!text.contains("demo-"));
        QVERIFY(!text.contains("\"password\""));
        // The sessions are kept as digests: the file opens none of them.
        QVERIFY(text.contains("\"sessions\""));
        QVERIFY(!text.contains(reception.token.toUtf8()));
        // The cookie's name is cut off before comparing, so only the secret value is searched for
        // in the file.
        QVERIFY(!text.contains(reception.cookie.mid(reception.cookie.indexOf('=') + 1)));

        // A restart keeps the live session, by token and by cookie alike.
        server_ = std::make_unique<DevServer>();
        QVERIFY(server_->start({"--state", state}));
        // Restarted on the same file, the old session must still open /init and see the kept
        // patient, once with the token alone and once with the cookie alone.
        for (Auth auth : {Auth::Bearer, Auth::Cookie}) {
            Session kept = reception;
            kept.auth = auth;
            QCOMPARE(get("/init", kept).status, 200);
            QCOMPARE(get("/patients?search=Kept%20Patient", kept).json.value("patients").toArray().size(), 1);
        }
        QVERIFY(!signIn("reception").token.isEmpty());
        QVERIFY(stopServer());

        // --fresh starts from the seed again: the records and the sessions are gone.
        server_ = std::make_unique<DevServer>();
        // After --fresh, the old token gets 401, and the patient registered earlier is no longer
        // found.
        QVERIFY(server_->start({"--state", state, "--fresh"}));
        QCOMPARE(get("/init", reception).status, 401);
        const Session again = signIn("reception");
        QCOMPARE(get("/patients?search=Kept%20Patient", again).json.value("patients").toArray().size(), 0);
    }

    void aLargeClinicIsMadeUpOnceAndReadThroughItsIndexes()
    {
        dirty_ = true;
        QVERIFY(stopServer());
        QTemporaryDir dir;
        const QString state = dir.filePath("state.json");
        server_ = std::make_unique<DevServer>();
        // The patient count is filled up to 3000, and the seed's own patients are part of that
        // number.
        QVERIFY(server_->start({"--state", state, "--patients", "3000"}));
        Session reception = signIn("reception");

        const QJsonArray all = get("/patients?search=", reception).json.value("patients").toArray();
        QCOMPARE(all.size(), 3000);
        // The seed's patients are still there, with their visits counted.
        const QJsonObject aarav = findById(all, 1);
        QCOMPARE(aarav.value("name").toString(), QStringLiteral("Aarav Singh"));
        QVERIFY(aarav.value("totalVisits").toInt() >= 1);
        QSet<QString> mobiles;
        for (const QJsonValue &v : all)
            mobiles.insert(v.toObject().value("mobile").toString());
        // Every one of the 3000 mobile numbers must be different.
        QCOMPARE(mobiles.size(), 3000);

        // Today's queue and the orders of the first branch hold a tenth each, made-up patients included.
        const QJsonArray queue = get("/queue?branch_id=1", reception).json.value("appointments").toArray();
        const QJsonArray orders = get("/orders?branch_id=1", reception).json.value("orders").toArray();
        // A tenth of 3000 is 300, which is why both lists must hold at least that many.
        QVERIFY2(queue.size() >= 300 && orders.size() >= 300, qPrintable(QStringLiteral("%1 %2").arg(queue.size()).arg(orders.size())));
        QVERIFY(!queue.last().toObject().value("patient").toObject().value("name").toString().isEmpty());

        // A whole mobile number finds its one patient; a part of one still searches by text.
        const QJsonObject someone = all.at(1234).toObject();
        const QString mobile = someone.value("mobile").toString();
        QJsonArray found = get("/patients?search=" + mobile, reception).json.value("patients").toArray();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).toObject().value("id"), someone.value("id"));
        // The first nine digits are no whole mobile, so they must still match by text. Ten zeros
        // must match no one.
        found = get("/patients?search=" + mobile.left(9), reception).json.value("patients").toArray();
        QVERIFY(!found.isEmpty());
        QCOMPARE(get("/patients?search=0000000000", reception).json.value("patients").toArray().size(), 0);

        // Writes find the made-up records by id, and a new patient is found by its mobile at once.
        const qint64 id = someone.value("id").toInteger();
        // Booking a made-up patient in branch 2 must succeed, so records are found by id.
        Reply r = postJson("/appointments/book", {{"patient_id", id}, {"branch_id", 2}, {"is_emergency", 0}}, reception);
        QCOMPARE(r.status, 201);
        // A patient registered with no gender or address is still accepted (201), and is found by
        // mobile at once.
        r = postJson("/patients/register",
                     {{"name", "Late Arrival"}, {"mobile", "9000099999"}, {"age", 30}, {"branch_id", 1}, {"register_only", 1}},
                     reception);
        QCOMPARE(r.status, 201);
        QCOMPARE(get("/patients?search=9000099999", reception).json.value("patients").toArray().size(), 1);
        QVERIFY(stopServer());

        // Started again with the same size, nothing more is made up.
        server_ = std::make_unique<DevServer>();
        // Started again with the same size, the count is 3001: the 3000 plus the one registered
        // patient, with nothing more made up.
        QVERIFY(server_->start({"--state", state, "--patients", "3000"}));
        reception = signIn("reception");
        QCOMPARE(get("/patients?search=", reception).json.value("patients").toArray().size(), 3001);
    }

    void unreadableStateFileStopsTheServerWithAClearMessage()
    {
        dirty_ = true;
        QTemporaryDir dir;
        const QString state = dir.filePath("state.json");
        QFile bad(state);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The one session's digest fields hold "plain", which is not a 64-hex-digit SHA-256.
        bad.write(R"({"sessions": [{"user_id": 1, "cookie_sha256": "plain", "token_sha256": "plain"}]})");
        bad.close();
        QVERIFY(stopServer());
        QProcess proc;
        // The binary is run directly, on a free port, with the seed and the bad state. It must
        // exit with code 1 within 20 s.
        proc.start(TestEnv::binDir() + "/devserver", {"--port", "0", "--seed", DevServer::seedPath(), "--state", state});
        QVERIFY(proc.waitForFinished(20000));
        QCOMPARE(proc.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(proc.readAllStandardError());
        // The error output must name the sessions and point to --fresh.
        QVERIFY2(err.contains("sessions") && err.contains("--fresh"), qPrintable(err));
        // A new shared server is started, since the old one was stopped above.
        server_ = std::make_unique<DevServer>();
        QVERIFY(server_->start());
    }

    void servesHttpsWithTheGivenCertificate()
    {
        dirty_ = true;
        QTemporaryDir dir;
        const QString cert = dir.filePath("cert.pem"), key = dir.filePath("key.pem");
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2",
                                  "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            QSKIP("openssl could not make a test certificate");
        QVERIFY(stopServer());
        server_ = std::make_unique<DevServer>();
        QVERIFY(server_->start({"--tls", cert, key}));
        QVERIFY(server_->base.startsWith("https://"));
        // The certificate is trusted for the one login request. The default trust is put back
        // before QCOMPARE, so a failed check cannot leave it in place for later tests.
        tls_.setCaCertificates(QSslCertificate::fromPath(cert));
        const Reply r = postForm("/login", {{"email", "admin@sorvane.test"}, {"password", "demo-admin"}}, {});
        tls_ = QSslConfiguration::defaultConfiguration();
        QCOMPARE(r.status, 200);
        // Over HTTPS the session cookie must also carry the Secure flag.
        QVERIFY(r.setCookie.contains("Secure"));
    }
};

// Runs with a core application and no GUI. Its event loop is what QSignalSpy::wait spins while
// requests run.
QTEST_GUILESS_MAIN(DevServerTest)
#include "test_devserver.moc"
