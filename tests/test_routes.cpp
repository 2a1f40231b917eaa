// Every route for every role: it builds, shows its title and closes cleanly; the roles table;
// the shell's one sign-out path.

#include "DemoClinic.h"
#include "FitCheck.h"
#include "ScreenHarness.h"

#include "kit/RowList.h"
#include "services/CredentialStore.h"
#include "root/MainLayout.h"
#include "navigation/Roles.h"
#include "screens/auth/SplashScreen.h"

#include <QSignalSpy>

using namespace Harness;

namespace {

// What the user reads as the page's title: the bar's title, or the branch picker where the
// bar has none.
bool showsTitle(QWidget *page, const QString &title)
{
    if (title.isEmpty()) {
        const QList<QWidget *> pickers = page->findChildren<QWidget *>(QStringLiteral("branchPicker"));
        return std::any_of(pickers.begin(), pickers.end(), [](QWidget *w) { return w->isVisible(); });
    }
    return visibleTexts(page).contains(title);
}

// The pages a role reaches besides its home and its panel: the records its lists open.
QList<Route> pagesOf(const QString &role)
{
    QList<Route> out;
    for (const PanelItem &item : Roles::of(role).panel)
        if (item.route != Route::Home)
            out << item.route;
    static const QHash<QString, QList<Route>> opened{
        {QStringLiteral("doctor"), {Route::Consultation, Route::PrescriptionView, Route::PatientProfile, Route::Notifications}},
        {QStringLiteral("reception"), {Route::OutstandingDues, Route::PatientProfile, Route::Notifications}},
        {QStringLiteral("pharmacy"), {Route::PrescriptionView, Route::Notifications}},
        {QStringLiteral("admin"), {Route::WhatsappSettings, Route::Notifications}},
    };
    return out + opened.value(role);
}

// Texts cut on purpose: there is no room for them at that width (0: at either). A cut
// matches by its text, or by the widget it stands in when no text is given.
struct AllowedCut
{
    int width;
    QString text;
    QString where;
    QString reason;
};
const QList<AllowedCut> allowedCuts{
    {420, QStringLiteral("Notify Next Waiting Patient on WhatsApp"), {},
     QStringLiteral("a button's label takes one line, and the full-width button cannot hold it at 420 px")},
    {0, {}, QStringLiteral("QLineEditIconButton"), QStringLiteral("an icon in a search field names itself in its tooltip")},
    {420, {}, QStringLiteral("Kit::HoverButton#sidebar"), QStringLiteral("the doctor's rail shows icons, named in their tooltips")},
};

bool allowed(const FitCheck::Cut &cut, int width)
{
    return std::any_of(allowedCuts.begin(), allowedCuts.end(), [&](const AllowedCut &a) {
        return (a.width == 0 || a.width == width) && (a.text.isEmpty() ? cut.where.startsWith(a.where) : cut.text == a.text);
    });
}

} // namespace

class RoutesTest : public QObject
{
    Q_OBJECT

    DemoClinic demo;

    // The window at both widths: nothing cut, clipped or wrapped while its row has room.
    // Collects what it finds under the step's name.
    void checkFit(const QString &step, QStringList &found)
    {
        for (const QSize size : {QSize(1280, 800), QSize(420, 800)}) {
            FitCheck::resizeTo(demo.app->window(), size);
            if (demo.app->window()->width() != size.width()) {
                qWarning().noquote() << step << "cannot be" << size.width() << "px wide:" << FitCheck::leastWidthChain(demo.app->window());
                found << QStringLiteral("%1 is %2 px wide at %3").arg(step).arg(demo.app->window()->width()).arg(size.width());
            }
            QList<FitCheck::Cut> cuts = FitCheck::cutsWithRoom(demo.app->window());
            // The app's own words (titles, labels, buttons) are not cut even where the line is
            // short: they wrap, and only what the records hold (names, numbers) may be cut.
            for (const FitCheck::Cut &c : FitCheck::cuts(demo.app->window()))
                if (!c.text.isEmpty() && !c.shown.startsWith(QStringLiteral("(wraps")) && !demo.fromRecords(c.text)
                    && !std::any_of(cuts.begin(), cuts.end(), [&](const FitCheck::Cut &o) { return o.where == c.where && o.text == c.text; }))
                    cuts << c;
            cuts.removeIf([&](const FitCheck::Cut &c) { return allowed(c, size.width()); });
            for (const FitCheck::Cut &c : cuts) {
                qWarning().noquote() << step << size.width() << FitCheck::describe({c});
                found << QStringLiteral("%1 at %2 px: %3").arg(step).arg(size.width()).arg(c.text);
            }
            if (!qEnvironmentVariableIsEmpty("HALVENOR_SCREENSHOT_DIR"))
                demo.app->shot(QStringLiteral("fit-%1-%2").arg(step).arg(size.width()));
        }
    }

