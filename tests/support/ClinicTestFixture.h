/*
 * Builds the clinic state the tests run against. A ClinicFixture owns a local TestServer and an
 * ApiTestScope that points ApiService at it. It also owns a temporary folder holding the
 * preferences file and a tmp folder, plus a plugin registry with a play-counting audio player.
 * From these it makes a ClinicProvider through a PluginClinicHost, with a spy on its changed
 * signal. The Json helpers build the maps a test serves; serveRefresh, serveBranches and
 * serveLogin register them as replies before signIn or refresh drives the provider. The server and
 * the scope are declared first, so they are built first and destroyed after the provider.
 */
#pragma once
// (The doubles carry no Q_OBJECT: qobject_cast finds their bases' meta objects.)
// A clinic state wired to a local test server, real preferences in a temporary file, an
// audio player that counts plays and a temporary folder; plus builders for server replies.

#include "ApiTestSupport.h"
#include "PluginClinicHost.h"
#include "TestServer.h"
#include "engine/PluginRegistry.h"
#include "models/VisitHistory.h"
#include "platform/AudioPlayer.h"
#include "platform/DirectoryService.h"
#include "platform/PlatformPlugins.h"
#include "platform/PreferencesStore.h"
#include "providers/ClinicProvider.h"
#include "services/ApiService.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <memory>

// Records each path it is asked to play instead of playing it. A test reads plays() for the count
// and paths for which files were played, in order. stop does nothing.
class CountingAudioPlayer : public AudioPlayer
{
public:
    using AudioPlayer::AudioPlayer;
    void play(const QString &filePath) override { paths.append(filePath); }
    void stop() override {}
    int plays() const { return int(paths.size()); }
    QStringList paths;
};

// Answers the same folder for temporary, documents and downloads, so every file the code under
// test writes there lands inside the fixture's temporary folder.
class FolderDirectories : public DirectoryService
{
public:
    explicit FolderDirectories(QString folder) : dir(std::move(folder)) {}
    QString temporaryDirectory() const override { return dir; }
    QString documentsDirectory() const override { return dir; }
    QString downloadsDirectory() const override { return dir; }
    QString dir;
};

namespace Json {

// An id that parses as a nonzero number is sent as a JSON number, any other as a string. "12"
// becomes 12 and "abc" stays "abc"; "0" also stays the string "0", because toLongLong answers 0
// for it.
inline QJsonObject patient(const QString &id, const QString &name, const QString &mobile, double dues = 0)
{
    return QJsonObject{{"id", id.toLongLong() ? QJsonValue(id.toLongLong()) : QJsonValue(id)},
                       {"uhid", "U-" + id},
                       {"name", name},
                       {"age", 40},
                       {"gender", "Male"},
                       {"mobile", mobile},
                       {"address", "Somewhere"},
                       {"registeredOn", "2024-05-01 10:30:00"},
                       {"totalVisits", 2},
                       {"duesAmount", dues}};
}

// The id is always sent as a number; one that does not parse becomes 0.
inline QJsonObject appointment(const QString &id, const QString &token, const QJsonObject &patient,
                               const QString &status = "pending", bool emergency = false)
{
    return QJsonObject{{"id", id.toLongLong()},   {"tokenNumber", token},     {"patient", patient},
                       {"branchId", 1},           {"appointmentTime", "2024-05-01 10:30:00"},
                       {"status", status},        {"isEmergency", emergency}, {"doctorName", "Dr. A"}};
}

inline QJsonObject order(const QString &id, const QString &number, const QJsonObject &patient,
                         const QJsonArray &medicines = {}, double total = 300)
{
    return QJsonObject{{"id", id.toLongLong()}, {"prescriptionNumber", number}, {"patient", patient},
                       {"medicines", medicines}, {"totalAmount", total},       {"status", "pending"}};
}

inline QJsonObject medicine(const QString &name, int days, double price = 20)
{
    return QJsonObject{{"name", name}, {"potency", "30 CH"}, {"dose", "4 pills"}, {"days", days}, {"price", price}};
}

inline QJsonObject user(int id, const QString &role, const QJsonValue &branchId = 1)
{
    return QJsonObject{{"id", id},
                       {"name", "User " + QString::number(id)},
                       {"email", "user" + QString::number(id) + "@clinic.test"},
                       {"role", role},
                       {"branch_id", branchId}};
}

inline QJsonObject branch(int id, const QString &name)
{
    return QJsonObject{{"id", id}, {"name", name}, {"address", name + " Road"}};
}

// Wraps a value under key next to status "success", the shape of every refresh read and /init
// answer served here.
inline TestServer::Reply ok(const QString &key, const QJsonValue &value)
{
    return TestServer::json(QJsonObject{{"status", "success"}, {key, value}});
}

// A history entry as the reader makes it of the server's map (an empty visit when it does not read).
inline HistoryVisit visit(const QJsonObject &map)
{
    return HistoryVisit::fromJson(map).value_or(HistoryVisit{});
}

// Keeps one entry per map, in order. A map that does not read shows up as an empty visit in its
// place rather than being dropped.
inline QList<HistoryVisit> visits(const QList<QJsonObject> &maps)
{
    QList<HistoryVisit> out;
    for (const QJsonObject &map : maps)
        out.append(visit(map));
    return out;
}

} // namespace Json

