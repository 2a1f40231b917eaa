// The activity log: filters and counts, mark all and one read, the clear confirmation (also
// from a filtered view), and entries that arrive while the screen is open.

#include "ReadingOrder.h"
#include "ScreenHarness.h"

#include "screens/notifications/NotificationsScreen.h"
#include "theme/AppTheme.h"
#include "widgets/TopNavbar.h"

#include <QPushButton>

using namespace Harness;

namespace {

// Only this patient gets the fourth argument, a dues balance; seed() takes the clinic's first
// patient as the payer for its dues collection, so that patient must owe something.
const QJsonObject asha = Json::patient("1", "Asha Verma", "9876500001", 250);
const QJsonObject rohan = Json::patient("2", "Rohan Mehta", "9876500002");
const QJsonObject meera = Json::patient("3", "Meera Iyer", "9876500003");
// Kept out of every seeded refresh and served only in arrivalWhileOpenShowsOnTop, so its queue
// entry shows up as the one new arrival while the screen is open.
const QJsonObject kabir = Json::patient("4", "Kabir Shah", "9876500004");

// The baseline queue. It holds a single appointment, so later queues that add to it have something
// to be compared against.
QJsonArray firstQueue() { return {Json::appointment("11", "#101", asha)}; }
// Keeps appointment 11 and adds 12 and 13, with 12 given a different status and flag. In seed()
// this refresh has to yield the two oldest entries of the expected list, emergency then approval.
QJsonArray secondQueue()
{
    return {Json::appointment("11", "#101", asha), Json::appointment("12", "#102", rohan, "pending", true),
            Json::appointment("13", "#103", meera)};
}

// Signs in as a doctor and raises, through the clinic state's own operations, an emergency and
// an ordinary arrival in the queue, a cabin call and a dues payment (newest first: payment,
// consultation, approval, emergency).
bool seed(ScreenHarness &app)
{
    // The first refresh only fills the queue with appointment 11. New entries come from what a
    // later refresh adds, not from what is already there.
    app.serveRefresh({asha, rohan, meera}, firstQueue());
    // A failed sign-in returns false, so the caller's QVERIFY(seed(app)) fails at once instead of
    // checking a half-built log.
    if (!app.signIn(QStringLiteral("doctor")))
        return false;
    app.refresh(); // the first queue raises nothing
    app.serveRefresh({asha, rohan, meera}, secondQueue());
    app.refresh();
    // One success reply serves both write endpoints. Only a "success" status matters for the
    // clinic state to record the action.
    const auto accepted = TestServer::json(QJsonObject{{"status", "success"}, {"message", "Done"}});
    app.server.on("POST", "/queue/approve", accepted);
    app.server.on("POST", "/dues/collect", accepted);
    // waitFor blocks until the coroutine has finished, so the approval's entry exists before the
    // payment is raised. That keeps the newest-first order fixed as payment, consultation.
    QCoro::waitFor(app.clinic()->approveAppointment(QStringLiteral("11")));
    // value(0) gives a null pointer on an empty list instead of asserting, which is why the null
    // check follows.
    const PatientPtr payer = app.clinic()->patients().value(0);
    if (!payer)
        return false;
    // A cash collection of 100. The dues balance set on the first patient makes this a valid
    // payment, and it becomes the newest entry.
    QCoro::waitFor(app.clinic()->collectDues(payer, QStringLiteral("Cash"), 100));
    // The operations above raise a pop-up. It is closed so none is left open over the screens the
    // tests push.
    app.clinic()->closePopupNotification();
    // The order of the types is checked as well as their count. A wrong order is only logged, so
    // the output shows what was seeded, while the return value depends only on there being four
    // entries.
    QStringList types;
    for (const auto &n : app.clinic()->notifications())
        types << n->type;
    if (types != QStringList{"payment", "consultation", "approval", "emergency"})
        qWarning() << "seeded notifications:" << types;
    return types.size() == 4;
}

// Returns the first push button anywhere under w (findChildren searches recursively by default)
// whose text matches exactly, or null if there is none. It is used to find the clear dialog's
// Clear and Cancel buttons.
QPushButton *buttonIn(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

class NotificationsScreenTest : public QObject
{
    Q_OBJECT

private slots:
    // With nothing seeded the log is empty. The test checks the navbar setup, the default "All"
    // filter, and that the counts and actions are hidden.
    void emptyLog()
    {
        ScreenHarness app({.start = Start::SignIn});
        auto *screen = app.push(new NotificationsScreen(app.ctx()));
        QCOMPARE(screen->navbar()->options().title, QStringLiteral("Live Notifications"));
        QCOMPARE(screen->navbar()->options().showBack, std::optional<bool>(true));
        QVERIFY(screen->navbar()->options().hideBell);
        QCOMPARE(screen->selectedFilter(), QStringLiteral("All"));
        QVERIFY(screen->chip(QStringLiteral("All"))->isChecked());
        // With no entries there is nothing to count, mark or clear, so the unread pill and both
        // action buttons stay hidden, not shown with zero.
        QVERIFY(!screen->unreadPill()->isVisible());
        QVERIFY(!screen->markAllButton()->isVisible());
        QVERIFY(!screen->clearAllButton()->isVisible());
        QVERIFY(screen->emptyState()->isVisible());
        QCOMPARE(screen->emptyLine()->text(),
                 QStringLiteral("You're all caught up! New alerts and activities will appear here in real time."));
        app.shot(QStringLiteral("notifications_empty"));
    }

    // The heading keeps to one line while the header has room beside it (it wrapped at
    // 1440 px before), and wraps rather than being cut when it has none.
    void headingWrapsOnlyWithoutRoom_data()
    {
        // Each row gives a window width and whether the heading must fit on one line at that
        // width.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("1440") << 1440 << true;
        QTest::newRow("1280") << 1280 << true;
        QTest::newRow("420") << 420 << false;
    }
    void headingWrapsOnlyWithoutRoom()
    {
        QFETCH(int, width);
        QFETCH(bool, oneLine);
        // Only the width varies. A height of 800 keeps the header's height out of the result.
        ScreenHarness app({.start = Start::SignIn, .size = QSize(width, 800)});
        auto *screen = app.push(new NotificationsScreen(app.ctx()));
        app.shot(QStringLiteral("notifications_heading_%1").arg(width));
        auto *heading = find<QLabel>(screen, QStringLiteral("notificationsHeading"));
        QVERIFY(heading);
        const QFontMetrics fm(heading->font());
        // The heading counts as one line when its height is under two line spacings. For example,
        // with a spacing of 20 px a height of 39 is one line and 40 is two.
        const bool single = heading->height() < 2 * fm.lineSpacing();
        QCOMPARE(single, oneLine);
        // Whole either way: as wide as its longest word at least, inside the header.
        QVERIFY(heading->width() >= fm.horizontalAdvance(QStringLiteral("Notifications")));
        // When it fits on one line the label must be at least as wide as its whole text, so no
        // part of the text is cut.
        if (oneLine)
            QVERIFY(heading->width() >= fm.horizontalAdvance(heading->text()));
    }

    // The expected types for each filter, newest first. "Orders" has none because the seed raises
    // no order entry, and "Activity" is every seeded type except the emergency.
    void filtersAndCounts_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("types");
        QTest::newRow("All") << "All" << QStringList{"payment", "consultation", "approval", "emergency"};
        QTest::newRow("Emergency") << "Emergency" << QStringList{"emergency"};
        QTest::newRow("Orders") << "Orders" << QStringList{};
        QTest::newRow("Activity") << "Activity" << QStringList{"payment", "consultation", "approval"};
    }

    void filtersAndCounts()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, types);
        ScreenHarness app({.start = Start::SignIn});
        QVERIFY(seed(app));
        auto *screen = app.push(new NotificationsScreen(app.ctx()));
        // The chip is clicked rather than set, so the screen's own click handling updates the
        // filter.
        click(screen->chip(filter));
        QCOMPARE(screen->selectedFilter(), filter);
        // Exactly one chip is checked, the chosen one, so the chips act as an exclusive group.
        for (const QString &name : NotificationsScreen::filterNames())
            QCOMPARE(screen->chip(name)->isChecked(), name == filter);

