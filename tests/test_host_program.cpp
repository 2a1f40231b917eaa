/*
 * Drives the host program end to end with Qt Test: each case builds an AppDelegate and a
 * MainWindow over libApp.so from the test binary folder, then checks the window, the app loaded
 * into it and how it closes. Some cases run the built executable in a child process instead and
 * read its exit code and standard error. ApiService holds process-wide state (credential store,
 * base URL, CA file), and the cases also change environment variables. Each case saves what it
 * changes and puts it back, so later cases start from the same ground. awakeFromNib must succeed
 * before a window is shown or its app is queried.
 */
#include "TestEnv.h"
#include "TestServer.h"
#include "host/AppDelegate.h"
#include "host/MainWindow.h"
#include "engine/EngineViewController.h"
#include "AppContext.h"
#include "SorvaneHubApp.h"
#include "services/ApiService.h"
#include "services/CredentialStore.h"
#include "services/MicrophonePermissionService.h"

#include <QCoroTask>
#include <QCoroTimer>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Answers reads at once and finishes no write until released, as a keychain waiting on an
// unlock prompt.
class StuckKeychain : public CredentialStore
{
public:
    // The 24-hour interval holds every write that awaits the gate for the length of any test run.
    StuckKeychain() { gate.start(std::chrono::hours(24)); }
    // The timer is not single-shot, so with a zero interval it times out on every pass of the
    // event loop, and each waiting write resumes.
    void release() { gate.start(0); } // from now on every write ends

protected:
    // Ignores the key and the value, suspends until the gate's next timeout, then reports a
    // default Result.
    QCoro::Task<Result> writeEntry(QString, std::optional<QString>) override
    {
        co_await gate;
        co_return Result{};
    }
    // Reads never touch the gate, so the start-up restore can finish and only writes stay held.
    QCoro::Task<Result> readEntry(QString) override { co_return Result{}; }

private:
    // Each pending writeEntry awaits this timer's timeout; release() is the only thing that
    // shortens its interval.
    QTimer gate;
};

} // namespace

// Every slot makes its own delegate and window, so no window outlives the slot that opened it.
class HostProgramTest : public QObject
{
    Q_OBJECT
private slots:
    void windowLoadsAppAndKeepsItsFrame()
    {
        // The delegate takes the QApplication; the cast gives null if the instance is a plain
        // QCoreApplication.
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        AppDelegate delegate(app);
        // The later app->exec() calls rely on this: closing the only window quits the loop, so
        // they return.
        QVERIFY(app->quitOnLastWindowClosed());

        // The library path is built from the test binary folder, so the freshly built libApp.so is
        // the one loaded.
        MainWindow window(QDir(TestEnv::binDir()).filePath("libApp.so"));
        // awakeFromNib loads the library and starts its app; on failure errorString() supplies the
        // test's message.
        QVERIFY2(window.awakeFromNib(), qPrintable(window.errorString()));
        window.show();
        // The frame is read only after the window is exposed, once the window system has placed
        // it.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Sorvane Hub"));
        // The default frame, unless the screen is too small for it: then it fits the free area.
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        // boundedTo takes the smaller of each dimension on its own. With a default of 1280×800 and
        // a free area of 1024×768, the expected size would be 1024×768.
        QCOMPARE(window.geometry().size(), MainWindow::defaultFrame().size().boundedTo(free.size()));
        QVERIFY(free.contains(MainWindow::fittedFrame()));
        QVERIFY(window.engineViewController()->rootView());
        QCOMPARE(window.engineViewController()->rootView()->objectName(), QStringLiteral("appRoot"));
        // Exactly 11 plugins must be registered; adding or removing one means changing this count.
        QCOMPARE(window.engineViewController()->pluginRegistry()->names().size(), 11);

        // The app reaches the host's permissions channel through its context.
        auto *root = qobject_cast<SorvaneHubApp *>(window.engineViewController()->rootView());
        QVERIFY(root);
        QVERIFY(root->context()->messenger());
        // QCoro::waitFor runs a nested event loop until the coroutine ends, so the test can read
        // the map straight away.
        const QVariantMap details = QCoro::waitFor(root->context()->microphonePermissions()->checkDetailedPermissions());
        QVERIFY(details.contains("microphoneRaw") && details.contains("speechRaw"));

        // Closing the only window ends the event loop with status 0.
        QTimer::singleShot(50, &window, [&window] { window.close(); });
        QCOMPARE(app->exec(), 0);
    }

    // Both rows expect the same clean exit; only the store behind ApiService differs.
    void closingTheWindowWaitsForTheSessionBeingStored_data()
    {
        QTest::addColumn<bool>("stuck");
        QTest::newRow("a slow keychain") << false;
        QTest::newRow("a keychain that never finishes a write") << true;
    }

