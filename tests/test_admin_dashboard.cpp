// The admin dashboard with the real clinic state against the local test server, its donut
// painter, and the selector that puts both role dashboards in place.

#include "ScreenHarness.h"

#include "kit/Kit.h"

#include "AppContext.h"
#include "screens/home/AdminDashboard.h"
#include "screens/home/DashboardScreen.h"
#include "screens/home/ReceptionDashboard.h"
#include "theme/AppTheme.h"
#include "toolkit/Animations.h"
#include "toolkit/Navigator.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/SnackBarHost.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtMath>
#include <QtTest>

namespace {

// Builds one staff entry for the users list. Passing QJsonValue::Undefined for role or status
// leaves that key out, so a row can test a missing field apart from a null one.
QJsonObject staffUser(int id, const QJsonValue &role, const QJsonValue &status)
{
    QJsonObject u{{"id", id}, {"name", "User " + QString::number(id)}};
    if (!role.isUndefined())
        u["role"] = role;
    if (!status.isUndefined())
        u["status"] = status;
    return u;
}

// The colour on the ring at a clock angle (0 at twelve, clockwise, in degrees).
QRgb ringAt(const QImage &image, qreal clockDegrees)
{
    const qreal w = image.width();
    // The sample radius is 12 px in from half the image width, so on the 160 px image it is 68 px.
    const qreal r = w / 2 - 12;
    // Subtracting 90 turns the clock angle into Qt's angle, where 0 is three o'clock and angles
    // run clockwise because y grows downward. For 90 degrees (three o'clock) a is 0, so on a 160
    // px image the point is (148, 80).
    const qreal a = qDegreesToRadians(clockDegrees - 90);
    const QPoint p(qRound(w / 2 + r * qCos(a)), qRound(image.height() / 2.0 + r * qSin(a)));
    // Forces full alpha so the colour returned is opaque, whatever the painter blended at that
    // pixel.
    return image.pixel(p) | 0xFF000000u;
}

// Paints one donut on a white 160 x 160 image, so any pixel the painter leaves alone reads
// 0xFFFFFFFF in the checks below.
QImage paintDonut(double cash, double online)
{
    QImage image(160, 160, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    DonutChartPainter(cash, online).paint(p, image.size());
    // The painter is ended before the image is returned, so all painting is finished and the image
    // is no longer held by an active painter.
    p.end();
    return image;
}

// An admin signed in with a window around the page.
struct Office : ScreenHarness
{
    explicit Office(QSize size = QSize(1280, 800))
        // Generous time-outs: nothing here waits for one, and sanitizer builds are slow.
        : ScreenHarness({.size = size, .snackTimeScale = 0.001})
    {
    }

    // Signs in with the given role, serving these figures, and shows page (the dashboard).
    void signIn(const QString &role, const QJsonObject &stats, const QJsonArray &users = {},
                const QJsonArray &branches = {Json::branch(1, "Fernwick Clinic"), Json::branch(2, "Harrow Road")},
                const QJsonArray &patients = {})
    {
        // The branch list and the refresh answers are stubbed before the login, so they are in
        // place whenever the sign-in reads them. The stats and users feed the dashboard's figures.
        serveBranches(branches);
        serveRefresh(patients, {}, {}, stats, users);
        serveLogin(Json::user(9, role));
        // QVERIFY inside this void helper returns only from signIn. The failure is still recorded
        // against the running test.
        QVERIFY(QCoro::waitFor(ctx()->clinic()->login("user9@clinic.test", "secret", role)));
    }
    AdminDashboardView *openAdmin()
    {
        // Pushing makes the view the top page. processEvents then lets queued layout and show
        // events run before the caller reads any label.
        auto *v = new AdminDashboardView(ctx());
        nav()->push(v);
        QApplication::processEvents();
        return v;
    }
    QString value(QWidget *view, const QString &cardLabel) const
    {
        // Cards are found by object name and told apart by accessible name, so cardLabel must
        // match that text exactly, e.g. "TOTAL DOCTORS".
        for (QWidget *card : view->findChildren<QWidget *>("statCard")) {
            if (card->accessibleName() == cardLabel)
                return card->findChild<QLabel *>("statValue")->text();
        }
        // A missing card yields a visible text, so the comparison fails with a readable value.
        return QStringLiteral("<no card>");
    }

    // Alias, so the tests read the snack bar texts as office.messages.
    QStringList &messages = snackTexts;
};

// Takes the painter's own colour constants, so the expected colours follow any change to its
// palette.
constexpr QRgb blue = DonutChartPainter::cashColor;
constexpr QRgb green = DonutChartPainter::onlineColor;

} // namespace

class AdminDashboardTest : public QObject
{
    Q_OBJECT
private slots:
    // Animations finish at once, so pushes, pops and snack bars settle inside the waits below
    // instead of running on timers.
    void initTestCase() { Animations::setInstant(true); }

