// The top bar (back arrow, title or branch picker, role chip or log-out, bell) and the
// quick-access panel of each role.

#include "ScreenHarness.h"
#include "kit/Text.h"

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
#include "screens/shared/ScreenPage.h"
#include "theme/AppTheme.h"
#include "toolkit/OverlayHost.h"
#include "widgets/TopNavbar.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStackedWidget>

using namespace Harness;

namespace {

// Builds the JSON of one pending, non-emergency queue appointment whose nested patient is derived
// from the arguments: the patient id is the appointment id plus 100, and the uhid is "U" followed
// by the token. For example, queueEntry(2, "102", ...) gives a patient with id 102 and uhid
// "U102".
QJsonObject queueEntry(int id, const QString &token, const QString &name, const QString &mobile)
{
    return QJsonObject{{"id", id},
                       {"tokenNumber", token},
                       {"patient", QJsonObject{{"id", id + 100}, {"uhid", "U" + token}, {"name", name}, {"mobile", mobile}}},
                       {"status", "pending"},
                       {"isEmergency", false}};
}

// A page with nothing but its bar.
class ProbePage : public ScreenPage
{
public:
    // Body::Fixed is passed with no content added, so the page has only its bar, and each test
    // sees the bar reacting to options and role alone.
    ProbePage(AppContext *ctx, const PageBarOptions &options) : ScreenPage(ctx, options, Body::Fixed)
    {
        setObjectName(QStringLiteral("probePage"));
    }
    // qobject_cast yields null when the page's bar is some other widget type; the tests
    // dereference the result at once, so they rely on ScreenPage building a TopNavbar for these
    // options.
    TopNavbar *navbar() const { return qobject_cast<TopNavbar *>(bar()); }
};

// Collects the texts of the panel's entry buttons in index order by looking up "panelItem0",
// "panelItem1" and so on.
QStringList itemLabels(QWidget *panel)
{
    QStringList labels;
    // The loop has no upper bound and stops at the first index with no such child. A gap in the
    // numbering ends the list early, and a panel with no "panelItem0" yields an empty list, which
    // is what the "other role" row expects.
    for (int i = 0;; ++i) {
        auto *item = panel->findChild<QAbstractButton *>(QStringLiteral("panelItem%1").arg(i));
        if (!item)
            break;
        labels.append(item->text());
    }
    return labels;
}

} // namespace

// Each private slot is one QtTest case, and each builds its own AccountServer and ScreenHarness,
// so sign-ins, overlays and the navigator stack never carry over from one case to the next. Slots
// ending in _data supply the rows that the slot of the same name reads with QFETCH.
class TopNavbarTest : public QObject
{
    Q_OBJECT

    static bool signedIn(ScreenHarness &app, const QString &role)
    {
        // Replaces the account the fake server hands out with a user of the given role and then
        // signs in with an empty argument. Callers wrap the result in QVERIFY, so a failed sign-in
        // stops the case.
        app.accounts->account = user(role);
        return app.signIn(QString());
    }

    // A page with a bar of these options pushed over the navigator (or alone).
    static ProbePage *page(ScreenHarness &app, TopNavbar::Options options, bool alone = false)
    {
        // With alone set, pushAndRemoveAll leaves the probe as the only page at depth 1, so the
        // bar has nothing to pop. Otherwise the probe sits on whatever is already stacked.
        auto *p = new ProbePage(app.ctx(), options);
        if (alone)
            app.nav()->pushAndRemoveAll(p);
        else
            app.nav()->push(p);
        // Processing events here lets the push, the layout and the visibility changes settle
        // before the caller reads geometry or isVisible.
        QCoreApplication::processEvents();
        return p;
    }

