// The doctor's desk: the dashboard's counters, tiles and queue, the live token queue and
// the direct prescription, driven through their widgets against the local test server.

#include "FitCheck.h"
#include "ScreenHarness.h"

#include "kit/EmptyState.h"
#include "kit/RowList.h"
#include "kit/StatTile.h"
#include "kit/Text.h"
#include "kit/Button.h"
#include "providers/ClinicProvider.h"
#include "providers/DoctorDeskStore.h"
#include "screens/shared/DirectPrescriptionDialog.h"
#include "screens/home/DashboardScreen.h"
#include "screens/home/DoctorDashboardView.h"
#include "screens/home/LiveQueueScreen.h"
#include "toolkit/Navigator.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/SnackBarHost.h"
#include "widgets/VoiceSearchDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QJsonArray>
#include <QLineEdit>
#include <QMutex>
#include <QToolButton>
#include <QScrollArea>
#include <QtTest>

namespace {

// What the server holds; its handlers run on the server's thread.
struct ServerData
{
    // Every handler below and every locked block in the tests takes this mutex, because the
    // handlers run on the server's thread while the test thread rewrites the same arrays between
    // steps.
    QMutex lock;
    QJsonArray patients;
    QJsonArray queue;
    // When it is left empty, a booking leaves the queue as it was; the booking route swaps it in
    // only when it holds something.
    QJsonArray afterBooking; // the queue once a booking went through
    // The default accepted call carries the message "Token called.", which is why several tests
    // wait for a snack ending in exactly those words.
    TestServer::Reply approveReply = Json::ok("message", "Token called.");
    TestServer::Reply bookReply = Json::ok("message", "Booked");
    // Copied into each approve reply as its delay; the default of zero answers at once.
    int approveDelayMs = 0;
};

// Thin wrapper so the tests can leave out the emergency flag, which then defaults to false.
QJsonObject appointment(const QString &id, const QString &token, const QJsonObject &patient, const QString &status,
                        bool emergency = false)
{
    return Json::appointment(id, token, patient, status, emergency);
}

// Reads each row's display text in column 0 in model order, which the tests compare against
// patient names; a model with no rows gives an empty list.
QStringList cardTitles(Kit::RowList *list)
{
    QStringList out;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        out << list->model()->index(r, 0).data(Qt::DisplayRole).toString();
    return out;
}

// Fetches the whole painted face of a card as a value through the model's card role; the row must
// exist, and the result is a copy that does not follow later model changes.
Kit::CardFace cardAt(Kit::RowList *list, int row)
{
    return list->model()->index(row, 0).data(Kit::RowModelBase::CardRole).value<Kit::CardFace>();
}

} // namespace

// Each test slot gets a fresh harness and fresh server data from init, drives one screen through
// its widgets, and checks both what the widgets show and which requests reached the test server.
class DoctorDeskTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenHarness> app;
    // Shared so that the route lambdas can hold their own copy of the pointer and keep the data
    // alive for as long as the server may call them.
    std::shared_ptr<ServerData> data;

    // Registers the four routes the doctor's desk uses, each reading or writing data under its
    // lock; tests change the replies by editing data rather than by registering new handlers.
    void installRoutes()
    {
        // A copy of the shared pointer is captured by value, so the handlers do not depend on the
        // member staying set.
        auto d = data;
        app->server.on("GET", "/queue", [d](const TestServer::Request &) {
            QMutexLocker l(&d->lock);
            return Json::ok("appointments", d->queue);
        });
        // A blank search returns every patient; otherwise the match is a case-insensitive
        // substring of the name, so "as" finds "Asha Rao" but never a patient whose name is empty.
        app->server.on("GET", "/patients", [d](const TestServer::Request &r) {
            QMutexLocker l(&d->lock);
            const QString search = r.query.queryItemValue(QStringLiteral("search"));
            QJsonArray found;
            for (const QJsonValue &p : d->patients)
                if (search.isEmpty() || p.toObject().value("name").toString().contains(search, Qt::CaseInsensitive))
                    found.append(p);
            return Json::ok("patients", found);
        });
        app->server.on("POST", "/queue/approve", [d](const TestServer::Request &r) {
            QMutexLocker l(&d->lock);
            // Works on a copy so that setting the delay below never changes the stored reply that
            // later calls start from.
            TestServer::Reply reply = d->approveReply;
            // An accepted call puts the token in the cabin, as the refresh then reads it.
            const QJsonValue id = r.json.toObject().value("appointment_id");
            // The queue is marked approved only for a 200 reply whose body is not an HTML page, so
            // refused calls and proxy pages leave the visit waiting when it is read back, while a
            // 200 reply whose connection is then dropped still leaves it approved.
            for (int i = 0; reply.status == 200 && !reply.body.startsWith('<') && i < d->queue.size(); ++i) {
                QJsonObject a = d->queue.at(i).toObject();
                // QJsonValue equality compares the type as well as the value, so the id in the
                // request must have the same JSON type as the id in the stored entry.
                if (a.value("id") == id) {
                    a["status"] = "approved";
                    d->queue.replace(i, a);
                }
            }
            reply.delayMs = d->approveDelayMs;
            return reply;
        });
        // The new queue takes effect at the next GET /queue, so the booked visit shows up only
        // when the client reads the queue again; the stored reply is returned either way.
        app->server.on("POST", "/appointments/book", [d](const TestServer::Request &) {
            QMutexLocker l(&d->lock);
            if (!d->afterBooking.isEmpty())
                d->queue = d->afterBooking;
            return d->bookReply;
        });
    }

    // Signs in as role with the queue and patients given, and opens the dashboard.
    DoctorDashboardView *openDashboard(const QJsonArray &queue, const QJsonArray &patients = {}, const QString &role = "doctor")
    {
        {
            // Seeded before signing in so that the very first queue and patient reads after
            // sign-in already see this test's data.
            QMutexLocker l(&data->lock);
            data->queue = queue;
            data->patients = patients;
        }
        // A single branch with id 1; the booking test later expects this id as branch_id.
        app->serveBranches(QJsonArray{Json::branch(1, "Fernwick Clinic")});
        // Returns nullptr instead of asserting, so the caller's QVERIFY reports the failure and
        // the test stops there.
        if (!app->signIn(role))
            return nullptr;
        QWidget *page = app->open(Route::Dashboard);
        // The dashboard route opens a page that contains the view rather than being the view
        // itself, hence the child lookup.
        return page ? page->findChild<DoctorDashboardView *>() : nullptr;
    }

    // Same setup as the dashboard without seeding patients; the cast yields nullptr if the route
    // opens some other kind of page.
    LiveQueueScreen *openQueue(const QJsonArray &queue, const QString &role = "doctor")
    {
        {
            QMutexLocker l(&data->lock);
            data->queue = queue;
        }
        app->serveBranches(QJsonArray{Json::branch(1, "Fernwick Clinic")});
        if (!app->signIn(role))
            return nullptr;
        return qobject_cast<LiveQueueScreen *>(app->open(Route::LiveQueue));
    }

    // An empty QString when no snack has been shown yet.
    QString lastSnack() const { return app->snackTexts.isEmpty() ? QString() : app->snackTexts.last(); }

    // The mobile is "98765432" followed by the id's last two characters, padded on the left with
    // '0': id "5" gives "9876543205", which is the number the patient card later shows.
    static QJsonObject pat(const QString &id, const QString &name) { return Json::patient(id, name, "98765432" + id.right(2).rightJustified(2, '0')); }

