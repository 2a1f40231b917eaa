// The credential stores: the Secret Service one against the real gnome-keyring that scripts/test
// starts, and ApiService's mirroring of the session credentials into it.
#include "ApiTestSupport.h"
#include "TestServer.h"
#include "services/ApiService.h"
#include "services/CredentialStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

#include <QCoroTask>

#include <csignal>

using namespace std::chrono_literals;

// QTest runs these slots in declaration order, with initTestCase first. Every slot uses the
// service name it sets. The slots that hand a store to ApiService put back the ApiTestScope store
// before they return.
class CredentialStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void saveRestoreRemove();
    void lastAssignedValueIsStored();
    void apiServiceMirrorsCredentials();
    void failingStoreLeavesCredentialsUsable();
    void nothingInPlainText();
    void sessionEntryText_data();
    void sessionEntryText();
    void missingKeyringIsFoundAtOnce_data();
    void missingKeyringIsFoundAtOnce();
    void missingKeyringChild(); // run by missingKeyringIsFoundAtOnce on a bus of its own

private:
    // Gets a fresh UUID suffix in initTestCase, so entries from runs that overlap never share a
    // keyring service name.
    QString service; // one per run, so runs never see each other's entries
};

void CredentialStoreTest::initTestCase()
{
    // A QSKIP inside initTestCase skips every slot of the class, not only this one.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("No D-Bus session: run through scripts/test, which starts gnome-keyring.");
    service = "halvenor_test_" + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void CredentialStoreTest::saveRestoreRemove()
{
    {
        // The inner block destroys this store before `next` exists. Anything `next` reads must
        // therefore come back from the keyring, not from this object.
        KeychainCredentialStore store(service);
        const auto saved = QCoro::waitFor(store.save(ApiService::cookieKey, "laravel_session=abc123"));
        QVERIFY2(saved.ok, qPrintable(saved.error));
        // The non-ASCII character checks that the value comes back as the same text, not only
        // plain ASCII.
        QVERIFY(QCoro::waitFor(store.save(ApiService::tokenKey, "tok-ü-1")).ok);
    }
    // A new store object, as the next start has, reads what was saved.
    KeychainCredentialStore next(service);
    const auto cookie = QCoro::waitFor(next.read(ApiService::cookieKey));
    QVERIFY2(cookie.ok, qPrintable(cookie.error));
    QCOMPARE(cookie.value, std::optional<QString>("laravel_session=abc123"));
    QCOMPARE(QCoro::waitFor(next.read(ApiService::tokenKey)).value, std::optional<QString>("tok-ü-1"));

    QVERIFY(QCoro::waitFor(next.remove(ApiService::cookieKey)).ok);
    // A missing entry reads as ok with an empty optional, not as an error. This lets callers tell
    // "nothing stored" apart from "store failed".
    const auto gone = QCoro::waitFor(next.read(ApiService::cookieKey));
    QVERIFY(gone.ok);
    QVERIFY(!gone.value);
    // Removing what is not there is no failure; the other key is untouched.
    QVERIFY(QCoro::waitFor(next.remove(ApiService::cookieKey)).ok);
    QCOMPARE(QCoro::waitFor(next.read(ApiService::tokenKey)).value, std::optional<QString>("tok-ü-1"));
    // Leaves no entry under this service for the later slots that share it.
    QVERIFY(QCoro::waitFor(next.remove(ApiService::tokenKey)).ok);
}

void CredentialStoreTest::lastAssignedValueIsStored()
{
    KeychainCredentialStore store(service);
    // Started together without waiting, as the cookie rule does on quick replies.
    auto a = store.save(ApiService::cookieKey, "sid=1");
    auto b = store.remove(ApiService::cookieKey);
    auto c = store.save(ApiService::cookieKey, "sid=3");
    auto d = store.save(ApiService::cookieKey, "sid=4");
    QVERIFY(QCoro::waitFor(d).ok);
    QVERIFY(QCoro::waitFor(a).ok);
    QVERIFY(QCoro::waitFor(b).ok && QCoro::waitFor(c).ok);
    // A second store object has no state shared with `store`, so this read shows what actually
    // reached the keyring.
    KeychainCredentialStore next(service);
    QCOMPARE(QCoro::waitFor(next.read(ApiService::cookieKey)).value, std::optional<QString>("sid=4"));

    // And a removal assigned last wins over the saves before it.
    auto e = store.save(ApiService::cookieKey, "sid=5");
    auto f = store.remove(ApiService::cookieKey);
    // This read on the same object sees the removal from f. It only passes if the read is ordered
    // after e and f, even though neither has been awaited yet.
    const auto read = QCoro::waitFor(store.read(ApiService::cookieKey)); // waits for e and f
    QVERIFY(read.ok);
    QVERIFY(!read.value);
    QVERIFY(QCoro::waitFor(e).ok && QCoro::waitFor(f).ok);
    QVERIFY(!QCoro::waitFor(next.read(ApiService::cookieKey)).value);
}

void CredentialStoreTest::apiServiceMirrorsCredentials()
{
    // The test's own store is installed here and replaced by the scope's store at the end, before
    // `store` goes out of scope.
    TestServer server;
    ApiTestScope scope(server);
    KeychainCredentialStore store(service);
    ApiService::setCredentialStore(&store);
    server.on("POST", "/login",
              TestServer::Reply{200, R"({"status":"success","token":"tok-9"})", "application/json",
                                {{"Set-Cookie", "laravel_session=k1; path=/; httponly"}}, 0});

    const ApiReply login = QCoro::waitFor(ApiService::guarded<ApiReply>(
        "login", 10s, ApiReply{}, [] { return ApiService::post("/login", {{"email", "a@b.in"}, {"password", "pw"}}); }));
    QCOMPARE(login.status, 200);
    // The expected entry has the cookie cut down to its name=value part of the Set-Cookie header
    // and the token from the JSON body. Nothing here awaits the mirroring, so the reader below
    // polls.
    ApiService::applyLoginReply(login, ApiService::jsonObject(login));

    // Both in one entry, as the next start reads it.
    KeychainCredentialStore reader(service);
    const SessionCredentials both{QString("laravel_session=k1"), QString("tok-9")};
    // Polls because the write to the store happens after applyLoginReply returns.
    QVERIFY(waitUntil([&] {
        const auto text = QCoro::waitFor(reader.read(ApiService::credentialsKey)).value;
        return text && SessionCredentials::fromText(*text) == both;
    }));

    ApiService::clearSession();
    QVERIFY(waitUntil([&] { return !QCoro::waitFor(reader.read(ApiService::credentialsKey)).value; }));
    // The removal has landed in the store the mirror writes to before it goes.
    QVERIFY(!QCoro::waitFor(store.read(ApiService::credentialsKey)).value);
    ApiService::setCredentialStore(scope.store());
}

void CredentialStoreTest::failingStoreLeavesCredentialsUsable()
{
    TestServer server;
    ApiTestScope scope(server);
    // Its read fails with errorText, and it counts attempts.
    FailingCredentialStore failing;
    ApiService::setCredentialStore(&failing);
    server.on("GET", "/init", TestServer::json(QJsonObject{{"status", "success"}}));

    LogCapture log;
    ApiService::setCookie(QString("sid=mem"));
    ApiService::setToken(QString("tok-mem"));
    // setCookie and setToken each start one save. Two attempts means both have failed, so both log
    // lines can be checked.
    QVERIFY(waitUntil([&] { return failing.attempts() >= 2; }));
    QVERIFY(log.contains("ApiService: Error saving cookie: " + FailingCredentialStore::errorText));
    QVERIFY(log.contains("ApiService: Error saving token: " + FailingCredentialStore::errorText));
    const auto read = QCoro::waitFor(failing.read(ApiService::cookieKey));
    QVERIFY(!read.ok);
    QCOMPARE(read.error, FailingCredentialStore::errorText);

    // The rest of the process still signs its requests.
    QCOMPARE(QCoro::waitFor(ApiService::guarded<int>("verifySession", 6s, -1,
                                                     []() -> QCoro::Task<int> {
                                                         co_return (co_await ApiService::get("/init")).status;
                                                     })),
             200);
    const auto req = server.last("GET", "/init");
    QCOMPARE(req->headers.value("cookie"), QString("sid=mem"));
    QCOMPARE(req->headers.value("authorization"), QString("Bearer tok-mem"));
    ApiService::setCredentialStore(scope.store());
}

void CredentialStoreTest::nothingInPlainText()
{
    // QtKeychain's plain-text fallback would write to a settings file: look in the throw-away
    // home scripts/test gives (never in a real one).
    const QString home = QDir::homePath();
    // Only a home under the temp directory is walked, so the recursive read never opens a real
    // user's files.
    if (!home.startsWith(QDir::tempPath()))
        QSKIP("Only searched in a throw-away home.");
    // The UUID makes the probe unique, so any file containing it can only come from this save.
    const QByteArray secret = "plain-text-probe-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    KeychainCredentialStore store(service);
    QVERIFY(QCoro::waitFor(store.save(ApiService::tokenKey, QString::fromLatin1(secret))).ok);
    QDirIterator it(home, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        QFile file(it.next());
        // Unopenable files and files over 4 MiB are skipped, which bounds the time and memory of
        // the scan.
        if (file.size() > 4 * 1024 * 1024 || !file.open(QIODevice::ReadOnly))
            continue;
        ++files;
        QVERIFY2(!file.readAll().contains(secret), qPrintable(file.fileName()));
    }
    // Requiring at least one file read stops an empty walk from passing by default.
    QVERIFY(files > 0); // the keyring's own file is there, encrypted
    QVERIFY(QCoro::waitFor(store.remove(ApiService::tokenKey)).ok);
}

void CredentialStoreTest::sessionEntryText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<QString>("cookie"); // "-": none
    QTest::addColumn<QString>("token");
    QTest::newRow("both") << R"({"cookie":"sid=1","token":"tök"})" << true << "sid=1" << "tök";
    QTest::newRow("cookie only") << R"({"cookie":"sid=1"})" << true << "sid=1" << "-";
    QTest::newRow("null token") << R"({"cookie":"sid=1","token":null})" << true << "sid=1" << "-";
    QTest::newRow("empty object") << "{}" << true << "-" << "-";
    QTest::newRow("a bare cookie of old") << "sid=1" << false << "" << "";
    QTest::newRow("a list") << R"(["sid=1"])" << false << "" << "";
    QTest::newRow("a number") << R"({"cookie":"sid=1","token":7})" << false << "" << "";
}