    void closingTheWindowWaitsForTheSessionBeingStored()
    {
        // A quit right after a sign-in must leave its pair stored, so the next start restores
        // it; a keychain that never answers must not hold the program for ever either.
        QFETCH(bool, stuck);
        // The quit in this case comes from quitOnLastWindowClosed, so the delegate must exist for
        // the whole window lifetime.
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        AppDelegate delegate(app);
        StuckKeychain stuckKeychain;
        MemoryCredentialStore slowKeychain(600);
        // Both stores are built and the row picks one; the static_cast gives both arms of the
        // conditional a common pointer type.
        CredentialStore *keychain = stuck ? static_cast<CredentialStore *>(&stuckKeychain) : &slowKeychain;
        // The override is saved and restored later, because the store is process-wide and other
        // cases use it too.
        CredentialStore *before = ApiService::credentialStoreOverride();
        ApiService::setCredentialStore(keychain);
        {
            MainWindow window(QDir(TestEnv::binDir()).filePath("libApp.so"));
            QVERIFY2(window.awakeFromNib(), qPrintable(window.errorString()));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The start's own restore has settled.
            QTRY_VERIFY_WITH_TIMEOUT(window.findChild<QWidget *>("signInButton") && !keychain->writesPending(), 15000);
            // Zero delay runs the lambda inside exec(): the credentials are set and the window
            // closes in the same turn, as a sign-in followed straight away by a quit.
            QTimer::singleShot(0, &window, [&window] {
                ApiService::setCredentials({QString("sid=new"), QString("tok-new")}); // as a sign-in leaves them
                window.close();
            });
            // With the stuck store, a close that waited for ever would hang here; exec() must
            // still return 0.
            QCOMPARE(app->exec(), 0);
        }
        // This runs after the window has been destroyed at the end of the block, so the store is
        // swapped only once nothing is using it.
        ApiService::setCredentialStore(before);
        // Clears the pair this case set, so no later case starts with a session.
        ApiService::clearSession();
        if (stuck) {
            // The held write is still suspended on the gate; letting it end before the local store
            // is destroyed keeps its coroutine from outliving it.
            stuckKeychain.release();
            QTRY_VERIFY(!stuckKeychain.writesPending()); // so the store can go
        } else {
            // Parses the text stored under credentialsKey. It must equal the pair set just before
            // the close, which shows the close waited for the slow write.
            const auto text = slowKeychain.entries().value(ApiService::credentialsKey);
            QCOMPARE(SessionCredentials::fromText(text), (SessionCredentials{QString("sid=new"), QString("tok-new")}));
        }
    }

    void realProgramStaysUpWithItsWindow()
    {
        // The built program opens its window offscreen and keeps running until told to stop.
        // Started as from a bare shell with no runtime folder named: no warning about it.
        QProcess proc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Without the variable, the child process starts as it would from a shell that never set
        // it.
        env.remove("XDG_RUNTIME_DIR");
        proc.setProcessEnvironment(env);
        proc.start(QDir(TestEnv::binDir()).filePath("halvenor_app"));
        QVERIFY(proc.waitForStarted());
        // waitForFinished returning false after 1.5 s means the process was still running.
        QVERIFY(!proc.waitForFinished(1500)); // still running: the window is open
        // terminate() asks the process to stop, and the next line allows it up to 30 s to exit.
        proc.terminate();
        QVERIFY(proc.waitForFinished(30000));
        // Standard error is read only after exit, so it holds everything the process wrote.
        const QString errors = QString::fromLocal8Bit(proc.readAllStandardError());
        QVERIFY2(!errors.contains("XDG_RUNTIME_DIR"), qPrintable(errors));
    }