    void donut_data()
    {
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("online");
        // Colours at 1, 3, 5, 7, 9 and 11 o'clock.
        QTest::addColumn<QList<QRgb>>("colours");
        // With nothing collected the ring is still split evenly: blue on the right half (1, 3 and
        // 5 o'clock) and green on the left (7, 9.5 and 11).
        QTest::newRow("nothing") << 0.0 << 0.0 << QList<QRgb>{blue, blue, blue, green, green, green};
        QTest::newRow("cash only") << 500.0 << 0.0 << QList<QRgb>{blue, blue, blue, blue, blue, blue};
        QTest::newRow("online only") << 0.0 << 500.0 << QList<QRgb>{green, green, green, green, green, green};
        // Blue from twelve to nine o'clock, green from nine back to twelve.
        QTest::newRow("300 and 100") << 300.0 << 100.0 << QList<QRgb>{blue, blue, blue, blue, green, green};
    }
    void donut()
    {
        QFETCH(double, cash);
        QFETCH(double, online);
        QFETCH(QList<QRgb>, colours);
        const QImage image = paintDonut(cash, online);
        // Hours are turned into degrees at 30 per hour. For 300 and 100, cash is 300 of 400, so
        // blue ends at 270 degrees, which is nine o'clock exactly. Sampling at 9.5 keeps the point
        // off that boundary.
        const qreal hours[] = {1, 3, 5, 7, 9.5, 11};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(QColor(ringAt(image, hours[i] * 30)).name(), QColor(colours[i]).name());
        // The ring is 24 px wide: nothing painted in the middle or outside it.
        QCOMPARE(image.pixel(80, 80), 0xFFFFFFFFu);
        // The corner at (3, 3) lies outside the ring for every row.
        QCOMPARE(image.pixel(3, 3), 0xFFFFFFFFu);
        // 80 + 68 is where ringAt samples three o'clock. Eleven pixels further in is still on the
        // ring, so it must carry the three o'clock colour, colours[1].
        QCOMPARE(QColor(image.pixel(80 + 68 - 11, 80)).name(), QColor(colours[1]).name());
    }