void CredentialStoreTest::sessionEntryText()
{
    QFETCH(QString, text);
    QFETCH(bool, reads);
    QFETCH(QString, cookie);
    QFETCH(QString, token);
    const auto pair = SessionCredentials::fromText(text);
    QCOMPARE(pair.has_value(), reads);
    if (!pair)
        return;
    const auto value = [](const QString &v) { return v == "-" ? std::nullopt : std::optional<QString>(v); };
    QCOMPARE(pair->cookie, value(cookie));
    QCOMPARE(pair->token, value(token));
    QCOMPARE(SessionCredentials::fromText(pair->toText()), pair); // what is written reads back
}

namespace {
// Set in the child's environment so that missingKeyringChild runs instead of skipping.
const char childMode[] = "HALVENOR_TEST_KEYRING_CHILD";
// Carries the bus name that main owns in squat mode.
const char squatMode[] = "HALVENOR_TEST_KEYRING_SQUAT";

// A session bus of its own that can start nothing: no service is activatable on it.
struct PrivateBus {
    QTemporaryDir dir;
    QProcess daemon;
    QString address;
    QList<QProcess *> owners;
    PrivateBus()
    {
        const QString config = dir.filePath("bus.conf");
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            return;
        // The bus listens only on a socket in the temp dir and allows any name to be owned or sent
        // to. It lists no service directory, so nothing can be activated on it.
        f.write("<busconfig><type>session</type><listen>unix:dir=" + dir.path().toUtf8() + "</listen>"
                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        f.close();
        daemon.start("dbus-daemon", {"--nofork", "--print-address", "--config-file=" + config});
        // With --print-address the daemon writes its address as its first line. If no line arrives
        // within 30 s, address stays empty, which the test checks.
        if (daemon.waitForReadyRead(30000))
            address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Owners are halted by SIGSTOP. A stopped process does not act on terminate's SIGTERM
        // until it is continued, but kill's SIGKILL ends it.
        for (QProcess *owner : owners) {
            owner->kill();
            owner->waitForFinished();
            delete owner;
        }
        daemon.terminate();
        if (!daemon.waitForFinished(10000))
            daemon.kill();
    }
    QProcessEnvironment environment() const
    {
        // The whole system environment is kept and only the bus address is replaced, so child
        // processes connect to this bus.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        return env;
    }
    // A process that owns the name and then stops: the bus hands it calls it never answers.
    bool ownSilently(const QString &name)
    {
        auto *owner = new QProcess;
        owners.append(owner);
        QProcessEnvironment env = environment();
        env.insert(squatMode, name);
        owner->setProcessEnvironment(env);
        // Runs this same test binary, which main turns into a process that only owns the name.
        owner->start(QCoreApplication::applicationFilePath(), {});
        // main prints "owned" only after the name is registered. If registration fails it exits
        // with 1 and prints nothing, so this returns false.
        return owner->waitForReadyRead(60000) && owner->readLine().trimmed() == "owned";
    }
};
}

void CredentialStoreTest::missingKeyringIsFoundAtOnce_data()
{
    QTest::addColumn<bool>("silentOwner");
    QTest::newRow("no keyring on the bus") << false;
    QTest::newRow("a keyring that never answers") << true;
}

// Each job would wait out D-Bus's 25 seconds: the store finds out before its first job, once.
void CredentialStoreTest::missingKeyringIsFoundAtOnce()
{
    QFETCH(bool, silentOwner);
    PrivateBus bus;
    QVERIFY2(!bus.address.isEmpty(), "dbus-daemon did not start");
    if (silentOwner)
        QVERIFY(bus.ownSilently("org.freedesktop.secrets"));
    // The store must reach the private bus, and a process takes its session bus address from its
    // environment. So the check runs in a child process started with the private bus's environment
    // and only the one slot named.
    QProcess child;
    QProcessEnvironment env = bus.environment();
    env.insert(childMode, "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"missingKeyringChild"});
    QVERIFY(child.waitForFinished(300000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    // Exit code 0 alone would also come from a skipped slot. The PASS line proves the child's
    // check really ran.
    QVERIFY2(child.exitCode() == 0 && out.contains("PASS   : CredentialStoreTest::missingKeyringChild()"), qPrintable(out));
}

void CredentialStoreTest::missingKeyringChild()
{
    // In the normal run there is no private bus, so this slot skips.
    if (!qEnvironmentVariableIsSet(childMode))
        QSKIP("Run by missingKeyringIsFoundAtOnce on a bus of its own.");
    KeychainCredentialStore store(service);
    QElapsedTimer clock;
    clock.start();
    // Must be false both when nobody owns the secrets name and when its owner never answers.
    QVERIFY(!QCoro::waitFor(store.reachable()));
    const auto read = QCoro::waitFor(store.read(ApiService::credentialsKey));
    const auto save = QCoro::waitFor(store.save(ApiService::credentialsKey, "{}"));
    const auto removal = QCoro::waitFor(store.remove(ApiService::credentialsKey));
    // All three jobs report the same unreachable text without each waiting for a D-Bus reply.
    for (const auto &result : {read, save, removal}) {
        QVERIFY(!result.ok);
        QCOMPARE(result.error, CredentialStore::unreachableText);
    }
    // Well under the 25 seconds one D-Bus call waits: only the probe's own short limit passed.
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
}

// Under HALVENOR_TEST_KEYRING_SQUAT the program only owns that bus name and stops.
int main(int argc, char *argv[])
{
    if (const QString name = qEnvironmentVariable(squatMode); !name.isEmpty()) {
        QCoreApplication app(argc, argv);
        // Registers on the private bus that the inherited environment names. On failure it exits
        // with 1 and never prints "owned".
        if (!QDBusConnection::sessionBus().registerService(name))
            return 1;
        fputs("owned\n", stdout);
        fflush(stdout);
        // SIGSTOP halts the process while its connection stays open. The name remains owned, but
        // calls to it are never answered. PrivateBus's destructor kills it from this state.
        raise(SIGSTOP);
        return 0;
    }
    // Normal mode: runs the test slots, including missingKeyringChild when it is started as the
    // child.
    QCoreApplication app(argc, argv);
    CredentialStoreTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_credential_store.moc"
