// The main layout: the body by role, the doctor's sidebar and pages, the user card, log-out.

#include "ScreenHarness.h"

#include "root/MainLayout.h"
#include "screens/home/DashboardScreen.h"
#include "screens/notifications/NotificationsScreen.h"
#include "screens/consultation/DiagnoseScreen.h"
#include "screens/reception/TodaysAppointmentsScreen.h"
#include "screens/home/LiveQueueScreen.h"
#include "screens/reception/OutstandingDuesScreen.h"
#include "screens/patients/PatientsListScreen.h"
#include "screens/patients/PatientHistoryScreen.h"
#include "screens/pharmacy/PharmacyOrdersScreen.h"
#include "screens/courier/DeliveryDashboardScreen.h"
#include "screens/pharmacy/LivePrescriptionsScreen.h"
#include "screens/pharmacy/DispensedTodayScreen.h"
#include "screens/pharmacy/AllPrescriptionsScreen.h"
#include "screens/pharmacy/PharmacyDatewiseReportsScreen.h"
#include "screens/admin/WhatsappSettingsScreen.h"
#include "screens/closing/DailyClosingScreen.h"
#include "screens/reports/MyPrescriptionsScreen.h"
#include "screens/reports/DatewiseReportsScreen.h"
#include "screens/reports/AdvancedReportsScreen.h"
#include "screens/closing/DailyClosingReportsScreen.h"
#include "screens/admin/ManageBranchesScreen.h"
#include "screens/admin/ManageStaffScreen.h"
#include "screens/admin/ManageSymptomsScreen.h"
#include "screens/auth/SplashScreen.h"
#include "kit/Avatar.h"
#include "kit/StaleNotice.h"
#include "kit/Text.h"
#include "toolkit/OverlayHost.h"
#include "widgets/BriskoToastOverlay.h"
#include "widgets/TopNavbar.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

using namespace Harness;

// Registering both types with the metatype system lets them be used as QTest data columns below,
// through addColumn<TestServer::Reply> and addColumn<Route>, since QFETCH reads every cell back
// out of a QVariant.
Q_DECLARE_METATYPE(TestServer::Reply)
Q_DECLARE_METATYPE(Route)

namespace {

// Builds one pending, non-emergency queue entry in the JSON shape the /queue replies below use.
// The patient id is the entry id plus 100, the uhid is "U" followed by the token, and the mobile
// ends with the token's last two characters. For example, waitingToken(2, "102", ...) gives
// patient id 102, uhid "U102" and a mobile ending in "02".
QJsonObject waitingToken(int id, const QString &token, const QString &name)
{
    return QJsonObject{{"id", id},
                       {"tokenNumber", token},
                       {"patient", QJsonObject{{"id", id + 100}, {"uhid", "U" + token}, {"name", name}, {"mobile", "98765432" + token.right(2)}}},
                       {"status", "pending"},
                       {"isEmergency", false}};
}

// Runs the provider's refreshActiveData to its end from synchronous test code. A coroutine lambda
// starts at once and sets a flag when the awaited refresh returns, and waitUntil spins the event
// loop until the flag is set.
void refresh(ClinicProvider *clinic)
{
    bool done = false;
    // The provider and the flag come in as parameters, not captures. A coroutine lambda's captures
    // live in the closure object, which is a temporary that ends with this statement, while
    // parameters are copied into the coroutine frame and outlive it. The returned task is dropped,
    // so the flag is the only sign of completion.
    [](ClinicProvider *c, bool *d) -> QCoro::Task<> {
        co_await c->refreshActiveData();
        *d = true;
    }(clinic, &done);
    // The predicate reads done through a reference capture and sees the coroutine's write because
    // both run on this thread's event loop.
    QVERIFY(waitUntil([&] { return done; }));
}

} // namespace

// Each test slot builds its own AccountServer and ScreenHarness, so no server replies, session or
// navigation carry over from one test to the next. Each _data slot feeds its rows to the slot of
// the same name without the suffix.
class MainLayoutTest : public QObject
{
    Q_OBJECT

    // The notice of the home's page on show.
    static Kit::StaleNotice *noticeOnShow(MainLayout *layout)
    {
        // Every page the body builds can carry its own notice, and most of them are hidden behind
        // the selected one. Checking the parent's visibility picks the notice of the page actually
        // on show. The first match in findChildren order wins, and nullptr is returned when no
        // notice's parent is visible.
        for (Kit::StaleNotice *n : layout->findChildren<Kit::StaleNotice *>())
            if (n->parentWidget()->isVisible())
                return n;
        return nullptr;
    }

