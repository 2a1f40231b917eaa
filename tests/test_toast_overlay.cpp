// The pop-up card over the home layout: entrance only from empty, replacement in place, its
// two taps, its styles, and that it covers only its card.

#include "ScreenHarness.h"

#include "screens/notifications/NotificationsScreen.h"
#include "widgets/BriskoToastOverlay.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Harness;

namespace {

// Builds a notification stamped with the current time; the type defaults to "approval", so a
// caller passes one only when the style under test depends on it.
NotificationItemPtr item(const QString &title, const QString &type = QStringLiteral("approval"),
                         const QString &message = QStringLiteral("Token #104 for Asha Verma is waiting in your queue."))
{
    auto n = std::make_shared<NotificationItem>();
    n->title = title;
    n->message = message;
    n->time = QDateTime::currentDateTime();
    n->type = type;
    return n;
}

// A page as the home layout would be: a body with a button low down, and the overlay above it.
struct Home : QWidget
{
    QPushButton *button;
    BriskoToastOverlay *toast;
    // The stretches above and below keep the button in the middle of the page, away from the card
    // across the top. The overlay is created last, so as the newest sibling it stacks above the
    // button and is kept out of the layout so it can place itself.
    explicit Home(AppContext *ctx)
    {
        setObjectName(QStringLiteral("home"));
        auto *layout = new QVBoxLayout(this);
        layout->addStretch(1);
        button = new QPushButton(QStringLiteral("Below"), this);
        layout->addWidget(button);
        layout->addStretch(1);
        toast = new BriskoToastOverlay(ctx, this);
    }
};

} // namespace

class ToastOverlayTest : public QObject
{
    Q_OBJECT

private slots:
    // With no pop-up the overlay is hidden and holds no item, and the click count proves the
    // button underneath gets the press.
    void hiddenWhileThereIsNothing()
    {
        ScreenHarness app({.start = Start::SignIn});
        auto *home = app.push(new Home(app.ctx()));
        QVERIFY(!home->toast->isVisible());
        QVERIFY(!home->toast->item());

        int clicks = 0;
        connect(home->button, &QPushButton::clicked, [&] { ++clicks; });
        click(home->button);
        QCOMPARE(clicks, 1);
    }

    // cardRect is in the overlay's own coordinates, so each check shifts it by the overlay's pos
    // to compare against the page. QRect::right() is width - 1, hence the extra 1 when measuring
    // the right margin: on a 700 px page the card should end at 699 minus sideMargin.
    void placedAcrossTheTopCoveringOnlyTheCard()
    {
        ScreenHarness app({.start = Start::SignIn});
        auto *home = app.push(new Home(app.ctx()));
        app.clinic()->triggerPopupNotification(item(QStringLiteral("💁‍♀️ New Patient Booked")));
        QVERIFY(home->toast->isVisible());
        const QRect card = home->toast->cardRect().translated(home->toast->pos());
        QCOMPARE(card.left(), BriskoToastOverlay::sideMargin);
        QCOMPARE(home->width() - 1 - card.right(), BriskoToastOverlay::sideMargin);
        QCOMPARE(card.top(), BriskoToastOverlay::topMargin);
        QVERIFY(card.height() < 150);

        // The page under the card keeps its clicks.
        int clicks = 0;
        connect(home->button, &QPushButton::clicked, [&] { ++clicks; });
        // Clicking the button through the overlay shows that the overlay's area outside the card
        // does not swallow input.
        click(home->button);
        QCOMPARE(clicks, 1);

        // Stretched over the page by someone else, it goes back to its card on the next turn.
        home->toast->setGeometry(home->rect());
        // The event loop has to run once so the overlay can correct its geometry back to the card.
        QCoreApplication::processEvents();
        QCOMPARE(home->toast->cardRect().translated(home->toast->pos()), card);

        // And it follows a resize of its page.
        app.root->resize(700, 800);
        QCoreApplication::processEvents();
        // After the resize the card spans the new page width less both side margins, e.g. 700
        // minus 2 * sideMargin.
        QCOMPARE(home->toast->cardRect().translated(home->toast->pos()).width(), home->width() - 2 * BriskoToastOverlay::sideMargin);
        app.shot(QStringLiteral("toast_success_narrow"));
    }

