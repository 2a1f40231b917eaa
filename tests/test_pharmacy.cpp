// The pharmacy's screens against the local test server: the desk's queue, selection, layouts,
// attached photo and dispensing; the directory's search and pages; the live list; the day's
// log; the date-wise report with its totals, mode filter and failures.

#include "DevServerProcess.h"
#include "ReadingOrder.h"
#include "ScreenHarness.h"

#include "kit/Button.h"
#include "kit/Controls.h"
#include "kit/DateTimeFields.h"
#include "kit/EmptyState.h"
#include "kit/Notice.h"
#include "kit/Pager.h"
#include "kit/RowList.h"
#include "kit/Text.h"
#include "platform/FilePicker.h"
#include "platform/PlatformPlugins.h"
#include "providers/PharmacyReportStore.h"
#include "services/WriteResult.h"
#include "screens/pharmacy/AllPrescriptionsScreen.h"
#include "screens/pharmacy/DispensedTodayScreen.h"
#include "screens/pharmacy/LivePrescriptionsScreen.h"
#include "screens/pharmacy/PharmacyDatewiseReportsScreen.h"
#include "screens/pharmacy/PharmacyOrdersScreen.h"
#include "widgets/StatusBadge.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>

#include <atomic>

using namespace Harness;

namespace {

const QJsonObject asha = Json::patient("1", "Asha Verma", "9876500001");
const QJsonObject rohan = Json::patient("2", "Rohan Mehta", "9876500002");
const QJsonObject meera = Json::patient("3", "Meera Iyer", "9876512345");

// Formats an order's date as ISO text, the form every order's "date" field is served in, so tests
// can pin orders to today, yesterday or a fixed day.
QString iso(const QDateTime &dt) { return dt.toString(Qt::ISODate); }

// Builds one served order: status defaults to lower-case "pending", no medicine lines, a total of
// 300 and the current time. The id is a QJsonValue so a test can serve it as a number or as text;
// dispenseRequest relies on this to check which form is sent back.
QJsonObject order(const QJsonValue &id, const QString &number, const QJsonObject &patient, const QString &status = "pending",
                  const QJsonArray &medicines = {}, double total = 300, const QDateTime &date = QDateTime::currentDateTime())
{
    return QJsonObject{{"id", id},         {"prescriptionNumber", number}, {"patient", patient}, {"medicines", medicines},
                       {"totalAmount", total}, {"status", status},         {"date", iso(date)},  {"doctorName", "Dr. Asha Verma"}};
}

// Makes one medicine line per entry, each holding that entry's day count and named by its
// position; meds({5, 30}) gives "Remedy 1" for 5 days and "Remedy 2" for 30.
QJsonArray meds(std::initializer_list<int> days)
{
    QJsonArray out;
    // Numbers the lines from 1; the pre-increment below makes the first name end in 1, not 0.
    int i = 0;
    for (int d : days)
        out.append(Json::medicine("Remedy " + QString::number(++i), d));
    return out;
}

// Signed in as the pharmacy with these orders held.
bool seed(ScreenHarness &app, const QJsonArray &orders)
{
    // The patients and orders are staged before signing in and refreshing, so the first refresh
    // after sign-in reads exactly these orders.
    app.serveRefresh({asha, rohan, meera}, {}, orders);
    // A failed sign-in returns false without refreshing, so the caller's QVERIFY stops the test at
    // once.
    if (!app.signIn(QStringLiteral("pharmacy")))
        return false;
    app.refresh();
    return true;
}

// Replaces what the server holds and refreshes while the screens stay open; tests use it for
// changes made elsewhere, such as an order dispensed at another desk, and check how an open screen
// reacts.
void reload(ScreenHarness &app, const QJsonArray &orders)
{
    app.serveRefresh({asha, rohan, meera}, {}, orders);
    app.refresh();
}

// Collects the ids in list order, so a comparison checks both which orders are held and their
// order.
QStringList ids(const QList<PrescriptionPtr> &list)
{
    QStringList out;
    for (const auto &rx : list)
        out << rx->id;
    return out;
}

void clickRow(Kit::RowList *list, int row)
{
    // Rows are painted by the view, so the click goes to its viewport, at the centre of the row's
    // rectangle in that viewport's coordinates.
    QWidget *viewport = list->view()->viewport();
    click(viewport, list->rowRect(row).center());
}

// A success envelope with the given message; dispenseAccepted shows that message reaching the
// snack after the order's number.
TestServer::Reply accepted(const QString &message = "Order dispensed successfully.", bool whatsApp = true)
{
    return TestServer::json(QJsonObject{{"status", "success"}, {"message", message}, {"whatsapp_sent", whatsApp}});
}

// Scrolls the page to w first, as a user would.
void clickShown(Kit::Page *page, QWidget *w)
{
    // Scrolls the page's scroll area until w is inside it; processing events lets the scroll
    // settle so the click below lands on w where it is actually drawn.
    page->scrollArea()->ensureWidgetVisible(w);
    QCoreApplication::processEvents();
    click(w);
}

// Waits up to ten seconds for the button to leave its busy state; a timeout returns false so the
// caller's QVERIFY fails instead of reading a half-finished outcome.
bool waitIdle(Kit::Button *b) { return waitUntil([b] { return !b->isBusy(); }, 10000); }

// Hands the test's path to the desk as the system's file dialog would.
class FakePicker : public FilePicker
{
public:
    // The paths the next pick hands back; attachPhoto uses an empty list for a pick that returns
    // nothing.
    QStringList next;
    // Counts how many times the desk asked for a file.
    int asked = 0;
    // Ignores every argument but the callback and answers at once, inside the call, with whatever
    // next holds.
    void pickFiles(QWidget *, const QString &, const QString &, bool, Done done) override
    {
        ++asked;
        done(next);
    }
};

QString writeImage(const QString &dir, const QString &name, QColor color)
{
    // A small image filled with one colour; QImage::save picks the file format from the suffix of
    // name, so "a.png" and "second.jpg" come out as different formats.
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir + "/" + name;
    image.save(path);
    return path;
}

bool loginAs(ScreenHarness &app, const QString &role)
{
    // done tells the wait below that the coroutine has finished; ok carries the login's result and
    // is only read once done is set.
    bool done = false, ok = false;
    // The coroutine lambda takes the provider, role and flags as parameters, not captures:
    // parameters are copied into the coroutine's frame, while captures would live in the temporary
    // lambda, which is gone before the task resumes.
    [](ClinicProvider *c, QString role, bool *d, bool *o) -> QCoro::Task<> {
        // The email and the password are both built from the role alone, so one call serves any
        // role.
        const QString email = role + QStringLiteral("@sorvane.test");
        const QString password = QStringLiteral("demo-") + role;
        auto task = c->login(email, password, role);
        *o = co_await std::move(task);
        *d = true;
    }(app.clinic(), role, &done, &ok);
    // Allows twenty seconds for the login; success needs both the coroutine to finish and the
    // login to report true.
    return waitUntil([&] { return done; }, 20000) && ok;
}

// Returns an empty text when no snack has been shown yet, so a comparison fails plainly instead of
// reading past the end of the list.
QString lastSnack(ScreenHarness &app) { return app.snackTexts.isEmpty() ? QString() : app.snackTexts.last(); }

} // namespace

// Each private slot is one test run by QTest; a slot ending in _data supplies the rows of the slot
// with the same name. Every test builds its own ScreenHarness, so nothing carries over between
// tests.
class PharmacyTest : public QObject
{
    Q_OBJECT

private slots:
    // ---- The desk ----