    // Returns the quick-access panel opened from the bar, or null when the click opened nothing or
    // opened some other overlay.
    static QWidget *openPanelFrom(ScreenHarness &app, TopNavbar *bar)
    {
        QAbstractButton *chip = find(bar, QStringLiteral("roleChip"));
        QAbstractButton *menu = find(bar, QStringLiteral("navMenu"));
        // The menu button wins whenever it is shown; the role chip is the fallback, since some
        // rows show the chip without the menu.
        QTest::mouseClick(menu->isVisible() ? menu : chip, Qt::LeftButton);
        // Only the topmost overlay content is checked, and its object name tells the panel apart
        // from dialogs such as the logout alert.
        QWidget *content = app.ctx()->overlays()->topContent();
        return content && content->objectName() == QLatin1String("quickAccessPanel") ? content : nullptr;
    }

private slots:
    // Covers the three states of showBack: unset, where the arrow appears only when the navigator
    // can pop; false; and true, where a lone page returns to the root layout instead of popping.
    void backArrowHasThreeStates()
    {
        AccountServer server;
        ScreenHarness app(server, asStarted());
        QVERIFY(signedIn(app, QStringLiteral("doctor")));
        // A doctor's MainLayout is made the only page, and page(0) is its first tab; that tab's
        // bar is the one checked below.
        auto *layout = new MainLayout(app.ctx());
        app.nav()->pushAndRemoveAll(layout);
        QCoreApplication::processEvents();

        // A layout page, nothing to pop: no arrow, no leading slot.
        auto *homeBar = layout->page(0)->findChild<TopNavbar *>();
        QVERIFY(!find(homeBar, QStringLiteral("navBack"))->isVisible());
        // With the arrow hidden, the branch picker starting within 16 px of the left edge shows
        // that the leading slot collapses rather than keeping its width.
        QVERIFY(find<QWidget>(homeBar, QStringLiteral("branchPicker"))->x() <= 16);

        // Absent, with something to pop: shown, and it pops.
        ProbePage *queue = page(app, {.title = QStringLiteral("Live Token Queue")});
        QAbstractButton *back = find(queue->navbar(), QStringLiteral("navBack"));
        QVERIFY(back->isVisible());
        // The arrow is checked for a fixed width of 42 px.
        QCOMPARE(back->width(), 42);
        // The click pops the probe, and the layout is top again.
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(app.top(), layout);

        // Forced off.
        ProbePage *off = page(app, {.title = QStringLiteral("Off"), .showBack = false});
        QVERIFY(!find(off->navbar(), QStringLiteral("navBack"))->isVisible());

        // Forced on, shown alone: it returns to a fresh layout.
        ProbePage *lone = page(app, {.title = QStringLiteral("Diagnose"), .showBack = true}, true);
        QCOMPARE(app.nav()->depth(), 1);
        back = find(lone->navbar(), QStringLiteral("navBack"));
        QVERIFY(back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        auto *fresh = app.topAs<MainLayout>();
        QVERIFY(fresh);
        QCOMPARE(app.nav()->depth(), 1);
        // The fresh layout opens on its first tab, and the stack stays one deep.
        QCOMPARE(fresh->selectedPage(), 0);
    }

    // Each row gives a role, a title and the showMenu option, followed by the expected visibility
    // of the menu button, the role chip and the logout button. An empty title means the branch
    // picker is shown in place of the title label. In these rows, reception and admin show the
    // menu with an empty title even without showMenu, a titled reception page without showMenu
    // shows none, and courier and delivery get the logout button instead of the chip.
    void leftSideAndActionsFollowTheRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("showMenu");
        QTest::addColumn<bool>("menu");
        QTest::addColumn<bool>("chip");
        QTest::addColumn<bool>("logout");
        QTest::newRow("reception dashboard") << "reception" << "" << false << true << true << false;
        QTest::newRow("admin, empty title") << "admin" << "" << false << true << true << false;
        QTest::newRow("doctor dashboard") << "doctor" << "" << false << false << true << false;
        QTest::newRow("pharmacy, empty title") << "pharmacy" << "" << false << false << true << false;
        QTest::newRow("titled with menu") << "doctor" << "Pharmacy Dashboard" << true << true << true << false;
        QTest::newRow("titled, reception, no menu") << "reception" << "Diagnose" << false << false << true << false;
        QTest::newRow("courier") << "courier" << "" << false << false << false << true;
        QTest::newRow("delivery") << "delivery" << "Courier Dispatch Dashboard" << false << false << false << true;
    }
    // Every row also expects a bar 64 px high. The chip shows the role upper-cased, for example
    // "doctor" becomes "DOCTOR", and the logout button carries the tooltip "Logout".
    void leftSideAndActionsFollowTheRole()
    {
        QFETCH(QString, role);
        QFETCH(QString, title);
        QFETCH(bool, showMenu);
        QFETCH(bool, menu);
        QFETCH(bool, chip);
        QFETCH(bool, logout);
        AccountServer server;
        ScreenHarness app(server, asStarted());
        QVERIFY(signedIn(app, role));
        TopNavbar *bar = page(app, {.title = title, .showMenu = showMenu}, true)->navbar();
        QCOMPARE(bar->height(), 64);
        QCOMPARE(find<QWidget>(bar, QStringLiteral("navMenu"))->isVisible(), menu);
        QCOMPARE(find<QWidget>(bar, QStringLiteral("navTitle"))->isVisible(), !title.isEmpty());
        QCOMPARE(find<QWidget>(bar, QStringLiteral("branchPicker"))->isVisible(), title.isEmpty());
        QCOMPARE(find<QWidget>(bar, QStringLiteral("roleChip"))->isVisible(), chip);
        QCOMPARE(find<QWidget>(bar, QStringLiteral("navLogout"))->isVisible(), logout);
        if (chip)
            QCOMPARE(find(bar, QStringLiteral("roleChip"))->text(), role.toUpper());
        if (logout)
            QCOMPARE(find<QWidget>(bar, QStringLiteral("navLogout"))->toolTip(), QStringLiteral("Logout"));
        if (!title.isEmpty())
            QCOMPARE(find<QLabel>(bar, QStringLiteral("navTitle"))->text(), title);
    }

