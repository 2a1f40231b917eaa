#pragma once
// What the shell's widget tests share: the app's root view against the local test server,
// with preferences in a throw-away file and the credentials in memory.

#include "AppContext.h"
#include "SorvaneHubApp.h"
#include "engine/PluginRegistry.h"
#include "platform/PlatformPlugins.h"
#include "platform/PreferencesStore.h"
#include "providers/ClinicProvider.h"
#include "services/ApiService.h"
#include "toolkit/Animations.h"
#include "toolkit/Navigator.h"

#include "ApiTestSupport.h"
#include "TestServer.h"

#include <QAbstractButton>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace ShellTestKit {

inline QJsonObject user(const QString &role, const QString &name = QStringLiteral("Dr. Asha Verma"), const QJsonValue &branchId = 2)
{
    return QJsonObject{{"id", 7}, {"name", name}, {"email", "staff@example.com"}, {"role", role}, {"branch_id", branchId}};
}

inline QJsonArray twoBranches()
{
    return QJsonArray{QJsonObject{{"id", 1}, {"name", "Fernwick Clinic"}, {"address", "12 Mill Road"}},
                      QJsonObject{{"id", 2}, {"name", "Harrowgate Wellness Centre"}, {"address", "4 Station Street"}}};
}

// A server that knows one account: /login answers it (or refuses other passwords),
// /init confirms the session and lists the branches, the refresh reads are empty.
struct Server
{
    TestServer http;
    QJsonObject account = user(QStringLiteral("doctor"));
    QJsonArray branches = twoBranches();
    bool sessionValid = true;
    int initDelayMs = 0;

    Server()
    {
        http.on(QStringLiteral("POST"), QStringLiteral("/login"), [this](const TestServer::Request &r) {
            if (r.form.value(QStringLiteral("password")) != QLatin1String("secret"))
                return TestServer::json(QJsonObject{{"status", "error"}, {"message", "Invalid email or password"}}, 401);
            TestServer::Reply reply = TestServer::json(QJsonObject{{"status", "success"}, {"token", "tok-1"}, {"user", account}});
            reply.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "ci_session=abc123; Path=/; HttpOnly"));
            return reply;
        });
        http.on(QStringLiteral("GET"), QStringLiteral("/init"), [this](const TestServer::Request &) {
            TestServer::Reply reply = sessionValid
                ? TestServer::json(QJsonObject{{"status", "success"}, {"user", account}, {"branches", branches}})
                : TestServer::json(QJsonObject{{"status", "error"}, {"message", "Session expired"}}, 401);
            reply.delayMs = initDelayMs;
            return reply;
        });
        http.on(QStringLiteral("GET"), QStringLiteral("/stats"),
                TestServer::json(QJsonObject{{"status", "success"}, {"stats", QJsonObject{{"total_patients", 3}}}}));
        http.on(QStringLiteral("GET"), QStringLiteral("/patients"),
                TestServer::json(QJsonObject{{"status", "success"}, {"patients", QJsonArray{}}}));
        http.on(QStringLiteral("GET"), QStringLiteral("/queue"),
                TestServer::json(QJsonObject{{"status", "success"}, {"appointments", QJsonArray{}}}));
        http.on(QStringLiteral("GET"), QStringLiteral("/orders"),
                TestServer::json(QJsonObject{{"status", "success"}, {"orders", QJsonArray{}}}));
        http.on(QStringLiteral("GET"), QStringLiteral("/admin/users"),
                TestServer::json(QJsonObject{{"status", "success"}, {"users", QJsonArray{}}}));
    }
};

// The root view with its own preferences file. Time-outs run at 0.3 of their length: short,
// yet with room for a loaded sanitizer run. `launchedBefore` skips the first-launch clearing;
// `savedUser` leaves a saved session behind, as an earlier run would.
struct App
{
    Server &server;
    ApiTestScope scope;
    QTemporaryDir dir;
    PluginRegistry plugins;
    JsonFilePreferencesStore *prefs = nullptr;
    std::unique_ptr<SorvaneHubApp> root;

    explicit App(Server &s, bool launchedBefore = true, std::optional<QJsonObject> savedUser = std::nullopt)
        : server(s), scope(s.http, 0.3)
    {
        Animations::setInstant(true);
        auto store = std::make_shared<JsonFilePreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
        prefs = store.get();
        if (launchedBefore)
            prefs->setValue(ClinicProvider::hasLaunchedBeforeKey, true);
        if (savedUser) {
            prefs->setValue(ClinicProvider::userDataKey, QString::fromUtf8(QJsonDocument(*savedUser).toJson(QJsonDocument::Compact)));
            prefs->setValue(ClinicProvider::currentRoleKey, savedUser->value("role").toString());
            ApiService::setCookie(QStringLiteral("ci_session=saved"));
            ApiService::setToken(QStringLiteral("tok-saved"));
        }
        plugins.registerPlugin(PluginNames::preferences, store);
        root = std::make_unique<SorvaneHubApp>(&plugins);
        root->resize(1280, 800);
        root->show();
    }

    ~App()
    {
        root.reset();
        Animations::setInstant(false);
    }

    AppContext *ctx() const { return root->context(); }
    ClinicProvider *clinic() const { return ctx()->clinic(); }
    Navigator *nav() const { return root->navigator(); }
    QWidget *top() const { return nav()->top(); }
    template <typename T>
    T *topAs() const { return qobject_cast<T *>(top()); }

    // Signs the server's account in through the provider on the given tab (empty: any role).
    bool signIn(const QString &tab)
    {
        bool done = false, ok = false;
        [](ClinicProvider *c, QString r, bool *d, bool *o) -> QCoro::Task<> {
            // Named arguments and a named task: GCC 12 destroys temporaries in a co_await twice.
            const QString email = QStringLiteral("staff@example.com");
            const QString password = QStringLiteral("secret");
            auto task = c->login(email, password, r);
            *o = co_await std::move(task);
            *d = true;
        }(clinic(), tab, &done, &ok);
        if (!waitUntil([&] { return done; }, 10000) || !ok)
            return false;
        return true;
    }
};

// Renders a widget at each size to $HALVENOR_SCREENSHOT_DIR/<name>-<w>x<h>.png, when set.
inline void screenshot(QWidget *w, const QString &name, const QList<QSize> &sizes = {QSize(1280, 800), QSize(420, 800)})
{
    const QString dir = qEnvironmentVariable("HALVENOR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    const QSize before = w->size();
    for (const QSize &s : sizes) {
        w->resize(s);
        QTest::qWait(30);
        QCoreApplication::processEvents();
        w->grab().save(QDir(dir).filePath(QStringLiteral("%1-%2x%3.png").arg(name).arg(s.width()).arg(s.height())));
    }
    w->resize(before);
    QCoreApplication::processEvents();
}

template <typename T = QAbstractButton>
T *find(QWidget *root, const QString &name)
{
    return root ? root->findChild<T *>(name) : nullptr;
}

// Whether the widget is shown on screen (itself and all its parents visible).
inline bool shown(const QWidget *w) { return w && w->isVisible(); }

} // namespace ShellTestKit