    // The sheets and dialogs a row's button opens, with the first row's record.
    void checkDialogs(const QString &step, QStringList &found)
    {
        static const QList<std::pair<QString, QString>> openers{{QStringLiteral("duesTable"), QStringLiteral("collect")},
                                                                {QStringLiteral("courierRows"), QStringLiteral("slip")}};
        for (const auto &[listName, action] : openers) {
            auto *list = find<Kit::RowList>(demo.app->window(), listName);
            if (!shown(list) || list->model()->rowCount() == 0)
                continue;
            list->pressAction(0, action);
            QVERIFY2(waitUntil([&] { return demo.app->overlays()->count() > 0; }, DemoClinic::patience), qPrintable(step + action));
            QVERIFY(demo.settled());
            checkFit(step + QLatin1Char('-') + action, found);
            demo.app->overlays()->closeTop();
            QVERIFY(waitUntil([&] { return demo.app->overlays()->count() == 0; }));
        }
    }

private slots:
    void cleanupTestCase()
    {
        if (demo.app)
            QVERIFY2(demo.stop(), "the demo server did not end cleanly");
    }

    // Every page of every role over the demo clinic (long names among its patients), at
    // 1280 and 420 px: no text is cut while its row has room for it.
    void noTextCutWithRoom_data()
    {
        QTest::addColumn<QString>("role");
        for (const char *role : {"doctor", "reception", "pharmacy", "courier", "admin"})
            QTest::newRow(role) << QString::fromLatin1(role);
    }
    void noTextCutWithRoom()
    {
        QFETCH(QString, role);
        if (!demo.app)
            QVERIFY2(demo.start({.snackTimeScale = 0.001}, true), "the demo server did not start");
        QVERIFY(demo.signInAs(role));
        demo.app->shell()->goHome();
        QVERIFY(demo.settled());
        QStringList found;
        checkFit(role + QStringLiteral("-home"), found);
        checkDialogs(role + QStringLiteral("-home"), found);
        // The doctor's sidebar pages, in the layout beside the sidebar.
        for (int i = 1; auto *item = find(demo.app->top(), QStringLiteral("sidebarPage%1").arg(i)); ++i) {
            item->click();
            QVERIFY(demo.settled());
            checkFit(role + QStringLiteral("-sidebar%1").arg(i), found);
        }
        for (const Route route : pagesOf(role)) {
            const QString name = role + QLatin1Char('-') + Routes::all().at(int(route)).name;
            QPointer<QWidget> page = demo.open(route);
            QVERIFY2(page, qPrintable(name));
            checkFit(name, found);
            checkDialogs(name, found);
            demo.app->nav()->pop();
        }
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 texts cut with room (listed above):\n").arg(found.size())
                                             + found.join(QLatin1Char('\n'))));
    }

    void everyRouteForEveryRole_data()
    {
        QTest::addColumn<QString>("role");
        for (const char *role : {"doctor", "reception", "pharmacy", "courier", "delivery", "admin", "nurse"})
            QTest::newRow(role) << QString::fromLatin1(role);
    }
    void everyRouteForEveryRole()
    {
        QFETCH(QString, role);
        ScreenHarness app;
        app.serveBranches(twoBranches());
        QVERIFY(app.signIn(role));
        app.shell()->goHome();
        QCoreApplication::processEvents();
        QWidget *home = app.top();
        const RouteArgs args = sampleArgs();

        const QList<RouteInfo> &table = Routes::all();
        for (qsizetype i = 0; i < table.size(); ++i) {
            const RouteInfo &line = table[i];
            QCOMPARE(int(line.route), int(i)); // the table follows the enumeration
            QPointer<QWidget> page = app.open(line.route, args);
            QVERIFY2(page, qPrintable(line.name));
            QCOMPARE(app.top(), page.data());
            QCOMPARE(page->objectName(), line.name);
            const QString title = Routes::title(line.route, role, args);
            QVERIFY2(showsTitle(page, title), qPrintable(line.name + QStringLiteral(": ") + title + QStringLiteral(" not in ")
                                                         + visibleTexts(page).join(QStringLiteral(" | "))));

            QVERIFY(app.nav()->pop());
            QCOMPARE(app.top(), home);
            QVERIFY2(waitUntil([&] { return page.isNull(); }, 2000), qPrintable(line.name + QStringLiteral(" was not freed")));
        }
        QCOMPARE(app.nav()->depth(), 1);
    }

    void titlesThatFollowTheRecordOrTheRole()
    {
        const RouteArgs args = sampleArgs();
        QCOMPARE(Routes::title(Route::PrescriptionView, QStringLiteral("doctor"), args), QStringLiteral("Prescription #RX-2024-0901"));
        QCOMPARE(Routes::title(Route::Dashboard, QStringLiteral("admin")), QStringLiteral("Admin Dashboard"));
        QCOMPARE(Routes::title(Route::Dashboard, QStringLiteral("reception")), QString());
        QCOMPARE(Routes::title(Route::Home, QStringLiteral("pharmacy")), QStringLiteral("Pharmacy Dashboard"));
        QCOMPARE(Routes::title(Route::Home, QStringLiteral("delivery")), QStringLiteral("Courier Dispatch Dashboard"));
        QCOMPARE(Routes::title(Route::Home, QStringLiteral("doctor")), QString());
    }

    // A page that cannot stand without its record is not opened at all.
    void aPageWithoutItsRecordIsNotOpened_data()
    {
        QTest::addColumn<int>("route");
        QTest::newRow("consultation") << int(Route::Consultation);
        QTest::newRow("patient profile") << int(Route::PatientProfile);
        QTest::newRow("prescription view") << int(Route::PrescriptionView);
    }
    void aPageWithoutItsRecordIsNotOpened()
    {
        QFETCH(int, route);
        ScreenHarness app;
        QVERIFY(app.signIn(QStringLiteral("doctor")));
        app.shell()->goHome();
        QWidget *home = app.top();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("needs a record")));
        QVERIFY(!app.open(Route(route), {}));
        QCOMPARE(app.top(), home);
        QCOMPARE(app.nav()->depth(), 1);
    }

    void rolesAreReadTrimmedAndInAnyCase_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("home");
        QTest::addColumn<int>("items");
        QTest::newRow("doctor") << "doctor" << "doctor" << int(Route::Dashboard) << 7;
        QTest::newRow("spaced capital") << " Reception " << "reception" << int(Route::Dashboard) << 4;
        QTest::newRow("pharmacy") << "PHARMACY" << "pharmacy" << int(Route::PharmacyOrders) << 7;
        QTest::newRow("delivery is the courier") << "delivery" << "courier" << int(Route::DeliveryDashboard) << 0;
        QTest::newRow("admin") << "admin" << "admin" << int(Route::Dashboard) << 6;
        QTest::newRow("any other role") << "nurse" << "" << int(Route::Dashboard) << 0;
        QTest::newRow("empty") << "" << "" << int(Route::Dashboard) << 0;
    }
    void rolesAreReadTrimmedAndInAnyCase()
    {
        QFETCH(QString, role);
        QFETCH(QString, key);
        QFETCH(int, home);
        QFETCH(int, items);
        const RoleInfo &info = Roles::of(role);
        QCOMPARE(info.key, key);
        QCOMPARE(int(info.home), home);
        QCOMPARE(info.panel.size(), items);
        // Every panel starts at the role's home.
        if (items > 0)
            QCOMPARE(int(info.panel.first().route), int(Route::Home));
    }

    // Asked twice, with the panel that asked closed meanwhile: one sign-out, and the sign-in
    // form as the only page. A slow keyring does not hold it: it ends at once.
    void signOutRunsOnceAndReachesTheForm()
    {
        ScreenHarness app;
        QVERIFY(app.signIn(QStringLiteral("admin")));
        app.shell()->goHome();
        app.open(Route::ManageBranches);
        // A store whose every step takes a while. It lives to the end of the program: its late
        // steps still land on it.
        ApiService::setCredentialStore(new MemoryCredentialStore(40, qApp));
        QSignalSpy opened(app.shell(), &Shell::opened);

        app.shell()->signOut();
        QVERIFY(!app.shell()->isSigningOut());
        QVERIFY(app.topAs<SplashScreen>() != nullptr);
        app.shell()->signOut(); // a second press on its way: the form stays as it is

        QVERIFY(waitUntil([&] { return app.topAs<SplashScreen>() != nullptr; }));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(app.nav()->depth(), 1);
        QVERIFY(app.topAs<SplashScreen>()->skipAutoLogin());
        QVERIFY(!app.clinic()->currentUser());
        QVERIFY(!app.shell()->isSigningOut());
    }

    // The back arrow of a page shown alone goes to the role's home, not to a dead end.
    void backFromAPageShownAloneGoesHome()
    {
        ScreenHarness app;
        QVERIFY(app.signIn(QStringLiteral("pharmacy")));
        app.nav()->pushAndRemoveAll(Routes::build(Route::DispensedToday, app.ctx()));
        app.shell()->back();
        QVERIFY(app.topAs<MainLayout>());
        QCOMPARE(app.nav()->depth(), 1);
        QCOMPARE(app.topAs<MainLayout>()->bodyRole(), QStringLiteral("pharmacy"));
    }
};

QTEST_MAIN(RoutesTest)
#include "test_routes.moc"