    // The preferences file always holds the address with a trailing slash, and the expected value
    // has none, so the slash is dropped along the way.
    void serverAddressFromThePreferencesFile_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("expected");
        QTest::newRow("preferences key") << QString() << QStringLiteral("https://clinic.test/api/app");
        QTest::newRow("environment wins") << QStringLiteral("https://env.test/api/app") << QStringLiteral("https://env.test/api/app");
    }

    void serverAddressFromThePreferencesFile()
    {
        // An installed app has no environment of ours: it reads the address from its preferences.
        QFETCH(QString, environment);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString file = dir.filePath("preferences.json");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The inner block closes the file, so its contents are on disk before the window reads
            // them.
            f.write(QJsonDocument(QJsonObject{{"server_base_url", "https://clinic.test/api/app/"}}).toJson());
        }
        const QByteArray savedPrefs = qgetenv("HALVENOR_PREFERENCES_FILE");
        const QByteArray savedUrl = qgetenv("HALVENOR_API_BASE_URL");
        qputenv("HALVENOR_PREFERENCES_FILE", file.toLocal8Bit());
        // In the first row the variable is set but empty, and the file's address is still
        // expected, so an empty value counts as absent.
        qputenv("HALVENOR_API_BASE_URL", environment.toLocal8Bit());
        // Clears any address left by an earlier case, so the value compared comes from this
        // window's start.
        ApiService::setBaseUrl(QString());
        {
            MainWindow window(QDir(TestEnv::binDir()).filePath("libApp.so"));
            QVERIFY2(window.awakeFromNib(), qPrintable(window.errorString()));
            // Read while the window is alive, right after awakeFromNib has resolved the address.
            QCOMPARE(ApiService::baseUrl(), expected);
        }
        ApiService::setBaseUrl(QString());
        qputenv("HALVENOR_PREFERENCES_FILE", savedPrefs);
        qputenv("HALVENOR_API_BASE_URL", savedUrl);
    }

    // A clinic's own CA is named where its server is; HALVENOR_CA_FILE still wins.
    void caCertificateFromThePreferencesFile_data()
    {
        QTest::addColumn<bool>("inPreferences");
        QTest::addColumn<bool>("strangerInEnvironment");
        QTest::addColumn<bool>("reached");
        QTest::newRow("ca_file beside the address") << true << false << true;
        QTest::newRow("no CA named") << false << false << false;
        QTest::newRow("the environment wins") << true << true << false;
    }

    void caCertificateFromThePreferencesFile()
    {
        QFETCH(bool, inPreferences);
        QFETCH(bool, strangerInEnvironment);
        QFETCH(bool, reached);
        // Two servers, each with its own CA file. The stranger gets no routes; only its CA file is
        // used, to be trusted in place of the right one.
        TestServer server(true);
        TestServer stranger(true);
        server.on("GET", "/init", TestServer::json(QJsonObject{{"status", "success"}}));
        QTemporaryDir dir;
        const QString file = dir.filePath("preferences.json");
        {
            QJsonObject prefs{{"server_base_url", server.baseUrl()}};
            if (inPreferences)
                prefs.insert("ca_file", server.caFile());
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QJsonDocument(prefs).toJson());
        }
        const QByteArray savedPrefs = qgetenv("HALVENOR_PREFERENCES_FILE");
        const QByteArray savedUrl = qgetenv("HALVENOR_API_BASE_URL");
        const QByteArray savedCa = qgetenv("HALVENOR_CA_FILE");
        qputenv("HALVENOR_PREFERENCES_FILE", file.toLocal8Bit());
        // Unset, not emptied, so the address can only come from the preferences file.
        qunsetenv("HALVENOR_API_BASE_URL");
        // An empty value in the rows without a stranger; the preferences then decide alone.
        qputenv("HALVENOR_CA_FILE", strangerInEnvironment ? stranger.caFile().toLocal8Bit() : QByteArray());
        ApiService::setBaseUrl(QString());
        {
            MainWindow window(QDir(TestEnv::binDir()).filePath("libApp.so"));
            QVERIFY2(window.awakeFromNib(), qPrintable(window.errorString()));
            QCOMPARE(ApiService::baseUrl(), server.baseUrl());
            // The GET runs through ApiService::guarded, named init and bounded at two minutes;
            // waitFor blocks until it ends.
            const ApiReply reply = QCoro::waitFor(ApiService::guarded<ApiReply>(
                "init", std::chrono::minutes(2), ApiReply{}, []() -> QCoro::Task<ApiReply> { co_return co_await ApiService::get("/init"); }));
            QCOMPARE(reply.status == 200, reached);
            // The server must see exactly one hit when reached and none otherwise, so a refused
            // certificate never gets to the handler.
            QCOMPARE(server.count("GET", "/init"), reached ? 1 : 0);
        }
        ApiService::setBaseUrl(QString());
        // Clears the CA the window installed, so later cases do not trust this server's
        // certificate.
        ApiService::setCaFile(QString());
        qputenv("HALVENOR_PREFERENCES_FILE", savedPrefs);
        qputenv("HALVENOR_API_BASE_URL", savedUrl);
        qputenv("HALVENOR_CA_FILE", savedCa);
    }

    void missingAppLibraryIsAClearError()
    {
        QProcess proc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // The variable points the program at a path with no library, to reach its load failure.
        env.insert("HALVENOR_APP_LIBRARY", "/nonexistent/libApp.so");
        proc.setProcessEnvironment(env);
        proc.start(QDir(TestEnv::binDir()).filePath("halvenor_app"));
        QVERIFY(proc.waitForFinished(10000));
        // A normal exit with code 1: the failure is reported and handled, not a crash.
        QCOMPARE(proc.exitStatus(), QProcess::NormalExit);
        QCOMPARE(proc.exitCode(), 1);
        QVERIFY(QString::fromLocal8Bit(proc.readAllStandardError()).contains("Could not load the app library"));
    }

    void libraryWithoutEntryIsAClearError()
    {
        // libengine.so loads but has no app entry.
        EngineViewController controller(QDir(TestEnv::binDir()).filePath("libengine.so"));
        // start() returns false because the library has no app entry; errorString() explains why.
        QVERIFY(!controller.start());
        QVERIFY(controller.errorString().contains("has no entry"));
    }
};

QTEST_MAIN(HostProgramTest)
#include "test_host_program.moc"
