#pragma once
// The one window every screen test drives: the app's root view (theme, navigator, overlay and
// snack-bar hosts, context and shell) against a local test server, with preferences in a
// throw-away folder, credentials in memory and an audio player that only counts. It signs in
// as a role, opens pages by route, finds widgets, clicks and types like a user, and renders
// screenshots to $HALVENOR_SCREENSHOT_DIR when that is set.
//
//   ScreenHarness app;                            // own server, empty navigator
//   QVERIFY(app.signIn("doctor"));
//   QWidget *page = app.open(Route::Notifications);
//   app.click(Harness::find(page, "navBack"));
//   app.shots("notifications");                   // notifications-1280x800.png, -420x800.png

#include "ClinicTestFixture.h"

#include "AppContext.h"
#include "SorvaneHubApp.h"
#include "root/Routes.h"
#include "navigation/Shell.h"
#include "toolkit/Navigator.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/Animations.h"
#include "toolkit/SnackBarHost.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

namespace Harness {

// The staff account the account server knows (id 7, "staff@example.com").
QJsonObject user(const QString &role, const QString &name = QStringLiteral("Dr. Asha Verma"), const QJsonValue &branchId = 2);
QJsonArray twoBranches();

// A server that knows one account: /login answers it for the password "secret" (and refuses
// any other), /init confirms the session and lists the branches, the refresh reads are empty.
// It may outlive a harness, so one server can see several starts of the program.
struct AccountServer
{
    // With a certificate, it speaks TLS only (the harness trusts its CA).
    explicit AccountServer(std::optional<TestServer::Certificate> tls = std::nullopt);
    TestServer http;
    QJsonObject account = user(QStringLiteral("doctor"));
    QJsonArray branches = twoBranches();
    bool sessionValid = true;
    int initDelayMs = 0;
};

enum class Start {
    Empty,  // the root with nothing on its navigator: the test pushes or opens its page
    SignIn, // as the program starts: the sign-in screen, which tries the saved session first
};

struct Options
{
    Start start = Start::Empty;
    QSize size = QSize(1280, 800);
    double timeScale = 1.0;      // of every server time-out
    double snackTimeScale = 1.0; // of how long snack bars stay
    bool launchedBefore = true;  // false: the first launch clears what is saved
    std::optional<QJsonObject> savedUser; // a saved session, as an earlier run leaves it
};

// As the program starts: the sign-in screen, which first tries the saved session (if any).
inline Options asStarted(bool launchedBefore = true, std::optional<QJsonObject> savedUser = std::nullopt)
{
    return {.start = Start::SignIn, .launchedBefore = launchedBefore, .savedUser = std::move(savedUser)};
}

// Clicks at a point of the window, so the click lands on whatever lies there (a toast, a
// barrier) as a user's would.
void clickAt(QWidget *window, QPoint pos);
// Clicks the widget through its window, at its centre or at a point of its own.
void click(QWidget *w, QPoint local = QPoint(-1, -1));
// Types text into the widget as key presses (it takes focus first).
void type(QWidget *w, const QString &text);
// A wheel turn (delta in eighths of a degree; negative scrolls down) over a point of the
// window, offered to the widget there and then up its parents until one takes it, as the
// window system's own wheel events are.
void wheelAt(QWidget *window, QPoint pos, int delta = -120);
// The same over the widget's centre.
void wheel(QWidget *w, int delta = -120);

template <typename T = QAbstractButton>
T *find(QWidget *root, const QString &name)
{
    return root ? root->findChild<T *>(name) : nullptr;
}
// Texts of the labels under w with the given object name, in creation order.
QStringList texts(QWidget *w, const QString &objectName);
// Whether the widget is on screen (itself and all its parents visible).
inline bool shown(const QWidget *w) { return w && w->isVisible(); }
// The texts of the visible labels under w (what a user can read).
QStringList visibleTexts(QWidget *w);
// Where the frame drawn round w (its outermost pixels, 4 px in from each corner and half-way
// along each side) is not the colour border: empty when it runs round whole.
QString frameGap(QWidget *w, const QColor &border);

// Records a page can be opened with.
PatientPtr samplePatient();
AppointmentPtr sampleAppointment();
PrescriptionPtr samplePrescription();
// Every record a page may need.
RouteArgs sampleArgs();

} // namespace Harness

class ScreenHarness
{
public:
    explicit ScreenHarness(Harness::Options options = {});
    // Over an account server that outlives the harness (its TestServer is the one used).
    explicit ScreenHarness(Harness::AccountServer &accounts, Harness::Options options = {});
    ~ScreenHarness();
    ScreenHarness(const ScreenHarness &) = delete;
    ScreenHarness &operator=(const ScreenHarness &) = delete;

    // A new root over the same server and stores, as the next start of the program.
    void restart(Harness::Start start = Harness::Start::SignIn);

    AppContext *ctx() const { return root->context(); }
    ClinicProvider *clinic() const { return ctx()->clinic(); }
    Shell *shell() const { return ctx()->shell(); }
    Navigator *nav() const { return root->navigator(); }
    OverlayHost *overlays() const { return ctx()->overlays(); }
    SnackBarHost *snackBars() const { return ctx()->snackBars(); }
    QWidget *window() const { return root.get(); }
    QWidget *top() const { return nav()->top(); }
    template <typename T>
    T *topAs() const { return qobject_cast<T *>(top()); }

    // Server replies. The refresh reads are served empty from the start.
    void serveRefresh(const QJsonArray &patients, const QJsonArray &queue = {}, const QJsonArray &orders = {},
                      const QJsonObject &stats = {}, const QJsonArray &users = {});
    void serveBranches(const QJsonArray &branches);
    void serveLogin(const QJsonObject &user, const QString &token = QStringLiteral("tok-1"), const QByteArray &cookie = "sid=abc");

    // Signs in through the clinic state as the sign-in form would, on the given tab. Over an
    // account server: its account (an empty tab skips the role check); otherwise a user of
    // that role (id 7) is served first.
    bool signIn(const QString &role);
    bool signInAs(const QJsonObject &user, const QString &tab);
    void refresh();

    // Puts page on top and lets it lay itself out.
    template <typename T>
    T *push(T *page)
    {
        nav()->push(page);
        QCoreApplication::processEvents();
        return page;
    }
    // Opens a route through the shell, as the app's own buttons do.
    QWidget *open(Route route, const RouteArgs &args = {});
    void click(QWidget *w) { Harness::click(w); }

    // Renders the window at its current size (always: its layout settles) and saves it as
    // <dir>/<name>.png when a screenshot folder is set.
    void shot(const QString &name);
    // Renders the window at each size to <dir>/<name>-<w>x<h>.png, then restores its size.
    void shots(const QString &name, const QList<QSize> &sizes = {QSize(1280, 800), QSize(420, 800)});

    Harness::AccountServer *accounts = nullptr;
    std::unique_ptr<TestServer> ownServer;
    TestServer &server;
    ApiTestScope scope;
    QTemporaryDir dir;
    PluginRegistry plugins;
    std::shared_ptr<CountingAudioPlayer> audio;
    std::shared_ptr<JsonFilePreferencesStore> prefs;
    std::shared_ptr<FolderDirectories> tmp;
    std::unique_ptr<SorvaneHubApp> root;
    QStringList snackTexts; // every snack bar shown, in order
    QList<QColor> snackColors; // the background of each, as it was shown (it may be gone by now)

private:
    void setUp(const Harness::Options &options);
    void buildRoot(Harness::Start start);
    Harness::Options opts;
    bool wasInstant = false;
};