    void queueHoldsExactlyPending()
    {
        // A fresh harness, with its own test server and window.
        ScreenHarness app;
        // Only two of the five orders carry the lower-case status "pending": order 12's "Pending"
        // is left out of the queue just like the dispensed and delivered ones.
        QVERIFY(seed(app, {order(11, "RX11", asha, "dispensed"), order(12, "RX12", rohan, "Pending"),
                           order(13, "RX13", meera), order(14, "RX14", asha, "delivered"),
                           order(15, "RX15", rohan, "pending", meds({5}))}));
        auto *desk = qobject_cast<PharmacyOrdersScreen *>(app.open(Route::PharmacyOrders));
        QVERIFY(desk);
        // The queue keeps the served order, so 13 comes before 15.
        QCOMPARE(ids(desk->queue()), QStringList({"13", "15"}));
        // The pill counts the queued orders: two here, "0 Pending" below once none are left.
        QCOMPARE(desk->pendingPill()->text(), QStringLiteral("2 Pending"));
        // With nothing tapped, the first queued order is the one shown.
        QCOMPARE(desk->shownOrder()->id, QStringLiteral("13"));
        QCOMPARE(desk->headerTitle(), QStringLiteral("Dispense Order #RX13"));
        QVERIFY(desk->headerLine().startsWith("Patient: Meera Iyer • "));
        // An order without lines still shows its count and time.
        const QString line = desk->queueList()->model()->index(0, 0).data(Kit::RowModelBase::CardRole).value<Kit::CardFace>().lines.at(1).text;
        // The card's second line carries the medicine count even when the order has no lines, so
        // an empty order reads "0 Medicines".
        QVERIFY2(line.startsWith("0 Medicines • "), qPrintable(line));
        // Order 13 has no medicines, so its medicine list shows its empty state.
        QVERIFY(desk->medicineList()->emptyState()->isVisible());
        app.shots(QStringLiteral("pharmacy_desk"));

        // Nothing pending: the empty card and the empty detail view.
        reload(app, {order(11, "RX11", asha, "dispensed")});
        // After the reload only a dispensed order is left, so the queue is empty.
        QCOMPARE(desk->pendingPill()->text(), QStringLiteral("0 Pending"));
        QVERIFY(desk->queueList()->emptyState()->isVisible());
        QCOMPARE(desk->queueList()->emptyState()->title(), QStringLiteral("Queue is Empty"));
        // The detail pane swaps between the empty view and the order view; exactly one of them is
        // shown.
        QVERIFY(desk->emptyDetail()->isVisible());
        QVERIFY(!desk->orderView()->isVisible());
        QCOMPARE(desk->emptyDetail()->title(), QStringLiteral("No Prescription Selected"));
        app.shots(QStringLiteral("pharmacy_desk_empty"));
    }

    void selectionLeavesAndReturns()
    {
        ScreenHarness app;
        // Order 22 has no lines and a total of 120, which gives the bill checked below.
        const QJsonArray three{order(21, "RX21", asha, "pending", meds({5, 30})), order(22, "RX22", rohan, "pending", {}, 120),
                               order(23, "RX23", meera)};
        QVERIFY(seed(app, three));
        auto *desk = qobject_cast<PharmacyOrdersScreen *>(app.open(Route::PharmacyOrders));
        auto picker = std::make_shared<FakePicker>();
        app.plugins.registerPlugin(PluginNames::filePicker, picker);

        // Row 1 is order 22, since the queue follows the served order.
        clickRow(desk->queueList(), 1);
        QCOMPARE(desk->shownOrder()->id, QStringLiteral("22"));
        QCOMPARE(desk->queueList()->selectedKey(), QStringLiteral("22"));
        // The bill is written with the rupee sign, a space and two decimals: 120 becomes "₹
        // 120.00".
        QCOMPARE(desk->billText(), QStringLiteral("₹ 120.00"));
        // UPI is chosen before the photo, so the reload below can show that both are reset.
        click(desk->modeChip("UPI"));
        // The thumbnail is made on a worker; the row says so until it is there (a small one
        // may be ready before the call returns).
        auto attaching = desk->attachImage(writeImage(app.dir.path(), "a.png", Qt::red));
        // The label may read either text at this point, because a small thumbnail can be ready
        // before attachImage returns.
        QVERIFY2(QStringList({QStringLiteral("Preparing the photo…"), QStringLiteral("Prescription Attached")})
                     .contains(desk->attachLabel()),
                 qPrintable(desk->attachLabel()));
        // waitFor runs the event loop until the attach task ends; the task reports true for an
        // attached photo.
        QVERIFY(QCoro::waitFor(std::move(attaching)));
        QCOMPARE(desk->attachLabel(), QStringLiteral("Prescription Attached"));

        // A photo still being prepared when another order is tapped stays with its own order:
        // the other order's pane neither shows it nor says it is preparing one.
        // A large photo: its thumbnail takes long enough that the tap comes first.
        QImage large(2400, 2400, QImage::Format_RGB32);
        // A large image, so that making its thumbnail takes longer than the tap that follows.
        large.fill(Qt::green);
        const QString late = app.dir.filePath("late.png");
        // The save is checked, since a missing file would fail for another reason than the one
        // tested.
        QVERIFY(large.save(late));
        // The first pass taps another order, the second taps the order already shown; both must
        // set the pending photo aside.
        for (const QString &tapped : {QStringLiteral("23"), QStringLiteral("22")}) {
            // The attach is started but not awaited, so the tap below comes while the thumbnail is
            // still being made.
            auto preparing = desk->attachImage(late);
            desk->selectOrder(tapped); // a tap: the same order's too sets its photo aside
            // Right after the tap the label is back to its unattached text, even though the
            // thumbnail is still being made.
            QCOMPARE(desk->attachLabel(), QStringLiteral("Attach Prescription"));
            // The task still completes and reports true, but its photo is not kept: the checks
            // below find no attached image on the shown order.
            QVERIFY(QCoro::waitFor(std::move(preparing)));
            QCOMPARE(desk->shownOrder()->id, tapped);
            QCOMPARE(desk->attachedImage(), QString());
            QCOMPARE(desk->attachLabel(), QStringLiteral("Attach Prescription"));
        }
        // A small photo and the UPI chip on order 22 again, so the reload below can show both
        // being dropped.
        QVERIFY(QCoro::waitFor(desk->attachImage(writeImage(app.dir.path(), "a.png", Qt::red))));
        click(desk->modeChip("UPI"));

        // Dispensed at another desk: the first pending order is shown, its payment chosen afresh
        // and without the other order's photo.
        reload(app, {order(21, "RX21", asha, "pending", meds({5, 30})), order(22, "RX22", rohan, "dispensed"),
                     order(23, "RX23", meera)});
        // Order 22 is now dispensed, so the desk falls back to the first pending order, 21, and
        // selects it in the list.
        QCOMPARE(desk->shownOrder()->id, QStringLiteral("21"));
        QCOMPARE(desk->queueList()->selectedKey(), QStringLiteral("21"));
        // The newly shown order starts with Cash, not the UPI chosen for the order that left.
        QCOMPARE(desk->paymentMode(), QStringLiteral("Cash"));
        QCOMPARE(desk->attachLabel(), QStringLiteral("Attach Prescription"));
        // UPI on order 21, which the next reload must not carry over either.
        click(desk->modeChip("UPI"));
        // Back as pending: the chosen order is shown again.
        reload(app, three);
        // Once 22 is pending again it is shown again: the desk kept 22 as its chosen order while
        // 21 was being shown in its place.
        QCOMPARE(desk->shownOrder()->id, QStringLiteral("22"));

        // Any tap, the shown order's too, sets Cash and removes the photo.
        clickRow(desk->queueList(), 1);
        // Tapping the order already shown still resets the payment to Cash and drops the photo.
        QCOMPARE(desk->paymentMode(), QStringLiteral("Cash"));
        QCOMPARE(desk->attachLabel(), QStringLiteral("Attach Prescription"));
        // The chips mirror the mode: the chosen one is filled, the others outlined.
        QCOMPARE(desk->modeChip("Cash")->variant(), Kit::Button::Variant::Filled);
        QCOMPARE(desk->modeChip("UPI")->variant(), Kit::Button::Variant::Outlined);
    }

