/*
 * Drives the app's real screens against a local TestServer for tests, and provides fixtures, input
 * helpers and screenshots. The Harness functions build JSON and model fixtures, send clicks, keys
 * and wheel turns through the window, and inspect labels and painted edges. AccountServer answers
 * login and init from fields a test can change between requests. ScreenHarness owns a server or
 * borrows an AccountServer's, then fills preferences and plugins before it builds the root app. It
 * makes animations instant for its lifetime. Its sign-in and refresh start coroutines and spin the
 * event loop until they set a done flag or time out.
 */
#include "ScreenHarness.h"

#include "models/Appointment.h"
#include "models/Patient.h"
#include "models/Prescription.h"
#include "toolkit/Animations.h"

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QWheelEvent>

namespace Harness {

// The user always has id 7 and the email that AccountServer's sign-in uses. The branch id is taken
// as a JSON value, so a test can pass any JSON type.
QJsonObject user(const QString &role, const QString &name, const QJsonValue &branchId)
{
    return QJsonObject{{"id", 7}, {"name", name}, {"email", "staff@example.com"}, {"role", role}, {"branch_id", branchId}};
}

QJsonArray twoBranches()
{
    return QJsonArray{QJsonObject{{"id", 1}, {"name", "Fernwick Clinic"}, {"address", "12 Mill Road"}},
                      QJsonObject{{"id", 2}, {"name", "Harrowgate Wellness Centre"}, {"address", "4 Station Street"}}};
}

// Every request gets its own connection. The login and init handlers capture this and read
// account, branches, sessionValid and initDelayMs when each request arrives, so a test can change
// them between requests. The other routes give empty lists and fixed stats.
AccountServer::AccountServer(std::optional<TestServer::Certificate> tls) : http(tls, TestServer::Connections::OnePerRequest)
{
    http.on(QStringLiteral("POST"), QStringLiteral("/login"), [this](const TestServer::Request &r) {
        // Only the password "secret" signs in; any other password gets a 401 error body.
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
    http.on(QStringLiteral("GET"), QStringLiteral("/patients"), Json::ok("patients", QJsonArray{}));
    http.on(QStringLiteral("GET"), QStringLiteral("/queue"), Json::ok("appointments", QJsonArray{}));
    http.on(QStringLiteral("GET"), QStringLiteral("/orders"), Json::ok("orders", QJsonArray{}));
    http.on(QStringLiteral("GET"), QStringLiteral("/admin/users"), Json::ok("users", QJsonArray{}));
}

// pos is in window coordinates and goes through the window handle, so the click lands on whatever
// widget Qt finds there, as a real click would.
void clickAt(QWidget *window, QPoint pos)
{
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, pos);
}

void click(QWidget *w, QPoint local)
{
    QVERIFY2(w, "nothing to click");
    // The default point (-1, -1) means the widget's centre. A null widget fails the QVERIFY2
    // above, which returns from this function.
    const QPoint at = local == QPoint(-1, -1) ? w->rect().center() : local;
    clickAt(w->window(), w->mapTo(w->window(), at));
}

void type(QWidget *w, const QString &text)
{
    QVERIFY2(w, "nothing to type into");
    w->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(w, text);
}

void wheelAt(QWidget *window, QPoint pos, int delta)
{
    // Sends the wheel event to the innermost widget under pos, then to each parent in turn,
    // stopping when one accepts it or the window is reached. Each widget gets the position in its
    // own coordinates. delta is the vertical angle delta, where Qt counts 120 per usual wheel
    // notch.
    QWidget *target = window->childAt(pos);
    QVERIFY2(target, "nothing under the wheel");
    for (; target; target = target->parentWidget()) {
        QWheelEvent event(target->mapFrom(window, pos), window->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
        if (event.isAccepted() || target->isWindow())
            return;
    }
}

void wheel(QWidget *w, int delta)
{
    QVERIFY2(w, "nothing to turn the wheel over");
    wheelAt(w->window(), w->mapTo(w->window(), w->rect().center()), delta);
}

// Takes every label under w with that object name, hidden ones included, in findChildren order.
QStringList texts(QWidget *w, const QString &objectName)
{
    QStringList out;
    if (!w)
        return out;
    for (QLabel *l : w->findChildren<QLabel *>(objectName))
        out << l->text();
    return out;
}

QString frameGap(QWidget *w, const QColor &border)
{
    if (!w || w->width() < 10 || w->height() < 10)
        return QStringLiteral("no widget to look at");
    // Drawn over magenta, so what nothing paints stands out.
    QImage img(w->size(), QImage::Format_RGB32);
    img.fill(Qt::magenta);
    w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    const int r = w->width() - 1, b = w->height() - 1;
    const QList<QPoint> points{{4, 0}, {r / 2, 0}, {r - 4, 0}, {r, 4}, {r, b / 2}, {r, b - 4},
                               {r - 4, b}, {r / 2, b}, {4, b}, {0, b - 4}, {0, b / 2}, {0, 4}};
    QStringList gaps;
    for (const QPoint &p : points) {
        const QColor c = img.pixelColor(p);
        if (qAbs(c.red() - border.red()) > 12 || qAbs(c.green() - border.green()) > 12 || qAbs(c.blue() - border.blue()) > 12)
            gaps << QStringLiteral("(%1,%2) is %3").arg(p.x()).arg(p.y()).arg(c.name());
    }
    return gaps.join(QStringLiteral(", "));
}

QStringList visibleTexts(QWidget *w)
{
    QStringList out;
    if (!w)
        return out;
    // isVisible is true only when the label and all its ancestors are shown. Empty texts are left
    // out.
    for (QLabel *l : w->findChildren<QLabel *>())
        if (l->isVisible() && !l->text().isEmpty())
            out << l->text();
    return out;
}

// Fixed values. sampleAppointment and samplePrescription each call this, so each holds its own
// Patient object.
PatientPtr samplePatient()
{
    auto p = std::make_shared<Patient>();
    p->id = QStringLiteral("41");
    p->uhid = QStringLiteral("UH-0041");
    p->name = QStringLiteral("Meera Iyer");
    p->age = 34;
    p->gender = QStringLiteral("Female");
    p->mobile = QStringLiteral("9876543210");
    p->address = QStringLiteral("7 Lake View Road");
    return p;
}

AppointmentPtr sampleAppointment()
{
    auto a = std::make_shared<Appointment>();
    a->id = QStringLiteral("501");
    a->tokenNumber = QStringLiteral("104");
    a->patient = samplePatient();
    a->status = QStringLiteral("approved");
    a->doctorName = QStringLiteral("Dr. Asha Verma");
    return a;
}

PrescriptionPtr samplePrescription()
{
    auto p = std::make_shared<Prescription>();
    p->id = QStringLiteral("901");
    p->prescriptionNumber = QStringLiteral("RX-2024-0901");
    p->patient = samplePatient();
    p->doctorName = QStringLiteral("Dr. Asha Verma");
    return p;
}

RouteArgs sampleArgs()
{
    RouteArgs args;
    args.appointment = sampleAppointment();
    // args.patient is the appointment's own patient object, not a new one.
    args.patient = args.appointment->patient;
    args.prescription = samplePrescription();
    return args;
}

} // namespace Harness

using namespace Harness;

ScreenHarness::ScreenHarness(Options options)
    : ownServer(std::make_unique<TestServer>()), server(*ownServer), scope(server, options.timeScale)
{
    serveRefresh({});
    setUp(options);
}

// The AccountServer's routes are used as they stand; its constructor has already served the
// refresh routes.
ScreenHarness::ScreenHarness(AccountServer &accountServer, Options options)
    : accounts(&accountServer), server(accountServer.http), scope(server, options.timeScale)
{
    setUp(options);
}

void ScreenHarness::setUp(const Options &options)
{
    opts = options;
    // The previous animation setting is kept so the destructor can restore it.
    wasInstant = Animations::isInstant();
    Animations::setInstant(true);
    audio = std::make_shared<CountingAudioPlayer>();
    prefs = std::make_shared<JsonFilePreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
    tmp = std::make_shared<FolderDirectories>(dir.filePath(QStringLiteral("tmp")));
    QDir().mkpath(tmp->dir);
    // Preferences are written before the plugins are registered and the root is built, so the app
    // reads them at start.
    if (options.launchedBefore)
        prefs->setValue(ClinicProvider::hasLaunchedBeforeKey, true);
    if (options.savedUser) {
        prefs->setValue(ClinicProvider::userDataKey,
                        QString::fromUtf8(QJsonDocument(*options.savedUser).toJson(QJsonDocument::Compact)));
        prefs->setValue(ClinicProvider::currentRoleKey, options.savedUser->value("role").toString());
        // A saved user also sets the static cookie and token, so the app starts as if a session
        // already exists.
        ApiService::setCookie(QStringLiteral("ci_session=saved"));
        ApiService::setToken(QStringLiteral("tok-saved"));
    }
    plugins.registerPlugin(PluginNames::preferences, prefs);
    plugins.registerPlugin(PluginNames::audioPlayer, audio);
    plugins.registerPlugin(PluginNames::directoryService, tmp);
    buildRoot(options.start);
}

void ScreenHarness::buildRoot(Start start)
{
    // The pages go before the root that holds them; the state they observe is the context's.
    root.reset();
    root = std::make_unique<SorvaneHubApp>(&plugins, nullptr, start == Start::SignIn);
    // Each shown snack bar appends its text and background to snackTexts and snackColors. The
    // colour is invalid when no current bar exists.
    root->snackBars()->setTimeScale(opts.snackTimeScale);
    QObject::connect(root->snackBars(), &SnackBarHost::shown, root->snackBars(),
                     [this](const QString &text) {
                         snackTexts.append(text);
                         const SnackBar *bar = root->snackBars()->currentSnackBar();
                         snackColors.append(bar ? bar->background : QColor());
                     });
    root->resize(opts.size);
    root->show();
}

// The rebuilt root reuses the same plugins and preferences file, so anything the previous root
// saved is still there.
void ScreenHarness::restart(Start start) { buildRoot(start); }

ScreenHarness::~ScreenHarness()
{
    root.reset();
    // Replies still in flight land on the freed state's guards before the server goes.
    waitUntil([] { return false; }, 50);
    Animations::setInstant(wasInstant);
}

void ScreenHarness::serveRefresh(const QJsonArray &patients, const QJsonArray &queue, const QJsonArray &orders,
                                 const QJsonObject &stats, const QJsonArray &users)
{
    // Registers the five routes a refresh reads, each wrapped by Json::ok under its key.
    server.on("GET", "/admin/users", Json::ok("users", users));
    server.on("GET", "/stats", Json::ok("stats", stats));
    server.on("GET", "/patients", Json::ok("patients", patients));
    server.on("GET", "/queue", Json::ok("appointments", queue));
    server.on("GET", "/orders", Json::ok("orders", orders));
}

void ScreenHarness::serveBranches(const QJsonArray &branches) { server.on("GET", "/init", Json::ok("branches", branches)); }

void ScreenHarness::serveLogin(const QJsonObject &user, const QString &token, const QByteArray &cookie)
{
    TestServer::Reply r = TestServer::json(QJsonObject{{"status", "success"}, {"user", user}, {"token", token}});
    // An empty cookie sends no Set-Cookie header; otherwise Path and HttpOnly are appended.
    if (!cookie.isEmpty())
        r.headers.append({"Set-Cookie", cookie + "; Path=/; HttpOnly"});
    server.on("POST", "/login", r);
}

bool ScreenHarness::signIn(const QString &role)
{
    // With an AccountServer, signs in with the credentials it accepts. Otherwise a login reply for
    // user 7 is served and signInAs does the rest. Returns false on a failed login or when 10 s
    // pass first.
    if (accounts) {
        bool done = false, ok = false;
        [](ClinicProvider *c, QString tab, bool *d, bool *o) -> QCoro::Task<> {
            // Named arguments and a named task: GCC 12 destroys temporaries in a co_await twice.
            const QString email = QStringLiteral("staff@example.com");
            const QString password = QStringLiteral("secret");
            auto task = c->login(email, password, tab);
            *o = co_await std::move(task);
            *d = true;
        }(clinic(), role, &done, &ok);
        // The coroutine writes to done and ok through pointers, and the loop waits for done.
        return waitUntil([&] { return done; }, 10000) && ok;
    }
    return signInAs(Json::user(7, role), role);
}

bool ScreenHarness::signInAs(const QJsonObject &user, const QString &tab)
{
    // Serves a login reply for this user with serveLogin's default token and cookie, then logs in
    // with the user's own email.
    serveLogin(user);
    bool done = false, ok = false;
    [](ClinicProvider *c, QString email, QString tab, bool *d, bool *o) -> QCoro::Task<> {
        const QString password = QStringLiteral("secret");
        auto task = c->login(email, password, tab);
        *o = co_await std::move(task);
        *d = true;
    }(clinic(), user.value("email").toString(), tab, &done, &ok);
    return waitUntil([&] { return done; }, 10000) && ok;
}

void ScreenHarness::refresh()
{
    bool done = false;
    [](ClinicProvider *c, bool *d) -> QCoro::Task<> {
        auto task = c->refreshActiveData();
        co_await std::move(task);
        *d = true;
    }(clinic(), &done);
    // Fails the test when the refresh has not finished within 10 s.
    QVERIFY(waitUntil([&] { return done; }, 10000));
}

QWidget *ScreenHarness::open(Route route, const RouteArgs &args)
{
    QWidget *page = shell()->open(route, args);
    // One pass of the event loop lets the new page handle queued work before it is returned.
    QCoreApplication::processEvents();
    return page;
}

namespace {

QString screenshotDir()
{
    // Screenshots are written only when this variable is set; empty turns them off.
    return qEnvironmentVariable("HALVENOR_SCREENSHOT_DIR");
}

void save(QWidget *w, const QString &file)
{
    // Let pending layouts and the first paint of new pages settle.
    QTest::qWait(30);
    QCoreApplication::processEvents();
    const QImage image = w->grab().toImage();
    QVERIFY(!image.isNull());
    QVERIFY2(image.save(file), qPrintable(file));
}

} // namespace

void ScreenHarness::shot(const QString &name)
{
    // Rendered either way: a page that cannot paint fails here, and its layout is settled.
    QCoreApplication::processEvents();
    // The grab happens even without a screenshot directory, so a page that cannot paint fails the
    // test.
    const QImage image = root->grab().toImage();
    QVERIFY(!image.isNull());
    const QString dir = screenshotDir();
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    save(root.get(), QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Saves the root at each size as name-WxH.png, for example "home-390x844.png", then restores the
// previous size. Unlike shot, nothing is rendered when no directory is set.
void ScreenHarness::shots(const QString &name, const QList<QSize> &sizes)
{
    const QString dir = screenshotDir();
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    const QSize before = root->size();
    for (const QSize &s : sizes) {
        root->resize(s);
        save(root.get(), QDir(dir).filePath(QStringLiteral("%1-%2x%3.png").arg(name).arg(s.width()).arg(s.height())));
    }
    root->resize(before);
    QCoreApplication::processEvents();
}