    void figures_data()
    {
        QTest::addColumn<QJsonArray>("users");
        QTest::addColumn<int>("doctors");
        // Without a staff list the doctor card reads 0 rather than going missing.
        QTest::newRow("no staff list") << QJsonArray() << 0;
        // Seven users mix role and status casing, a trailing space in a role, a missing status,
        // another role and a null role. Only two of them count as doctors.
        QTest::newRow("cases and statuses")
            << QJsonArray{staffUser(1, "doctor", "active"), staffUser(2, "DOCTOR", "Active"), staffUser(3, "doctor", "inactive"),
                          staffUser(4, "doctor ", "active"), staffUser(5, "doctor", QJsonValue::Undefined),
                          staffUser(6, "reception", "active"), staffUser(7, QJsonValue::Null, "active")}
            << 2;
    }
    void figures()
    {
        QFETCH(QJsonArray, users);
        QFETCH(int, doctors);
        Office office;
        // One branch and two held patients, while the stats say total_patients is 0.
        office.signIn("admin", QJsonObject{{"todays_visits", 7}, {"total_patients", 0}}, users, {Json::branch(1, "A")},
                      {Json::patient("1", "P1", "9000000001"), Json::patient("2", "P2", "9000000002")});
        AdminDashboardView *view = office.openAdmin();
        QCOMPARE(office.value(view, "TOTAL DOCTORS"), QString::number(doctors));
        QCOMPARE(office.value(view, "TOTAL BRANCHES"), QString("1"));
        // No server total yet: the patients held stand in.
        QCOMPARE(office.value(view, "TOTAL PATIENTS"), QString("2"));
        QCOMPARE(office.value(view, "TODAY'S VISITS"), QString("7"));

        // This refresh carries a server total, which replaces the held-patients count on the same
        // open view.
        office.serveRefresh({}, {}, {}, QJsonObject{{"total_patients", 12345}}, users);
        // waitFor drives the event loop until the refresh completes, so the card has been updated
        // before it is read.
        QCoro::waitFor(office.ctx()->clinic()->refreshActiveData());
        QCOMPARE(office.value(view, "TOTAL PATIENTS"), QString("12345"));
    }

    void collection_data()
    {
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("online");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("cashText");
        QTest::addColumn<QString>("onlineText");
        QTest::newRow("nothing") << 0.0 << 0.0 << "₹0.00" << "₹0.00" << "₹0.00";
        QTest::newRow("cash only") << 300.0 << 0.0 << "₹300.00" << "₹300.00" << "₹0.00";
        QTest::newRow("online only") << 0.0 << 100.0 << "₹100.00" << "₹0.00" << "₹100.00";
        QTest::newRow("300 and 100") << 300.0 << 100.0 << "₹400.00" << "₹300.00" << "₹100.00";
        // 99,999.50 plus 0.50 makes exactly 1,00,000.00, which shows the lakh digit grouping in
        // the total.
        QTest::newRow("one lakh") << 99999.5 << 0.5 << "₹1,00,000.00" << "₹99,999.50" << "₹0.50";
    }
    void collection()
    {
        QFETCH(double, cash);
        QFETCH(double, online);
        QFETCH(QString, total);
        QFETCH(QString, cashText);
        QFETCH(QString, onlineText);
        Office office;
        // These stats belong to the active branch only. Its three visits appear in the branch row
        // checked below.
        office.signIn("admin", QJsonObject{{"cash_collection", cash}, {"online_collection", online}, {"todays_visits", 3}});
        AdminDashboardView *view = office.openAdmin();
        QCOMPARE(office.value(view, "TODAY'S COLLECTION"), total);
        QCOMPARE(view->findChild<QLabel *>("donutTotal")->text(), total);
        QCOMPARE(view->findChild<QLabel *>("legendCash")->text(), cashText);
        QCOMPARE(view->findChild<QLabel *>("legendOnline")->text(), onlineText);
        // The chart holds the raw amounts it was given, compared here exactly as doubles.
        auto *chart = view->findChild<AdminDonutChart *>();
        QCOMPARE(chart->cash(), cash);
        QCOMPARE(chart->online(), online);

        // Only the active branch carries figures; every branch reads "Active".
        QStringList rows;
        for (QWidget *row : view->findChildren<QWidget *>("branchRow")) {
            // Rows hidden inside the view are skipped, so only the branch rows on show are
            // compared.
            if (!row->isVisibleTo(view))
                continue;
            QStringList cells;
            // Labels are collected before pills, so each joined row reads
            // name|visits|collection|status.
            for (QLabel *l : row->findChildren<QLabel *>())
                cells << l->text();
            for (Kit::Pill *pill : row->findChildren<Kit::Pill *>())
                cells << pill->text();
            rows << cells.join('|');
        }
        QCOMPARE(rows, QStringList({"Fernwick Clinic|3|" + total + "|Active", "Harrow Road|0|₹0.00|Active"}));
    }