    // The order's header joins the patient's name with the date: a name that overrides its
    // direction turns neither the date nor the order number.
    void anOverridingNameTurnsNothingBesideIt()
    {
        ScreenHarness app;
        // A patient whose name carries characters that override the text direction, as the comment
        // above describes.
        const QJsonObject zara = Harness::overridePatient("4");
        // A fixed date, so the header's date text is known and can be looked for in the label.
        app.serveRefresh({zara}, {}, {order(24, "RX24", zara, "pending", meds({5}), 300, QDateTime(QDate(2026, 12, 16), QTime(10, 0)))});
        QVERIFY(app.signIn(QStringLiteral("pharmacy")));
        app.refresh();
        auto *desk = qobject_cast<PharmacyOrdersScreen *>(app.open(Route::PharmacyOrders));
        QVERIFY(desk);
        clickRow(desk->queueList(), 0);
        QCOMPARE(desk->shownOrder()->id, QStringLiteral("24"));
        // Checks that the given pieces appear in this reading order in the header's subtitle
        // label; an empty result means they do, otherwise QVERIFY2 prints the text returned.
        const QString why = readingOrderProblem(find<QLabel>(desk, "orderSubtitle"), {"Patient:", "•", "16 Dec 2026"});
        QVERIFY2(why.isEmpty(), qPrintable(why));
        app.shots(QStringLiteral("pharmacy_overriding_name"));
    }

    void onlineOrderBadge()
    {
        ScreenHarness app;
        QJsonObject online = order(31, "RX31", asha);
        // The isOnlineOrder flag marks the order; both the header badge and the queue card's side
        // pill must read it.
        online["isOnlineOrder"] = true;
        QVERIFY(seed(app, {online}));
        auto *desk = qobject_cast<PharmacyOrdersScreen *>(app.open(Route::PharmacyOrders));
        QCOMPARE(desk->headerBadge()->label(), QStringLiteral("ONLINE ORDER"));
        const auto card = desk->queueList()->model()->index(0, 0).data(Kit::RowModelBase::CardRole).value<Kit::CardFace>();
        // The card face carries the same label as a side pill, so both places agree.
        QCOMPARE(card.sidePill->text, QStringLiteral("ONLINE ORDER"));
    }

    void layoutFollowsWidth()
    {
        ScreenHarness app;
        QVERIFY(seed(app, {order(41, "RX41", asha, "pending", meds({5, 7, 9})), order(42, "RX42", rohan)}));
        auto *desk = qobject_cast<PharmacyOrdersScreen *>(app.open(Route::PharmacyOrders));
        // Order 42 and the Card mode are chosen first, to check below that neither is lost when
        // the layout changes.
        clickRow(desk->queueList(), 1);
        click(desk->modeChip("Card"));
        // 849 pixels is one below the width at which the desk splits into two panes.
        app.window()->resize(849, 800);
        QCoreApplication::processEvents();
        QVERIFY(!desk->isTwoPanes());
        // In one column the queue takes a fixed height and the page scrolls as a whole in the
        // "oneColumn" scroll area.
        QCOMPARE(desk->queueList()->height(), PharmacyOrdersScreen::narrowQueueHeight);
        QVERIFY(desk->findChild<QScrollArea *>("oneColumn")->isVisible());
        // At 850 pixels the desk switches to two panes, with the queue card at its fixed width.
        app.window()->resize(850, 800);
        QCoreApplication::processEvents();
        QVERIFY(desk->isTwoPanes());
        QCOMPARE(desk->queueCard()->width(), PharmacyOrdersScreen::queueWidth);
        // Switching layouts keeps the shown order and the chosen payment mode.
        QCOMPARE(desk->shownOrder()->id, QStringLiteral("42"));
        QCOMPARE(desk->paymentMode(), QStringLiteral("Card"));
        // Back to full width for the screenshot of a shown order.
        app.window()->resize(1280, 800);
        clickRow(desk->queueList(), 0);
        app.shots(QStringLiteral("pharmacy_desk_order"));
    }

    // The sheet sits on its own white card, not on the dimmed page.
    void attachSheetHasItsCard()
    {
        ScreenHarness app;
        QVERIFY(seed(app, {order(51, "RX51", asha)}));
        auto *desk = qobject_cast<PharmacyOrdersScreen *>(app.open(Route::PharmacyOrders));
        // Checked at a wide and at a narrow width, since the sheet is laid out for both.
        for (const QSize size : {QSize(1280, 800), QSize(420, 800)}) {
            app.window()->resize(size);
            // Tapping the attach row opens the sheet as the top overlay.
            click(desk->attachRow());
            QWidget *sheet = app.overlays()->topContent();
            QVERIFY(sheet && sheet->objectName() == "attachSheet");
            // Waits until the sheet's bottom edge lies within the window, with one pixel of slack,
            // before the window is grabbed.
            QVERIFY(waitUntil([&] { return sheet->geometry().bottom() <= app.window()->height() + 1; }));
            app.shot(QStringLiteral("pharmacy-attach-sheet-%1").arg(size.width()));
            const QImage image = app.window()->grab().toImage();
            // A point six pixels below the top centre of the sheet, scaled by the grab's device
            // pixel ratio because the grabbed image is in device pixels.
            const QPoint corner = sheet->mapTo(app.window(), QPoint(sheet->width() / 2, 6)) * image.devicePixelRatio();
            QCOMPARE(image.pixelColor(corner), QColor(Qt::white));
            // Between the title and the gallery row, too.
            const QPoint mid = sheet->mapTo(app.window(), QPoint(sheet->width() - 8, sheet->height() / 2)) * image.devicePixelRatio();
            // A point near the right edge at half the sheet's height must be white too.
            QCOMPARE(image.pixelColor(mid), QColor(Qt::white));
            // Escape closes the sheet; the wait below makes sure no overlay is left before the
            // next size is tried.
            QTest::keyClick(sheet, Qt::Key_Escape);
            QVERIFY(waitUntil([&] { return app.overlays()->count() == 0; }));
        }
    }

    void attachPhoto()
    {
        ScreenHarness app;
        QVERIFY(seed(app, {order(51, "RX51", asha)}));
        auto picker = std::make_shared<FakePicker>();
        app.plugins.registerPlugin(PluginNames::filePicker, picker);
        auto *desk = qobject_cast<PharmacyOrdersScreen *>(app.open(Route::PharmacyOrders));

        // One pick through the user's path: set the picker's answer, open the sheet, choose the
        // gallery, wait for the sheet to close and for any thumbnail to finish.
        const auto pick = [&](const QStringList &paths) {
            picker->next = paths;
            click(desk->attachRow());
            QWidget *sheet = app.overlays()->topContent();
            QVERIFY(sheet && sheet->objectName() == "attachSheet");
            click(sheet->findChild<QWidget *>("chooseFromGallery"));
            QVERIFY(waitUntil([&] { return app.overlays()->count() == 0; }));
            // The thumbnail is made on a worker.
            QVERIFY(waitUntil([&] { return desk->attachLabel() != QStringLiteral("Preparing the photo…"); }));
        };
        // A pick that returns nothing asks the picker once and leaves the photo unattached.
        pick({});
        QCOMPARE(picker->asked, 1);
        QCOMPARE(desk->attachLabel(), QStringLiteral("Attach Prescription"));
        const QString first = writeImage(app.dir.path(), "first.png", Qt::red);
        // A first photo is kept and its thumbnail shown.
        pick({first});
        QCOMPARE(desk->attachedImage(), first);
        QCOMPARE(desk->attachLabel(), QStringLiteral("Prescription Attached"));
        QVERIFY(desk->findChild<QLabel *>("attachThumb")->isVisible());
        // A second pick, here a JPEG, replaces the first photo.
        const QString second = writeImage(app.dir.path(), "second.jpg", Qt::blue);
        pick({second});
        QCOMPARE(desk->attachedImage(), second);
        // A file that is no image leaves the photo as it was.
        QFile junk(app.dir.filePath("notes.png"));
        // A file with an image suffix but text inside.
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not an image");
        junk.close();
        pick({junk.fileName()});
        // The unreadable file leaves the earlier photo in place and a snack says why.
        QCOMPARE(desk->attachedImage(), second);
        QCOMPARE(lastSnack(app), QStringLiteral("That file could not be read as an image."));
        // Nothing about the photo is sent.
        app.server.on("POST", "/orders/dispense", accepted());
        // The order is dispensed with a photo attached, to check what the request carries.
        click(desk->dispenseButton());
        QVERIFY(waitIdle(desk->dispenseButton()));
        // The request has no multipart parts, so the photo is not uploaded with the dispense.
        QVERIFY(app.server.last("POST", "/orders/dispense")->parts.isEmpty());
    }