    // Signed in as role (any role: the tab check is left out) with a fresh layout on top.
    static MainLayout *home(ScreenHarness &app, const QString &role, const QString &name = QStringLiteral("Dr. Asha Verma"))
    {
        // The account set before signIn is the one whose role and name the new layout reads. A
        // failed sign-in returns nullptr, so each caller's QVERIFY(layout) stops the test there.
        app.accounts->account = user(role, name);
        if (!app.signIn(QString()))
            return nullptr;
        auto *layout = new MainLayout(app.ctx());
        // pushAndRemoveAll leaves the layout as the only screen in the navigator, so depth checks
        // in later tests start from 1.
        app.nav()->pushAndRemoveAll(layout);
        // Lets pending show, layout and resize events run before the caller inspects sizes or
        // visibility.
        QCoreApplication::processEvents();
        return layout;
    }

private slots:
    // Each row maps a role string to the objectName its body must carry. "courier" and "delivery"
    // share one body, and any unrecognised role such as "Nurse" falls back to the dashboard. The "
    // Pharmacy " row shows that the role is trimmed and lowercased before the body is chosen.
    void bodyFollowsTheRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("body");
        QTest::newRow("doctor") << QStringLiteral("doctor") << QStringLiteral("doctorLayout");
        QTest::newRow("pharmacy") << QStringLiteral("pharmacy") << QStringLiteral("PharmacyOrdersScreen");
        QTest::newRow("courier") << QStringLiteral("courier") << QStringLiteral("DeliveryDashboardScreen");
        QTest::newRow("delivery") << QStringLiteral("delivery") << QStringLiteral("DeliveryDashboardScreen");
        QTest::newRow("reception") << QStringLiteral("reception") << QStringLiteral("DashboardScreen");
        QTest::newRow("admin") << QStringLiteral("admin") << QStringLiteral("DashboardScreen");
        QTest::newRow("unknown role") << QStringLiteral("Nurse") << QStringLiteral("DashboardScreen");
        QTest::newRow("capitals and blanks") << QStringLiteral(" Pharmacy ") << QStringLiteral("PharmacyOrdersScreen");
    }
    void bodyFollowsTheRole()
    {
        QFETCH(QString, role);
        QFETCH(QString, body);
        AccountServer server;
        ScreenHarness app(server, asStarted());
        MainLayout *layout = home(app, role);
        QVERIFY(layout);
        QCOMPARE(layout->body()->objectName(), body);
        // bodyRole holds the normalised role, not the raw one. For example, " Pharmacy " becomes
        // "pharmacy" and "Nurse" becomes "nurse", so the fallback keeps the lowered name instead
        // of mapping it to a known role.
        QCOMPARE(layout->bodyRole(), role.trimmed().toLower());
        // page(0) exists only for the doctor body, and every other role has no sidebar pages to
        // index.
        QCOMPARE(layout->page(0) != nullptr, body == QLatin1String("doctorLayout"));
    }

    void doctorHasSixLivePagesThatKeepTheirState()
    {
        AccountServer server;
        ScreenHarness app(server, asStarted());
        MainLayout *layout = home(app, QStringLiteral("doctor"));
        QVERIFY(layout);
        const QStringList expected{QStringLiteral("DashboardScreen"),     QStringLiteral("LiveQueueScreen"),
                                   QStringLiteral("PatientsListScreen"),  QStringLiteral("PharmacyOrdersScreen"),
                                   QStringLiteral("OutstandingDuesScreen"), QStringLiteral("WhatsappSettingsScreen")};
        // QPointer turns to null if a page is deleted, so the comparison at the end fails if a
        // rebuild had destroyed the page, rather than comparing with a dangling address.
        QList<QPointer<QWidget>> pages;
        for (int i = 0; i < 6; ++i) {
            QVERIFY(layout->page(i));
            QCOMPARE(layout->page(i)->objectName(), expected[i]);
            pages.append(layout->page(i));
        }
        QCOMPARE(layout->selectedPage(), 0);
        QVERIFY(pages[0]->isVisible());

        // A page's own state survives switching away and back.
        auto *probe = new QLineEdit(pages[1]);
        probe->setText(QStringLiteral("token 104"));
        QTest::mouseClick(find(layout, QStringLiteral("sidebarPage1")), Qt::LeftButton);
        QCOMPARE(layout->selectedPage(), 1);
        QVERIFY(pages[1]->isVisible() && !pages[0]->isVisible());
        // Going to page 2 and back before reading makes the check cover a real round trip away
        // from page 1, not just one selection.
        QTest::mouseClick(find(layout, QStringLiteral("sidebarPage2")), Qt::LeftButton);
        QTest::mouseClick(find(layout, QStringLiteral("sidebarPage1")), Qt::LeftButton);
        QCOMPARE(probe->text(), QStringLiteral("token 104"));

        // Notifies (a branch switch, a refresh) build nothing again.
        QWidget *body = layout->body();
        // The branch switch sets off a reload. Waiting until GET /orders has been seen at least
        // twice is the sign that the reload ran, and only then are the body, the selection and all
        // six pages compared with what existed before.
        app.clinic()->switchBranch(app.clinic()->branches().first());
        QVERIFY(waitUntil([&] { return server.http.count(QStringLiteral("GET"), QStringLiteral("/orders")) >= 2; }));
        QCoreApplication::processEvents();
        QCOMPARE(layout->body(), body);
        QCOMPARE(layout->selectedPage(), 1);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(layout->page(i), pages[i].data());
    }

    void userCardShowsNameAndBranch_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("shown");
        // The avatar shows the first letter upper-cased: "asha Verma" gives "A" even though the
        // name itself is shown unchanged.
        QTest::newRow("named") << QStringLiteral("asha Verma") << QStringLiteral("A") << QStringLiteral("asha Verma");
        // With no name, the card shows the fallback "Dr. Specialist", and the avatar takes its
        // initial "D" from that fallback.
        QTest::newRow("no name") << QString() << QStringLiteral("D") << QStringLiteral("Dr. Specialist");
    }
    void userCardShowsNameAndBranch()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QFETCH(QString, shown);
        AccountServer server;
        ScreenHarness app(server, asStarted());
        MainLayout *layout = home(app, QStringLiteral("doctor"), name);
        QVERIFY(layout);
        QCOMPARE(find<Kit::Avatar>(layout, QStringLiteral("userAvatar"))->text(), letter);
        QCOMPARE(find<QLabel>(layout, QStringLiteral("userName"))->text(), shown);
        // The user's branch_id 2 picked the second branch; its name is cut only when the card is
        // too narrow, and then the tooltip holds it whole.
        auto *chipName = find<Kit::ElidedLabel>(layout, QStringLiteral("branchChipName"));
        QCOMPARE(chipName->text(), QStringLiteral("Harrowgate Wellness Centre"));
        // The tooltip equals the full text only when the label is elided and is empty otherwise.
        // The check holds at whatever width the card ends up with in the test window.
        QCOMPARE(chipName->toolTip(), chipName->isElided() ? chipName->text() : QString());
        app.clinic()->switchBranch(app.clinic()->branches().first());
        // The card is read right after the switch, with no wait, so the provider's change reaches
        // the chip synchronously.
        QCOMPARE(find<QLabel>(layout, QStringLiteral("branchChipName"))->text(), QStringLiteral("Fernwick Clinic"));
    }

    void dailyClosingIsPushedOverTheLayout()
    {
        AccountServer server;
        ScreenHarness app(server, asStarted());
        MainLayout *layout = home(app, QStringLiteral("doctor"));
        QVERIFY(layout);
        // Daily closing is not one of the six pages. Its sidebar entry pushes a separate screen,
        // so the depth becomes 2 and the layout is hidden beneath it.
        QTest::mouseClick(find(layout, QStringLiteral("sidebarDailyClosing")), Qt::LeftButton);
        auto *closing = app.topAs<DailyClosingScreen>();
        QVERIFY(closing);
        QCOMPARE(app.nav()->depth(), 2);
        QCOMPARE(closing->title(), QStringLiteral("Daily Closing"));
        QVERIFY(!layout->isVisible());
        QTest::mouseClick(find(closing, QStringLiteral("navBack")), Qt::LeftButton);
        QCOMPARE(app.top(), layout);
        // After Back, page 0 is still selected, so the push and pop did not touch the sidebar's
        // selection.
        QCOMPARE(layout->selectedPage(), 0);
    }

    void logOutDialogCancelAndConfirm()
    {
        AccountServer server;
        ScreenHarness app(server, asStarted());
        // A QPointer is used here so that the final wait can observe the layout being deleted
        // after the re-root.
        QPointer<MainLayout> layout = home(app, QStringLiteral("doctor"));
        QVERIFY(layout);
        OverlayHost *overlays = app.ctx()->overlays();

        QTest::mouseClick(find(layout, QStringLiteral("sidebarLogout")), Qt::LeftButton);
        QWidget *dialog = overlays->topContent();
        QVERIFY(dialog);
        QCOMPARE(find<QLabel>(dialog, QStringLiteral("alertTitle"))->text(), QStringLiteral("Log Out"));
        QCOMPARE(find<QLabel>(dialog, QStringLiteral("alertText"))->text(), QStringLiteral("Are you sure you want to log out?"));
        QTest::mouseClick(find(dialog, QStringLiteral("logoutCancel")), Qt::LeftButton);
        // Cancel must close the dialog, leave the layout on top and keep the user signed in.
        // Counting zero overlays checks that nothing else was left open.
        QVERIFY(waitUntil([&] { return overlays->count() == 0; }));
        QCOMPARE(app.top(), layout.data());
        QVERIFY(app.clinic()->currentUser());

        QTest::mouseClick(find(layout, QStringLiteral("sidebarLogout")), Qt::LeftButton);
        dialog = overlays->topContent();
        QTest::mouseClick(find(dialog, QStringLiteral("logoutConfirm")), Qt::LeftButton);
        // Confirm replaces the whole stack with the splash, which is why the depth is 1 and
        // nothing can be popped. The splash is marked to skip auto-login and shows its form.
        QVERIFY(waitUntil([&] { return app.topAs<SplashScreen>() != nullptr; }));
        auto *splash = app.topAs<SplashScreen>();
        QVERIFY(splash->skipAutoLogin());
        QVERIFY(splash->isFormShown());
        QCOMPARE(app.nav()->depth(), 1);
        QVERIFY(!app.nav()->canPop());
        QVERIFY(!app.clinic()->currentUser());
        QVERIFY(waitUntil([&] { return overlays->count() == 0; }));
        // The layout is not deleted at the moment of the re-root, so the test waits until its
        // QPointer turns null.
        QVERIFY(waitUntil([&] { return layout.isNull(); }));
    }

    void logOutDismissedMeanwhileStillReRoots()
    {
        AccountServer server;
        ScreenHarness app(server, asStarted());
        MainLayout *layout = home(app, QStringLiteral("doctor"));
        QVERIFY(layout);
        OverlayHost *overlays = app.ctx()->overlays();
        QTest::mouseClick(find(layout, QStringLiteral("sidebarLogout")), Qt::LeftButton);
        QWidget *dialog = overlays->topContent();
        QTest::mouseClick(find(dialog, QStringLiteral("logoutConfirm")), Qt::LeftButton);
        // Closing the top overlay right after Confirm removes what is shown while the session is
        // being cleared. The re-root to the splash must still happen, with depth 1.
        overlays->closeTop(); // the barrier, while the session is cleared
        QVERIFY(waitUntil([&] { return app.topAs<SplashScreen>() != nullptr; }));
        QCOMPARE(app.nav()->depth(), 1);
    }

    void theLayoutIsNotRebuiltWhileSigningOut()
    {
        AccountServer server;
        ScreenHarness app(server, asStarted());
        MainLayout *layout = home(app, QStringLiteral("reception"));
        QVERIFY(layout);
        QWidget *body = layout->body();
        int bodies = 0;
        // Logging out makes the role "doctor" before the layout goes; no doctor pages get built.
        connect(app.clinic(), &ClinicProvider::changed, layout, [&] {
            if (layout->body() != body)
                ++bodies;
        });
        bool done = false;
        // Same start-and-flag pattern as refresh(), but awaiting the provider's logout instead.
        [](ClinicProvider *c, bool *d) -> QCoro::Task<> {
            co_await c->logout();
            *d = true;
        }(app.clinic(), &done);
        QVERIFY(waitUntil([&] { return done; }));
        // Both the unchanged body and a zero count are checked. The first catches a rebuild that
        // is still in place at the end, and the second catches a rebuild that happened at any
        // emission along the way.
        QCOMPARE(layout->body(), body);
        QCOMPARE(bodies, 0);
    }

    void toastOverlayLiesAboveTheBody()
    {
        AccountServer server;
        ScreenHarness app(server, asStarted());
        MainLayout *layout = home(app, QStringLiteral("doctor"));
        QVERIFY(layout);
        auto *overlay = new QWidget;
        // setToastOverlay reparents the widget to the layout, sizes it to the whole layout and
        // puts it last among the children, which in Qt stacks it above its siblings, including the
        // body.
        layout->setToastOverlay(overlay);
        QCOMPARE(overlay->parentWidget(), layout);
        QCOMPARE(overlay->geometry(), layout->rect());
        QCOMPARE(layout->children().last(), overlay);
        // Resizing the window checks that the overlay follows later size changes, not only the
        // size it had when it was installed.
        app.root->resize(900, 700);
        QCoreApplication::processEvents();
        QCOMPARE(overlay->geometry(), layout->rect());
    }

    // Below 800 px the doctor's sidebar is a rail of icons: the page keeps the room, every
    // entry still works and says what it is in its tooltip; wide again, the labels return.
    void narrowDoctorLayoutShowsARail()
    {
        AccountServer server;
        ScreenHarness app(server, asStarted());
        MainLayout *layout = home(app, QStringLiteral("doctor"));
        QVERIFY(layout);
        auto *sidebar = find<QWidget>(layout, QStringLiteral("doctorSidebar"));
        auto *name = find<QWidget>(layout, QStringLiteral("userName"));
        // The full sidebar is 240 px wide and shows the user's name.
        QCOMPARE(sidebar->width(), 240);
        QVERIFY(!layout->isRail() && shown(name));

        // At 420 px the layout switches to the rail, and the sidebar shrinks to 80 px or less.
        app.root->resize(420, 800);
        QCoreApplication::processEvents();
        QVERIFY(layout->isRail());
        QVERIFY(sidebar->width() <= 80);
        // The page is whole beside the rail: nothing of it lies past the window's edge.
        QWidget *pages = find<QWidget>(layout, QStringLiteral("doctorPages"));
        // Mapping the point at x = width gives the page area's right edge in layout coordinates.
        // That edge must not pass the layout's width, which is 420 here.
        QVERIFY(pages->mapTo(layout, QPoint(pages->width(), 0)).x() <= layout->width());
        QVERIFY(pages->width() >= pages->minimumSizeHint().width());
        // With the rail at most 80 px wide, the pages must get at least 420 - 80 = 340 px.
        QVERIFY(pages->width() >= layout->width() - 80);
        QVERIFY(!shown(name));
        // In rail mode the entries lose their labels, so each one carries its name as a tooltip.
        // The user card's tooltip carries the user's name.
        QCOMPARE(find(layout, QStringLiteral("sidebarPage1"))->toolTip(), QStringLiteral("Queue"));
        QCOMPARE(find(layout, QStringLiteral("sidebarLogout"))->toolTip(), QStringLiteral("Log Out"));
        QVERIFY(find<QWidget>(layout, QStringLiteral("userCard"))->toolTip().contains(QStringLiteral("Dr. Asha Verma")));
        // Selection made while in rail mode must survive the widening back to 1280 px.
        QTest::mouseClick(find(layout, QStringLiteral("sidebarPage1")), Qt::LeftButton);
        QCOMPARE(layout->selectedPage(), 1);
        app.shot(QStringLiteral("main-layout-doctor-rail-420x800"));

        app.root->resize(1280, 800);
        QCoreApplication::processEvents();
        QVERIFY(!layout->isRail());
        QCOMPARE(sidebar->width(), 240);
        QVERIFY(shown(name));
        // Back at full width, the entry tooltips are cleared again, because the labels are
        // visible.
        QVERIFY(find(layout, QStringLiteral("sidebarPage1"))->toolTip().isEmpty());
        QCOMPARE(layout->selectedPage(), 1);
    }

    // At 420 px the doctor's pages stand beside the rail: the branch picker gives way, the
    // role chip and the bell stay whole and inside the bar.
    void narrowDoctorPageKeepsTheChipAndBellWhole()
    {
        AccountServer server;
        ScreenHarness app(server, asStarted());
        MainLayout *layout = home(app, QStringLiteral("doctor"));
        QVERIFY(layout);
        app.root->resize(420, 800);
        QCoreApplication::processEvents();
        // The bar is looked up inside page 0, the dashboard, which is the page on show right after
        // sign-in.
        auto *bar = layout->page(0)->findChild<TopNavbar *>();
        QVERIFY(bar);
        QAbstractButton *chip = find(bar, QStringLiteral("roleChip"));
        QAbstractButton *bell = find(bar, QStringLiteral("navBell"));
        QWidget *picker = find<QWidget>(bar, QStringLiteral("branchPicker"));
        QVERIFY(shown(chip) && shown(bell) && shown(picker));
        // The chip is as wide as its size hint, so it is not squeezed.
        QCOMPARE(chip->width(), chip->sizeHint().width());
        // QRect's right() is inclusive, so the strict comparisons mean the picker, chip and bell
        // sit left to right without touching or overlapping, and the bell ends inside the bar.
        QVERIFY(picker->geometry().right() < chip->geometry().left());
        QVERIFY(chip->geometry().right() < bell->geometry().left());
        QVERIFY(bell->geometry().right() < bar->width());
    }

    // A token that arrives with a refresh raises the provider's pop-up; the layout shows it
    // over whatever body the role has, takes clicks only on the card, and hides it under a
    // pushed page.
    void popUpFromTheProviderShowsOverTheBody_data()
    {
        // One role with the sidebar body and one with the dashboard body check the pop-up over
        // both kinds.
        QTest::addColumn<QString>("role");
        QTest::newRow("doctor") << QStringLiteral("doctor");
        QTest::newRow("admin") << QStringLiteral("admin");
    }
    void popUpFromTheProviderShowsOverTheBody()
    {
        QFETCH(QString, role);
        AccountServer server;
        // The first queue reply holds a single token. The refresh at 377 stores it without raising
        // a pop-up, because the first queue read does not alert.
        server.http.on(QStringLiteral("GET"), QStringLiteral("/queue"),
                       TestServer::json(QJsonObject{{"status", "success"},
                                                    {"appointments", QJsonArray{waitingToken(1, "101", "Asha Verma")}}}));
        ScreenHarness app(server, asStarted());
        MainLayout *layout = home(app, role);
        QVERIFY(layout);
        auto *toast = qobject_cast<BriskoToastOverlay *>(layout->toastOverlay());
        QVERIFY(toast);
        QCOMPARE(toast->parentWidget(), layout);
        QVERIFY(!toast->isVisible());
        refresh(app.clinic()); // the queue is held now, so the next arrival alerts
        QVERIFY(!app.clinic()->popupNotification());

        // The second reply adds token 102, so the next refresh sees a new arrival and the provider
        // raises its pop-up.
        server.http.on(QStringLiteral("GET"), QStringLiteral("/queue"),
                       TestServer::json(QJsonObject{{"status", "success"},
                                                    {"appointments", QJsonArray{waitingToken(1, "101", "Asha Verma"),
                                                                                waitingToken(2, "102", "Rohan Mehta")}}}));
        refresh(app.clinic());
        QVERIFY(app.clinic()->popupNotification());
        QVERIFY(toast->isVisible());
        QCOMPARE(toast->item(), app.clinic()->popupNotification());
        QCOMPARE(layout->children().last(), toast);
        // cardRect is in the toast's own coordinates, and translating by the toast's position
        // gives layout coordinates. Because QRect's right() equals left() + width() - 1, the right
        // margin is width() - 1 - right().
        const QRect card = toast->cardRect().translated(toast->pos());
        QCOMPARE(card.left(), BriskoToastOverlay::sideMargin);
        QCOMPARE(card.top(), BriskoToastOverlay::topMargin);
        QCOMPARE(layout->width() - 1 - card.right(), BriskoToastOverlay::sideMargin);
        // The card is painted into the layout's picture at the top.
        const QImage picture = layout->grab().toImage();
        QCOMPARE(picture.pixelColor(card.left() + 40, card.top() + 6).rgb(), QColor::fromRgba(0xFFECFDF5).rgb());
        // Below the card the body keeps its clicks.
        QCOMPARE(layout->childAt(QPoint(layout->width() / 2, card.bottom() + 40)) == toast, false);
        QVERIFY(!toast->geometry().contains(QPoint(layout->width() / 2, layout->height() / 2)));

        // A pushed page covers it; back on the layout it is there again until it clears.
        app.nav()->push(new DailyClosingScreen(app.ctx()));
        QCoreApplication::processEvents();
        QVERIFY(!toast->isVisible());
        app.nav()->pop();
        QCoreApplication::processEvents();
        QVERIFY(toast->isVisible());

        // A tap on the card closes the pop-up and opens the notifications.
        QTest::mouseClick(toast, Qt::LeftButton, {}, toast->cardRect().center() - QPoint(40, 0));
        QVERIFY(!app.clinic()->popupNotification());
        QVERIFY(!toast->isVisible());
        QVERIFY(app.topAs<NotificationsScreen>());
    }

    // A refresh that could not read everything keeps what is held and says so over the home's
    // page, with the time of the last complete one, until a Retry reads it all.
    void staleDataIsSaidWithRetry_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("path");
        QTest::addColumn<TestServer::Reply>("broken");
        // One reply breaks whichever path it is served on: appointments is a string, orders a
        // number, patients a string and stats an array. Only the key the broken path reads
        // matters.
        const TestServer::Reply wrongType =
            TestServer::json(QJsonObject{{"status", "success"}, {"appointments", "none"}, {"orders", 5}, {"patients", "x"},
                                         {"stats", QJsonArray{}}});
        QTest::newRow("reception, queue of the wrong type") << "reception" << "/queue" << wrongType;
        QTest::newRow("doctor, patients of the wrong type") << "doctor" << "/patients" << wrongType;
        // A 502 reply with an HTML body stands for an endpoint that cannot be read at all.
        QTest::newRow("pharmacy, orders unreachable") << "pharmacy" << "/orders" << TestServer::Reply{502, "<html></html>", "text/html"};
        QTest::newRow("admin, stats of the wrong type") << "admin" << "/stats" << wrongType;
        // Here stats is an object, but todays_visits comes as the string "7". A single figure of
        // the wrong type is enough to mark the refresh as failed.
        QTest::newRow("reception, one figure of the wrong type")
            << "reception" << "/stats"
            << TestServer::json(QJsonObject{{"status", "success"}, {"stats", QJsonObject{{"todays_visits", "7"}, {"consulted_today", 2}}}});
    }
    void staleDataIsSaidWithRetry()
    {
        QFETCH(QString, role);
        QFETCH(QString, path);
        QFETCH(TestServer::Reply, broken);
        AccountServer server;
        server.http.on(QStringLiteral("GET"), QStringLiteral("/queue"),
                       TestServer::json(QJsonObject{{"status", "success"},
                                                    {"appointments", QJsonArray{waitingToken(1, "101", "Asha Verma")}}}));
        ScreenHarness app(server, asStarted());
        MainLayout *layout = home(app, role);
        QVERIFY(layout);
        // The first refresh is complete: no failure, the notice is hidden, and the number of
        // appointments held is recorded for the later comparison.
        refresh(app.clinic());
        Kit::StaleNotice *notice = noticeOnShow(layout);
        QVERIFY(notice);
        QVERIFY(!app.clinic()->refreshFailed());
        QVERIFY(!notice->isVisible());
        const int queued = int(app.clinic()->appointments().size());

        // Only the row's path is broken, and every other endpoint keeps its good reply.
        server.http.on(QStringLiteral("GET"), path, broken);
        refresh(app.clinic());
        QVERIFY(app.clinic()->refreshFailed());
        QCOMPARE(int(app.clinic()->appointments().size()), queued); // held, not emptied
        QVERIFY(notice->isVisible());
        const QString said = notice->findChild<Kit::Text *>(QStringLiteral("staleDataText"))->text();
        QVERIFY2(said.startsWith(QStringLiteral("Could not refresh the clinic data. Showing what was read at ")), qPrintable(said));
        // The time is formatted in the C locale as "h:mm AP", so a last complete refresh at 14:05
        // reads "2:05 PM" whatever the system locale is.
        QVERIFY(said.contains(QLocale::c().toString(app.clinic()->lastCompleteRefresh(), QStringLiteral("h:mm AP"))));

        // Restores a valid reply for the broken path. /stats gets an empty stats object, and any
        // other path gets an empty array under its name without the slash, with /queue mapped to
        // "appointments". For example, "/orders" gives the key "orders".
        server.http.on(QStringLiteral("GET"), path,
                       path == QLatin1String("/stats")
                           ? TestServer::json(QJsonObject{{"status", "success"}, {"stats", QJsonObject{}}})
                           : TestServer::json(QJsonObject{{"status", "success"},
                                                          {path.mid(1) == QLatin1String("queue") ? "appointments" : path.mid(1),
                                                           QJsonArray{}}}));
        // Retry must read everything again. The notice hides only once that read completes without
        // failure.
        QTest::mouseClick(notice->retryButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !notice->isVisible(); }));
        QVERIFY(!app.clinic()->refreshFailed());
    }

    // The pages pushed over the home that show the clinic state say it too; a page that
    // reads its own data (and says its own failure) does not.
    void pushedPagesSayTheirDataIsOld_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<Route>("route");
        QTest::addColumn<bool>("says");
        // Rows with says = true are pages that show the provider's clinic data. The two rows
        // marked "own read" load their data themselves and must not show the provider's notice.
        QTest::newRow("my prescriptions") << "doctor" << Route::MyPrescriptions << true;
        QTest::newRow("consultation") << "doctor" << Route::Consultation << true;
        QTest::newRow("patient profile") << "doctor" << Route::PatientProfile << true;
        QTest::newRow("prescription view") << "doctor" << Route::PrescriptionView << true;
        QTest::newRow("appointments") << "reception" << Route::TodaysAppointments << true;
        QTest::newRow("dues") << "reception" << Route::OutstandingDues << true;
        QTest::newRow("live queue") << "reception" << Route::LiveQueue << true;
        QTest::newRow("patients") << "reception" << Route::PatientsList << true;
        QTest::newRow("live prescriptions") << "pharmacy" << Route::LivePrescriptions << true;
        QTest::newRow("dispensed today") << "pharmacy" << Route::DispensedToday << true;
        QTest::newRow("all prescriptions") << "pharmacy" << Route::AllPrescriptions << true;
        QTest::newRow("datewise reports (own read)") << "doctor" << Route::DatewiseReports << false;
        QTest::newRow("daily closing (own read)") << "pharmacy" << Route::DailyClosing << false;
    }
    void pushedPagesSayTheirDataIsOld()
    {
        QFETCH(QString, role);
        QFETCH(Route, route);
        QFETCH(bool, says);
        AccountServer server;
        ScreenHarness app(server, asStarted());
        QVERIFY(home(app, role));
        refresh(app.clinic());
        // open pushes the route with the harness's sample arguments. QTRY_VERIFY keeps spinning
        // until the page reports it has been shown, so its notice is in place before the refresh
        // fails.
        auto *page = qobject_cast<Kit::Page *>(app.open(route, sampleArgs()));
        QVERIFY(page);
        QTRY_VERIFY(page->hasBeenShown());

        // A failed /orders read alone is enough to mark the whole clinic refresh as failed.
        server.http.on(QStringLiteral("GET"), QStringLiteral("/orders"), TestServer::Reply{502, "<html></html>", "text/html"});
        refresh(app.clinic());
        QVERIFY(app.clinic()->refreshFailed());
        Kit::StaleNotice *notice = page->staleNotice();
        QCOMPARE(Harness::shown(notice), says);
        // For pages that read their own data, the only check is that the notice stays hidden.
        if (!says)
            return;
        QVERIFY(notice->text().startsWith(QStringLiteral("Could not refresh the clinic data. Showing what was read at ")));
        // Under the page's bar, inside the page.
        const QRect at(notice->mapTo(page, QPoint(0, 0)), notice->size());
        QVERIFY(page->rect().contains(at));
        if (page->bar())
            QVERIFY(at.top() >= page->bar()->geometry().bottom());
        // The data tag with spaces turned into dashes names the pictures. For example, "my
        // prescriptions" gives "stale-notice-my-prescriptions".
        app.shots(QStringLiteral("stale-notice-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));

        server.http.on(QStringLiteral("GET"), QStringLiteral("/orders"),
                       TestServer::json(QJsonObject{{"status", "success"}, {"orders", QJsonArray{}}}));
        Harness::click(notice->retryButton());
        QVERIFY(waitUntil([&] { return !notice->isVisible(); }));
    }

    // The notice comes and goes without moving anything on the page: a click aimed at a row's
    // button lands on it whether the notice has come meanwhile or not.
    void theNoticeMovesNothing()
    {
        AccountServer server;
        QJsonArray patients;
        // Twelve patients with dues of 150 to 161 fill the outstanding-dues list enough to make it
        // scroll. Their mobiles end in 10 to 21.
        for (int i = 0; i < 12; ++i)
            patients.append(QJsonObject{{"id", 300 + i}, {"uhid", QStringLiteral("U-%1").arg(i)},
                                        {"name", QStringLiteral("Patient %1").arg(i)}, {"mobile", QStringLiteral("90000000%1").arg(10 + i)},
                                        {"duesAmount", 150 + i}});
        server.http.on(QStringLiteral("GET"), QStringLiteral("/patients"),
                       TestServer::json(QJsonObject{{"status", "success"}, {"patients", patients}}));
        ScreenHarness app(server, asStarted());
        QVERIFY(home(app, QStringLiteral("reception")));
        refresh(app.clinic());
        auto *page = qobject_cast<Kit::Page *>(app.open(Route::OutstandingDues));
        QVERIFY(page);
        QTRY_VERIFY(page->hasBeenShown());
        QCoreApplication::processEvents();

        // Where every control of the page stands, in the window.
        const auto places = [&] {
            QMap<QWidget *, QRect> at;
            for (QWidget *w : page->findChildren<QWidget *>())
                if (w->isVisible() && !qobject_cast<Kit::StaleNotice *>(w) && !page->staleNotice()->isAncestorOf(w))
                    at.insert(w, QRect(w->mapTo(app.window(), QPoint(0, 0)), w->size()));
            return at;
        };
        const QMap<QWidget *, QRect> before = places();
        // More than ten entries makes sure the comparison covers the list's rows and not only a
        // bare page.
        QVERIFY(before.size() > 10);

        // This time the broken read is /queue, which shows that any failed endpoint brings up the
        // notice on this page.
        server.http.on(QStringLiteral("GET"), QStringLiteral("/queue"), TestServer::Reply{502, "<html></html>", "text/html"});
        refresh(app.clinic());
        QVERIFY(Harness::shown(page->staleNotice()));
        QCoreApplication::processEvents();
        QCOMPARE(places(), before);
        // The wheel over it scrolls the page beneath.
        QScrollBar *scrolled = page->scrollArea()->verticalScrollBar();
        // The list must actually be scrollable, or the wheel check would pass trivially.
        QVERIFY(scrolled->maximum() > 0);
        Harness::wheel(page->staleNotice());
        QVERIFY(scrolled->value() > 0);
        // The scroll is reset to the top, so the final comparison uses the same positions recorded
        // before the notice came.
        scrolled->setValue(0);
        QCoreApplication::processEvents();

        server.http.on(QStringLiteral("GET"), QStringLiteral("/queue"),
                       TestServer::json(QJsonObject{{"status", "success"}, {"appointments", QJsonArray{}}}));
        // Restoring /queue and refreshing hides the notice. Positions are compared again to show
        // that its leaving moved nothing either.
        refresh(app.clinic());
        QVERIFY(!Harness::shown(page->staleNotice()));
        QCoreApplication::processEvents();
        QCOMPARE(places(), before);
    }

    void screenshots()
    {
        // Each role gets its own server and harness, which are destroyed at the end of each loop
        // pass, so every picture starts from a fresh sign-in.
        for (const QString role : {QStringLiteral("doctor"), QStringLiteral("pharmacy"), QStringLiteral("courier"),
                                   QStringLiteral("reception"), QStringLiteral("admin")}) {
            AccountServer server;
            ScreenHarness app(server, asStarted());
            QVERIFY(home(app, role));
            app.shots(QStringLiteral("main-layout-") + role);
        }
        AccountServer server;
        ScreenHarness app(server, asStarted());
        MainLayout *layout = home(app, QStringLiteral("doctor"));
        // The last picture is taken with the log-out dialog left open over the doctor layout.
        QTest::mouseClick(find(layout, QStringLiteral("sidebarLogout")), Qt::LeftButton);
        app.shots(QStringLiteral("main-layout-logout-dialog"));
    }
};

// QTEST_MAIN supplies main, creating the application object and running every private slot in
// order. The moc include is needed because this Q_OBJECT class is defined in the .cpp file.
QTEST_MAIN(MainLayoutTest)
#include "test_main_layout.moc"
