#pragma once
// What the dashboard and notification tests share: the app's root view against the local test
// server, the real clinic state signed in through it, and a few helpers to drive the screens.

#include "ClinicTestFixture.h"

#include "AppContext.h"
#include "SorvaneHubApp.h"
#include "toolkit/Animations.h"
#include "toolkit/Navigator.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/SnackBarHost.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QtTest>

#include <memory>

namespace DashTestKit {

struct App
{
    TestServer server;
    ApiTestScope scope;
    QTemporaryDir dir;
    PluginRegistry plugins;
    std::shared_ptr<CountingAudioPlayer> audio = std::make_shared<CountingAudioPlayer>();
    std::unique_ptr<SorvaneHubApp> root;

    explicit App(QSize size = QSize(1280, 800)) : scope(server, 1.0)
    {
        Animations::setInstant(true);
        auto prefs = std::make_shared<JsonFilePreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
        prefs->setValue(ClinicProvider::hasLaunchedBeforeKey, true);
        auto tmp = std::make_shared<FolderDirectories>(dir.filePath(QStringLiteral("tmp")));
        QDir().mkpath(tmp->dir);
        plugins.registerPlugin(PluginNames::preferences, prefs);
        plugins.registerPlugin(PluginNames::audioPlayer, audio);
        plugins.registerPlugin(PluginNames::directoryService, tmp);
        serveRefresh({});
        root = std::make_unique<SorvaneHubApp>(&plugins);
        root->resize(size);
        root->show();
        if (!QTest::qWaitForWindowExposed(root.get()))
            qWarning("the window was not exposed");
    }

    ~App()
    {
        root.reset();
        // Replies still in flight land on the freed state's guards before the server goes.
        waitUntil([] { return false; }, 50);
        Animations::setInstant(false);
    }

    AppContext *ctx() const { return root->context(); }
    ClinicProvider *clinic() const { return ctx()->clinic(); }
    Navigator *nav() const { return root->navigator(); }
    OverlayHost *overlays() const { return ctx()->overlays(); }
    SnackBarHost *snackBars() const { return ctx()->snackBars(); }

    void serveRefresh(const QJsonArray &patients, const QJsonArray &queue = {}, const QJsonObject &stats = {})
    {
        server.on("GET", "/admin/users", Json::ok("users", QJsonArray{}));
        server.on("GET", "/stats", Json::ok("stats", stats));
        server.on("GET", "/patients", Json::ok("patients", patients));
        server.on("GET", "/queue", Json::ok("appointments", queue));
        server.on("GET", "/orders", Json::ok("orders", QJsonArray{}));
    }

    bool signIn(const QString &role)
    {
        const QJsonObject user = Json::user(7, role);
        TestServer::Reply r = TestServer::json(QJsonObject{{"status", "success"}, {"user", user}, {"token", "tok-1"}});
        r.headers.append(std::make_pair(QByteArray("Set-Cookie"), QByteArray("sid=abc; Path=/; HttpOnly")));
        server.on("POST", "/login", r);
        return QCoro::waitFor(clinic()->login(user.value("email").toString(), QStringLiteral("secret"), role));
    }

    void refresh() { QCoro::waitFor(clinic()->refreshActiveData()); }

    // Puts page on top of the navigator and lets it lay itself out.
    template <typename T>
    T *push(T *page)
    {
        nav()->push(page);
        QCoreApplication::processEvents();
        return page;
    }
};

// Clicks through the window, so the click lands on whatever lies under the point.
inline void clickAt(QWidget *window, QPoint pos)
{
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, pos);
}

inline void clickWidget(QWidget *w, QPoint local = QPoint(-1, -1))
{
    const QPoint at = local == QPoint(-1, -1) ? w->rect().center() : local;
    clickAt(w->window(), w->mapTo(w->window(), at));
}

// Renders the window to $HALVENOR_SCREENSHOT_DIR/<name>.png, when set.
inline void screenshot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("HALVENOR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QTest::qWait(30);
    QCoreApplication::processEvents();
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Texts of the labels under w with the given object name, in creation order.
inline QStringList texts(QWidget *w, const QString &objectName)
{
    QStringList out;
    for (QLabel *l : w->findChildren<QLabel *>(objectName))
        out << l->text();
    return out;
}

} // namespace DashTestKit