    // Each row gives the order's id, the mode tapped, its medicine lines, the id expected in the
    // request and the days expected to be sent.
    void dispenseRequest_data()
    {
        QTest::addColumn<QJsonValue>("id");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QJsonArray>("medicines");
        QTest::addColumn<QJsonValue>("sentId");
        QTest::addColumn<int>("days");
        // With no medicine lines the request sends 15 days.
        QTest::newRow("cash, no lines") << QJsonValue(61) << "Cash" << QJsonArray{} << QJsonValue(61) << 15;
        // With several lines the longest one is sent: 5, 30 and 10 give 30.
        QTest::newRow("upi, longest line") << QJsonValue(62) << "UPI" << meds({5, 30, 10}) << QJsonValue(62) << 30;
        // An id that is not a number goes back as text.
        QTest::newRow("card, id as text") << QJsonValue("A-63") << "Card" << meds({7}) << QJsonValue("A-63") << 7;
        // An id served as text holding only digits goes back as the number 64.
        QTest::newRow("digits as text") << QJsonValue("64") << "UPI" << meds({3}) << QJsonValue(64) << 3;
    }

    void dispenseRequest()
    {
        QFETCH(QJsonValue, id);
        QFETCH(QString, mode);
        QFETCH(QJsonArray, medicines);
        QFETCH(QJsonValue, sentId);
        QFETCH(int, days);
        ScreenHarness app;
        // A total of 245.5 checks that the amount keeps its fraction in both the paid and the
        // charged field.
        QVERIFY(seed(app, {order(id, "RX6", asha, "pending", medicines, 245.5)}));
        app.server.on("POST", "/orders/dispense", accepted());
        auto *desk = qobject_cast<PharmacyOrdersScreen *>(app.open(Route::PharmacyOrders));
        click(desk->modeChip(mode));
        click(desk->dispenseButton());
        QVERIFY(waitIdle(desk->dispenseButton()));
        const auto sent = app.server.last("POST", "/orders/dispense");
        QVERIFY(sent);
        const QJsonObject body = sent->json.toObject();
        // QJsonValue equality also compares the type, so this tells the number 64 apart from the
        // text "64".
        QCOMPARE(body.value("prescription_id"), sentId);
        QCOMPARE(body.value("payment_mode").toString(), mode);
        // The whole total is sent both as paid and as charged.
        QCOMPARE(body.value("amount_paid").toDouble(), 245.5);
        QCOMPARE(body.value("amount_charged").toDouble(), 245.5);
        QCOMPARE(body.value("days_dispensed").toInt(), days);
    }

    void dispenseAccepted()
    {
        ScreenHarness app;
        QVERIFY(seed(app, {order(71, "RX71", asha, "pending", {}, 100), order(72, "RX72", rohan, "pending", {}, 80)}));
        auto *desk = qobject_cast<PharmacyOrdersScreen *>(app.open(Route::PharmacyOrders));
        // While answering the dispense, the handler also changes what a refresh returns, so the
        // read that follows finds order 71 dispensed.
        app.server.on("POST", "/orders/dispense", [&](const TestServer::Request &) {
            // The server now holds the order as dispensed.
            app.serveRefresh({asha, rohan, meera}, {}, {order(71, "RX71", asha, "dispensed", {}, 100), order(72, "RX72", rohan, "pending", {}, 80)});
            return accepted("Dispensed. Receipt on its way.");
        });
        click(desk->modeChip("Card"));
        click(desk->dispenseButton());
        // The button turns busy at once, before the reply arrives.
        QVERIFY(desk->dispenseButton()->isBusy());
        QVERIFY(waitIdle(desk->dispenseButton()));
        // The snack puts "Order #" and the order's number before the server's message.
        QCOMPARE(lastSnack(app), QStringLiteral("Order #RX71: Dispensed. Receipt on its way."));
        QCOMPARE(app.snackBars()->currentSnackBar()->background, Kit::noticeColor(Kit::Tone::Success));
        // An accepted dispense adds a payment notification at the front of the list.
        QCOMPARE(app.clinic()->notifications().first()->title, QStringLiteral("📦 Dispensed & WhatsApp Sent"));
        QCOMPARE(app.clinic()->notifications().first()->type, QStringLiteral("payment"));
        // The next order, its payment chosen afresh: the last one's mode is not carried over.
        QCOMPARE(desk->selectedId(), QString());
        // The next pending order is shown although nothing is selected, and its bill is its own
        // 80.
        QCOMPARE(desk->shownOrder()->id, QStringLiteral("72"));
        QCOMPARE(desk->billText(), QStringLiteral("₹ 80.00"));
        // The Card mode used for order 71 is not carried over: order 72 starts with Cash.
        QCOMPARE(desk->paymentMode(), QStringLiteral("Cash"));
        click(desk->modeChip("UPI"));
        clickRow(desk->queueList(), 0);
        // Tapping the shown row resets the chosen UPI to Cash.
        QCOMPARE(desk->paymentMode(), QStringLiteral("Cash"));
    }