    void branchSwitchMovesTheFigures()
    {
        Office office;
        office.signIn("admin", QJsonObject{{"todays_visits", 4}, {"cash_collection", 50}});
        AdminDashboardView *view = office.openAdmin();
        ClinicProvider *clinic = office.ctx()->clinic();
        // The new stats are stubbed before the switch, so the refresh the switch starts picks up 9
        // visits and 70 in cash.
        office.serveRefresh({}, {}, {}, QJsonObject{{"todays_visits", 9}, {"cash_collection", 70}});
        clinic->switchBranch(clinic->branches().at(1));
        // Waits for the second row's visits label (label index 1) to read 9. Label index 2 is that
        // row's collection.
        QVERIFY(waitUntil([&] {
            const auto rows = view->findChildren<QWidget *>("branchRow");
            return rows.size() == 2 && rows[1]->findChildren<QLabel *>()[1]->text() == "9";
        }));
        const auto rows = view->findChildren<QWidget *>("branchRow");
        QCOMPARE(rows[0]->findChildren<QLabel *>()[1]->text(), QString("0"));
        QCOMPARE(rows[1]->findChildren<QLabel *>()[2]->text(), QString("₹70.00"));

        // No branch of the list is the active one: every row shows zero.
        clinic->switchBranch(std::make_shared<Branch>(Branch{"77", "Gone", "Nowhere"}));
        // Branch 77 matches none of the listed rows, so every visits label must fall back to 0.
        QVERIFY(waitUntil([&] {
            for (QWidget *row : view->findChildren<QWidget *>("branchRow")) {
                if (row->findChildren<QLabel *>()[1]->text() != "0")
                    return false;
            }
            return true;
        }));
        // The collection of the row that was active before also returns to zero.
        QCOMPARE(view->findChildren<QWidget *>("branchRow")[1]->findChildren<QLabel *>()[2]->text(), QString("₹0.00"));
    }

    void linksAndViewAll()
    {
        Office office;
        office.signIn("admin", {});
        AdminDashboardView *view = office.openAdmin();
        QTest::mouseClick(view->findChild<QPushButton *>("viewAllBranches"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return office.messages.contains("Branch details is coming soon!"); }));
        // The snack bar is all "View all" does: the navigator still holds only the dashboard.
        QCOMPARE(office.nav()->depth(), 1);

        const QList<QWidget *> links = view->findChildren<QWidget *>("quickLink");
        QStringList labels;
        for (QWidget *l : links)
            labels << l->accessibleName();
        QCOMPARE(labels, QStringList({"Manage Staff & Doctors", "Manage Branches", "Manage Symptoms", "Daily Closing & Reports"}));
        const QStringList screens{"ManageStaffScreen", "ManageBranchesScreen", "ManageSymptomsScreen", "DailyClosingReportsScreen"};
        // The master pages reload their lists once shown (the closing reports page has none).
        const QList<QStringList> reloads{{"/admin/users", "/admin/branches"}, {"/admin/branches"}, {"/admin/symptoms"}, {}};
        // Each quick link below is expected to push its page and raise the GET counts listed for
        // it in reloads.
        TestServer &server = office.server;
        // A doctor added elsewhere shows in the count once the staff page has reloaded the list.
        QCOMPARE(office.value(view, "TOTAL DOCTORS"), QString("0"));
        // From here the staff read returns one active doctor, so reloading the staff page changes
        // the dashboard's count.
        server.on("GET", "/admin/users", Json::ok("users", QJsonArray{staffUser(1, "doctor", "active")}));
        for (int i = 0; i < links.size(); ++i) {
            // Counts are taken just before each click, so a reload is recognised by a rise,
            // however many reads earlier steps made.
            QMap<QString, int> before;
            for (const QString &path : reloads[i])
                before[path] = server.count("GET", path);
            QTest::mouseClick(links[i], Qt::LeftButton);
            // Each link pushes exactly one page on top of the dashboard, named after its screen.
            QCOMPARE(office.nav()->depth(), 2);
            QCOMPARE(office.nav()->top()->objectName(), screens[i]);
            for (const QString &path : reloads[i])
                QVERIFY2(waitUntil([&] { return server.count("GET", path) > before[path]; }), qPrintable(path));
            // Pops back and waits until the dashboard is on top again before the next link is
            // clicked.
            office.nav()->pop();
            QVERIFY(waitUntil([&] { return office.nav()->top() == view; }));
            // Only once the staff page (i == 0) has reloaded /admin/users does the doctor count
            // move from 0 to 1.
            if (i == 0)
                QVERIFY(waitUntil([&] { return office.value(view, "TOTAL DOCTORS") == "1"; }));
        }
    }

