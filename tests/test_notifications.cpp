// The pop-up's identity-checked life, closing it, marking the log read and clearing it.

#include "ClinicTestFixture.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
// Each call makes a new shared item, so two items with equal text are still different pointers,
// which equalTextsAreNotTheSameItem depends on.
NotificationItemPtr item(const QString &title)
{
    auto n = std::make_shared<NotificationItem>();
    n->title = title;
    n->message = title + " message";
    n->time = QDateTime::currentDateTime();
    n->type = "approval";
    return n;
}
} // namespace

class NotificationsTest : public QObject
{
    Q_OBJECT
    static constexpr auto life = 600ms;

    // Milliseconds on `clock` at the notify that emptied the pop-up; -1 when it stayed.
    static qint64 whenPopupGoes(ClinicFixture &f, const QElapsedTimer &clock)
    {
        // -1 means not seen yet, and it is also what the function returns if the 5000 ms wait runs
        // out.
        qint64 at = -1;
        // The connection lives only as long as `guard`, so the lambda, which captures locals by
        // reference, is disconnected when this function returns.
        QObject guard;
        QObject::connect(f.clinic.get(), &ClinicProvider::changed, &guard, [&] {
            // Only the first emission that finds the pop-up empty is recorded, so later `changed`
            // signals cannot move the time.
            if (at < 0 && !f.clinic->popupNotification())
                at = clock.elapsed();
        });
        waitUntil([&] { return at >= 0; }, 5000);
        return at;
    }

private slots:
    void popupClearsItselfAfterItsLife()
    {
        // `life` is passed in here and is also the lower bound the checks measure against.
        ClinicFixture f(1h, life);
        auto a = item("A");
        QElapsedTimer clock;
        clock.start();
        f.clinic->triggerPopupNotification(a);
        QCOMPARE(f.clinic->popupNotification(), a);
        // Showing the pop-up counts as one notify and its timed end as the second, so 2 is
        // expected after it clears.
        QCOMPARE(f.notifies(), 1);
        QVERIFY(waitUntil([&] { return !f.clinic->popupNotification(); }, 2000));
        // The clock starts before the trigger, so this is a lower bound only; the 2000 ms wait
        // bounds it from above.
        QVERIFY(clock.elapsed() >= life.count());
        QCOMPARE(f.notifies(), 2);
    }

    void newerPopupKeepsItsFullLife()
    {
        ClinicFixture f(1h, life);
        auto a = item("A");
        auto b = item("B");
        f.clinic->triggerPopupNotification(a);
        // After 300 ms, A's timer is due at 600 ms, which is 300 ms after B is shown, while B is
        // due 600 ms after it is shown.
        QTest::qWait(300);
        QElapsedTimer sinceB;
        sinceB.start();
        f.clinic->triggerPopupNotification(b);
        // A's timer fires first (due 300 ms after B) and must leave B alone (due at 600 ms):
        // the moment B goes is taken when it goes, so a slow machine cannot blur it.
        const qint64 goneAfter = whenPopupGoes(f, sinceB);
        QVERIFY2(goneAfter >= life.count(), qPrintable(QString::number(goneAfter)));
        QCOMPARE(f.notifies(), 3); // A, B, B's end
    }

    void closeThenNewPopupWithinTheLife()
    {
        ClinicFixture f(1h, life);
        auto a = item("A");
        auto b = item("B");
        f.clinic->triggerPopupNotification(a);
        // The close emits its own notify, which is why three are counted once B is shown.
        f.clinic->closePopupNotification();
        QVERIFY(!f.clinic->popupNotification());
        QTest::qWait(300);
        QElapsedTimer sinceB;
        sinceB.start();
        f.clinic->triggerPopupNotification(b);
        QCOMPARE(f.clinic->popupNotification(), b);
        QCOMPARE(f.notifies(), 3); // A, close, B
        // A's timer comes first and leaves B alone.
        const qint64 goneAfter = whenPopupGoes(f, sinceB);
        QVERIFY2(goneAfter >= life.count(), qPrintable(QString::number(goneAfter)));
        QCOMPARE(f.notifies(), 4);
    }

    void equalTextsAreNotTheSameItem()
    {
        ClinicFixture f(1h, life);
        auto a = item("Same");
        // The text matches A's, so only pointer identity tells the two apart when A's timer fires.
        auto twin = item("Same");
        f.clinic->triggerPopupNotification(a);
        QTest::qWait(300);
        QElapsedTimer sinceTwin;
        sinceTwin.start();
        f.clinic->triggerPopupNotification(twin);
        QCOMPARE(f.clinic->popupNotification(), twin);
        const qint64 goneAfter = whenPopupGoes(f, sinceTwin);
        QVERIFY2(goneAfter >= life.count(), qPrintable(QString::number(goneAfter)));
    }

    void markAllReadAndClear()
    {
        ClinicFixture f(1h, life);
        // An empty log still notifies.
        f.clinic->markAllNotificationsAsRead();
        QCOMPARE(f.notifies(), 1);

        // Three arrivals give three unread items.
        f.serveBranches({Json::branch(1, "Main")});
        const QJsonObject p1 = Json::patient("1", "One", "9000000001");
        f.serveRefresh({p1}, {Json::appointment("1", "#1", p1)});
        QVERIFY(f.signIn(Json::user(1, "doctor"), "doctor"));
        // Appointment 1 was already served during sign-in, so only appointments 2 to 4 are new on
        // this refresh.
        QJsonArray queue{Json::appointment("1", "#1", p1)};
        for (int i = 2; i <= 4; ++i)
            queue.append(Json::appointment(QString::number(i), "#" + QString::number(i), p1));
        f.serveRefresh({p1}, queue);
        f.refresh();
        const auto items = f.clinic->notifications();
        QCOMPARE(items.size(), 3);

        // The count is reset so that only the notify from markAllNotificationsAsRead is counted.
        f.resetNotifies();
        f.clinic->markAllNotificationsAsRead();
        QCOMPARE(f.notifies(), 1);
        for (const auto &n : items) // the very records, in place
            QVERIFY(n->isRead);

        // The arrivals also raised a pop-up, which lets the test check that clearing the log
        // leaves it in place.
        const NotificationItemPtr shown = f.clinic->popupNotification();
        QVERIFY(shown);
        f.clinic->clearNotifications();
        QVERIFY(f.clinic->notifications().isEmpty());
        QCOMPARE(f.clinic->popupNotification(), shown); // stays until its timer
        QVERIFY(waitUntil([&] { return !f.clinic->popupNotification(); }, 2000));
    }

    void notificationsSurviveLogOut()
    {
        ClinicFixture f(1h, life);
        f.serveBranches({Json::branch(1, "Main")});
        const QJsonObject p1 = Json::patient("1", "One", "9000000001");
        f.serveRefresh({p1}, {Json::appointment("1", "#1", p1)});
        QVERIFY(f.signIn(Json::user(1, "doctor"), "doctor"));
        f.serveRefresh({p1}, {Json::appointment("1", "#1", p1), Json::appointment("2", "#2", p1)});
        f.refresh();
        // Only appointment #2 is new after sign-in, so the log holds one item.
        QCOMPARE(f.clinic->notifications().size(), 1);
        // The logout coroutine is driven to completion before the next sign-in.
        QCoro::waitFor(f.clinic->logout());
        // A different user (id 2) signs in, and the earlier item is expected to remain in the log.
        QVERIFY(f.signIn(Json::user(2, "doctor"), "doctor"));
        QCOMPARE(f.clinic->notifications().size(), 1);
    }
};

QTEST_MAIN(NotificationsTest)
#include "test_notifications.moc"