    void entranceOnlyFromEmptyAndReplacementInPlace()
    {
        ScreenHarness app({.start = Start::SignIn});
        // Turns real animation timing on so the entrance can be watched part way; it is set back
        // to instant at the end of the test.
        Animations::setInstant(false);
        auto *home = app.push(new Home(app.ctx()));
        auto *toast = home->toast;
        auto a = item(QStringLiteral("A"));
        app.clinic()->triggerPopupNotification(a);
        QCOMPARE(toast->entrances(), 1);
        QVERIFY(toast->isEntering());
        // It starts 120 px above its place, transparent.
        QCOMPARE(toast->offset(), qreal(BriskoToastOverlay::entranceFrom));
        QCOMPARE(toast->opacity(), 0.0);

        // Waiting 120 ms lets the entrance run partly, so the offset has moved off its starting
        // value but has not yet reached zero.
        QTest::qWait(120);
        const qreal midway = toast->offset();
        QVERIFY(midway > BriskoToastOverlay::entranceFrom);

        // A newer pop-up while the card shows: new content, the same entrance goes on.
        auto b = item(QStringLiteral("B"), QStringLiteral("emergency"));
        app.clinic()->triggerPopupNotification(b);
        QCOMPARE(toast->item(), b);
        QVERIFY(toast->isEmergencyStyle());
        QCOMPARE(toast->entrances(), 1);
        // An offset no lower than the midway sample shows the entrance kept running instead of
        // starting again from entranceFrom, and the entrance count stays at 1.
        QVERIFY(toast->offset() >= midway);

        // Polls for up to 2000 ms for the entrance to finish before checking that the card rests
        // at its final offset, opacity and top margin.
        QVERIFY(waitUntil([&] { return !toast->isEntering(); }, 2000));
        QCOMPARE(toast->offset(), 0.0);
        QCOMPARE(toast->opacity(), 1.0);
        QCOMPARE(toast->cardRect().translated(toast->pos()).top(), BriskoToastOverlay::topMargin);

        // Replaced again after it settled: still no entrance.
        app.clinic()->triggerPopupNotification(item(QStringLiteral("C")));
        QCOMPARE(toast->entrances(), 1);
        QVERIFY(!toast->isEntering());

        // Gone, then a new pop-up: it comes in again.
        app.clinic()->closePopupNotification();
        // Closing the pop-up hides the overlay, which counts as empty, so the next pop-up brings a
        // second entrance.
        QVERIFY(!toast->isVisible());
        app.clinic()->triggerPopupNotification(item(QStringLiteral("D")));
        QCOMPARE(toast->entrances(), 2);
        QVERIFY(toast->isEntering());
        Animations::setInstant(true);
    }