    // A title is cut only when the bar has no room for it.
    void titleShowsWholeWhileThereIsRoom_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("title");
        QTest::newRow("admin") << "admin" << "Admin Dashboard";
        QTest::newRow("courier") << "courier" << "Courier Dispatch Dashboard";
        QTest::newRow("menu") << "doctor" << "Pharmacy Dashboard";
    }
    // At 420 px wide, with showMenu also taking room, each of these titles must still fit.
    // shownText must equal the title, and the tooltip must stay empty, because it is filled only
    // when the text is cut.
    void titleShowsWholeWhileThereIsRoom()
    {
        QFETCH(QString, role);
        QFETCH(QString, title);
        AccountServer server;
        Options options = asStarted();
        options.size = QSize(420, 800);
        ScreenHarness app(server, options);
        QVERIFY(signedIn(app, role));
        TopNavbar *bar = page(app, {.title = title, .showMenu = true}, true)->navbar();
        auto *label = find<Kit::ElidedLabel>(bar, QStringLiteral("navTitle"));
        QCOMPARE(label->shownText(), title);
        QVERIFY(label->toolTip().isEmpty());
    }

    // The same bar is used for both roles, so this also checks that the chip's behaviour follows a
    // change of signed-in user without the page being rebuilt.
    void roleChipOpensThePanelExceptForReception()
    {
        AccountServer server;
        ScreenHarness app(server, asStarted());
        QVERIFY(signedIn(app, QStringLiteral("reception")));
        TopNavbar *bar = page(app, {}, true)->navbar();
        QTest::mouseClick(find(bar, QStringLiteral("roleChip")), Qt::LeftButton);
        // For reception the chip click opens no overlay at all; only the menu opens the panel.
        QCOMPARE(app.ctx()->overlays()->count(), 0);
        QTest::mouseClick(find(bar, QStringLiteral("navMenu")), Qt::LeftButton);
        QCOMPARE(app.ctx()->overlays()->count(), 1);
        app.ctx()->overlays()->closeTop();
        // closeTop need not remove the overlay at once, so waitUntil runs the event loop until the
        // count drops to 0.
        QVERIFY(waitUntil([&] { return app.ctx()->overlays()->count() == 0; }));

        app.accounts->account = user(QStringLiteral("doctor"));
        // Signing in again as a doctor switches the role under the existing bar, and this time the
        // chip opens one overlay.
        QVERIFY(app.signIn(QString()));
        QTest::mouseClick(find(bar, QStringLiteral("roleChip")), Qt::LeftButton);
        QCOMPARE(app.ctx()->overlays()->count(), 1);
    }

    // With no branches on the server, the picker must stay on its loading page rather than show an
    // empty box, and it must keep to 130 px or less.
    void branchPickerWaitsForAMatchingBranch()
    {
        AccountServer server;
        server.branches = {};
        ScreenHarness app(server, asStarted());
        QVERIFY(signedIn(app, QStringLiteral("doctor")));
        TopNavbar *bar = page(app, {}, true)->navbar();
        auto *picker = find<QStackedWidget>(bar, QStringLiteral("branchPicker"));
        QCOMPARE(picker->currentWidget()->objectName(), QStringLiteral("branchLoading"));
        QVERIFY(picker->width() <= 130);

        // Branches arrive (a restore loads them again), but the active one is not among them.
        server.branches = twoBranches();
        // This branch's id "99" is absent from the two branches the server now returns.
        auto lone = std::make_shared<Branch>(Branch{QStringLiteral("99"), QStringLiteral("Closed Branch"), QString()});
        app.accounts->account = user(QStringLiteral("doctor"));
        QVERIFY(app.signIn(QString()));
        // Making a branch active that is not in the loaded list leaves the picker on its loading
        // page.
        app.clinic()->switchBranch(lone);
        QCOMPARE(picker->currentWidget()->objectName(), QStringLiteral("branchLoading"));

        // Switching to the second loaded branch brings up the combo box with both entries, and
        // index 1 is selected.
        app.clinic()->switchBranch(app.clinic()->branches().at(1));
        auto *box = find<QComboBox>(bar, QStringLiteral("branchBox"));
        QCOMPARE(picker->currentWidget(), box);
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->currentIndex(), 1);
        QCOMPARE(box->itemData(1, Qt::ToolTipRole).toString(), QStringLiteral("Harrowgate Wellness Centre"));
        // The tooltip data and the item text both hold the full name; any cutting happens only
        // when the name is drawn.
        QCOMPARE(box->itemText(1), QStringLiteral("Harrowgate Wellness Centre")); // whole, not cut beforehand
    }

    // A branch name is cut only when the bar has no room for it, and then its whole text is
    // in the tooltip; the list under the box is as wide as its longest name.
    void branchNamesAreCutOnlyWithoutRoom()
    {
        AccountServer server;
        ScreenHarness app(server, asStarted());
        QVERIFY(signedIn(app, QStringLiteral("reception")));
        TopNavbar *bar = page(app, {}, true)->navbar();
        auto *box = find<QComboBox>(bar, QStringLiteral("branchBox"));
        const QString name = QStringLiteral("Harrowgate Wellness Centre");
        QCOMPARE(box->currentText(), name);
        QFont nameFont = AppTheme::smallStrong.font(); // the box draws its name in this style, semi-bold
        nameFont.setWeight(QFont::DemiBold);
        // The width the box needs to show the name whole is the name's advance in the semi-bold
        // small font plus 28 + 24 = 52 px more, and the box is expected to be at least that wide
        // at the default window size.
        const int whole = QFontMetrics(nameFont).horizontalAdvance(name) + 28 + 24;
        // Events are processed first, so the width read reflects the finished layout.
        QCoreApplication::processEvents();
        QVERIFY2(box->width() >= whole, qPrintable(QString::number(box->width())));
        // The tooltip holds the full name even when nothing is cut.
        QCOMPARE(box->toolTip(), name);

        // At 420 px the menu, chip and bell leave too little room, so the box must shrink below
        // the whole width and cut the name.
        app.window()->resize(420, 800);
        QCoreApplication::processEvents();
        QVERIFY(box->width() < whole); // no room beside the menu, chip and bell
        QCOMPARE(box->toolTip(), name);
        // Cut, the picker still keeps clear of the role chip.
        const QWidget *chip = find<QWidget>(bar, QStringLiteral("roleChip"));
        // Both points are mapped into bar coordinates, and the chip's left edge must be at least 8
        // px right of the box's right edge. The failure message prints the chip's x.
        QVERIFY2(chip->mapTo(bar, QPoint(0, 0)).x() - box->mapTo(bar, QPoint(box->width(), 0)).x() >= 8,
                 qPrintable(QString::number(chip->mapTo(bar, QPoint(0, 0)).x())));
        box->showPopup();
        // The popup list is opened to check that its view is at least as wide as the name in the
        // view's own font.
        QVERIFY(box->view()->width() >= QFontMetrics(box->view()->font()).horizontalAdvance(name));
        box->hidePopup();
    }

    // The doctor starts on index 1, the second branch. Removing the stored active-branch key first
    // lets the test see that choosing a branch saves it again.
    void choosingABranchSwitchesEvenTheSameOne()
    {
        AccountServer server;
        ScreenHarness app(server, asStarted());
        QVERIFY(signedIn(app, QStringLiteral("doctor")));
        TopNavbar *bar = page(app, {}, true)->navbar();
        auto *box = find<QComboBox>(bar, QStringLiteral("branchBox"));
        QCOMPARE(box->currentIndex(), 1);
        const int queues = server.http.count(QStringLiteral("GET"), QStringLiteral("/queue"));
        app.prefs->remove(ClinicProvider::activeBranchKey);

        // Emitting activated stands in for the user picking an entry. Even re-picking the current
        // branch clears the appointments at once, triggers a new /queue GET with branch_id "2",
        // and rewrites the preference.
        emit box->activated(1); // the current one again
        QVERIFY(app.clinic()->appointments().isEmpty());
        QVERIFY(waitUntil([&] { return server.http.count(QStringLiteral("GET"), QStringLiteral("/queue")) > queues; }));
        QVERIFY(waitUntil([&] { return app.prefs->contains(ClinicProvider::activeBranchKey); }));
        QCOMPARE(server.http.last(QStringLiteral("GET"), QStringLiteral("/queue"))->query.queryItemValue("branch_id"), QStringLiteral("2"));

        // Picking index 0 changes the active branch to id "1" and the box index synchronously; the
        // following queue fetch, awaited, carries branch_id "1".
        emit box->activated(0);
        QCOMPARE(app.clinic()->activeBranch()->id, QStringLiteral("1"));
        QCOMPARE(box->currentIndex(), 0);
        QVERIFY(waitUntil([&] {
            return server.http.last(QStringLiteral("GET"), QStringLiteral("/queue"))->query.queryItemValue("branch_id") == QLatin1String("1");
        }));
    }

    void bellCarriesTheUnreadDot()
    {
        AccountServer server;
        int queueReads = 0;
        // The first /queue read returns only token 101, and every later read also returns token
        // 102, so a later refresh sees an appointment it has not seen before.
        server.http.on(QStringLiteral("GET"), QStringLiteral("/queue"), [&queueReads](const TestServer::Request &) {
            QJsonArray entries{queueEntry(1, "101", "Ravi Kumar", "9876500001")};
            if (++queueReads > 1)
                entries.append(queueEntry(2, "102", "Meena Iyer", "9876500002"));
            return TestServer::json(QJsonObject{{"status", "success"}, {"appointments", entries}});
        });
        ScreenHarness app(server, asStarted());
        QVERIFY(signedIn(app, QStringLiteral("doctor")));
        TopNavbar *bar = page(app, {}, true)->navbar();
        QWidget *dot = find<QWidget>(bar, QStringLiteral("unreadDot"));
        QVERIFY(!dot->isVisible());

        bool done = false;
        // An immediately invoked coroutine lambda awaits refreshActiveData and then sets the flag.
        // Its parameters are copied into the coroutine, and done outlives it because waitUntil
        // keeps the test inside this scope until the flag is set.
        [](ClinicProvider *c, bool *d) -> QCoro::Task<> {
            co_await c->refreshActiveData();
            *d = true;
        }(app.clinic(), &done);
        QVERIFY(waitUntil([&] { return done; }));
        QVERIFY(!app.clinic()->notifications().isEmpty());
        // After the refresh there are notifications, and the dot is shown.
        QVERIFY(dot->isVisible());

        // Marking everything read hides the dot with no event processing in between.
        app.clinic()->markAllNotificationsAsRead();
        QVERIFY(!dot->isVisible());

        // The bell pushes the notifications screen. That screen's own bar hides its bell and shows
        // a back arrow, since it sits above the probe.
        QTest::mouseClick(find(bar, QStringLiteral("navBell")), Qt::LeftButton);
        auto *notifications = app.topAs<NotificationsScreen>();
        QVERIFY(notifications);
        QCOMPARE(notifications->title(), QStringLiteral("Live Notifications"));
        QVERIFY(!find<QWidget>(notifications->navbar(), QStringLiteral("navBell"))->isVisible());
        QVERIFY(find<QWidget>(notifications->navbar(), QStringLiteral("navBack"))->isVisible());
    }

    // Tries the bar's logout three ways: dismissing the alert, cancelling it and confirming it.
    // Only the confirm ends the session.
    void courierLogsOutFromTheBar()
    {
        AccountServer server;
        ScreenHarness app(server, asStarted());
        QVERIFY(signedIn(app, QStringLiteral("courier")));
        TopNavbar *bar = page(app, {.title = QStringLiteral("Courier Dispatch Dashboard")}, true)->navbar();
        OverlayHost *overlays = app.ctx()->overlays();

        // Dismissed by a tap outside: no.
        QTest::mouseClick(find(bar, QStringLiteral("navLogout")), Qt::LeftButton);
        // The alert is the top overlay, and its title and text labels are checked by object name.
        QWidget *dialog = overlays->topContent();
        QCOMPARE(find<QLabel>(dialog, QStringLiteral("alertTitle"))->text(), QStringLiteral("Logout"));
        QCOMPARE(find<QLabel>(dialog, QStringLiteral("alertText"))->text(), QStringLiteral("Are you sure you want to logout?"));
        overlays->closeTop();
        QVERIFY(waitUntil([&] { return overlays->count() == 0; }));
        QVERIFY(app.clinic()->currentUser());

        QTest::mouseClick(find(bar, QStringLiteral("navLogout")), Qt::LeftButton);
        QTest::mouseClick(find(overlays->topContent(), QStringLiteral("logoutCancel")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return overlays->count() == 0; }));
        QVERIFY(app.clinic()->currentUser());

        QTest::mouseClick(find(bar, QStringLiteral("navLogout")), Qt::LeftButton);
        QTest::mouseClick(find(overlays->topContent(), QStringLiteral("logoutConfirm")), Qt::LeftButton);
        // After confirming, the stack is replaced by a single SplashScreen with skipAutoLogin set,
        // and there is no current user.
        QVERIFY(waitUntil([&] { return app.topAs<SplashScreen>() != nullptr; }));
        QVERIFY(app.topAs<SplashScreen>()->skipAutoLogin());
        QCOMPARE(app.nav()->depth(), 1);
        QVERIFY(!app.clinic()->currentUser());
    }

    // Each row lists a role's panel entries in display order. The "nurse" row expects no entries,
    // but the panel must still open, with the role name and the log-out button.
    void panelListsEachRolesItems_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("doctor") << "doctor"
                                << QStringList{"Doctor Dashboard", "Today's Patients", "Patient History", "Diagnose",
                                               "My Prescriptions", "Datewise Reports", "Daily Closing"};
        QTest::newRow("reception") << "reception"
                                   << QStringList{"Reception Dashboard", "Appointments", "Live Token Queue", "All Patients"};
        QTest::newRow("pharmacy") << "pharmacy"
                                  << QStringList{"Pharmacy Dashboard", "Live Prescriptions", "Dispensed Today", "All Prescriptions",
                                                 "Patient Due List", "Datewise Reports", "Daily Closing"};
        QTest::newRow("admin") << "admin"
                               << QStringList{"Admin Dashboard", "Advanced Reports", "Daily Closing & Reports", "Branches",
                                              "Staff & Users", "Symptoms Master"};
        QTest::newRow("other role") << "nurse" << QStringList{};
    }
    void panelListsEachRolesItems()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, labels);
        AccountServer server;
        ScreenHarness app(server, asStarted());
        QVERIFY(signedIn(app, role));
        TopNavbar *bar = page(app, {.title = QStringLiteral("Probe"), .showMenu = true}, true)->navbar();
        QWidget *panel = openPanelFrom(app, bar);
        QVERIFY(panel);
        QCOMPARE(itemLabels(panel), labels);
        // The panel's role name capitalises only the first letter, so "pharmacy" becomes
        // "Pharmacy".
        QCOMPARE(find<QLabel>(panel, QStringLiteral("panelRoleName"))->text(), role.left(1).toUpper() + role.mid(1));
        QCOMPARE(find(panel, QStringLiteral("panelLogout"))->text(), QStringLiteral("LOG OUT"));
        // Under the bar, on the left edge, 320 wide.
        QWidget *root = app.root.get();
        // The panel is cast to CardFrame to read its card rectangle, which is then moved into the
        // root window's coordinates by the panel's offset from the root.
        const QRect card = static_cast<CardFrame *>(panel)->cardRect().translated(panel->mapTo(root, QPoint(0, 0)));
        // The card is expected at y 60, at the left edge, and 320 px wide.
        QCOMPARE(card.top(), 60);
        QCOMPARE(card.left(), 0);
        QCOMPARE(card.width(), 320);
        // Saves screenshots named after the role.
        app.shots(QStringLiteral("quick-access-") + role);
    }

    // Every entry after the first, in order: the screen it pushes and that screen's title.
    void panelTargetsOpenTheirScreens_data()
    {
        // Entry i in these lists belongs to "panelItem(i+1)", because item 0, the dashboard,
        // re-roots instead of pushing and is covered by its own test.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("screens");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("doctor") << "doctor"
                                << QStringList{"TodaysAppointmentsScreen", "PatientHistoryScreen", "DiagnoseScreen",
                                               "MyPrescriptionsScreen", "DatewiseReportsScreen", "DailyClosingScreen"}
                                << QStringList{"Branch Appointments", "Patient History", "Diagnose", "My Prescriptions",
                                               "Clinical Consultation Analytics", "Daily Closing"};
        QTest::newRow("reception") << "reception"
                                   << QStringList{"TodaysAppointmentsScreen", "LiveQueueScreen", "PatientsListScreen"}
                                   << QStringList{"Branch Appointments", "Live Token Queue", "Patients Directory"};
        QTest::newRow("pharmacy") << "pharmacy"
                                  << QStringList{"LivePrescriptionsScreen", "DispensedTodayScreen", "AllPrescriptionsScreen",
                                                 "OutstandingDuesScreen", "PharmacyDatewiseReportsScreen", "DailyClosingScreen"}
                                  << QStringList{"Live Prescriptions", "Dispensed Today", "All Prescriptions", "Outstanding Dues",
                                                 "Datewise Report", "Daily Closing"};
        QTest::newRow("admin") << "admin"
                               << QStringList{"AdvancedReportsScreen", "DailyClosingReportsScreen", "ManageBranchesScreen",
                                              "ManageStaffScreen", "ManageSymptomsScreen"}
                               << QStringList{"Admin Advanced Analytics & Reports", "Daily Closing Reports",
                                              "Manage Clinic Branches", "Manage Staff & Doctors", "Symptoms Master Directory"};
    }
    // Each pass reopens the panel from the same probe, clicks one entry, waits for the overlay to
    // go, and expects exactly one screen above the probe. It then checks the screen's object name
    // and title and pops back, so every entry starts from the same stack.
    void panelTargetsOpenTheirScreens()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, screens);
        QFETCH(QStringList, titles);
        AccountServer server;
        ScreenHarness app(server, asStarted());
        QVERIFY(signedIn(app, role));
        ProbePage *from = page(app, {.title = QStringLiteral("Probe"), .showMenu = true}, true);
        for (int i = 0; i < screens.size(); ++i) {
            QWidget *panel = openPanelFrom(app, from->navbar());
            QVERIFY(panel);
            QTest::mouseClick(find(panel, QStringLiteral("panelItem%1").arg(i + 1)), Qt::LeftButton);
            QVERIFY(waitUntil([&] { return app.ctx()->overlays()->count() == 0; }));
            QCOMPARE(app.nav()->depth(), 2);
            // Built screens and placeholders alike are kit pages.
            auto *opened = qobject_cast<Kit::Page *>(app.top());
            QVERIFY(opened);
            QCOMPARE(opened->objectName(), screens[i]);
            QCOMPARE(opened->title(), titles[i]);
            app.nav()->pop();
            QCOMPARE(app.top(), from);
        }
    }

    // Builds a four-deep stack: a layout, Diagnose, Patient History and My Prescriptions. The
    // panel's first item must drop all of these and install a new MainLayout on its first tab.
    void firstItemReRootsToAFreshLayout()
    {
        AccountServer server;
        ScreenHarness app(server, asStarted());
        QVERIFY(signedIn(app, QStringLiteral("doctor")));
        app.nav()->pushAndRemoveAll(new MainLayout(app.ctx()));
        // QPointer keeps the old layout's address comparable and becomes null if that layout is
        // deleted. In either case the new layout must differ from it.
        QPointer<QWidget> oldLayout = app.top();
        app.nav()->push(new DiagnoseScreen(app.ctx()));
        app.nav()->push(new PatientHistoryScreen(app.ctx()));
        auto *top = new MyPrescriptionsScreen(app.ctx());
        app.nav()->push(top);
        QCOMPARE(app.nav()->depth(), 4);
        // The pushed page's bar: doctor, so its chip opens the panel.
        QWidget *panel = openPanelFrom(app, qobject_cast<TopNavbar *>(top->bar()));
        QVERIFY(panel);
        QTest::mouseClick(find(panel, QStringLiteral("panelItem0")), Qt::LeftButton);
        // The stack is already one deep right after the click; only the overlay's closing is
        // awaited afterwards.
        QCOMPARE(app.nav()->depth(), 1);
        auto *layout = app.topAs<MainLayout>();
        QVERIFY(layout);
        QVERIFY(layout != oldLayout.data());
        QCOMPARE(layout->selectedPage(), 0);
        QVERIFY(waitUntil([&] { return app.ctx()->overlays()->count() == 0; }));
    }

    // Closing the panel, whether by its close button or by closeTop, leaves navigation alone at
    // depth 1. Its "LOG OUT" entry signs out straight away, with none of the confirmation the
    // courier bar asks for.
    void panelClosesAndLogsOut()
    {
        AccountServer server;
        ScreenHarness app(server, asStarted());
        QVERIFY(signedIn(app, QStringLiteral("pharmacy")));
        TopNavbar *bar = page(app, {.title = QStringLiteral("Pharmacy Dashboard"), .showMenu = true}, true)->navbar();
        OverlayHost *overlays = app.ctx()->overlays();

        QWidget *panel = openPanelFrom(app, bar);
        QTest::mouseClick(find(panel, QStringLiteral("panelClose")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return overlays->count() == 0; }));
        panel = openPanelFrom(app, bar);
        overlays->closeTop(); // the barrier
        QVERIFY(waitUntil([&] { return overlays->count() == 0; }));
        QCOMPARE(app.nav()->depth(), 1);

        // "LOG OUT" asks nothing.
        panel = openPanelFrom(app, bar);
        QTest::mouseClick(find(panel, QStringLiteral("panelLogout")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return app.topAs<SplashScreen>() != nullptr; }));
        // As with the bar's confirmed logout, the result is a lone SplashScreen with skipAutoLogin
        // set and no current user.
        QVERIFY(app.topAs<SplashScreen>()->skipAutoLogin());
        QCOMPARE(app.nav()->depth(), 1);
        QVERIFY(!app.clinic()->currentUser());
        QVERIFY(waitUntil([&] { return overlays->count() == 0; }));
    }

    // Asserts only the sign-ins and otherwise saves images: one default-option probe per role,
    // then an admin dashboard with Diagnose and Manage Staff pushed on top, then a doctor whose
    // server has no branches, so the picker is caught on its loading page.
    void screenshots()
    {
        // Each role gets its own server and harness, so the captures do not share state.
        for (const QString role : {QStringLiteral("reception"), QStringLiteral("doctor"), QStringLiteral("courier")}) {
            AccountServer server;
            ScreenHarness app(server, asStarted());
            QVERIFY(signedIn(app, role));
            page(app, {}, true);
            app.shots(QStringLiteral("top-navbar-") + role);
        }
        AccountServer server;
        ScreenHarness app(server, asStarted());
        QVERIFY(signedIn(app, QStringLiteral("admin")));
        app.nav()->pushAndRemoveAll(new DashboardScreen(app.ctx()));
        app.nav()->push(new DiagnoseScreen(app.ctx()));
        app.shots(QStringLiteral("top-navbar-titled"));
        app.nav()->push(new ManageStaffScreen(app.ctx()));
        app.shots(QStringLiteral("plain-bar"));

        // A second AccountServer with its branch list emptied gives the loading picker; the admin
        // harness above is untouched by it.
        AccountServer empty;
        empty.branches = {};
        ScreenHarness waiting(empty, asStarted());
        QVERIFY(signedIn(waiting, QStringLiteral("doctor")));
        waiting.nav()->pushAndRemoveAll(new DashboardScreen(waiting.ctx()));
        waiting.shots(QStringLiteral("top-navbar-loading"));
    }
};

QTEST_MAIN(TopNavbarTest)
#include "test_top_navbar.moc"