private slots:
    // The tiny snack time scale makes each snack go away almost at once, so snacks do not pile up
    // or hide widgets between steps; data must exist before installRoutes, because the lambdas
    // capture it.
    void init()
    {
        app = std::make_unique<ScreenHarness>(Harness::Options{.snackTimeScale = 0.001});
        data = std::make_shared<ServerData>();
        installRoutes();
    }
    // The harness goes first; dropping data afterwards only releases the test's reference, since
    // the route lambdas hold copies of their own.
    void cleanup()
    {
        app.reset();
        data.reset();
    }

    // ---- The dashboard ----

    void theCountersFollowTheStatusesExactly_data()
    {
        // Each row lists the statuses of the day's visits in order and the four numbers the
        // dashboard must show for them.
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QList<int>>("counts"); // today's, waiting, consulted, queue rows
        QTest::newRow("nothing") << QStringList{} << QList<int>{0, 0, 0, 0};
        // Consulted visits count towards today's total and the consulted counter, but they neither
        // wait nor appear as queue rows.
        QTest::newRow("only consulted") << QStringList{"consulted", "consulted"} << QList<int>{2, 0, 2, 0};
        // "completed" counts as consulted and "pending" as waiting; only the pending one is
        // listed, so the figures are 2 today, 1 waiting, 1 consulted and 1 row.
        QTest::newRow("completed counts as consulted") << QStringList{"completed", "pending"} << QList<int>{2, 1, 1, 1};
        // Per these figures, "approved" counts as waiting and as a row, while "done" and the
        // capitalised "Pending" add only to today's total: 3, 1, 0 and 1.
        QTest::newRow("done and Pending count only as visits") << QStringList{"done", "Pending", "approved"} << QList<int>{3, 1, 0, 1};
    }
    void theCountersFollowTheStatusesExactly()
    {
        QFETCH(QStringList, statuses);
        QFETCH(QList<int>, counts);
        QJsonArray queue;
        // Ids run from 10 and tokens from #1, with patients "1" and up, so each appointment is
        // distinct.
        for (int i = 0; i < statuses.size(); ++i)
            queue.append(appointment(QString::number(10 + i), "#" + QString::number(i + 1), pat(QString::number(i + 1), "P" + QString::number(i)),
                                     statuses.at(i)));
        // Three patients are loaded while the server's statistics say 250.
        app->serveRefresh({}, {}, {}, QJsonObject{{"total_patients", 250}});
        // The routes are installed again after serveRefresh, because the counts below depend on
        // /queue and /patients being answered by this test's handlers from data.
        installRoutes();
        DoctorDashboardView *view = openDashboard(queue, QJsonArray{pat("1", "A"), pat("2", "B"), pat("3", "C")});
        QVERIFY(view);
        // Retried because the counters fill in only after the asynchronous load; once today's
        // count is right, the other counters are checked directly.
        QTRY_COMPARE(view->metric(1)->value(), QString::number(counts[0]));
        // Three rather than 250: the first counter shows the number of patients loaded, not the
        // server's statistic.
        QCOMPARE(view->metric(0)->value(), QStringLiteral("3"));
        QCOMPARE(view->metric(2)->value(), QString::number(counts[1]));
        QCOMPARE(view->metric(3)->value(), QString::number(counts[2]));
        QCOMPARE(view->waitingBadge(), QString::number(counts[1]));
        QCOMPARE(view->queueList()->model()->rowCount(), counts[3]);
        // The empty state and its wording are checked only when the queue list ends up with no
        // rows.
        if (counts[3] == 0) {
            QTRY_VERIFY(Harness::shown(view->queueList()->emptyState()));
            QCOMPARE(view->queueList()->emptyState()->title(), QStringLiteral("No patients waiting in queue today."));
        }
    }

    void theTilesTakeTheirColumnsAndTheColumnIsCentred()
    {
        // The breakpoints are inclusive at the lower tier: widths up to 600 give 2 columns, 601 to
        // 900 give 3, and anything wider gives 6.
        QCOMPARE(DoctorDashboardView::tileColumns(600), 2);
        QCOMPARE(DoctorDashboardView::tileColumns(601), 3);
        QCOMPARE(DoctorDashboardView::tileColumns(900), 3);
        QCOMPARE(DoctorDashboardView::tileColumns(901), 6);

        DoctorDashboardView *view = openDashboard({});
        QVERIFY(view);
        // The harness window starts wider than 900, so the grid first lays out six columns.
        QTRY_COMPARE(view->gridColumns(), 6);
        app->window()->resize(420, 800);
        QTRY_COMPARE(view->gridColumns(), 2);
        // Wide enough for no scroll bar: 24 px plus half of what lies beyond 1400.
        app->window()->resize(1600, 2400);
        // At 1600 wide, the margin is 24 + (1600 − 1400) / 2 = 124 on each side, which leaves 1600
        // − 2 × 124 = 1352 for the content.
        QTRY_COMPARE(view->content()->width(), 1352);
        QTRY_COMPARE(view->content()->mapTo(view, QPoint(0, 0)).x(), 124);
        QCOMPARE(view->gridColumns(), 6);
    }

    // Tile 2 pushes the diagnosis screen and tile 4 opens the direct prescription dialog as an
    // overlay on the same window.
    void tilesOpenTheDoctorsTools()
    {
        DoctorDashboardView *view = openDashboard({});
        QVERIFY(view);
        // Pressed once the page has laid its tiles out at the window's width.
        FitCheck::settle(app->window());
        Harness::click(view->tile(2));
        QTRY_COMPARE(app->top()->objectName(), QStringLiteral("DiagnoseScreen"));
        app->nav()->pop();
        // The test waits until the dashboard is on top again, because the next click goes through
        // the same view pointer.
        QTRY_VERIFY(app->top()->findChild<DoctorDashboardView *>());
        Harness::click(view->tile(4));
        QTRY_VERIFY(app->overlays()->count() > 0);
        QVERIFY(app->window()->findChild<DirectPrescriptionDialog *>());
    }

    void approveSaysWhatTheServerSaid_data()
    {
        // Each row gives the approve reply's HTTP status and raw body, the toast the dashboard
        // must show, and whether the connection drops after the reply.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("drops"); // the server calls the patient, then drops the line
        QTest::newRow("its message") << 200 << QByteArray(R"({"status":"success","message":"Token A-1 called."})")
                                     << "Approved! \U0001F6A8\nToken A-1 called." << false;
        QTest::newRow("no message") << 200 << QByteArray(R"({"status":"success"})")
                                    << "Approved! \U0001F6A8\nAppointment approved! WhatsApp cabin alert sent." << false;
        QTest::newRow("refused with a reason") << 409 << QByteArray(R"({"status":"error","message":"Already in the cabin."})")
                                               << "Error\nAlready in the cabin." << false;
        // With no message from the server, a refusal falls back to the dashboard's own wording.
        QTest::newRow("refused without one") << 500 << QByteArray(R"({"status":"error"})") << "Error\nCould not approve appointment." << false;
        // No answer that says what became of it: the queue read back says.
        QTest::newRow("a page instead of a reply") << 200 << QByteArray("<html>proxy</html>")
                                                   << QStringLiteral("Error\n") + ApiText::checkedNotSaved << false;
        // Here the server really does approve before the line drops, so reading the queue back
        // finds the visit approved and the toast says so.
        QTest::newRow("called, then the line dropped") << 200 << QByteArray(R"({"status":"success"})")
                                                       << QStringLiteral("Approved! \U0001F6A8\n") + ApiText::checkedSaved << true;
        // A success whose message is not a string is treated as a failure and gets the generic
        // error text; the same holds for an object below.
        QTest::newRow("accepted, message a number") << 200 << QByteArray(R"({"status":"success","message":61})")
                                                    << "Error\nCould not approve appointment." << false;
        QTest::newRow("accepted, message an object") << 200 << QByteArray(R"({"status":"success","message":{"text":"hi"}})")
                                                     << "Error\nCould not approve appointment." << false;
    }
    void approveSaysWhatTheServerSaid()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        QFETCH(bool, drops);
        TestServer::Reply reply;
        reply.status = status;
        reply.body = body;
        // An HTML content type goes with the page body, so the client sees something that is not a
        // JSON reply at all.
        reply.contentType = body.startsWith('<') ? "text/html" : "application/json";
        reply.dropConnection = drops;
        // Set before the dashboard opens, so the first approve already gets this reply.
        data->approveReply = reply;
        DoctorDashboardView *view = openDashboard(QJsonArray{appointment("11", "#1", pat("1", "Asha"), "pending")});
        QVERIFY(view);
        QTRY_COMPARE(view->queueList()->model()->rowCount(), 1);
        Kit::CardFace face = cardAt(view->queueList(), 0);
        QCOMPARE(face.asidePill->text, QStringLiteral("Pending Approval"));
        QCOMPARE(face.actions.first().label, QStringLiteral("Approve"));
        // The second line of the card pairs the patient's UHID with the age and sex, separated by
        // a bullet.
        QCOMPARE(face.lines.at(1).text, QStringLiteral("UHID: U-1  \u2022  40 Y / Male"));
        // The token box is amber while the patient waits.
        QCOMPARE(face.token->caption, QStringLiteral("TOKEN"));
        QCOMPARE(face.token->figure, QStringLiteral("#1"));
        QCOMPARE(face.token->fill, QColor(0xFF, 0xFB, 0xEB));
        QCOMPARE(face.token->border, QColor(0xFD, 0xE6, 0x8A));
        // Pressed through the list by key rather than by coordinates, so the press does not depend
        // on the layout.
        view->queueList()->pressAction(0, QStringLiteral("approve"));
        // At once the row is in the cabin, before the server answers.
        face = cardAt(view->queueList(), 0);
        QCOMPARE(face.asidePill->text, QStringLiteral("Approved"));
        QCOMPARE(face.actions.first().label, QStringLiteral("Consult"));
        QCOMPARE(face.token->fill, QColor(0xF0, 0xFD, 0xF4));
        QCOMPARE(face.token->captionColor, QColor(0x16, 0xA3, 0x4A));
        QTRY_VERIFY(app->snackTexts.contains(toast));
        QCOMPARE(app->server.count("POST", "/queue/approve"), 1);
        // The string id "11" is sent as the JSON number 11.
        QCOMPARE(app->server.last("POST", "/queue/approve")->json.toObject().value("appointment_id"), QJsonValue(11));
    }

    // The gate holds every approve reply until it is opened, so each call is still running while
    // the later presses are made.
    void eachRowApprovesOnceAtATime()
    {
        data->approveReply.gate = "approve";
        DoctorDashboardView *view = openDashboard(QJsonArray{appointment("11", "#1", pat("1", "Asha"), "pending"),
                                                             appointment("12", "#2", pat("2", "Bina"), "pending")});
        QVERIFY(view);
        Kit::RowList *list = view->queueList();
        QTRY_COMPARE(list->model()->rowCount(), 2);
        list->pressAction(0, QStringLiteral("approve"));
        // In the cabin at once: no Approve left to press twice.
        QCOMPARE(cardAt(list, 0).actions.first().key, QStringLiteral("consult"));
        // Row 0 now offers Consult, so this second "approve" press finds no such action; the last
        // check shows it did not open a consultation either.
        list->pressAction(0, QStringLiteral("approve"));
        // A different row has its own call, which is why the count reaches two.
        list->pressAction(1, QStringLiteral("approve"));
        QTRY_COMPARE(app->server.count("POST", "/queue/approve"), 2);
        // A refresh that still reads the visit as waiting while its call runs: its Approve waits.
        {
            QMutexLocker l(&data->lock);
            data->queue = QJsonArray{appointment("11", "#1", pat("1", "Asha"), "pending"),
                                     appointment("12", "#2", pat("2", "Bina"), "pending")};
        }
        app->refresh();
        // The refreshed row offers Approve again, but the row stays busy, so the press below sends
        // nothing.
        QTRY_COMPARE(cardAt(list, 0).actions.first().key, QStringLiteral("approve"));
        QVERIFY(list->isRowBusy(QStringLiteral("11")));
        list->pressAction(0, QStringLiteral("approve"));
        app->server.openGate("approve");
        QTRY_VERIFY(!list->isRowBusy(QStringLiteral("11")) && !list->isRowBusy(QStringLiteral("12")));
        // Once the gate opens, both held calls finish and each shows the default success toast;
        // the busy press added no third call.
        QTRY_COMPARE(app->snackTexts.count(QStringLiteral("Approved! \U0001F6A8\nToken called.")), 2);
        QCOMPARE(app->server.count("POST", "/queue/approve"), 2);
        QCOMPARE(app->top()->objectName(), QStringLiteral("DashboardScreen"));
    }

    // Consult can be used as soon as the row is approved, not after the call and its refresh.
    void consultWhileTheCallRuns()
    {
        // The call is held at the gate so that Consult is pressed while the approve request is
        // still open.
        data->approveReply.gate = "approve";
        DoctorDashboardView *view = openDashboard(QJsonArray{appointment("11", "#1", pat("1", "Asha"), "pending")});
        QVERIFY(view);
        Kit::RowList *list = view->queueList();
        QTRY_COMPARE(list->model()->rowCount(), 1);
        list->pressAction(0, QStringLiteral("approve"));
        QTRY_COMPARE(app->server.count("POST", "/queue/approve"), 1);
        // Unlike the live queue, the dashboard does not mark the row busy while its approve call
        // runs, which leaves Consult usable.
        QVERIFY(!list->isRowBusy(QStringLiteral("11")));
        list->pressAction(0, QStringLiteral("consult"));
        QTRY_COMPARE(app->top()->objectName(), QStringLiteral("ConsultationScreen"));
        app->server.openGate("approve");
        // The held call still completes and reports its result after the consultation screen has
        // opened.
        QTRY_VERIFY(app->snackTexts.contains(QStringLiteral("Approved! \U0001F6A8\nToken called.")));
    }

    // The quick-access titles and the counters' labels show whole at both widths (two lines
    // where needed), on the dashboard alone and in the home beside the sidebar's rail, the
    // window really that wide.
    void tileTitlesShowWhole_data()
    {
        // The route is stored as an int so that it can travel in a test data column.
        QTest::addColumn<int>("route");
        QTest::newRow("dashboard") << int(Route::Dashboard);
        QTest::newRow("home beside the sidebar") << int(Route::Home);
    }
    void tileTitlesShowWhole()
    {
        QFETCH(int, route);
        QVERIFY(openDashboard({}));
        // Home is opened on top of the dashboard; for the dashboard row the page already on top is
        // used.
        QWidget *page = route == int(Route::Home) ? app->open(Route::Home) : app->top();
        auto *view = page->findChild<DoctorDashboardView *>();
        QVERIFY(view);
        for (const QSize size : {QSize(1280, 800), QSize(420, 800)}) {
            FitCheck::resizeTo(app->window(), size);
            // If the window cannot shrink to the asked width, the message names the chain of
            // widgets whose least widths hold it open.
            QVERIFY2(app->window()->width() == size.width(), qPrintable(FitCheck::leastWidthChain(app->window())));
            app->shot(QStringLiteral("doctor-tiles-%1-%2").arg(route).arg(size.width())); // a tile notes a cut title as it paints
            const QList<QAbstractButton *> tiles = view->findChildren<QAbstractButton *>(QStringLiteral("quickAccessTile"));
            QVERIFY(!tiles.isEmpty());
            // A tile sets a tooltip only when its title was cut while painting, so this check
            // relies on the shot above having painted.
            for (QAbstractButton *t : tiles)
                QVERIFY2(t->toolTip().isEmpty(), qPrintable(t->text() + QStringLiteral(" cut at ") + QString::number(size.width())));
            for (Kit::StatTile *m : view->findChildren<Kit::StatTile *>(QStringLiteral("doctorMetric")))
                QVERIFY2(!m->labelLabel()->isElided(), qPrintable(m->label() + QStringLiteral(" cut at ") + QString::number(size.width())));
            // The final check catches any other text in the window that was cut while it had room
            // to show whole.
            const QList<FitCheck::Cut> cuts = FitCheck::cutsWithRoom(app->window());
            QVERIFY2(cuts.isEmpty(), qPrintable(FitCheck::describe(cuts)));
        }
    }

    void consultOpensTheVisit()
    {
        // An approved visit, so its row offers Consult rather than Approve.
        DoctorDashboardView *view = openDashboard(QJsonArray{appointment("21", "#7", pat("3", "Chitra"), "approved")});
        QVERIFY(view);
        QTRY_COMPARE(view->queueList()->model()->rowCount(), 1);
        app->shots("doctor-dashboard");
        // The time beside its clock stands over the status; nothing of the row is cut.
        const Kit::CardFace face = cardAt(view->queueList(), 0);
        QCOMPARE(face.asideLines.first().icon, QStringLiteral("schedule"));
        QCOMPARE(face.asideLines.first().text, QStringLiteral("10:30 AM"));
        QCOMPARE(face.actions.first().width, 130);
        for (QSize size : {QSize(1280, 800), QSize(420, 800)}) {
            app->window()->resize(size);
            // Waits for the list to fit inside the window with 32 px to spare before reading the
            // card texts at that width.
            QTRY_VERIFY(view->queueList()->width() <= size.width() - 32);
            QTRY_COMPARE(view->queueList()->cardTexts(0),
                         (QStringList{"Chitra", "UHID: U-3  \u2022  40 Y / Male", "10:30 AM"}));
        }
        view->queueList()->pressAction(0, QStringLiteral("consult"));
        QTRY_COMPARE(app->top()->objectName(), QStringLiteral("ConsultationScreen"));
        // Consulting an approved visit sends no approve call.
        QCOMPARE(app->server.count("POST", "/queue/approve"), 0);
    }

    // ---- The live token queue ----

    void theSearchRule_data()
    {
        // Each row gives a typed query and the patient names expected to survive the filter, in
        // their list order.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        // A query of blanks trims to nothing and keeps every visit in its order.
        QTest::newRow("empty keeps all") << "  " << QStringList{"Asha Rao", "Bina Das", "Chitra"};
        QTest::newRow("name, any case, trimmed") << "  ASHA " << QStringList{"Asha Rao"};
        QTest::newRow("a UHID in capitals") << "u-2" << QStringList{"Bina Das"};
        // The token is matched too, in any case: "tk-3" finds the token "TK-3".
        QTest::newRow("a token in capitals") << "tk-3" << QStringList{"Chitra"};
        // "5550" sits inside Bina's mobile 9555000002 and inside neither of the other two.
        QTest::newRow("part of a mobile") << "5550" << QStringList{"Bina Das"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void theSearchRule()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        // Builds an appointment with only an id, a token and a patient; the status is left at its
        // default, since the filter is a pure function and needs no server.
        auto make = [](const QString &id, const QString &token, const QString &name, const QString &mobile) {
            auto p = std::make_shared<Patient>();
            p->name = name;
            p->uhid = "U-" + id;
            p->mobile = mobile;
            auto a = std::make_shared<Appointment>();
            a->id = id;
            a->tokenNumber = token;
            a->patient = p;
            return a;
        };
        const QList<AppointmentPtr> list{make("1", "#1", "Asha Rao", "9000000001"), make("2", "#2", "Bina Das", "9555000002"),
                                         make("3", "TK-3", "Chitra", "9000000003")};
        QStringList names;
        for (const AppointmentPtr &a : LiveQueueScreen::filtered(list, query))
            names << a->patient->name;
        QCOMPARE(names, found);
        // The position is the zero-based index shown one-based and padded to two digits: 0 gives
        // "01", and 99 gives "100" without being cut.
        QCOMPARE(LiveQueueScreen::position(0), QStringLiteral("01"));
        QCOMPARE(LiveQueueScreen::position(99), QStringLiteral("100"));
    }

    void theTabsCountAndTheSearchRenumbers()
    {
        // Only the exact "pending" status counts as waiting and only "approved" as in the cabin,
        // so the consulted Bina and the capitalised "Pending" Esha fall into neither tab.
        LiveQueueScreen *page = openQueue(QJsonArray{appointment("1", "#1", pat("1", "Asha"), "pending"),
                                                     appointment("2", "#2", pat("2", "Bina"), "consulted"),
                                                     appointment("3", "#3", pat("3", "Chitra"), "pending", true),
                                                     appointment("4", "#4", pat("4", "Devi"), "approved"),
                                                     appointment("5", "#5", pat("5", "Esha"), "Pending")});
        QVERIFY(page);
        QTRY_COMPARE(page->tabButton(0)->text(), QStringLiteral("Waiting Patients (2)"));
        QCOMPARE(page->tabButton(1)->text(), QStringLiteral("In Cabin (1)"));
        QCOMPARE(cardTitles(page->list()), (QStringList{"Asha", "Chitra"}));
        const Kit::CardFace emergency = cardAt(page->list(), 1);
        QCOMPARE(emergency.sidePill->text, QStringLiteral("EMERGENCY"));
        QCOMPARE(emergency.token->caption, QStringLiteral("TKN"));
        // The disc shows the card's place in the filtered list, "02" for the second row, not the
        // visit's token "#3".
        QCOMPARE(emergency.token->figure, QStringLiteral("02"));
        // The emergency disc runs red; the others green, from 80 % to the full brand colour.
        QCOMPARE(emergency.token->fill, QColor(0xEF, 0x53, 0x50));
        // The emergency disc is a red gradient running from the first colour to this one.
        QCOMPARE(emergency.token->fillEnd, QColor(0xE5, 0x39, 0x35));
        const Kit::CardFace plain = cardAt(page->list(), 0);
        // 0xCC is 204 of 255, the 80 % alpha of the brand green, which is the gradient's end
        // colour.
        QCOMPARE(plain.token->fill, QColor::fromRgba(0xCC10B981));
        QCOMPARE(plain.token->fillEnd, QColor(0x10, 0xB9, 0x81));
        QCOMPARE(plain.actions.first().label, QStringLiteral("Notify"));
        QCOMPARE(plain.actions.first().color, QColor(0x1D, 0xA8, 0x51));
        // The Notify pill's fill is the same green at alpha 0x1A, 26 of 255.
        QCOMPARE(plain.actions.first().fill, QColor::fromRgba(0x1A25D366));
        QVERIFY(plain.actionsDivider && plain.chevron);
        QCOMPARE(plain.chevronIcon, QStringLiteral("arrow_forward_ios"));
        // The four info items, each whole beside its icon, at both widths.
        QStringList icons;
        // The info items are compared by icon in painting order.
        for (const Kit::CardInfo &item : plain.info)
            icons << item.icon;
        QCOMPARE(icons, (QStringList{"person", "badge", "schedule", "sell"}));
        for (QSize size : {QSize(1280, 800), QSize(420, 800)}) {
            app->window()->resize(size);
            QTRY_VERIFY(page->list()->width() <= size.width() - 32);
            QTRY_COMPARE(page->list()->cardTexts(0), (QStringList{"Asha", "40 Y / Male", "UHID: U-1", "10:30 AM", "Ref: #1"}));
        }
        QVERIFY(Harness::shown(page->notifyNextButton()));
        // The call to the cabin is WhatsApp's deeper green, not the brand's.
        const QImage notifyLook = page->notifyNextButton()->grab().toImage();
        // The pixel is taken 4 px below the button's top, at its horizontal middle, where only the
        // background shows.
        QCOMPARE(QColor(notifyLook.pixel(notifyLook.width() / 2, 4)), QColor(0x16, 0xA3, 0x4A)); // above the label
        app->shots("live-queue");

        Harness::type(page->searchField(), QStringLiteral("chit"));
        // The search narrows the list and renumbers it, so Chitra's disc now shows "01".
        QCOMPARE(cardTitles(page->list()), QStringList{"Chitra"});
        QCOMPARE(cardAt(page->list(), 0).token->figure, QStringLiteral("01"));
        page->searchField()->clear();
        Harness::type(page->searchField(), QStringLiteral("zzz"));
        QTRY_VERIFY(Harness::shown(page->list()->emptyState()));
        QCOMPARE(page->list()->emptyState()->title(), QStringLiteral("No waiting patients in queue"));
        // The counts ignore the search and the next waiting patient is called all the same.
        QCOMPARE(page->tabButton(0)->text(), QStringLiteral("Waiting Patients (2)"));
        QVERIFY(Harness::shown(page->notifyNextButton()));
        // A success without a message, so the toast below is the queue's own alert built from the
        // patient's name and token.
        data->approveReply = Json::ok("status", "success");
        Harness::click(page->notifyNextButton());
        QTRY_COMPARE(app->server.count("POST", "/queue/approve"), 1);
        // Notify Next calls the first waiting visit, id 1, even though the search has hidden every
        // card.
        QCOMPARE(app->server.last("POST", "/queue/approve")->json.toObject().value("appointment_id"), QJsonValue(1));
        const QString called = QStringLiteral("\U0001F6A8 WhatsApp Alert: Asha (#1) called to cabin!");
        QTRY_VERIFY(app->snackTexts.contains(called));
        // Its snack stays a moment only (the time scale), so its colour is the one it was shown in.
        QCOMPARE(app->snackColors.at(app->snackTexts.indexOf(called)), QColor(0x16, 0xA3, 0x4A));

        // Switching tabs keeps the search text, and it must be cleared before the In Cabin list
        // shows anything.
        Harness::click(page->tabButton(1));
        QCOMPARE(page->currentTab(), int(LiveQueueScreen::InCabin));
        QCOMPARE(page->searchField()->text(), QStringLiteral("zzz"));
        page->searchField()->clear();
        // Asha now appears in the cabin because of the Notify Next call above, beside Devi, who
        // was approved from the start.
        QTRY_COMPARE(cardTitles(page->list()), (QStringList{"Asha", "Devi"}));
        QVERIFY(!Harness::shown(page->notifyNextButton()));
    }

    void anEmptyQueueAndARefusedCall()
    {
        // A queue holding only a consulted visit leaves both tabs at zero.
        LiveQueueScreen *page = openQueue(QJsonArray{appointment("2", "#2", pat("2", "Bina"), "consulted")});
        QVERIFY(page);
        QTRY_COMPARE(page->tabButton(0)->text(), QStringLiteral("Waiting Patients (0)"));
        QCOMPARE(page->tabButton(1)->text(), QStringLiteral("In Cabin (0)"));
        QTRY_VERIFY(Harness::shown(page->list()->emptyState()));
        QVERIFY(!Harness::shown(page->notifyNextButton()));
        Harness::click(page->tabButton(1));
        QCOMPARE(page->list()->emptyState()->title(), QStringLiteral("No patient currently in cabin"));

        // A card's own call, refused with the server's words.
        {
            QMutexLocker l(&data->lock);
            data->queue = QJsonArray{appointment("4", "#4", pat("4", "Devi"), "approved")};
        }
        // The refresh reloads the queue with one approved visit, which shows under the In Cabin
        // tab that is still open.
        app->refresh();
        QTRY_COMPARE(cardTitles(page->list()), QStringList{"Devi"});
        // A 503 whose JSON carries a message; unlike the dashboard's "Error\n" toast, the live
        // queue shows the server's words on their own.
        data->approveReply = TestServer::json(QJsonObject{{"status", "error"}, {"message", "WhatsApp is not connected."}}, 503);
        page->list()->pressAction(0, QStringLiteral("notify"));
        QTRY_VERIFY(app->snackTexts.contains(QStringLiteral("WhatsApp is not connected.")));
    }

    // A call to the cabin takes its time: the called card stays where it was pressed until the
    // outcome is in, and a card that then slides in under a pointer that has not moved takes no
    // press (a second click once called the next patient).
    void aCalledCardStaysUnderThePointer()
    {
        // Held at the gate, so the called card's outcome is still pending during the first half of
        // the test.
        data->approveReply.gate = "approve";
        LiveQueueScreen *page = openQueue(QJsonArray{appointment("5", "#105", pat("5", "Asha"), "pending"),
                                                     appointment("6", "#106", pat("6", "Bina"), "pending"),
                                                     appointment("7", "#107", pat("7", "Chitra"), "pending")});
        QVERIFY(page);
        Kit::RowList *list = page->list();
        QTRY_COMPARE(list->model()->rowCount(), 3);
        // Reads the status from the clinic provider's appointments and gives an empty QString for
        // an unknown id.
        auto statusOf = [&](const QString &id) {
            for (const AppointmentPtr &a : app->clinic()->appointments())
                if (a->id == id)
                    return a->status;
            return QString();
        };
        QWidget *viewport = list->view()->viewport();
        // The point is worked out once from row 0's Notify button and reused, so later clicks land
        // on the same spot as a pointer that has not moved.
        const QPoint notify = list->actionRect(0, QStringLiteral("notify")).center();
        Harness::click(viewport, notify);
        QTRY_COMPARE(app->server.count("POST", "/queue/approve"), 1);
        // While the call runs, the called card keeps its place and is marked busy, and the In
        // Cabin count stays at zero.
        QCOMPARE(cardTitles(list), (QStringList{"Asha", "Bina", "Chitra"}));
        QVERIFY(list->isRowBusy(QStringLiteral("5")));
        QCOMPARE(page->tabButton(1)->text(), QStringLiteral("In Cabin (0)"));
        // The same card is busy, so this click changes nothing and Bina stays pending.
        Harness::click(viewport, notify);
        QCOMPARE(statusOf("6"), QStringLiteral("pending"));

        app->server.openGate("approve");
        // Once the outcome arrives, Asha leaves the waiting list and Bina's card slides up under
        // the unmoved pointer.
        QTRY_COMPARE(cardTitles(list), (QStringList{"Bina", "Chitra"}));
        QVERIFY(!list->isRowBusy(QStringLiteral("5")));
        // This click falls on Bina's card at the same spot and is ignored, so Bina stays pending
        // and no second call goes out.
        Harness::click(viewport, notify);
        QVERIFY(!list->isRowBusy(QStringLiteral("6")));
        QCOMPARE(statusOf("6"), QStringLiteral("pending"));
        QCOMPARE(app->server.count("POST", "/queue/approve"), 1);

        // Once the pointer has moved, the card under it is the one aimed at.
        Harness::click(viewport, notify + QPoint(3, 0));
        // Three pixels away counts as a new aim, so this click calls Bina and her status reads
        // approved right after it.
        QCOMPARE(statusOf("6"), QStringLiteral("approved"));
        QTRY_COMPARE(app->server.count("POST", "/queue/approve"), 2);
        QCOMPARE(app->server.last("POST", "/queue/approve")->json.toObject().value("appointment_id"), QJsonValue(6));
    }

    // "Notify Next" calls the first waiting patient: that card stays, busy, and takes no second call.
    void notifyNextKeepsItsCardBusy()
    {
        // Held at the gate so the busy state can be checked while the Notify Next call runs.
        data->approveReply.gate = "approve";
        LiveQueueScreen *page = openQueue(QJsonArray{appointment("1", "#1", pat("1", "Asha"), "pending"),
                                                     appointment("2", "#2", pat("2", "Bina"), "pending")});
        QVERIFY(page);
        Kit::RowList *list = page->list();
        QTRY_COMPARE(list->model()->rowCount(), 2);
        Harness::click(page->notifyNextButton());
        QTRY_COMPARE(app->server.count("POST", "/queue/approve"), 1);
        QCOMPARE(cardTitles(list), (QStringList{"Asha", "Bina"}));
        QVERIFY(list->isRowBusy(QStringLiteral("1")));
        // The busy card ignores its own Notify press, so one approve call is all the server sees.
        list->pressAction(0, QStringLiteral("notify"));
        app->server.openGate("approve");
        QTRY_COMPARE(cardTitles(list), QStringList{"Bina"});
        // Per this check, the live queue's toast for an accepted call carries the server's
        // message.
        QTRY_VERIFY(app->snackTexts.contains(QStringLiteral("Token called.")));
        QCOMPARE(app->server.count("POST", "/queue/approve"), 1);
    }

    void aCardOpensTheVisitOrForReceptionTheProfile_data()
    {
        // Only reception opens the profile; per the rows, the doctor and the admin both open the
        // consultation.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("opened");
        QTest::newRow("doctor") << "doctor" << "ConsultationScreen";
        QTest::newRow("reception") << "reception" << "PatientProfileScreen";
        QTest::newRow("admin") << "admin" << "ConsultationScreen";
    }
    void aCardOpensTheVisitOrForReceptionTheProfile()
    {
        QFETCH(QString, role);
        QFETCH(QString, opened);
        LiveQueueScreen *page = openQueue(QJsonArray{appointment("1", "#1", pat("1", "Asha"), "pending")}, role);
        QVERIFY(page);
        QTRY_COMPARE(page->list()->model()->rowCount(), 1);
        QAbstractItemView *view = page->list()->view();
        // The click lands 20 px right of and 12 px below the card's top-left corner, inside the
        // card body, and the final check confirms it approved nothing.
        const QRect card = page->list()->rowRect(0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, card.topLeft() + QPoint(20, 12));
        QTRY_COMPARE(app->top()->objectName(), opened);
        QCOMPARE(app->server.count("POST", "/queue/approve"), 0);
    }

    // ---- The direct prescription ----

    void theSearchTextIsCleaned_data()
    {
        // Each row pairs the text typed into the dialog with what the desk sends as its search.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("punctuation goes") << "ab.cd!" << "abcd";
        QTest::newRow("blanks around") << "  Asha  " << "Asha";
        // A query made only of punctuation cleans to nothing, and the dialog test shows that
        // nothing is then sent.
        QTest::newRow("only punctuation") << " .,!? " << "";
        QTest::newRow("non-Latin letters") << QString::fromUtf8("\u0905\u0936\u093E") << "";
        // Accented letters are dropped like any other letter outside the kept set, which leaves
        // "Jos".
        QTest::newRow("accents go too") << QString::fromUtf8("Jos\u00E9") << "Jos";
        // Digits are kept whole, so a mobile number is searched as typed.
        QTest::newRow("a mobile number") << "9876543210" << "9876543210";
    }
    void theSearchTextIsCleaned()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        // A static call, so the cleaning is checked without any dialog or server.
        QCOMPARE(DoctorDeskStore::cleanQuery(typed), sent);
    }

    void theDialogSearchesOnlyWhatIsLeft()
    {
        // The second patient has an empty name, so the name filter never returns it for a
        // non-blank search.
        DoctorDashboardView *view = openDashboard({}, QJsonArray{pat("5", "Asha Rao"), pat("6", "")});
        QVERIFY(view);
        view->openDirectPrescription();
        auto *dialog = app->window()->findChild<DirectPrescriptionDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(Harness::shown(dialog->emptyView()));
        QCOMPARE(dialog->emptyView()->title(), QStringLiteral("No matching patients found."));
        // The request count before the blank search, so the check below can show that no request
        // was added.
        const int before = app->server.count("GET", "/patients");
        Harness::type(dialog->searchField(), QStringLiteral(" ?! "));
        QTest::keyClick(dialog->searchField(), Qt::Key_Return);
        // A query that cleans to nothing starts no search at all.
        QVERIFY(!dialog->isSearching());
        QCOMPARE(app->server.count("GET", "/patients"), before);

        dialog->searchField()->clear();
        Harness::type(dialog->searchField(), QStringLiteral("a.s!"));
        // "a.s!" cleans to "as"; the dialog is searching right after the click and stops once the
        // reply has been shown.
        Harness::click(dialog->searchButton());
        QVERIFY(dialog->isSearching());
        QTRY_VERIFY(!dialog->isSearching());
        QCOMPARE(app->server.last("GET", "/patients")->query.queryItemValue("search"), QStringLiteral("as"));
        QCOMPARE(cardTitles(dialog->resultList()), QStringList{"Asha Rao"});
        // The avatar shows the first letter of the name, and the second line pairs the UHID with
        // the mobile made by pat, here 9876543205.
        QCOMPARE(cardAt(dialog->resultList(), 0).avatarText, QStringLiteral("A"));
        QCOMPARE(cardAt(dialog->resultList(), 0).lines.at(1).text, QStringLiteral("UHID: U-5  \u2022  9876543205"));
        app->shots("direct-prescription");

        // What the voice dialog hands over is searched at once.
        Harness::click(dialog->micButton());
        // Retried until the voice dialog exists, because the mic click opens it asynchronously.
        VoiceSearchDialog *voice = nullptr;
        QTRY_VERIFY((voice = app->window()->findChild<VoiceSearchDialog *>()));
        Harness::type(voice->queryField(), QStringLiteral("zzz"));
        QTest::keyClick(voice->queryField(), Qt::Key_Return);
        // Pressing Return in the voice dialog copies its text into the search field and starts a
        // search without any further press.
        QTRY_COMPARE(dialog->searchField()->text(), QStringLiteral("zzz"));
        QTRY_COMPARE(app->server.last("GET", "/patients")->query.queryItemValue("search"), QStringLiteral("zzz"));
        QTRY_VERIFY(Harness::shown(dialog->emptyView()));
    }

    void aDirectPrescriptionBooksCallsAndOpensTheNewVisit_data()
    {
        // The JSON the booking route returns, whether visit 55 was already waiting, which id the
        // approve call must carry, and whether the line drops after booking.
        QTest::addColumn<QJsonObject>("bookReply");
        QTest::addColumn<bool>("waitingBefore"); // the patient already had visit 55 waiting
        QTest::addColumn<int>("called");
        QTest::addColumn<bool>("lost"); // booked, then the line dropped
        QTest::newRow("the reply names the visit")
            << QJsonObject{{"status", "success"}, {"appointment", QJsonObject{{"id", 61}}}} << false << 61 << false;
        // With no id in the reply, the desk reads the queue back and calls the visit that was not
        // there before, 61.
        QTest::newRow("the entry that is new") << QJsonObject{{"success", true}} << false << 61 << false;
        // The reply's own id decides over the new entry, also when it is a JSON number.
        QTest::newRow("the reply names a visit that was waiting")
            << QJsonObject{{"status", "success"}, {"appointment_id", 55}} << true << 55 << false;
        // No answer: the queue read back shows the booking, and the visit opens all the same.
        QTest::newRow("the answer was lost") << QJsonObject{{"status", "success"}} << false << 61 << true;
    }
    // Booking runs end to end: pick a patient in the dialog, book, call the visit to the cabin,
    // and open the consultation with the dialog closed.
    void aDirectPrescriptionBooksCallsAndOpensTheNewVisit()
    {
        QFETCH(QJsonObject, bookReply);
        QFETCH(bool, waitingBefore);
        QFETCH(int, called);
        QFETCH(bool, lost);
        const QJsonObject asha = pat("5", "Asha Rao");
        // An older, consulted visit of the same patient stands ahead of the new one.
        const QJsonObject older = appointment("50", "#3", asha, "consulted");
        // The queue before booking: the older consulted visit, plus visit 55 when the row asks for
        // one.
        QJsonArray before{older};
        if (waitingBefore)
            before.append(appointment("55", "#7", asha, "pending"));
        {
            QMutexLocker l(&data->lock);
            // After booking, the server's queue is the old one with visit 61 appended as pending,
            // which the desk finds when it reads the queue back.
            QJsonArray after = before;
            after.append(appointment("61", "#9", asha, "pending"));
            data->afterBooking = after;
            data->bookReply = TestServer::json(bookReply);
            // For the lost row the booking succeeds on the server but its reply never arrives.
            data->bookReply.dropConnection = lost;
        }
        DoctorDashboardView *view = openDashboard(before, QJsonArray{asha});
        QVERIFY(view);
        view->openDirectPrescription();
        auto *dialog = app->window()->findChild<DirectPrescriptionDialog *>();
        QVERIFY(dialog);
        Harness::type(dialog->searchField(), QStringLiteral("asha"));
        QTest::keyClick(dialog->searchField(), Qt::Key_Return);
        QTRY_COMPARE(dialog->resultList()->model()->rowCount(), 1);
        // Pressed by key on the only result row, which starts the booking.
        dialog->resultList()->pressAction(0, QStringLiteral("select"));
        QTRY_VERIFY(app->snackTexts.contains(QStringLiteral("Starting...\nSetting up prescription window.")));
        QTRY_COMPARE(app->top()->objectName(), QStringLiteral("ConsultationScreen"));
        // Per this check, no overlay is left once the consultation is on top.
        QCOMPARE(app->overlays()->count(), 0);
        const QJsonObject booking = app->server.last("POST", "/appointments/book")->json.toObject();
        // The ids go out as JSON numbers, with the emergency flag as the number 0.
        QCOMPARE(booking.value("patient_id"), QJsonValue(5));
        QCOMPARE(booking.value("branch_id"), QJsonValue(1));
        QCOMPARE(booking.value("doctor_id"), QJsonValue(7));
        QCOMPARE(booking.value("is_emergency"), QJsonValue(0));
        // The approve call must name the visit chosen for the row: the reply's id, or the new
        // entry when the reply names none.
        QCOMPARE(app->server.last("POST", "/queue/approve")->json.toObject().value("appointment_id"), QJsonValue(called));
        QCOMPARE(app->server.count("POST", "/appointments/book"), 1);
        // The booking went to the server alone: no made-up entry and no notification.
        QVERIFY(!app->snackTexts.join('|').contains(QStringLiteral("booked for")));
    }

    // What the booking's reply comes to: a refusal always carries words, and the visit it names
    // is read as its id text.
    void theBookingsVerdictAndItsVisit_data()
    {
        // The raw status and body of the booking reply, whether it counts as accepted, its
        // message, and the visit id read from it as text.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("visit"); // "-": none named
        QTest::newRow("a number") << 200 << QByteArray(R"({"status":"success","appointment_id":61})") << true << "" << "61";
        // Per this row, the id may come under appointmentId as a string with blanks around it, and
        // those are trimmed to "62".
        QTest::newRow("a text") << 200 << QByteArray(R"({"success":true,"appointmentId":" 62 "})") << true << "" << "62";
        // A nested id given as the real 63.0 is read as the whole "63".
        QTest::newRow("nested") << 201 << QByteArray(R"({"status":"success","appointment":{"id":63.0}})") << true << "" << "63";
        QTest::newRow("a real stays a real") << 200 << QByteArray(R"({"status":"success","appointment_id":6.5})") << true << ""
                                             << "6.5";
        QTest::newRow("none named") << 200 << QByteArray(R"({"status":"success","appointment_id":null})") << true << "" << "-";
        QTest::newRow("accepted without success, silent")
            << 200 << QByteArray(R"({"status":"queued"})") << false << ApiText::refused << "-";
        QTest::newRow("accepted without success, in words")
            << 200 << QByteArray(R"({"message":"Queued for later"})") << false << "Queued for later" << "-";
        // An empty body with a 200 is accepted but names no visit.
        QTest::newRow("an empty body") << 200 << QByteArray() << true << "" << "-";
        QTest::newRow("refused") << 409 << QByteArray("{\"status\":\"error\",\"message\":\"Already holds token #105 today\"}")
                                 << false << "Already holds token #105 today" << "-";
    }
    void theBookingsVerdictAndItsVisit()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        QFETCH(QString, visit);
        app->serveBranches(QJsonArray{Json::branch(1, "Fernwick Clinic")});
        QVERIFY(app->signIn("doctor"));
        // This route replaces the data-driven booking handler with a fixed reply for this test.
        app->server.on("POST", "/appointments/book", TestServer::Reply{status, reply, "application/json"});
        // The store is built on the clinic provider directly, without opening any screen.
        DoctorDeskStore desk(app->clinic());
        // Blocks until the booking coroutine finishes, so its result can be checked at once.
        const WriteResult booked = QCoro::waitFor(desk.bookDirect("5"));
        QCOMPARE(booked.accepted, accepted);
        QCOMPARE(booked.message, message);
        // The rule under test: a booking that is not accepted always carries a message.
        QVERIFY(accepted || !booked.message.isEmpty());
        // An empty optional is shown as "-", to match the rows that name no visit.
        QCOMPARE(DoctorDeskStore::bookedAppointmentId(booked).value_or("-"), visit);
    }

    void aRefusedBookingSaysFailed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("said"); // the server's words, else the desk's own
        // An error status refuses even with HTTP 200, and the server's message is used.
        QTest::newRow("an error status") << 200 << QJsonObject{{"status", "error"}, {"message", "No"}} << "No";
        QTest::newRow("neither success mark") << 200 << QJsonObject{{"message", "Queued"}} << "Queued";
        // A 500 with an empty body falls back to the desk's own message.
        QTest::newRow("a server failure") << 500 << QJsonObject{} << "Could not initiate direct consultation.";
    }
    void aRefusedBookingSaysFailed()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, said);
        // Written before the dashboard opens, so the one booking made gets this reply.
        data->bookReply = TestServer::json(reply, status);
        DoctorDashboardView *view = openDashboard({}, QJsonArray{pat("5", "Asha Rao")});
        QVERIFY(view);
        view->openDirectPrescription();
        auto *dialog = app->window()->findChild<DirectPrescriptionDialog *>();
        Harness::type(dialog->searchField(), QStringLiteral("asha"));
        QTest::keyClick(dialog->searchField(), Qt::Key_Return);
        QTRY_COMPARE(dialog->resultList()->model()->rowCount(), 1);
        dialog->resultList()->pressAction(0, QStringLiteral("select"));
        // A refused booking's toast is "Failed" over the message, and the code goes no further.
        QTRY_VERIFY(app->snackTexts.contains(QStringLiteral("Failed\n") + said));
        QCOMPARE(app->server.count("POST", "/queue/approve"), 0);
        // No approve call and no consultation: the dashboard stays on top.
        QCOMPARE(app->top()->objectName(), QStringLiteral("DashboardScreen"));
    }
};

// Builds the application, runs each private slot with init before it and cleanup after it, and
// runs slots that have a _data partner once per data row.
QTEST_MAIN(DoctorDeskTest)
#include "test_doctor_desk.moc"