    void selectorPicksTheRoleDashboards_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("view");
        QTest::newRow("reception") << "reception" << "receptionDashboard";
        QTest::newRow("admin") << "admin" << "adminDashboard";
    }
    void selectorPicksTheRoleDashboards()
    {
        QFETCH(QString, role);
        QFETCH(QString, view);
        Office office;
        office.signIn(role, {});
        // DashboardScreen holds the role's dashboard as its view(), which is checked by object
        // name and by type.
        auto *screen = new DashboardScreen(office.ctx());
        office.nav()->push(screen);
        QVERIFY(screen->view());
        QCOMPARE(screen->view()->objectName(), view);
        // Both casts are checked, so the view is exactly one of the two dashboard types.
        QCOMPARE(bool(qobject_cast<ReceptionDashboardView *>(screen->view())), role == "reception");
        QCOMPARE(bool(qobject_cast<AdminDashboardView *>(screen->view())), role == "admin");
    }

    void screenshots_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("420x800") << QSize(420, 800);
    }
    void screenshots()
    {
        QFETCH(QSize, size);
        Office office(size);
        // Three branches and three doctors, one of them inactive, give every card and row
        // something to show in the screenshots.
        office.signIn("admin",
                      QJsonObject{{"cash_collection", 75250}, {"online_collection", 24750}, {"todays_visits", 42},
                                  {"total_patients", 1288}},
                      {staffUser(1, "doctor", "active"), staffUser(2, "doctor", "active"), staffUser(3, "doctor", "inactive")},
                      {Json::branch(1, "Fernwick Clinic"), Json::branch(2, "Harrow Road"), Json::branch(3, "Lindell Square")});
        auto *screen = new DashboardScreen(office.ctx());
        office.nav()->push(screen);
        office.shot(QStringLiteral("admin_%1x%2").arg(size.width()).arg(size.height()));
        // Each stat card shows whole, its bottom edge included.
        auto *strip = screen->findChild<QScrollArea *>("statRow");
        QVERIFY(strip);
        const QList<QWidget *> cards = strip->findChildren<QWidget *>("statCard");
        QCOMPARE(cards.size(), 5);
        for (QWidget *card : cards) {
            // Maps each card's origin into the strip's viewport. A card cut off at the bottom
            // would have a bottom edge at or past the viewport's height.
            const QRect inViewport(card->mapTo(strip->viewport(), QPoint(0, 0)), card->size());
            QVERIFY2(inViewport.top() >= 0 && inViewport.bottom() < strip->viewport()->height(),
                     qPrintable(card->accessibleName()));
        }
        auto *scroll = screen->findChild<QScrollArea *>("adminScroll");
        QVERIFY(scroll);
        // Scrolls the page to its end, so the second screenshot shows the lower sections.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        office.shot(QStringLiteral("admin_%1x%2_bottom").arg(size.width()).arg(size.height()));
    }
};

QTEST_MAIN(AdminDashboardTest)
#include "test_admin_dashboard.moc"