// Everything one test needs. ApiService keeps its real time-outs (a loaded test machine must not
// turn a slow reply into a failure); a test of a time-out shortens them with shortTimeouts().
struct ClinicFixture {
    // The server is built before the scope, since it is declared first; the scope then reads the
    // server's base URL and CA file. refresh and popup are passed to the provider unchanged.
    explicit ClinicFixture(std::chrono::milliseconds refresh = std::chrono::hours(1),
                           std::chrono::milliseconds popup = std::chrono::seconds(4), double timeScale = 1.0,
                           TestServer::Connections connections = TestServer::Connections::OnePerRequest)
        : server(false, connections), scope(server, timeScale)
    {
        // Every plug-in is in the registry before the host is made from it.
        audio = std::make_shared<CountingAudioPlayer>();
        prefs = std::make_shared<JsonFilePreferencesStore>(dir.filePath("preferences.json"));
        tmp = std::make_shared<FolderDirectories>(dir.filePath("tmp"));
        // QTemporaryDir creates only its own root, so the tmp subfolder is made here.
        QDir().mkpath(tmp->dir);
        plugins.registerPlugin(PluginNames::audioPlayer, audio);
        plugins.registerPlugin(PluginNames::preferences, prefs);
        plugins.registerPlugin(PluginNames::directoryService, tmp);
        host = std::make_unique<PluginClinicHost>(&plugins);
        clinic = std::make_unique<ClinicProvider>(host.get(), refresh, popup);
        // The spy is made after the provider, and the destructor frees it before the provider.
        spy = std::make_unique<QSignalSpy>(clinic.get(), &ClinicProvider::changed);
    }
    ~ClinicFixture()
    {
        // The spy goes first, since it watches the provider.
        spy.reset();
        clinic.reset();
        // Let replies still in flight land on the freed provider's guards before the server goes.
        waitUntil([] { return false; }, 50);
    }

    // The five refresh reads, each answered from the given values.
    void serveRefresh(const QJsonArray &patients, const QJsonArray &queue = {}, const QJsonArray &orders = {},
                      const QJsonObject &stats = {}, const QJsonArray &users = {})
    {
        // Each path answers under its own key: users, stats, patients, appointments, orders. Stats
        // is an object and the rest are arrays; any left out are sent empty.
        server.on("GET", "/admin/users", Json::ok("users", users));
        server.on("GET", "/stats", Json::ok("stats", stats));
        server.on("GET", "/patients", Json::ok("patients", patients));
        server.on("GET", "/queue", Json::ok("appointments", queue));
        server.on("GET", "/orders", Json::ok("orders", orders));
    }
    void serveBranches(const QJsonArray &branches)
    {
        // Answers /init with the branch list only; the reply carries no user key.
        server.on("GET", "/init", Json::ok("branches", branches));
    }
    void serveLogin(const QJsonObject &user, const QString &token = "tok-1", const QByteArray &cookie = "sid=abc")
    {
        // The default cookie gives the header "sid=abc; Path=/; HttpOnly"; an empty cookie sends
        // no Set-Cookie at all.
        TestServer::Reply r = TestServer::json(QJsonObject{{"status", "success"}, {"user", user}, {"token", token}});
        if (!cookie.isEmpty())
            r.headers.append({"Set-Cookie", cookie + "; Path=/; HttpOnly"});
        server.on("POST", "/login", r);
    }

    // Serves the user as the login answer, then logs in with its email and "secret" on the given
    // tab. waitFor runs the event loop until the task ends and answers its result.
    bool signIn(const QJsonObject &user, const QString &tab)
    {
        serveLogin(user);
        return QCoro::waitFor(clinic->login(user.value("email").toString(), "secret", tab));
    }
    // Runs the event loop the same way until the provider's refresh task ends.
    void refresh() { QCoro::waitFor(clinic->refreshActiveData()); }
    // From here on every operation time-out is scaled (0.05: 4 s -> 200 ms).
    static void shortTimeouts(double scale = 0.05) { ApiService::setTimeScale(scale); }
    // Counts changed signals since construction or the last resetNotifies.
    int notifies() const { return int(spy->count()); }
    void resetNotifies() { spy->clear(); }

    TestServer server;
    ApiTestScope scope;
    // Declared before the registry and the provider, so the preferences file's folder is removed
    // only after everything using it is gone.
    QTemporaryDir dir;
    PluginRegistry plugins;
    std::shared_ptr<CountingAudioPlayer> audio;
    std::shared_ptr<JsonFilePreferencesStore> prefs;
    std::shared_ptr<FolderDirectories> tmp;
    std::unique_ptr<PluginClinicHost> host;
    std::unique_ptr<ClinicProvider> clinic;
    std::unique_ptr<QSignalSpy> spy;
};
