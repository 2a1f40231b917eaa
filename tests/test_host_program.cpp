#include "TestEnv.h"
#include "host/AppDelegate.h"
#include "host/MainWindow.h"
#include "engine/EngineViewController.h"
#include "AppContext.h"
#include "SorvaneHubApp.h"
#include "services/ApiService.h"
#include "services/MicrophonePermissionService.h"

#include <QCoroTask>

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

class HostProgramTest : public QObject
{
    Q_OBJECT
private slots:
    void windowLoadsAppAndKeepsItsFrame()
    {
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        AppDelegate delegate(app);
        QVERIFY(app->quitOnLastWindowClosed());

        MainWindow window(QDir(TestEnv::binDir()).filePath("libApp.so"));
        QVERIFY2(window.awakeFromNib(), qPrintable(window.errorString()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Sorvane Hub"));
        // The default frame, unless the screen is too small for it: then it fits the free area.
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(window.geometry().size(), MainWindow::defaultFrame().size().boundedTo(free.size()));
        QVERIFY(free.contains(MainWindow::fittedFrame()));
        QVERIFY(window.engineViewController()->rootView());
        QCOMPARE(window.engineViewController()->rootView()->objectName(), QStringLiteral("appRoot"));
        QCOMPARE(window.engineViewController()->pluginRegistry()->names().size(), 11);

        // The app reaches the host's permissions channel through its context.
        auto *root = qobject_cast<SorvaneHubApp *>(window.engineViewController()->rootView());
        QVERIFY(root);
        QVERIFY(root->context()->messenger());
        const QVariantMap details = QCoro::waitFor(root->context()->microphonePermissions()->checkDetailedPermissions());
        QVERIFY(details.contains("microphoneRaw") && details.contains("speechRaw"));

        // Closing the only window ends the event loop with status 0.
        QTimer::singleShot(50, &window, [&window] { window.close(); });
        QCOMPARE(app->exec(), 0);
    }

    void realProgramStaysUpWithItsWindow()
    {
        // The built program opens its window offscreen and keeps running until told to stop.
        // Started as from a bare shell with no runtime folder named: no warning about it.
        QProcess proc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("XDG_RUNTIME_DIR");
        proc.setProcessEnvironment(env);
        proc.start(QDir(TestEnv::binDir()).filePath("halvenor_app"));
        QVERIFY(proc.waitForStarted());
        QVERIFY(!proc.waitForFinished(1500)); // still running: the window is open
        proc.terminate();
        QVERIFY(proc.waitForFinished(30000));
        const QString errors = QString::fromLocal8Bit(proc.readAllStandardError());
        QVERIFY2(!errors.contains("XDG_RUNTIME_DIR"), qPrintable(errors));
    }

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
            f.write(QJsonDocument(QJsonObject{{"server_base_url", "https://clinic.test/api/app/"}}).toJson());
        }
        const QByteArray savedPrefs = qgetenv("HALVENOR_PREFERENCES_FILE");
        const QByteArray savedUrl = qgetenv("HALVENOR_API_BASE_URL");
        qputenv("HALVENOR_PREFERENCES_FILE", file.toLocal8Bit());
        qputenv("HALVENOR_API_BASE_URL", environment.toLocal8Bit());
        ApiService::setBaseUrl(QString());
        {
            MainWindow window(QDir(TestEnv::binDir()).filePath("libApp.so"));
            QVERIFY2(window.awakeFromNib(), qPrintable(window.errorString()));
            QCOMPARE(ApiService::baseUrl(), expected);
        }
        ApiService::setBaseUrl(QString());
        qputenv("HALVENOR_PREFERENCES_FILE", savedPrefs);
        qputenv("HALVENOR_API_BASE_URL", savedUrl);
    }

    void missingAppLibraryIsAClearError()
    {
        QProcess proc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HALVENOR_APP_LIBRARY", "/nonexistent/libApp.so");
        proc.setProcessEnvironment(env);
        proc.start(QDir(TestEnv::binDir()).filePath("halvenor_app"));
        QVERIFY(proc.waitForFinished(10000));
        QCOMPARE(proc.exitStatus(), QProcess::NormalExit);
        QCOMPARE(proc.exitCode(), 1);
        QVERIFY(QString::fromLocal8Bit(proc.readAllStandardError()).contains("Could not load the app library"));
    }

    void libraryWithoutEntryIsAClearError()
    {
        // libengine.so loads but has no app entry.
        EngineViewController controller(QDir(TestEnv::binDir()).filePath("libengine.so"));
        QVERIFY(!controller.start());
        QVERIFY(controller.errorString().contains("has no entry"));
    }
};

QTEST_MAIN(HostProgramTest)
#include "test_host_program.moc"