    // Only the exact lower-case "emergency" gets the emergency style; the last row shows that the
    // type match is case sensitive.
    void styleByType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("emergency");
        QTest::newRow("emergency") << "emergency" << true;
        QTest::newRow("approval") << "approval" << false;
        QTest::newRow("consultation") << "consultation" << false;
        QTest::newRow("prescription") << "prescription" << false;
        QTest::newRow("payment") << "payment" << false;
        QTest::newRow("capitalised emergency") << "Emergency" << false;
    }

    void styleByType()
    {
        QFETCH(QString, type);
        QFETCH(bool, emergency);
        ScreenHarness app({.start = Start::SignIn});
        auto *home = app.push(new Home(app.ctx()));
        app.clinic()->triggerPopupNotification(item(QStringLiteral("Title"), type));
        QCOMPARE(home->toast->isEmergencyStyle(), emergency);
        // The card's own colour at its left edge, inside the border.
        const QImage img = home->toast->grab().toImage();
        const QRect card = home->toast->cardRect();
        // Sampling 6 px in from the card's left edge, at its vertical centre, lands inside the
        // border and reads the card's own fill.
        const QColor fill = img.pixelColor(card.left() + 6, card.center().y());
        // rgb() drops alpha, so only the colour channels are compared against the expected fill
        // for each style.
        QCOMPARE(fill.rgb(), QColor::fromRgba(emergency ? 0xFFFFF1F2 : 0xFFECFDF5).rgb());
    }

    void closeIconClosesOnly()
    {
        ScreenHarness app({.start = Start::SignIn});
        auto *home = app.push(new Home(app.ctx()));
        app.clinic()->triggerPopupNotification(item(QStringLiteral("A")));
        const int depth = app.nav()->depth();
        // Tapping the close icon clears the pop-up and hides the overlay, and the unchanged
        // navigation depth shows no screen was opened.
        click(home->toast, home->toast->closeRect().center());
        QVERIFY(!app.clinic()->popupNotification());
        QVERIFY(!home->toast->isVisible());
        QCOMPARE(app.nav()->depth(), depth);
    }

    void cardTapClosesAndOpensNotifications()
    {
        ScreenHarness app({.start = Start::SignIn});
        auto *home = app.push(new Home(app.ctx()));
        app.clinic()->triggerPopupNotification(item(QStringLiteral("A")));
        const int depth = app.nav()->depth();
        const QRect card = home->toast->cardRect();
        // A tap inside the card, 60 px from its left edge, clears the pop-up and pushes exactly
        // one screen, the notifications list.
        click(home->toast, QPoint(card.left() + 60, card.center().y()));
        QVERIFY(!app.clinic()->popupNotification());
        QCOMPARE(app.nav()->depth(), depth + 1);
        QVERIFY(qobject_cast<NotificationsScreen *>(app.nav()->top()));
    }

    void coveredWhileAnotherPageIsOnTop()
    {
        ScreenHarness app({.start = Start::SignIn});
        auto *home = app.push(new Home(app.ctx()));
        // Pushing a second page hides the home page, so the overlay stays invisible even though
        // the pop-up is triggered.
        app.push(new QWidget);
        app.clinic()->triggerPopupNotification(item(QStringLiteral("A")));
        // Raised, but its page is not shown.
        QVERIFY(!home->toast->isVisible());
        app.nav()->pop();
        // Once the covering page is popped, the event loop runs so the home page is shown again
        // and the overlay with it.
        QCoreApplication::processEvents();
        QVERIFY(home->toast->isVisible());
    }

    void render()
    {
        // The screenshots are only taken when the output directory is set in the environment;
        // otherwise the test is skipped.
        if (qEnvironmentVariableIsEmpty("HALVENOR_SCREENSHOT_DIR"))
            QSKIP("HALVENOR_SCREENSHOT_DIR not set");
        ScreenHarness app({.start = Start::SignIn});
        app.push(new Home(app.ctx()));
        app.clinic()->triggerPopupNotification(item(QStringLiteral("💁‍♀️ New Patient Booked")));
        app.shot(QStringLiteral("toast_success"));
        // Replacing the pop-up with a long emergency message captures the emergency style, then
        // narrowing the window to 420 px captures the message wrapping onto a second line.
        app.clinic()->triggerPopupNotification(
            item(QStringLiteral("🚨 Emergency Patient Waiting"), QStringLiteral("emergency"),
                 QStringLiteral("Token #12 for Rohan Mehta is waiting in your queue. A much longer message wraps onto a "
                                "second line when the window is narrow enough to need it.")));
        app.shot(QStringLiteral("toast_emergency"));
        app.root->resize(420, 800);
        QCoreApplication::processEvents();
        app.shot(QStringLiteral("toast_emergency_420"));
    }
};

QTEST_MAIN(ToastOverlayTest)
#include "test_toast_overlay.moc"