        QStringList shown;
        for (const auto &n : screen->shownItems())
            shown << n->type;
        QCOMPARE(shown, types);
        // There are as many cards as filtered items, and each one is visible, so no hidden card is
        // left over from the "All" view.
        QCOMPARE(screen->visibleCards().size(), types.size());
        for (NotificationCard *card : screen->visibleCards())
            QVERIFY(card->isVisible());
        // The empty state appears only when the filter matches nothing. Its line is built from the
        // filter name, e.g. "No Orders notifications found."
        QCOMPARE(screen->emptyState()->isVisible(), types.isEmpty());
        if (types.isEmpty())
            QCOMPARE(screen->emptyLine()->text(), QStringLiteral("No ") + filter + QStringLiteral(" notifications found."));

        // The counts and actions go by the whole list, whatever the filter.
        QVERIFY(screen->unreadPill()->isVisible());
        // The count is 4 because the seed marks nothing read and the pill counts the whole log.
        QCOMPARE(screen->unreadPill()->text(), QStringLiteral("4 Unread"));
        QVERIFY(screen->markAllButton()->isVisible());
        QVERIFY(screen->clearAllButton()->isVisible());

        // Choosing the chosen chip again changes nothing.
        click(screen->chip(filter));
        QCOMPARE(screen->selectedFilter(), filter);
        QVERIFY(screen->chip(filter)->isChecked());
    }

    // The three non-emergency seeded types all get the same "ACTIVITY" badge. lookFor is also
    // checked directly for two types the seed never raises.
    void cardsByType()
    {
        ScreenHarness app({.start = Start::SignIn});
        QVERIFY(seed(app));
        auto *screen = app.push(new NotificationsScreen(app.ctx()));
        QStringList badges;
        for (NotificationCard *card : screen->visibleCards())
            badges << card->badgeLabel()->text();
        QCOMPARE(badges, (QStringList{"ACTIVITY", "ACTIVITY", "ACTIVITY", "EMERGENCY"}));
        QCOMPARE(NotificationCard::lookFor(QStringLiteral("prescription")).badge, QStringLiteral("PRESCRIPTION"));
        QCOMPARE(NotificationCard::lookFor(QStringLiteral("online_order")).badge, QStringLiteral("ONLINE ORDER"));

        // The card's time uses the US English locale with the pattern "dd MMM, hh:mm AP", so the
        // text does not depend on the machine's locale.
        const auto first = screen->shownItems().first();
        QCOMPARE(screen->visibleCards().first()->timeLabel()->text(),
                 QLocale(QLocale::English, QLocale::UnitedStates).toString(first->time, QStringLiteral("dd MMM, hh:mm AP")));
        // Worked example: 5 March 2025 at 14:30 gives "05 Mar, 02:30 PM", with a zero-padded day
        // and a 12-hour clock.
        QCOMPARE(NotificationCard::timeText(QDateTime(QDate(2025, 3, 5), QTime(14, 30))), QStringLiteral("05 Mar, 02:30 PM"));
        // The last card is the oldest entry, the emergency, whose title starts with its emoji.
        QCOMPARE(screen->visibleCards().last()->titleLabel()->text(), QStringLiteral("🚨 Emergency Patient Waiting"));
        app.shot(QStringLiteral("notifications_list"));
        // processEvents lets the resize go through layout before the widths are read.
        app.root->resize(420, 800);
        QCoreApplication::processEvents();
        // The page fits a narrow window instead of holding it wider.
        QCOMPARE(app.root->width(), 420);
        QVERIFY(screen->width() <= 420);
        app.shot(QStringLiteral("notifications_list_narrow"));
    }

    // Each seeded card starts unread, with a dot and a 1.5 px border. After mark-all the border is
    // 1.0 and the title DemiBold.
    void markAllAsRead()
    {
        ScreenHarness app({.start = Start::SignIn});
        QVERIFY(seed(app));
        auto *screen = app.push(new NotificationsScreen(app.ctx()));
        for (NotificationCard *card : screen->visibleCards()) {
            QVERIFY(card->showsUnread());
            QVERIFY(card->unreadDot()->isVisible());
            QCOMPARE(card->borderWidth(), 1.5);
        }
        // Mark-all changes the clinic's own items, not just the cards, which the loop over
        // notifications() confirms.
        click(screen->markAllButton());
        for (const auto &n : app.clinic()->notifications())
            QVERIFY(n->isRead);
        QVERIFY(!screen->unreadPill()->isVisible());
        QVERIFY(!screen->markAllButton()->isVisible());
        // Clear stays visible because the entries still exist; only the unread pill and mark-all
        // go away.
        QVERIFY(screen->clearAllButton()->isVisible());
        for (NotificationCard *card : screen->visibleCards()) {
            QVERIFY(!card->unreadDot()->isVisible());
            QCOMPARE(card->borderWidth(), 1.0);
            QCOMPARE(card->titleLabel()->font().weight(), QFont::DemiBold);
        }
    }

    // Narrowed to the emergency entry first, so the card tapped is known and still unread, with a
    // Bold title.
    void tapMarksOneReadWithoutNotifying()
    {
        ScreenHarness app({.start = Start::SignIn});
        QVERIFY(seed(app));
        auto *screen = app.push(new NotificationsScreen(app.ctx()));
        click(screen->chip(QStringLiteral("Emergency")));
        NotificationCard *card = screen->visibleCards().value(0);
        QVERIFY(card);
        QCOMPARE(card->titleLabel()->font().weight(), QFont::Bold);
        // Watches the clinic's changed signal. The tap has to mark the item read without emitting
        // it, so the count stays 0.
        QSignalSpy notifies(app.clinic(), &ClinicProvider::changed);

        click(card);
        QVERIFY(card->item()->isRead);
        QVERIFY(!card->unreadDot()->isVisible());
        QCOMPARE(card->titleLabel()->font().weight(), QFont::DemiBold);
        QCOMPARE(card->timeLabel()->font().weight(), QFont::Normal);
        // The pill goes from 4 to 3: one item read and three left, which the loop below counts
        // from the clinic's own list.
        QCOMPARE(screen->unreadPill()->text(), QStringLiteral("3 Unread"));
        QCOMPARE(notifies.count(), 0);
        // The others are untouched.
        int unread = 0;
        for (const auto &n : app.clinic()->notifications())
            unread += n->isRead ? 0 : 1;
        QCOMPARE(unread, 3);
    }

    // The cards are captured first so the test can check that the cards already shown are reused
    // when a new one arrives.
    void arrivalWhileOpenShowsOnTop()
    {
        ScreenHarness app({.start = Start::SignIn});
        QVERIFY(seed(app));
        auto *screen = app.push(new NotificationsScreen(app.ctx()));
        const QList<NotificationCard *> before = screen->visibleCards();
        // The second queue plus appointment 14 for the patient held back. Compared with the seeded
        // queue that is the only new arrival, so exactly one entry is added.
        QJsonArray queue = secondQueue();
        queue.append(Json::appointment("14", "#104", kabir));
        app.serveRefresh({asha, rohan, meera, kabir}, queue);
        app.refresh();

        // Five items: the four seeded plus the arrival, which goes on top with its token and the
        // patient's name in the message.
        QCOMPARE(screen->shownItems().size(), 5);
        QCOMPARE(screen->shownItems().first()->message, QStringLiteral("Token #104 for Kabir Shah is waiting in your queue."));
        QVERIFY(screen->visibleCards().first()->showsUnread());
        QCOMPARE(screen->unreadPill()->text(), QStringLiteral("5 Unread"));
        // The cards are reused: the old ones stand where they stood, one more below.
        QCOMPARE(screen->visibleCards().mid(0, before.size()), before);
    }

    // The clinic state's messages join a patient's name with a token, an amount and words: with
    // a name that overrides its direction they still read as they should, on the pop-up and on
    // the cards.
    void anOverridingNameTurnsNothingBesideIt()
    {
        // A patient from the harness whose name overrides text direction. It is given its own
        // appointment (token #110) so every message built later contains that name.
        ScreenHarness app({.start = Start::SignIn});
        const QJsonObject zara = Harness::overridePatient("5");
        app.serveRefresh({asha, zara}, firstQueue());
        QVERIFY(app.signIn(QStringLiteral("doctor")));
        app.refresh();
        // Adding appointment 15 to the baseline makes it the arrival; no emergency is raised, so
        // three cards appear in the end.
        app.serveRefresh({asha, zara}, {Json::appointment("11", "#101", asha), Json::appointment("15", "#110", zara)});
        app.refresh(); // the arrival
        const auto accepted = TestServer::json(QJsonObject{{"status", "success"}, {"message", "Done"}});
        app.server.on("POST", "/queue/approve", accepted);
        // The receipt went out: the dues message says so.
        app.server.on("POST", "/dues/collect",
                      TestServer::json(QJsonObject{{"status", "success"}, {"message", "Done"}, {"whatsapp_sent", true}}));
        // Approving appointment 15 raises the pop-up whose message is checked next; accepted
        // reports that the server took the write.
        QVERIFY(QCoro::waitFor(app.clinic()->approveAppointment(QStringLiteral("15"))).accepted);
        const NotificationItemPtr popup = app.clinic()->popupNotification();
        QVERIFY(popup);
        // readingOrderProblem returns an empty string when the pieces read in the given order in
        // that font, and a description otherwise, which QVERIFY2 prints as the failure.
        QString why = readingOrderProblem(ShownText{popup->message, AppTheme::smallBody.font()}, {"(#110)", "on WhatsApp!"});
        QVERIFY2(why.isEmpty(), qPrintable(why));
        PatientPtr payer;
        // The payer is found by id rather than by index, since this clinic holds two patients.
        for (const PatientPtr &p : app.clinic()->patients())
            if (p->id == QLatin1String("5"))
                payer = p;
        QVERIFY(payer);
        QVERIFY(QCoro::waitFor(app.clinic()->collectDues(payer, QStringLiteral("Cash"), 100)).accepted);

        auto *screen = app.push(new NotificationsScreen(app.ctx()));
        // One list of pieces per card, newest first: the payment, the turn alert from the
        // approval, and the arrival.
        const QList<QStringList> pieces{{"payment collected from", "Digital WhatsApp receipt dispatched!"},
                                        {"Next turn alert sent to", "(#110)", "on WhatsApp!"},
                                        {"Token", "#110", "for", "is waiting in your queue."}};
        const QList<NotificationCard *> cards = screen->visibleCards();
        // The three cards must match the three piece lists one to one, which also confirms no
        // other entry was raised.
        QCOMPARE(cards.size(), pieces.size());
        for (int i = 0; i < cards.size(); ++i) {
            why = readingOrderProblem(find<QLabel>(cards[i], "notificationMessage"), pieces[i]);
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
        app.shot(QStringLiteral("notifications_overriding_name"));
    }

    // The clear is started from the Emergency view to show that it clears the whole log, not just
    // the one emergency card shown.
    void clearFromAFilteredView()
    {
        ScreenHarness app({.start = Start::SignIn});
        QVERIFY(seed(app));
        auto *screen = app.push(new NotificationsScreen(app.ctx()));
        click(screen->chip(QStringLiteral("Emergency")));

        // Cancel, and a tap outside, keep everything.
        click(screen->clearAllButton());
        // The confirmation is one overlay, found through the overlay host, not as a child of the
        // screen.
        QCOMPARE(app.overlays()->count(), 1);
        QWidget *dialog = app.overlays()->topContent();
        QVERIFY(dialog->findChild<QLabel *>(QString(), Qt::FindChildrenRecursively));
        QVERIFY(buttonIn(dialog, QStringLiteral("Clear")));
        app.shot(QStringLiteral("notifications_clear_dialog"));
        click(buttonIn(dialog, QStringLiteral("Cancel")));
        // The test waits for the overlay count to drop rather than assuming the dialog closes in
        // the same event.
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 0; }));
        QCOMPARE(app.clinic()->notifications().size(), 4);

        click(screen->clearAllButton());
        QCOMPARE(app.overlays()->count(), 1);
        // A click 4 px in from the root's bottom-left corner lands outside the dialog, on the area
        // around it, which dismisses the dialog without clearing.
        clickAt(app.root.get(), QPoint(4, app.root->height() - 4));
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 0; }));
        QCOMPARE(app.clinic()->notifications().size(), 4);

        // "Clear" empties the whole log, not only what the filter shows.
        click(screen->clearAllButton());
        // Clear is pressed inside the same overlay the clear button opened.
        click(buttonIn(app.overlays()->topContent(), QStringLiteral("Clear")));
        QVERIFY(app.clinic()->notifications().isEmpty());
        // The filter stays Emergency after the clear, so the empty line is the filtered form, and
        // the pill and clear button hide because the log is empty.
        QCOMPARE(screen->selectedFilter(), QStringLiteral("Emergency"));
        QVERIFY(screen->emptyState()->isVisible());
        QCOMPARE(screen->emptyLine()->text(), QStringLiteral("No Emergency notifications found."));
        QVERIFY(!screen->clearAllButton()->isVisible());
        QVERIFY(!screen->unreadPill()->isVisible());
        QVERIFY(screen->visibleCards().isEmpty());
    }
};

// QTEST_MAIN builds the application and runs each private slot as a test. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(NotificationsScreenTest)
#include "test_notifications_screen.moc"