    // Each row gives the reply's status, body, content type and delay, and the snack expected.
    void dispenseNotAccepted_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("snack");
        // The outcome names its order; one the server did not confirm is read back from the
        // orders, which still hold it as pending.
        QTest::newRow("refused with its message")
            << 409 << QByteArray(R"({"status":"error","message":"Order RX81 is already dispensed."})") << QByteArray("application/json")
            << 0 << "Order #RX81: Order RX81 is already dispensed.";
        // A 200 whose body is an error envelope counts as a refusal, and its message is shown.
        QTest::newRow("error envelope on 200")
            << 200 << QByteArray(R"({"status":"error","message":"Stock is short."})") << QByteArray("application/json") << 0
            << "Order #RX81: Stock is short.";
        // A refusal with no message falls back to the desk's own failure text.
        QTest::newRow("refused without words") << 422 << QByteArray(R"({"status":"error"})") << QByteArray("application/json")
                                               << 0 << "Order #RX81: " + PharmacyOrdersScreen::dispenseFailedText;
        // A non-JSON gateway page confirms nothing, so the orders are read back; order 81 is still
        // pending there and the snack says it was checked and not saved.
        QTest::newRow("gateway page") << 502 << QByteArray("<html>Bad gateway</html>") << QByteArray("text/html") << 0
                                      << "Order #RX81: " + ApiText::checkedNotSaved;
        // A reply that never comes ends in a time-out and the same read back.
        QTest::newRow("no reply in time") << 200 << QByteArray(R"({"status":"success"})") << QByteArray("application/json")
                                          << TestServer::never << "Order #RX81: " + ApiText::checkedNotSaved;
    }

    void dispenseNotAccepted()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        QFETCH(int, delayMs);
        QFETCH(QString, snack);
        ScreenHarness app;
        QVERIFY(seed(app, {order(81, "RX81", asha, "pending", {}, 150), order(82, "RX82", rohan)}));
        // The reply is built from the row, so one test body covers every way a dispense can fail.
        TestServer::Reply reply;
        reply.status = status;
        reply.body = body;
        reply.contentType = type;
        reply.delayMs = delayMs;
        app.server.on("POST", "/orders/dispense", reply);
        auto *desk = qobject_cast<PharmacyOrdersScreen *>(app.open(Route::PharmacyOrders));
        // Cash collection before the dispense, to show that nothing is added on failure.
        const double cash = app.clinic()->cashCollection();
        bool checked = false;
        // checkingWrite fires when the provider reads the orders back after a write it could not
        // confirm.
        connect(app.clinic(), &ClinicProvider::checkingWrite, this, [&checked] {
            checked = true;
            // Restores the normal time scale for the read back, so only the failed write's wait is
            // shortened.
            ApiService::setTimeScale(1.0); // the read back waits as long as it normally would
        });
        if (delayMs == TestServer::never)
            ApiService::setTimeScale(0.01); // the write's wait ends in its time-out, in a fraction of a second
        click(desk->dispenseButton());
        QVERIFY(waitIdle(desk->dispenseButton()));
        QCOMPARE(lastSnack(app), snack);
        QCOMPARE(app.snackBars()->currentSnackBar()->background, Kit::noticeColor(Kit::Tone::Error));
        // The read back happens only for the gateway page and the time-out; an explicit refusal is
        // taken at its word.
        QCOMPARE(checked, status == 502 || delayMs == TestServer::never);
        // Still pending and still shown; nothing counted, nothing announced.
        QCOMPARE(desk->shownOrder()->id, QStringLiteral("81"));
        // Both orders are still queued and order 81 is still shown.
        QCOMPARE(ids(desk->queue()), QStringList({"81", "82"}));
        // The cash total is unchanged and no payment notification was added.
        QCOMPARE(app.clinic()->cashCollection(), cash);
        for (const auto &n : app.clinic()->notifications())
            QVERIFY(n->type != "payment");
    }

    void doublePressSendsOnce()
    {
        ScreenHarness app;
        QVERIFY(seed(app, {order(91, "RX91", asha)}));
        // The reply is held for 300 ms, so the second click lands while the first request is still
        // open.
        TestServer::Reply slow = accepted();
        slow.delayMs = 300;
        app.server.on("POST", "/orders/dispense", slow);
        auto *desk = qobject_cast<PharmacyOrdersScreen *>(app.open(Route::PharmacyOrders));
        click(desk->dispenseButton());
        click(desk->dispenseButton());
        // The button is disabled while the request is open, which is what keeps the second click
        // from sending.
        QVERIFY(!desk->dispenseButton()->isEnabled());
        QVERIFY(waitIdle(desk->dispenseButton()));
        // Exactly one request reached the server.
        QCOMPARE(app.server.count("POST", "/orders/dispense"), 1);
    }

    // ---- Directory and live list ----

    void directoryPages_data()
    {
        // Each row gives the number of orders, the pages expected at 20 rows each and the last
        // page's summary line.
        QTest::addColumn<int>("orders");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("lastPageText");
        // 45 orders make three pages; the third shows rows 41 to 45.
        QTest::newRow("45") << 45 << 3 << "Showing 41 to 45 of 45 prescriptions";
        QTest::newRow("20") << 20 << 1 << "Showing 1 to 20 of 20 prescriptions";
        // With no orders there is one page, the paging bar is hidden and the table shows its empty
        // state.
        QTest::newRow("0") << 0 << 1 << QString();
    }

    void directoryPages()
    {
        QFETCH(int, orders);
        QFETCH(int, pages);
        QFETCH(QString, lastPageText);
        QJsonArray list;
        for (int i = 1; i <= orders; ++i)
            list.append(order(1000 + i, QString("RX-%1").arg(i, 3, 10, QChar('0')), i % 2 ? asha : rohan, i % 3 ? "dispensed" : "pending"));
        ScreenHarness app;
        QVERIFY(seed(app, list));
        auto *dir = qobject_cast<AllPrescriptionsScreen *>(app.open(Route::AllPrescriptions));
        QVERIFY(dir);
        // The count covers every order whatever its status, since the directory lists them all.
        QCOMPARE(dir->countPill()->text(), QString::number(orders) + " Prescriptions");
        QCOMPARE(dir->pagingBar()->isVisible(), orders > 0);
        if (!orders) {
            QVERIFY(dir->table()->emptyState()->isVisible());
            QCOMPARE(dir->table()->emptyState()->title(), QStringLiteral("No prescriptions matched your search."));
            return;
        }
        QCOMPARE(dir->pageButtons().size(), pages);
        // On the first page Previous is disabled; Next is enabled only when there is a later page.
        QVERIFY(!dir->previousButton()->isEnabled());
        QCOMPARE(dir->nextButton()->isEnabled(), pages > 1);
        // The last page button is scrolled into view before the click, as it may sit below the
        // fold.
        clickShown(dir, dir->pageButtons().last());
        QCOMPARE(dir->page(), pages);
        QCOMPARE(dir->pagingText(), lastPageText);
        QVERIFY(!dir->nextButton()->isEnabled());
        // The last page holds what is left after the full pages: 45 minus 40 is 5.
        QCOMPARE(dir->pageRows().size(), orders - (pages - 1) * 20);
        // The current page's button is drawn filled.
        QCOMPARE(dir->pageButtons().last()->variant(), Kit::Button::Variant::Filled);
        if (orders == 45)
            app.shots(QStringLiteral("pharmacy_directory"));
    }

    void directorySearchAndClamp()
    {
        QJsonArray list;
        // 110 orders; order 7 belongs to the third patient and order 9 alone has the status
        // "Pending".
        for (int i = 1; i <= 110; ++i)
            list.append(order(2000 + i, QString("RX-%1").arg(i), i == 7 ? meera : asha, i == 9 ? "Pending" : "dispensed"));
        ScreenHarness app;
        QVERIFY(seed(app, list));
        auto *dir = qobject_cast<AllPrescriptionsScreen *>(app.open(Route::AllPrescriptions));
        // The buttons are indexed from zero, so index 4 opens page 5.
        clickShown(dir, dir->pageButtons().at(4));
        QCOMPARE(dir->page(), 5);
        // Typing goes back to page 1; the query is trimmed and lower-cased.
        type(dir->searchBox(), "  rx-10");
        // Typing goes back to page 1 even though page 5 was shown.
        QCOMPARE(dir->page(), 1);
        // "rx-10" matches RX-10 and RX-100 to RX-109: 1 plus 10 gives 11.
        QCOMPARE(dir->countPill()->text(), QStringLiteral("11 Prescriptions")); // RX-10, RX-100..RX-109
        // Set directly rather than typed; the search also matches digits inside the patient's
        // mobile number.
        dir->searchBox()->setText("12345"); // a part of Meera's mobile
        QCOMPARE(dir->pageRows().size(), 1);
        QCOMPARE(dir->pageRows().first()->prescriptionNumber, QStringLiteral("RX-7"));
        dir->searchBox()->setText("U-3"); // her UHID
        QCOMPARE(dir->pageRows().size(), 1);
        // Clearing the box brings back the full list.
        dir->searchBox()->clear();
        // A "Pending" order shows an orange pill.
        const int row = 8;
        // Row 8 is RX-9, the order served as "Pending"; column 4 holds its status.
        const auto cell = dir->table()->model()->index(row, 4).data(Kit::RowModelBase::CellRole).value<Kit::Cell>();
        QCOMPARE(cell.text, QStringLiteral("PENDING"));
        // That status reads in capitals and gets the warning colour.
        QCOMPARE(cell.pill->color, Kit::toneColor(Kit::Tone::Warning));

        // A refresh that leaves 30 while page 3 is shown moves to page 2.
        clickShown(dir, dir->pageButtons().at(2));
        // Page 3 is shown before the list shrinks.
        QCOMPARE(dir->page(), 3);
        QJsonArray thirty;
        for (int i = 0; i < 30; ++i)
            thirty.append(list.at(i));
        reload(app, thirty);
        // Page 3 no longer exists, so the directory moves to the last page there is.
        QCOMPARE(dir->page(), 2);
        QCOMPARE(dir->pagingText(), QStringLiteral("Showing 21 to 30 of 30 prescriptions"));

        // A row opens the prescription.
        dir->scrollArea()->verticalScrollBar()->setValue(0);
        // Lets the scroll back to the top take effect, so row 0 is on screen when it is clicked.
        QCoreApplication::processEvents();
        clickRow(dir->table(), 0);
        // The prescription view is pushed on top of the directory.
        QCOMPARE(app.top()->objectName(), QStringLiteral("PrescriptionViewScreen"));
    }

    void liveList()
    {
        ScreenHarness app;
        // Only the orders with lower-case "pending" are live, so 302's "Pending" is left out.
        QVERIFY(seed(app, {order(301, "RX301", asha), order(302, "RX302", rohan, "Pending"), order(303, "RX303", meera, "pending", meds({5, 5}))}));
        // The desk is opened first, so it sits under the live list and is what "Dispense" returns
        // to.
        QWidget *desk = app.open(Route::PharmacyOrders);
        auto *live = qobject_cast<LivePrescriptionsScreen *>(app.open(Route::LivePrescriptions));
        QCOMPARE(ids(live->shown()), QStringList({"301", "303"}));
        const auto cell = live->list()->model()->index(1, 0).data(Kit::RowModelBase::CellRole).value<Kit::Cell>();
        // Row 1 is order 303, whose two lines give "2 medicines" before the separator.
        QVERIFY2(cell.secondary.startsWith("2 medicines  •  "), qPrintable(cell.secondary));
        app.shots(QStringLiteral("pharmacy_live"));
        // "Dispense" only goes back to the desk, which keeps what it showed.
        click(live->list()->view()->viewport(), live->list()->actionRect(1, "dispense").center());
        // Tapping the row's dispense action goes back to the desk.
        QVERIFY(waitUntil([&] { return app.top() == desk; }));
        // The desk still shows order 301, not the order whose action was tapped.
        QCOMPARE(qobject_cast<PharmacyOrdersScreen *>(desk)->shownOrder()->id, QStringLiteral("301"));
        // A snack names the order to pick from the queue instead.
        QCOMPARE(lastSnack(app), QStringLiteral("Please select #RX303 from the queue to dispense."));

        // With no orders served, a freshly opened live list shows its empty state.
        reload(app, {});
        auto *empty = qobject_cast<LivePrescriptionsScreen *>(app.open(Route::LivePrescriptions));
        QVERIFY(empty->list()->emptyState()->isVisible());
        QCOMPARE(empty->list()->emptyState()->title(), QStringLiteral("No pending prescriptions in queue."));
    }

    // ---- The day's log ----

    void dayLog()
    {
        // Today and the same time a day earlier, so one order can be written yesterday.
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime yesterday = now.addDays(-1);
        // Five dispensed or delivered orders for today, each with another mode: UPI, Online, Card,
        // lower-case upi and none.
        QJsonObject upi = order(401, "RX401", asha, "dispensed", {}, 120.5, now);
        upi["paymentMode"] = "UPI";
        // daysDispensed feeds the days column, read as "10 Days" below.
        upi["daysDispensed"] = 10;
        QJsonObject online = order(402, "RX402", rohan, "delivered", {}, 80, now);
        online["paymentMode"] = "Online";
        QJsonObject card = order(403, "RX403", meera, "dispensed", {}, 50, now);
        card["paymentMode"] = "Card";
        QJsonObject lower = order(404, "RX404", asha, "dispensed", {}, 10, now);
        lower["paymentMode"] = "upi";
        const QJsonObject noMode = order(405, "RX405", rohan, "dispensed", {}, 5, now);
        // Order 406's "Dispensed" and order 407's pending status keep them out, and 408 belongs to
        // yesterday.
        const QJsonArray orders{upi, online, card, lower, noMode, order(406, "RX406", asha, "Dispensed", {}, 999, now),
                                order(407, "RX407", asha, "pending", {}, 999, now),
                                order(408, "RX408", meera, "dispensed", {}, 33, yesterday)};
        ScreenHarness app;
        QVERIFY(seed(app, orders));
        auto *log = qobject_cast<DispensedTodayScreen *>(app.open(Route::DispensedToday));
        // The day's log holds 401 to 405 in served order.
        QCOMPARE(ids(log->log()), QStringList({"401", "402", "403", "404", "405"}));
        // The total adds their amounts: 120.5 + 80 + 50 + 10 + 5 = 265.5.
        QCOMPARE(log->totalPill()->text(), QStringLiteral("Total Charged: ₹265.50"));
        QCOMPARE(log->dateLine()->text(), "Viewing logs for date: " + QLocale(QLocale::English).toString(now.date(), "d MMMM yyyy"));
        QCOMPARE(log->dateBox()->shownText(), now.date().toString("dd-MM-yyyy"));
        // The Today button is hidden while today is the day shown.
        QVERIFY(!log->todayButton()->isVisible());
        // Reads the pill of column 3, the payment mode, for one row.
        const auto pill = [&](int row) {
            return log->table()->model()->index(row, 3).data(Kit::RowModelBase::CellRole).value<Kit::Cell>().pill.value();
        };
        const QColor blue = Kit::toneColor(Kit::Tone::Info), green = Kit::toneColor(Kit::Tone::Success);
        // UPI and Online take the info colour; Card and the lower-case "upi" take the success
        // colour.
        QCOMPARE(pill(0).color, blue);
        QCOMPARE(pill(1).color, blue);
        QCOMPARE(pill(2).color, green);
        QCOMPARE(pill(3).color, green);
        // A row with no mode reads "Cash", in the success colour.
        QCOMPARE(pill(4).text, QStringLiteral("Cash"));
        QCOMPARE(pill(4).color, green);
        QCOMPARE(log->table()->model()->index(0, 4).data().toString(), QStringLiteral("10 Days"));
        app.shots(QStringLiteral("pharmacy_day_log"));

        // Yesterday: written yesterday, listed there; the Today button brings today back.
        log->setLogDate(yesterday.date());
        // Yesterday's log holds only the order written yesterday.
        QCOMPARE(ids(log->log()), QStringList({"408"}));
        // Another day shows the Today button, and pressing it goes back to today and hides it.
        QVERIFY(log->todayButton()->isVisible());
        click(log->todayButton());
        QCOMPARE(log->logDate(), now.date());
        QVERIFY(!log->todayButton()->isVisible());

        // An empty day.
        log->setLogDate(QDate(2020, 1, 1));
        // A day with nothing dispensed totals zero and shows the table's empty state.
        QCOMPARE(log->totalPill()->text(), QStringLiteral("Total Charged: ₹0.00"));
        QCOMPARE(log->table()->emptyState()->title(), QStringLiteral("No prescriptions dispensed on this date."));
        QVERIFY(log->table()->emptyState()->isVisible());
    }

    void dayLogPicker()
    {
        ScreenHarness app;
        QVERIFY(seed(app, {}));
        auto *log = qobject_cast<DispensedTodayScreen *>(app.open(Route::DispensedToday));
        // Tapping the date box opens a calendar in an overlay.
        click(log->dateBox());
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 1; }));
        auto *calendar = app.overlays()->topContent()->findChild<QCalendarWidget *>();
        QVERIFY(calendar);
        // The calendar's lower and upper bounds limit the days that can be picked.
        QCOMPARE(calendar->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2030, 1, 1));
        // Selecting and then emitting activated stands for the user confirming a day in the
        // calendar.
        calendar->setSelectedDate(QDate(2020, 1, 1));
        emit calendar->activated(QDate(2020, 1, 1));
        // Confirming closes the overlay and sets the log's day.
        QVERIFY(waitUntil([&] { return app.overlays()->count() == 0; }));
        QCOMPARE(log->logDate(), QDate(2020, 1, 1));
        // The box writes the day as day-month-year with two-digit day and month.
        QCOMPARE(log->dateBox()->shownText(), QStringLiteral("01-01-2020"));
    }

    // ---- The date-wise report ----

    void reportRequestAndTotals_data()
    {
        // Each row gives the report's reply and the four figures expected in display order.
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QStringList>("figures");
        // With the first set of keys each figure is read as sent; the fourth gets a plus sign.
        QTest::newRow("first keys") << QJsonObject{{"status", "success"}, {"charged_total", 1500}, {"collected_total", 1200.5},
                                                   {"due_generated_total", 299.5}, {"due_recovered_total", 40}}
                                    << QStringList{"₹1500.00", "₹1200.50", "₹299.50", "+₹40.00"};
        // When the first keys are missing the fallback keys are read; a number sent as text, like
        // "75.25", is parsed. No success status is needed.
        QTest::newRow("fallback keys") << QJsonObject{{"charges_total", 150}, {"total_collected", "75.25"},
                                                      {"dues_generated_total", 10}, {"previous_dues_recovered", 5}}
                                       << QStringList{"₹150.00", "₹75.25", "₹10.00", "+₹5.00"};
        // When both keys are sent the first one wins, 98.5 over 150; text that is no number, and
        // missing figures, read as zero.
        QTest::newRow("text and both keys") << QJsonObject{{"charged_total", "98.5"}, {"charges_total", 150}, {"collected_total", "abc"}}
                                            << QStringList{"₹98.50", "₹0.00", "₹0.00", "+₹0.00"};
    }

    void reportRequestAndTotals()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QStringList, figures);
        ScreenHarness app;
        QVERIFY(seed(app, {}));
        app.server.on("GET", "/reports/pharmacy", TestServer::json(reply));
        auto *report = qobject_cast<PharmacyDatewiseReportsScreen *>(app.open(Route::PharmacyDatewiseReports));
        // Waits for the store to hold a loaded report before checking the request and figures.
        QVERIFY(waitUntil([&] { return report->store()->report().isOk(); }));
        const auto sent = app.server.last("GET", "/reports/pharmacy");
        const QDate today = QDate::currentDate();
        // The request names the active branch.
        QCOMPARE(sent->query.queryItemValue("branch_id"), app.clinic()->activeBranch()->id);
        // By default the range runs from the first of the current month to today.
        QCOMPARE(sent->query.queryItemValue("from_date"), QDate(today.year(), today.month(), 1).toString("yyyy-MM-dd"));
        QCOMPARE(sent->query.queryItemValue("to_date"), today.toString("yyyy-MM-dd"));
        QCOMPARE(report->figures(), figures);
        // A loaded report hides the failure view.
        QVERIFY(!report->failure()->isVisible());
    }

    void reportModeFilter()
    {
        // Five rows: a Due with no due amount, a Cash with a due, an upper-case CASH, a lower-case
        // upi and one with neither mode nor patient.
        const QJsonArray rows{QJsonObject{{"rx_number", "RX1"}, {"payment_mode", "Due"}, {"due", 0}, {"charged", 100}},
                              QJsonObject{{"rx_number", "RX2"}, {"payment_mode", "Cash"}, {"due", 50}, {"charged", 100}, {"paid", 50}},
                              QJsonObject{{"rx_number", "RX3"}, {"payment_mode", "CASH"}, {"charged", 80}, {"paid", 80}},
                              QJsonObject{{"rx_number", "RX4"}, {"payment_mode", "upi"}, {"charged", 60}, {"paid", 60}},
                              QJsonObject{{"rx_number", "RX5"}, {"charged", 20}, {"paid", 20}}};
        ScreenHarness app;
        QVERIFY(seed(app, {}));
        // The totals come from their own key and not from the rows, so filtering cannot change
        // them.
        app.server.on("GET", "/reports/pharmacy", TestServer::json(QJsonObject{{"dispensings", rows}, {"charged_total", 360}}));
        auto *report = qobject_cast<PharmacyDatewiseReportsScreen *>(app.open(Route::PharmacyDatewiseReports));
        QVERIFY(waitUntil([&] { return report->store()->report().isOk(); }));
        const auto shownRx = [&] {
            QStringList out;
            for (const PharmacyDispensing &d : report->shownRows())
                out << d.rxNumber;
            return out;
        };
        // Unfiltered, every row is shown in served order.
        QCOMPARE(shownRx(), QStringList({"RX1", "RX2", "RX3", "RX4", "RX5"}));
        QCOMPARE(report->countPill()->text(), QStringLiteral("5 Transactions"));
        // A row without a mode or a patient reads "Cash" and "Unknown"; no due reads "-".
        QCOMPARE(report->table()->model()->index(4, 3).data().toString(), QStringLiteral("Cash"));
        QCOMPARE(report->table()->model()->index(4, 2).data().toString(), QStringLiteral("Unknown"));
        // A row with no due reads "-" in column 6; one with a due of 50 reads "₹50.00".
        QCOMPARE(report->table()->model()->index(4, 6).data().toString(), QStringLiteral("-"));
        QCOMPARE(report->table()->model()->index(1, 6).data().toString(), QStringLiteral("₹50.00"));
        app.shots(QStringLiteral("pharmacy_report"));
        // Each total has its own colour: blue, green, amber and cyan.
        QList<int> hues;
        // Finds each total's title label by its text and records the hue of its colour.
        for (const char *title : {"TOTAL MEDICINE BILLING", "AMOUNT PAID ON SPOT", "DUES (CREDIT) EXTENDED", "PREVIOUS DUES RECOVERED"})
            for (Kit::ElidedLabel *label : report->findChildren<Kit::ElidedLabel *>())
                if (label->text() == QLatin1String(title))
                    hues << label->color().hslHue();
        // Exactly four titles were found, one per total, before their hues are compared.
        QCOMPARE(hues.size(), 4);
        // Hue ranges: about 190–250 for blue, 90–150 for green, 25–55 for amber and 170–200 for
        // cyan.
        QVERIFY2(hues[0] > 190 && hues[0] < 250 && hues[1] > 90 && hues[1] < 150 && hues[2] > 25 && hues[2] < 55 && hues[3] > 170
                     && hues[3] < 200,
                 qPrintable(QStringLiteral("hues %1 %2 %3 %4").arg(hues[0]).arg(hues[1]).arg(hues[2]).arg(hues[3])));
        // Requests so far, to show that filtering below sends none.
        const int sent = app.server.count("GET", "/reports/pharmacy");

        // "Dues" keeps the row whose mode is Due and the row with a due amount; "Cash" matches
        // regardless of case but not the row with no mode; "UPI" matches "upi".
        const QList<std::pair<QString, QStringList>> cases{{"Dues", {"RX1", "RX2"}}, {"Cash", {"RX2", "RX3"}}, {"UPI", {"RX4"}},
                                                           {"All Modes", {"RX1", "RX2", "RX3", "RX4", "RX5"}}};
        for (const auto &[filter, expected] : cases) {
            // Setting the combo's text picks the filter as a user's choice would.
            report->modeBox()->setCurrentText(filter);
            QCOMPARE(shownRx(), expected);
            QCOMPARE(report->countPill()->text(), QString::number(expected.size()) + " Transactions");
            // Filtering narrows the rows but not the totals.
            QCOMPARE(report->figures().first(), QStringLiteral("₹360.00")); // the totals stay whole
        }
        // The filter works on the rows already loaded and sends no request.
        QCOMPARE(app.server.count("GET", "/reports/pharmacy"), sent);

        // The same day picked again sends nothing; another day, even reversed, is sent as chosen.
        report->setToDate(report->toDate());
        QCOMPARE(app.server.count("GET", "/reports/pharmacy"), sent);
        // A start after the end is not corrected: the request carries the day exactly as chosen.
        report->setFromDate(QDate::currentDate().addDays(1));
        QVERIFY(waitUntil([&] { return app.server.count("GET", "/reports/pharmacy") == sent + 1; }));
        QCOMPARE(app.server.last("GET", "/reports/pharmacy")->query.queryItemValue("from_date"),
                 QDate::currentDate().addDays(1).toString("yyyy-MM-dd"));
    }

    void reportFailureAndNewestWins()
    {
        ScreenHarness app;
        QVERIFY(seed(app, {}));
        // A 500 with an error envelope leaves the report failed.
        app.server.on("GET", "/reports/pharmacy", TestServer::json(QJsonObject{{"status", "error"}}, 500));
        auto *report = qobject_cast<PharmacyDatewiseReportsScreen *>(app.open(Route::PharmacyDatewiseReports));
        QVERIFY(waitUntil([&] { return report->store()->report().isFailed(); }));
        // An error envelope that comes with a 200 is no report either; the server's words stand.
        app.server.on("GET", "/reports/pharmacy", TestServer::json(QJsonObject{{"status", "error"}, {"message", "No data"}}));
        // The filter button reads the report again, this time getting an error envelope with a
        // 200.
        report->filterButton()->click();
        QVERIFY(waitUntil([&] { return report->store()->report().isFailed(); }));
        // The server's message is the failure text, under the screen's own title.
        QCOMPARE(report->failure()->text(), QStringLiteral("No data"));
        QVERIFY(report->failure()->isVisible());
        QCOMPARE(report->failure()->title(), QStringLiteral("The pharmacy report could not be loaded."));
        // While failed, the table is hidden.
        QVERIFY(!report->table()->isVisible());
        app.shots(QStringLiteral("pharmacy_report_failed"));

        // Retry; and of two overlapping reads the later one decides.
        // The first read (this month) is answered late, the second (from 40 days ago) at once.
        const QString slowFrom = report->fromDate().toString("yyyy-MM-dd");
        // Atomic, because the handler updates these from the test server's side while the test's
        // waits read them.
        std::atomic<int> calls = 0;
        std::atomic<bool> oldAnswered = false;
        // A read for this month's start is held 300 ms and answers 111; any other range answers
        // 222 at once.
        app.server.on("GET", "/reports/pharmacy", [&](const TestServer::Request &r) {
            ++calls;
            if (r.query.queryItemValue("from_date") == slowFrom) {
                QThread::msleep(300);
                oldAnswered = true;
                return TestServer::json(QJsonObject{{"charged_total", 111}});
            }
            return TestServer::json(QJsonObject{{"charged_total", 222}});
        });
        // Retry reads this month again and gets the slow reply; the range is then moved back 40
        // days, which starts a second, fast read.
        report->failure()->actionButton()->click();
        report->setFromDate(QDate::currentDate().addDays(-40));
        // Both reads must have reached the server and a report be loaded.
        QVERIFY(waitUntil([&] { return calls == 2 && report->store()->report().isOk(); }));
        // The later read's figure is shown.
        QCOMPARE(report->figures().first(), QStringLiteral("₹222.00"));
        // The older reply lands late and changes nothing.
        QVERIFY(waitUntil([&] { return oldAnswered.load(); }));
        // Pumps events for another 100 ms so the late reply, if it were used, would have changed
        // the figures by now.
        waitUntil([] { return false; }, 100);
        // Still the later read's figure, and no failure shown.
        QCOMPARE(report->figures().first(), QStringLiteral("₹222.00"));
        QVERIFY(!report->failure()->isVisible());
    }

    // ---- Against the demo server ----

    void demoServerDispensesWithEachMode()
    {
        // Starts the demo server as a separate process; the test stops at once if it does not come
        // up.
        DevServer demo;
        QVERIFY2(demo.start(), "the demo server did not start");
        ScreenHarness app;
        // The base address is set before the login, so every request goes to the demo server.
        ApiService::setBaseUrl(demo.base);
        // Logs in with the pharmacy role's own credentials instead of a served sign-in.
        QVERIFY(loginAs(app, QStringLiteral("pharmacy")));
        app.refresh();
        auto *desk = qobject_cast<PharmacyOrdersScreen *>(app.open(Route::PharmacyOrders));
        QVERIFY(desk);
        // Two orders written today and one written yesterday, each paid another way.
        const QList<std::pair<QString, QString>> plan{{"43", "Cash"}, {"44", "UPI"}, {"72", "Card"}};
        // Each planned order is picked by its id and dispensed with its own mode.
        for (const auto &[id, mode] : plan) {
            // The queue is read afresh for each order, since every dispense shortens it.
            const QStringList queued = ids(desk->queue());
            QVERIFY2(queued.contains(id), qPrintable(queued.join(',')));
            // The row index is the id's position in the queue at this moment.
            clickRow(desk->queueList(), int(queued.indexOf(id)));
            QCOMPARE(desk->shownOrder()->id, id);
            click(desk->modeChip(mode));
            // The demo server closes a connection after a second of quiet; a dispense sent on one
            // just as it closes never reached it. The records read back say so, and the user sends
            // it again, as told.
            for (int attempt = 0; attempt < 2; ++attempt) {
                // At most two attempts: a second is sent only when the order is still queued and
                // the snack says the write was checked and not saved.
                click(desk->dispenseButton());
                QVERIFY(waitIdle(desk->dispenseButton()));
                if (!ids(desk->queue()).contains(id) || !lastSnack(app).contains(ApiText::checkedNotSaved))
                    break;
                // The failed attempt is logged so a retry shows up in the test output.
                qWarning().noquote() << "the dispense was not taken:" << lastSnack(app);
                QCOMPARE(desk->shownOrder()->id, id);
                // The mode is chosen again so the retry carries this order's mode.
                click(desk->modeChip(mode));
            }
            // After the attempts the order must have left the queue, with a success-coloured
            // snack.
            QVERIFY2(!ids(desk->queue()).contains(id), qPrintable(lastSnack(app)));
            QCOMPARE(app.snackBars()->currentSnackBar()->background, Kit::noticeColor(Kit::Tone::Success));
        }

        // The day's log must list the two orders dispensed today, with the modes they were paid
        // by.
        auto *log = qobject_cast<DispensedTodayScreen *>(app.open(Route::DispensedToday));
        const QStringList today = ids(log->log());
        QVERIFY2(today.contains("43") && today.contains("44"), qPrintable(today.join(',')));
        QMap<QString, QString> modes;
        for (const auto &rx : log->log())
            modes.insert(rx->id, rx->paymentMode.value_or("?"));
        QCOMPARE(modes.value("43"), QStringLiteral("Cash"));
        QCOMPARE(modes.value("44"), QStringLiteral("UPI"));
        // The order written yesterday is listed under yesterday.
        log->setLogDate(QDate::currentDate().addDays(-1));
        QVERIFY(ids(log->log()).contains("72"));
        // Pops the log before opening the report.
        app.nav()->pop();

        auto *report = qobject_cast<PharmacyDatewiseReportsScreen *>(app.open(Route::PharmacyDatewiseReports));
        // The demo server's report may take longer, so ten seconds are allowed.
        QVERIFY(waitUntil([&] { return report->store()->report().isOk(); }, 10000));
        QStringList reported;
        for (const PharmacyDispensing &d : report->shownRows())
            reported << d.rxNumber + "/" + d.modeShown();
        for (const QString &row : {"RX10043/Cash", "RX10044/UPI", "RX10072/Card"})
            QVERIFY2(reported.contains(row), qPrintable(reported.join(',')));
        // Filtering to UPI must leave only rows whose shown mode is UPI, whatever its case.
        report->modeBox()->setCurrentText("UPI");
        QVERIFY(std::all_of(report->shownRows().begin(), report->shownRows().end(),
                            [](const PharmacyDispensing &d) { return d.modeShown().toLower() == "upi"; }));
        app.nav()->pop();
        // Drops the pooled connections to the demo server so no later test reuses one of them.
        ApiService::network()->clearConnectionCache();
    }
};

// Builds the application object QTest needs and runs every test slot of PharmacyTest.
QTEST_MAIN(PharmacyTest)
#include "test_pharmacy.moc"
