// The reception dashboard driven through its widgets, with the real clinic state against
// the local test server.

#include "ReadingOrder.h"
#include "ScreenHarness.h"

#include "AppContext.h"
#include "screens/home/ReceptionDashboard.h"
#include "screens/home/ReceptionQueue.h"
#include "kit/Kit.h"
#include "theme/AppTheme.h"
#include "toolkit/Animations.h"
#include "toolkit/Navigator.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/SnackBarHost.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

namespace {

// Today's date at a fixed morning time, in the same text layout as a server timestamp; a patient
// given this as registeredOn counts as new today in the summary.
const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 09:15:00");

// Builds one staff record for the users list. The loop walks a copy of the key list, so removing
// keys inside it is fine; any field passed as an undefined JSON value is dropped and never reaches
// the server's reply.
QJsonObject staffUser(const QJsonValue &id, const QJsonValue &name, const QJsonValue &role, const QJsonValue &status)
{
    QJsonObject u{{"id", id}, {"name", name}, {"role", role}, {"status", status}};
    for (const QString &key : u.keys()) {
        if (u.value(key).isUndefined())
            u.remove(key);
    }
    return u;
}

// What the server holds; its handlers run on the server's thread.
struct ServerData
{
    // Each route handler holds this while it reads or changes the lists and flags below.
    QMutex lock;
    // Full patient list. A request without a search term gets all of it, and a search filters it
    // by mobile.
    QJsonArray patients;
    // The queue served to every GET of /queue, so a refresh after changing it shows the new
    // entries.
    QJsonArray queue;
    // Served as the admin users list. The dashboard picks its doctors from these by role and
    // status.
    QJsonArray users;
    // Only searches with a term return 500. The unfiltered list that sign-in and refresh read
    // keeps working.
    bool searchFails = false;
    // Delay before the booking reply. It holds a booking in flight so checks can see the button
    // disabled and the local token before the answer.
    int bookDelayMs = 0;
    bool bookSendsWhatsApp = false; // the booking's reply says the patient's message went out
    // Delay before the registration reply, used to press the buttons again while one request is
    // still open.
    int registerDelayMs = 0;
    // Makes every booking return status "error" with HTTP 500.
    bool bookFails = false;
    // Id for the next registered patient, counted up per registration; the first registration gets
    // "501", which the selection checks expect.
    int nextId = 501;
};

// A reception desk: the clinic state signed in as reception, a window with its navigator,
// overlays and snack bars, and the dashboard on top.
struct Desk : ScreenHarness
{
    // The default size gives the wide layout; 420 wide gives the narrow one. The shared data is
    // created before the routes, because every handler captures it.
    explicit Desk(QSize size = QSize(1280, 800))
        // Generous time-outs: nothing here waits for one, and sanitizer builds are slow.
        : ScreenHarness({.size = size, .snackTimeScale = 0.001})
    {
        data = std::make_shared<ServerData>();
        installRoutes();
    }

    // Each handler copies the shared pointer, so the data stays alive on the server's thread as
    // long as a route can run. The test thread changes the lists between steps to steer what the
    // next refresh or search returns.
    void installRoutes()
    {
        auto d = data;
        server.on("GET", "/admin/users", [d](const TestServer::Request &) {
            QMutexLocker l(&d->lock);
            return Json::ok("users", d->users);
        });
        // Fixed replies for the other lists the sign-in reads; they do not matter to the dashboard
        // checks.
        server.on("GET", "/stats", Json::ok("stats", QJsonObject{{"todays_visits", 0}}));
        server.on("GET", "/orders", Json::ok("orders", QJsonArray()));
        server.on("GET", "/queue", [d](const TestServer::Request &) {
            QMutexLocker l(&d->lock);
            return Json::ok("appointments", d->queue);
        });
        // An empty term returns everything. A term keeps patients whose mobile contains it as a
        // substring, so "98765432" matches both 9876543210 and 9876543211. A failing search is
        // checked only after the empty case.
        server.on("GET", "/patients", [d](const TestServer::Request &r) {
            QMutexLocker l(&d->lock);
            const QString search = r.query.queryItemValue(QStringLiteral("search"));
            if (search.isEmpty())
                return Json::ok("patients", d->patients);
            if (d->searchFails)
                return TestServer::json(QJsonObject{{"status", "error"}, {"message", "down"}}, 500);
            QJsonArray found;
            for (const QJsonValue &p : d->patients) {
                if (p.toObject().value("mobile").toString().contains(search))
                    found.append(p);
            }
            return Json::ok("patients", found);
        });
        // Registration appends a new patient with the next id, so a later refresh or search finds
        // it. The UHID is the one sent, or else a fixed value, which the dialog check looks for.
        server.on("POST", "/patients/register", [d](const TestServer::Request &r) {
            QMutexLocker l(&d->lock);
            const QJsonObject body = r.json.toObject();
            QJsonObject p = Json::patient(QString::number(d->nextId++), body.value("name").toString(),
                                          body.value("mobile").toString());
            p["uhid"] = body.contains("uhid") ? body.value("uhid").toString() : QStringLiteral("TARQ-26-07-0001");
            d->patients.append(p);
            TestServer::Reply reply = Json::ok("message", "Registered");
            reply.delayMs = d->registerDelayMs;
            return reply;
        });
        // The request body is ignored. The reply is chosen by the flags and sent after the
        // configured delay, and the flag in the reply decides whether the toast mentions the
        // notification.
        server.on("POST", "/appointments/book", [d](const TestServer::Request &) {
            QMutexLocker l(&d->lock);
            TestServer::Reply reply = d->bookFails ? TestServer::json(QJsonObject{{"status", "error"}}, 500)
                                                   : TestServer::json(QJsonObject{{"status", "success"}, {"message", "Booked"},
                                                                                  {"whatsapp_sent", d->bookSendsWhatsApp}});
            reply.delayMs = d->bookDelayMs;
            return reply;
        });
    }

    // Signs in as reception and opens the dashboard.
    void open()
    {
        serveBranches(QJsonArray{Json::branch(1, "Fernwick Clinic")});
        serveLogin(Json::user(7, "reception"));
        QVERIFY(QCoro::waitFor(ctx()->clinic()->login("user7@clinic.test", "secret", "reception")));
        const int before = server.count("GET", "/queue");
        view = new ReceptionDashboardView(ctx());
        nav()->push(view);
        // The sign-in has just read the lists: its first frame asks for no second refresh.
        waitUntil([] { return false; }, 30);
        QCOMPARE(server.count("GET", "/queue"), before);
    }

    // Looks up a widget under the dashboard by object name. It returns null when there is none,
    // and every caller uses that name for a widget it expects to exist.
    template<class T = QWidget>
    T *child(const QString &name) const
    {
        return view->findChild<T *>(name);
    }
    QPushButton *button(const QString &name) const { return child<QPushButton>(name); }
    QLineEdit *field(const QString &name) const { return child<QLineEdit>(name); }

    // Types into the search field and clicks Search, then returns at once. Callers wait on
    // searchDone for the reply.
    void search(const QString &text)
    {
        field("searchField")->setText(text);
        QTest::mouseClick(button("searchButton"), Qt::LeftButton);
    }
    // The view's busy flag covers the whole search request, so its clearing marks the reply as
    // handled.
    bool searchDone() const { return !view->isBusy(); }
    // Each toast is stored as its title, a newline, then its message. The title must match the
    // first line. An empty message accepts any message; otherwise everything after the first
    // newline must match. It polls for up to two seconds.
    bool toastShown(const QString &title, const QString &message = {}) const
    {
        return waitUntil([&] {
            for (const QString &t : toasts) {
                if (t.section('\n', 0, 0) == title && (message.isEmpty() || t.section('\n', 1) == message))
                    return true;
            }
            return false;
        }, 2000);
    }
    // Counts POSTs the server received on a path, which shows whether a double press sent one
    // request or two.
    int posts(const QString &path) const { return server.count("POST", path); }
    // Body of the latest POST on a path, or an empty object if none was sent. Missing keys then
    // read as absent.
    QJsonObject lastBody(const QString &path) const
    {
        auto r = server.last("POST", path);
        return r ? r->json.toObject() : QJsonObject();
    }
    // Clicks the OK of the registration dialog.
    bool confirmRegistration()
    {
        if (!waitUntil([&] { return overlays()->count() == 1; }))
            return false;
        QWidget *dialog = overlays()->topContent();
        for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
            if (b->text() == QLatin1String("OK")) {
                QTest::mouseClick(b, Qt::LeftButton);
                return waitUntil([&] { return overlays()->count() == 0; });
            }
        }
        return false;
    }

    // The same object the route handlers captured, so changes here change the next server replies.
    std::shared_ptr<ServerData> data;
    ReceptionDashboardView *view = nullptr;
    // Alias for the harness's snack bar record, in the title-newline-message form that toastShown
    // reads.
    QStringList &toasts = snackTexts;
};

} // namespace

class ReceptionDashboardTest : public QObject
{
    Q_OBJECT
private slots:
    // Instant animations let overlays and snack bars open and close without waiting for a
    // transition.
    void initTestCase() { Animations::setInstant(true); }

    // ---- Rules that need no screen ----

    void summaryCounts()
    {
        // Only the registration time matters to the summary, so the other patient fields stay at
        // their defaults.
        auto patient = [](const QDateTime &on) {
            auto p = std::make_shared<Patient>();
            p->registeredOn = on;
            return p;
        };
        auto entry = [](const QString &status) {
            auto a = std::make_shared<Appointment>();
            a->status = status;
            return a;
        };
        // Patients at midnight and at 23:59 of the day count as new. The one at 23:59 the day
        // before and the one with a null time do not, which gives 2.
        const QDate day(2025, 3, 5);
        const QList<PatientPtr> patients{patient(QDateTime(day, QTime(0, 0))), patient(QDateTime(day, QTime(23, 59))),
                                         patient(QDateTime(day.addDays(-1), QTime(23, 59))), patient(QDateTime())};
        // Six entries give six appointments. "approved" and "consulted" make 2 consulted; the two
        // lowercase "pending" make 2 pending. "Pending" matches neither, so status matching is
        // case sensitive.
        const QList<AppointmentPtr> queue{entry("pending"), entry("approved"), entry("consulted"),
                                          entry("done"),    entry("Pending"),  entry("pending")};
        const auto s = ReceptionDashboardView::summaryOf(patients, queue, day);
        QCOMPARE(s.newPatients, 2);
        QCOMPARE(s.appointments, 6);
        QCOMPARE(s.consulted, 2); // "approved" counts here, not as pending
        QCOMPARE(s.pending, 2);   // "Pending" and "done" count nowhere
    }

    void wheelOverTheDoctorsScrollsThePage()
    {
        // The narrow size puts the doctor box inside a page that can scroll, with three doctors to
        // choose from.
        Desk desk(QSize(420, 800));
        desk.data->users = {staffUser(1, "Asha Rao", "doctor", "active"), staffUser(2, "Bina Das", "doctor", "active"),
                            staffUser(3, "Chand Roy", "doctor", "active")};
        desk.open();
        QVERIFY(waitUntil([&] { return desk.child<QComboBox>("doctorBox")->count() == 3; }));
        auto *doctors = desk.child<QComboBox>("doctorBox");
        QScrollBar *page = desk.child<QScrollArea>("receptionScroll")->verticalScrollBar();
        // Starting a third of the way down leaves room to scroll further. processEvents lets the
        // new position settle before it is read.
        page->setValue(page->maximum() / 3);
        QApplication::processEvents();
        const QString before = doctors->currentText();
        const int scrolled = page->value();
        // A wheel over the box must not change the doctor. The box keeps the first doctor, id "1",
        // and the page scrolls further down instead.
        Harness::wheel(doctors);
        QCOMPARE(doctors->currentText(), before);
        QCOMPARE(desk.view->shownDoctorId(), std::optional<QString>(QStringLiteral("1")));
        QVERIFY(page->value() > scrolled);
    }

    // The last bookable date is the later of a fixed floor and a year after today. The second row
    // is the point where both are equal, and the rows after it follow today.
    void bookingDateRange_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("last");
        QTest::newRow("before 2029") << QDate(2025, 6, 1) << QDate(2030, 1, 1);
        QTest::newRow("exactly a year before") << QDate(2029, 1, 1) << QDate(2030, 1, 1);
        QTest::newRow("later") << QDate(2029, 6, 1) << QDate(2030, 6, 1);
        QTest::newRow("far later") << QDate(2034, 2, 10) << QDate(2035, 2, 10);
    }
    void bookingDateRange()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, last);
        QCOMPARE(ReceptionDashboardView::lastBookingDate(today), last);
        // The first bookable date is fixed and does not depend on today.
        QCOMPARE(ReceptionDashboardView::firstBookingDate(), QDate(2020, 1, 1));
    }

    // Only exactly ten digits and nothing else count as a mobile. A country code, a space,
    // letters, nine digits or eleven digits are all rejected.
    void mobileNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mobile");
        QTest::newRow("ten digits") << "9876543210" << true;
        QTest::newRow("nine") << "987654321" << false;
        QTest::newRow("eleven") << "98765432101" << false;
        QTest::newRow("country code") << "+919876543210" << false;
        QTest::newRow("name") << "Ravi" << false;
        QTest::newRow("spaced") << "98765 43210" << false;
    }
    void mobileNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, mobile);
        QCOMPARE(ReceptionDashboardView::isMobileNumber(text), mobile);
    }

    // ---- Summary and queue ----

    void summaryAndQueueFollowTheProvider()
    {
        Desk desk;
        // One patient registered today and one without a date. In the queue, the third entry is
        // built as an emergency.
        QJsonObject todayPatient = Json::patient("1", "Asha", "9000000001");
        todayPatient["registeredOn"] = today;
        const QJsonObject old = Json::patient("2", "Bina", "9000000002");
        desk.data->patients = {todayPatient, old};
        desk.data->queue = {Json::appointment("31", "#101", old, "done"),
                            Json::appointment("32", "#102", todayPatient, "approved"),
                            Json::appointment("33", "#103", todayPatient, "pending", true),
                            Json::appointment("34", "#104", old, "pending")};
        desk.open();

        QStringList figures;
        for (QLabel *l : desk.view->findChildren<QLabel *>("summaryFigure"))
            figures << l->text();
        // Figures in the order the labels are found: one new patient, four appointments, one
        // consulted (the approved entry), and two pending, which includes the emergency one.
        QCOMPARE(figures, QStringList({"1", "4", "1", "2"}));

        auto *table = desk.view->findChild<Kit::RowList *>("queueList");
        QAbstractItemModel *rows = table->model();
        // Reads the display text of one model cell.
        auto cell = [rows](int row, int column) { return rows->index(row, column).data().toString(); };
        QCOMPARE(rows->rowCount(), 4);
        QCOMPARE(desk.child<QLabel>("queueTotal")->text(), QString("4 Total"));
        // Status text is upper-cased. The pending entry marked as an emergency shows EMERGENCY
        // instead of PENDING.
        QCOMPARE(cell(0, ReceptionQueue::Status), QString("DONE"));
        // The pill colours come from the entry's status and are read straight from the shared
        // appointment list.
        QCOMPARE(ReceptionQueue::pillFor(*desk.clinic()->appointments()[0]).background, 0xFFF5F5F5u);
        QCOMPARE(cell(1, ReceptionQueue::Status), QString("APPROVED"));
        QCOMPARE(ReceptionQueue::pillFor(*desk.clinic()->appointments()[1]).color, 0xFF2E7D32u);
        QCOMPARE(cell(2, ReceptionQueue::Status), QString("EMERGENCY"));
        QCOMPARE(cell(3, ReceptionQueue::Status), QString("PENDING"));
        // The time column uses a 12-hour clock with AM/PM.
        QCOMPARE(cell(1, ReceptionQueue::Time), QString("10:30 AM"));
        // The patient name cell carries the mobile as its second line.
        QCOMPARE(rows->index(0, ReceptionQueue::PatientName).data(Kit::RowModelBase::CellRole).value<Kit::Cell>().secondary,
                 QString("9000000002"));
        QVERIFY(!table->emptyState()->isVisibleTo(table));

        // A branch switch empties the queue at once; the list holds no widget per row, so
        // nothing is built or torn down with the rows.
        const int widgets = int(table->findChildren<QWidget *>().size());
        // Emptying the served queue and waiting on the refresh updates the model before the
        // checks, which stands in for a branch switch.
        desk.data->queue = {};
        QCoro::waitFor(desk.clinic()->refreshActiveData());
        QCOMPARE(rows->rowCount(), 0);
        QVERIFY(table->emptyState()->isVisibleTo(table));
        QCOMPARE(table->emptyState()->title(), QString("No appointments for today."));
        QCOMPARE(desk.child<QLabel>("queueTotal")->text(), QString("0 Total"));
        // One entry comes back. The widget count taken with four rows still matches, so rows add
        // no child widgets.
        desk.data->queue = {Json::appointment("35", "#105", old, "pending")};
        QCoro::waitFor(desk.clinic()->refreshActiveData());
        QCOMPARE(rows->rowCount(), 1);
        QCOMPARE(int(table->findChildren<QWidget *>().size()), widgets);
    }

    // Only the sign-in's own refresh stands in for the first-frame one: a dashboard opened
    // later refreshes once.
    void laterDashboardRefreshesOnFirstFrame()
    {
        Desk desk;
        desk.open();
        const int before = desk.server.count("GET", "/queue");
        // A second dashboard pushed after sign-in gets no pass from the sign-in's refresh. Its
        // first frame reads the queue once.
        desk.nav()->push(new ReceptionDashboardView(desk.ctx()));
        QVERIFY(waitUntil([&] { return desk.server.count("GET", "/queue") == before + 1; }));
        // Waits a further 30 ms so that a second, unwanted reload would show up in the count.
        waitUntil([] { return false; }, 30);
        QCOMPARE(desk.server.count("GET", "/queue"), before + 1);
    }

    void summaryBoxOpensPatientsList()
    {
        Desk desk;
        desk.open();
        // Four summary tiles. The fourth one clicked here opens an overlay whose labels include
        // "Waiting in Queue".
        const QList<Kit::StatTile *> boxes = desk.view->findChildren<Kit::StatTile *>("summaryBox");
        QCOMPARE(boxes.size(), 4);
        QTest::mouseClick(boxes[3], Qt::LeftButton);
        QVERIFY(waitUntil([&] { return desk.overlays()->count() == 1; }));
        const QStringList texts = [&] {
            QStringList out;
            for (QLabel *l : desk.overlays()->topContent()->findChildren<QLabel *>())
                out << l->text();
            return out;
        }();
        // On a miss, the message lists every label text in the overlay, separated by bars.
        QVERIFY2(texts.contains("Waiting in Queue"), qPrintable(texts.join('|')));
    }

    void layoutFollowsWidth()
    {
        Desk wide;
        const QJsonObject p = Json::patient("1", "Asha", "9000000001");
        // Twelve entries with ids 40 to 51 and tokens #101 to #112 make the queue much taller than
        // the cards beside it.
        for (int i = 0; i < 12; ++i)
            wide.data->queue.append(Json::appointment(QString::number(40 + i), "#" + QString::number(101 + i), p));
        wide.open();
        QVERIFY(wide.view->isWide());
        // A long queue beside them does not stretch the search and booking cards, also
        // after the taller registration form has come and gone.
        wide.search("9123456780");
        QVERIFY(waitUntil([&] { return wide.searchDone(); }));
        wide.field("nameField")->setText("Meera");
        wide.field("ageField")->setText("30");
        QTest::mouseClick(wide.button("registerButton"), Qt::LeftButton);
        QVERIFY(wide.confirmRegistration());
        QTest::mouseClick(wide.button("bookButton"), Qt::LeftButton);
        QVERIFY(wide.toastShown("Appointment Booked! 🎉"));
        QApplication::processEvents();
        for (const char *name : {"searchCard", "bookingCard"}) {
            QWidget *card = wide.child(name);
            // A card's natural height is its height for its current width when it has one, and its
            // size hint otherwise.
            auto natural = [card] {
                return card->hasHeightForWidth() ? card->heightForWidth(card->width()) : card->sizeHint().height();
            };
            // Gives the layout up to 300 ms to settle. The result is ignored, because the check
            // below reports the height it finds.
            waitUntil([&] { return qAbs(card->height() - natural()) <= 2; }, 300);
            QVERIFY2(qAbs(card->height() - natural()) <= 2,
                     qPrintable(QString("%1: %2 for %3").arg(name).arg(card->height()).arg(natural())));
        }
        // At the widest card the whole table shows, its status column included.
        auto *wideTable = wide.view->findChild<Kit::RowList *>("queueList");
        QWidget *viewport = wideTable->view()->viewport();
        // At full width the table fills its viewport exactly, and the status pill of the first row
        // ends inside it.
        QCOMPARE(wideTable->tableWidth(), viewport->width());
        const QRect pill = wideTable->view()->visualRect(wideTable->model()->index(0, ReceptionQueue::Status));
        QVERIFY(pill.right() < viewport->width());
        // A second, narrow desk runs beside the wide one. The order of its cards is compared
        // against the wide desk's order.
        Desk narrow(QSize(420, 800));
        narrow.open();
        QVERIFY(!narrow.view->isWide());
        // Narrow: the search card comes first, above the summary.
        QVERIFY(narrow.child("searchCard")->y() < narrow.child("summaryCard")->y());
        QVERIFY(wide.child("summaryCard")->y() < wide.child("searchCard")->y());
        auto *narrowTable = narrow.view->findChild<Kit::RowList *>("queueList");
        // When narrow, the queue shows at most 200 pixels of rows and keeps the table's full
        // width, which it then scrolls.
        QCOMPARE(narrowTable->maxVisibleHeight() <= 200, true);
        QVERIFY(narrowTable->view()->viewport()->height() <= 200);
        QCOMPARE(narrowTable->tableWidth(), ReceptionQueue::tableWidth);
    }

    // widthFor gives the full 596 when there is room. It shrinks to the space available down to
    // 536, so 540 gives 540. Below that it goes back to 596, so 535 gives 596 and the table
    // scrolls.
    void queueTableWidth_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("laidOut");
        QTest::newRow("roomy") << 800 << 596;
        QTest::newRow("exact") << 596 << 596;
        QTest::newRow("a little short") << 540 << 540;
        QTest::newRow("tightest") << 536 << 536;
        QTest::newRow("too narrow scrolls the full table") << 535 << 596;
    }
    void queueTableWidth()
    {
        QFETCH(int, available);
        QFETCH(int, laidOut);
        QCOMPARE(ReceptionQueue::widthFor(available), laidOut);
    }

    // ---- Search and select ----

    void blankSearchDoesNothing()
    {
        Desk desk;
        desk.open();
        const int before = desk.server.count("GET", "/patients");
        // A term of only spaces trims to empty. No request goes out, and the view does not count
        // it as a search.
        desk.search("   ");
        // Runs events for 50 ms so that a stray request would have time to arrive.
        waitUntil([] { return false; }, 50);
        QCOMPARE(desk.server.count("GET", "/patients"), before);
        QVERIFY(!desk.view->hasSearched());
        QVERIFY(desk.view->searchedMobile().isEmpty());
    }

    void searchAndSelect()
    {
        Desk desk;
        desk.data->patients = {Json::patient("21", "Ravi Kumar", "9876543210"), Json::patient("22", "Ravi Shah", "9876543211")};
        desk.open();
        // The term is trimmed before it is sent and stored. The view is busy, and the button shows
        // its spinner, from the click until the reply.
        desk.search(" 98765432 ");
        QVERIFY(desk.view->isBusy());
        QVERIFY(desk.child<Kit::Button>("searchButton")->isBusy());
        QVERIFY(waitUntil([&] { return desk.searchDone(); }));
        QCOMPARE(desk.server.last("GET", "/patients")->query.queryItemValue("search"), QString("98765432"));
        QCOMPARE(desk.view->searchedMobile(), QString("98765432"));
        QCOMPARE(desk.view->searchResults().size(), 2);
        QVERIFY(desk.child("resultsPanel")->isVisibleTo(desk.view));
        QVERIFY(!desk.child("registerForm")->isVisibleTo(desk.view));
        // Each result's detail line joins the UHID with gender and age.
        const QList<QLabel *> details = desk.view->findChildren<QLabel *>("resultDetails");
        QCOMPARE(details.first()->text(), QString("UHID: U-21  •  Male/40 Y"));

        // A search result that the shared list lacks goes to its head on Select.
        desk.data->patients = {};
        QCoro::waitFor(desk.clinic()->refreshActiveData());
        QVERIFY(desk.clinic()->patients().isEmpty());
        // The second Select button belongs to the second result, id "22". Selecting it puts that
        // patient at the head of the shared list and fills the selected panel and the booking box.
        QTest::mouseClick(desk.view->findChildren<QPushButton *>("selectButton")[1], Qt::LeftButton);
        QCOMPARE(desk.view->selectedPatientId(), QString("22"));
        QCOMPARE(desk.clinic()->patients().first()->id, QString("22"));
        QVERIFY(desk.toastShown("Patient Selected", "Ravi Shah is selected for booking."));
        QVERIFY(desk.child("selectedPanel")->isVisibleTo(desk.view));
        QVERIFY(!desk.child("resultsPanel")->isVisibleTo(desk.view));
        QCOMPARE(desk.child<QLabel>("selectedLine")->text(), QString("Ravi Shah | 9876543211 | Male | 40 Y"));
        QCOMPARE(desk.child<QLabel>("selectedUhid")->text(), QString("UHID: U-22 | Total Visits: 2"));
        QVERIFY(desk.child<QLabel>("patientBoxText")->text().contains("Ravi Shah (UHID: U-22)"));

        // Change Patient brings the results back.
        QTest::mouseClick(desk.button("changePatientButton"), Qt::LeftButton);
        QVERIFY(!desk.view->selectedPatientId());
        QVERIFY(desk.child("resultsPanel")->isVisibleTo(desk.view));
        QCOMPARE(desk.child<QLabel>("patientBoxText")->text(), QString("Search and select patient first"));

        // "Register New Patient with this Mobile" opens the form under the results.
        QTest::mouseClick(desk.button("registerNewButton"), Qt::LeftButton);
        QVERIFY(desk.child("registerForm")->isVisibleTo(desk.view));
        QVERIFY(desk.child("resultsPanel")->isVisibleTo(desk.view));
        QVERIFY(desk.field("mobileField")->text().isEmpty()); // "98765432" is not a mobile number
    }

    void notFoundOpensTheForm_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("mobile");
        // A ten-digit term fills the form's mobile; a name leaves the field empty.
        QTest::newRow("mobile number") << "9123456780" << "9123456780";
        QTest::newRow("a name") << "Ravi" << "";
    }
    void notFoundOpensTheForm()
    {
        QFETCH(QString, search);
        QFETCH(QString, mobile);
        Desk desk;
        // The server has no patients, so every search finds none and opens the form, with the
        // gender set to Male.
        desk.open();
        desk.search(search);
        QVERIFY(waitUntil([&] { return desk.searchDone(); }));
        QVERIFY(desk.view->hasSearched());
        QVERIFY(desk.child("notFoundNotice")->isVisibleTo(desk.view));
        QVERIFY(desk.child("registerForm")->isVisibleTo(desk.view));
        QCOMPARE(desk.field("mobileField")->text(), mobile);
        QCOMPARE(desk.view->selectedGender(), QString("Male"));
    }

    void failedSearchIsAFailure()
    {
        Desk desk;
        // The search request returns 500.
        desk.data->searchFails = true;
        desk.open();
        desk.search("9123456780");
        QVERIFY(waitUntil([&] { return desk.searchDone(); }));
        QVERIFY(desk.toastShown("Search Failed", "Could not search patients on server."));
        // A failed request is not an empty result: no not-found notice and no form appear.
        QVERIFY(!desk.view->hasSearched());
        QVERIFY(!desk.child("notFoundNotice")->isVisibleTo(desk.view));
        QVERIFY(!desk.child("registerForm")->isVisibleTo(desk.view));
    }

    // ---- Registration ----

    void registrationValidation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("message");
        // A blank name with a bad age reports the name, so the name is checked before the age. The
        // age must be a whole number of at least 1.
        QTest::newRow("blank name before bad age") << "   " << "9123456780" << "abc" << "Please enter patient full name.";
        QTest::newRow("age 0") << "Asha" << "9123456780" << "0" << "Please enter a valid age.";
        QTest::newRow("negative age") << "Asha" << "9123456780" << "-4" << "Please enter a valid age.";
        QTest::newRow("age letters") << "Asha" << "9123456780" << "ten" << "Please enter a valid age.";
        QTest::newRow("age empty") << "Asha" << "9123456780" << "" << "Please enter a valid age.";
        QTest::newRow("age fraction") << "Asha" << "9123456780" << "12.5" << "Please enter a valid age.";
        // The age here is valid, so the reply points at the mobile, which must be ten digits.
        QTest::newRow("no mobile") << "Asha" << "" << "30" << "Please enter a 10-digit mobile number.";
        QTest::newRow("short mobile") << "Asha" << "91234" << "30" << "Please enter a 10-digit mobile number.";
    }
    void registrationValidation()
    {
        QFETCH(QString, name);
        QFETCH(QString, mobile);
        QFETCH(QString, age);
        QFETCH(QString, message);
        Desk desk;
        desk.open();
        // A name search finds nothing and opens the form with an empty mobile, which each row then
        // fills in.
        desk.search("Asha");
        QVERIFY(waitUntil([&] { return desk.searchDone(); }));
        desk.field("nameField")->setText(name);
        desk.field("mobileField")->setText(mobile);
        desk.field("ageField")->setText(age);
        // The address is not part of any rule; it shows that a refused form keeps every field as
        // typed.
        desk.field("addressField")->setText("Kothrud");
        QTest::mouseClick(desk.button("registerButton"), Qt::LeftButton);
        QVERIFY(desk.toastShown("Invalid Input", message));
        QCOMPARE(desk.posts("/patients/register"), 0);
        // The form keeps what was typed.
        QCOMPARE(desk.field("nameField")->text(), name);
        QCOMPARE(desk.field("addressField")->text(), QString("Kothrud"));
        QVERIFY(desk.child("registerForm")->isVisibleTo(desk.view));
    }

    void registerThenBook()
    {
        Desk desk;
        // The second doctor has an upper-case role and status and is still listed, so both are
        // compared without case.
        desk.data->users = {staffUser(11, "Asha Rao", "doctor", "active"), staffUser(12, "Dr. Mehra", "DOCTOR", "Active")};
        // The delay keeps the registration open while the button is pressed again.
        desk.data->registerDelayMs = 150;
        desk.open();
        desk.search("9123456780");
        QVERIFY(waitUntil([&] { return desk.searchDone(); }));
        // The search field changes; the number searched is the one registered.
        desk.field("searchField")->setText("9000000000");
        desk.field("nameField")->setText("  Meera Joshi ");
        desk.field("ageField")->setText("120");
        // setCurrentIndex alone does not emit activated, which Qt emits only for user choices, so
        // the signal is sent by hand to reach the view. Index 1 is sent as "Female".
        desk.child<QComboBox>("genderBox")->setCurrentIndex(1);
        emit desk.child<QComboBox>("genderBox")->activated(1);
        // The name and UHID are sent trimmed, and an age of 120 is accepted.
        desk.field("uhidField")->setText("  TARQ-26-07-0042 ");
        QTest::mouseClick(desk.button("registerButton"), Qt::LeftButton);
        // One press makes one record.
        QVERIFY(!desk.button("registerButton")->isEnabled());
        QTest::mouseClick(desk.button("registerButton"), Qt::LeftButton);
        QTest::mouseClick(desk.button("searchButton"), Qt::LeftButton);
        QVERIFY(desk.confirmRegistration());
        QCOMPARE(desk.posts("/patients/register"), 1);
        const QJsonObject sent = desk.lastBody("/patients/register");
        QCOMPARE(sent.value("mobile").toString(), QString("9123456780"));
        QCOMPARE(sent.value("name").toString(), QString("Meera Joshi"));
        QCOMPARE(sent.value("age").toInt(), 120);
        QCOMPARE(sent.value("gender").toString(), QString("Female"));
        QCOMPARE(sent.value("uhid").toString(), QString("TARQ-26-07-0042"));
        // The request asks only to register, with no booking.
        QCOMPARE(sent.value("register_only").toInt(), 1);

        // After OK, the new patient, id 501 from the server's counter, becomes the selection. The
        // form closes and the search and name fields are cleared.
        QVERIFY(desk.toastShown("Patient Selected", "Meera Joshi selected for booking."));
        QCOMPARE(desk.view->selectedPatientId(), QString("501"));
        QVERIFY(desk.child("selectedPanel")->isVisibleTo(desk.view));
        QVERIFY(!desk.child("registerForm")->isVisibleTo(desk.view));
        QVERIFY(desk.field("searchField")->text().isEmpty());
        QVERIFY(desk.field("nameField")->text().isEmpty());

        // Book with the second doctor and the emergency switch on.
        auto *doctors = desk.child<QComboBox>("doctorBox");
        QCOMPARE(doctors->count(), 2);
        // A doctor's name gets a "Dr. " prefix unless it already starts with one.
        QCOMPARE(doctors->itemText(0), QString("Dr. Asha Rao"));
        QCOMPARE(doctors->itemText(1), QString("Dr. Mehra"));
        QCOMPARE(doctors->currentIndex(), 0);
        // As with the gender box, activated is emitted by hand so the view records doctor "12".
        doctors->setCurrentIndex(1);
        emit doctors->activated(1);
        QCOMPARE(desk.view->selectedDoctorId(), QString("12"));
        QTest::mouseClick(desk.child<Kit::Switch>("emergencySwitch"), Qt::LeftButton);
        QVERIFY(desk.view->isEmergency());
        // The delay keeps the booking open, so the disabled button and the ignored second click
        // can be seen.
        desk.data->bookDelayMs = 150;
        QTest::mouseClick(desk.button("bookButton"), Qt::LeftButton);
        QVERIFY(!desk.button("bookButton")->isEnabled());
        QTest::mouseClick(desk.button("bookButton"), Qt::LeftButton);
        // The server does not say the patient's message went out: nor does the toast.
        QVERIFY(desk.toastShown("Appointment Booked! 🎉", "Token generated for Meera Joshi."));
        QCOMPARE(desk.posts("/appointments/book"), 1);
        const QJsonObject booked = desk.lastBody("/appointments/book");
        // Ids go out as numbers and the emergency flag as 1. The chosen date and time are not
        // sent.
        QCOMPARE(booked.value("patient_id").toInt(), 501);
        QCOMPARE(booked.value("doctor_id").toInt(), 12);
        QCOMPARE(booked.value("is_emergency").toInt(), 1);
        QVERIFY(!booked.contains("date") && !booked.contains("time"));
        // A successful booking clears the patient and the emergency switch and re-enables the
        // button, but keeps the chosen doctor.
        QVERIFY(!desk.view->selectedPatientId());
        QVERIFY(!desk.view->isEmergency());
        QVERIFY(!desk.child<Kit::Switch>("emergencySwitch")->isChecked());
        QVERIFY(desk.button("bookButton")->isEnabled());
        QCOMPARE(desk.view->selectedDoctorId(), QString("12"));
        // After a registration, leaving the selection shows nothing below the search line.
        QVERIFY(!desk.child("resultsPanel")->isVisibleTo(desk.view));
        QVERIFY(!desk.child("registerForm")->isVisibleTo(desk.view));
        QVERIFY(!desk.child("notFoundNotice")->isVisibleTo(desk.view));
    }

    void registrationDialogNeedsOk()
    {
        Desk desk;
        desk.open();
        desk.search("9123456780");
        QVERIFY(waitUntil([&] { return desk.searchDone(); }));
        desk.field("nameField")->setText("Meera");
        desk.field("ageField")->setText("30");
        QTest::mouseClick(desk.button("registerButton"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return desk.overlays()->count() == 1; }));
        QWidget *dialog = desk.overlays()->topContent();
        // The dialog shows the UHID the server stored, here the default because the form sent
        // none.
        QVERIFY(dialog->findChildren<QLabel *>().size() >= 2);
        bool hasUhid = false;
        for (QLabel *l : dialog->findChildren<QLabel *>())
            hasUhid |= l->text() == QLatin1String("UHID: TARQ-26-07-0001");
        QVERIFY(hasUhid);
        // Neither a click on the backdrop near its corner nor Escape closes the dialog; the
        // patient is selected only after OK.
        QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCOMPARE(desk.overlays()->count(), 1);
        QVERIFY(!desk.view->selectedPatientId());
        QVERIFY(desk.confirmRegistration());
        QCOMPARE(desk.view->selectedPatientId(), QString("501"));
    }

    // The keyboard alone gets through the dialog: Tab reaches OK, Enter presses it.
    void registrationDialogByKeyboard()
    {
        Desk desk;
        desk.open();
        desk.search("9123456780");
        QVERIFY(waitUntil([&] { return desk.searchDone(); }));
        desk.field("nameField")->setText("Meera");
        desk.field("ageField")->setText("30");
        QTest::mouseClick(desk.button("registerButton"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return desk.overlays()->count() == 1; }));
        QWidget *dialog = desk.overlays()->topContent();
        QPushButton *ok = nullptr;
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            ok = b->text() == QLatin1String("OK") ? b : ok;
        QVERIFY(ok);
        // The window must be active to take keyboard focus. Up to three Tabs move focus, starting
        // from the dialog when nothing has focus, until the focus reaches OK.
        desk.window()->activateWindow();
        for (int i = 0; i < 3 && QApplication::focusWidget() != ok; ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ok);
        // Return on the focused OK closes the dialog and selects the new patient, id 501.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return desk.overlays()->count() == 0; }));
        QCOMPARE(desk.view->selectedPatientId(), QString("501"));
    }

    void refusedRegistrationKeepsTheForm()
    {
        Desk desk;
        desk.open();
        // Replaces the registration route after sign-in, so every registration is refused with
        // 422.
        desk.server.on("POST", "/patients/register", TestServer::json(QJsonObject{{"status", "error"}}, 422));
        desk.search("9123456780");
        QVERIFY(waitUntil([&] { return desk.searchDone(); }));
        desk.field("nameField")->setText("Meera");
        desk.field("ageField")->setText("30");
        QTest::mouseClick(desk.button("registerButton"), Qt::LeftButton);
        QVERIFY(desk.toastShown("Registration Failed", "Could not complete registration."));
        // The refusal ends the busy state and re-enables the button. The typed fields stay, so the
        // form can be sent again.
        QVERIFY(!desk.view->isBusy());
        QVERIFY(desk.button("registerButton")->isEnabled());
        QCOMPARE(desk.field("nameField")->text(), QString("Meera"));
        QVERIFY(desk.child("registerForm")->isVisibleTo(desk.view));
        QVERIFY(!desk.view->selectedPatientId());
    }

    // ---- Booking ----

    void bookingWithoutPatient()
    {
        Desk desk;
        desk.open();
        // With no patient chosen the booking is stopped on the client and no request goes out.
        QTest::mouseClick(desk.button("bookButton"), Qt::LeftButton);
        QVERIFY(desk.toastShown("Select Patient", "Please select or search a patient first!"));
        QCOMPARE(desk.posts("/appointments/book"), 0);
    }

    void bookingWithoutDoctorsAndFailing()
    {
        Desk desk;
        // An inactive doctor and a role with a trailing space are both left out. The role is not
        // trimmed, so the doctor list is empty.
        desk.data->users = {staffUser(11, "Asha", "doctor", "inactive"), staffUser(12, "Bina", "doctor ", "active")};
        desk.data->patients = {Json::patient("21", "Ravi Kumar", "9876543210")};
        desk.data->bookFails = true;
        desk.open();
        auto *doctors = desk.child<QComboBox>("doctorBox");
        // With no doctors the box is disabled and shows a placeholder.
        QCOMPARE(doctors->count(), 0);
        QVERIFY(!doctors->isEnabled());
        QCOMPARE(doctors->placeholderText(), QString("No doctors available"));
        desk.search("9876543210");
        QVERIFY(waitUntil([&] { return desk.searchDone(); }));
        QTest::mouseClick(desk.view->findChildren<QPushButton *>("selectButton").first(), Qt::LeftButton);
        QTest::mouseClick(desk.button("bookButton"), Qt::LeftButton);
        QVERIFY(desk.toastShown("Booking Failed", "Could not book appointment."));
        // The booking is still sent without a doctor_id, and the server refuses it.
        QVERIFY(!desk.lastBody("/appointments/book").contains("doctor_id"));
        // A failed booking keeps the chosen patient, so it can be sent again.
        QVERIFY(desk.view->selectedPatientId());
    }

    void chosenDoctorLeaves()
    {
        Desk desk;
        desk.data->users = {staffUser(11, "Asha", "doctor", "active"), staffUser(12, "Bina", "doctor", "active")};
        desk.data->patients = {Json::patient("21", "Ravi Kumar", "9876543210")};
        desk.open();
        // Chooses doctor "12" directly. The box shows the matching entry.
        desk.view->setSelectedValue("12");
        QCOMPARE(desk.child<QComboBox>("doctorBox")->currentText(), QString("Dr. Bina"));
        // Doctor 12 goes on leave. After the refresh the box falls back to the first doctor, while
        // the view still records "12".
        desk.data->users = {staffUser(11, "Asha", "doctor", "active"), staffUser(12, "Bina", "doctor", "on leave")};
        QCoro::waitFor(desk.clinic()->refreshActiveData());
        QCOMPARE(desk.child<QComboBox>("doctorBox")->currentText(), QString("Dr. Asha"));
        QCOMPARE(desk.view->selectedDoctorId(), QString("12"));
        desk.search("9876543210");
        QVERIFY(waitUntil([&] { return desk.searchDone(); }));
        QTest::mouseClick(desk.view->findChildren<QPushButton *>("selectButton").first(), Qt::LeftButton);
        QTest::mouseClick(desk.button("bookButton"), Qt::LeftButton);
        QVERIFY(desk.toastShown("Appointment Booked! 🎉"));
        // The booking sends the doctor the box shows, 11, not the stale id.
        QCOMPARE(desk.lastBody("/appointments/book").value("doctor_id").toInt(), 11);
    }

    // A patient picked from the search and then dropped by a refresh is still booked, and
    // comes back to the head of the shared list so the local token shows at once.
    void droppedPatientStaysBookable()
    {
        Desk desk;
        desk.data->patients = {Json::patient("21", "Ravi Kumar", "9876543210")};
        desk.open();
        desk.search("9876543210");
        QVERIFY(waitUntil([&] { return desk.searchDone(); }));
        QTest::mouseClick(desk.view->findChildren<QPushButton *>("selectButton").first(), Qt::LeftButton);
        // The refresh replaces the shared list with one that lacks the chosen patient.
        desk.data->patients = {Json::patient("23", "Other", "9000000003")};
        QCoro::waitFor(desk.clinic()->refreshActiveData());
        QVERIFY(std::none_of(desk.clinic()->patients().cbegin(), desk.clinic()->patients().cend(),
                             [](const PatientPtr &p) { return p->id == "21"; }));
        // The delay keeps the booking open, so the checks below see the patient back at the head
        // of the list and a local queue entry for them before the reply.
        desk.data->bookDelayMs = 100;
        desk.data->bookSendsWhatsApp = true;
        QTest::mouseClick(desk.button("bookButton"), Qt::LeftButton);
        QCOMPARE(desk.clinic()->patients().first()->id, QString("21"));
        QVERIFY(waitUntil([&] {
            return !desk.clinic()->appointments().isEmpty() && desk.clinic()->appointments().first()->patient
                && desk.clinic()->appointments().first()->patient->id == "21";
        }));
        // With the server's notification flag set, the toast adds the notification sentence.
        QVERIFY(desk.toastShown("Appointment Booked! 🎉", "Token generated for Ravi Kumar. WhatsApp notification sent!"));
        QCOMPARE(desk.lastBody("/appointments/book").value("patient_id").toInt(), 21);
    }

    void selectionHeldNowhere()
    {
        Desk desk;
        desk.data->patients = {Json::patient("21", "Ravi Kumar", "9876543210")};
        desk.open();
        desk.search("9876543210");
        QVERIFY(waitUntil([&] { return desk.searchDone(); }));
        QTest::mouseClick(desk.view->findChildren<QPushButton *>("selectButton").first(), Qt::LeftButton);
        // A new search empties the results; the refresh drops the patient as well.
        desk.data->patients = {};
        QCoro::waitFor(desk.clinic()->refreshActiveData());
        desk.search("9999999999");
        QVERIFY(waitUntil([&] { return desk.searchDone(); }));
        QCOMPARE(desk.view->selectedPatientId(), QString("21"));
        QVERIFY(desk.child("selectedPanel")->isVisibleTo(desk.view));
        QVERIFY(desk.child<QLabel>("selectedLine")->text().isEmpty());
        // A selection still exists, so the empty search opens no registration form. The panel
        // shows an empty line and the booking box shows the prompt.
        QVERIFY(!desk.child("registerForm")->isVisibleTo(desk.view));
        QCOMPARE(desk.child<QLabel>("patientBoxText")->text(), QString("Search and select patient first"));
        QTest::mouseClick(desk.button("bookButton"), Qt::LeftButton);
        // Booking with an id that matches no known patient stops with an error, keeps the id, and
        // sends nothing.
        QVERIFY(desk.toastShown("Error", "Selected patient not found."));
        QCOMPARE(desk.view->selectedPatientId(), QString("21"));
        QCOMPARE(desk.posts("/appointments/book"), 0);
    }

    void dateAndTimeBoxes()
    {
        Desk desk;
        desk.data->patients = {Json::patient("21", "Ravi Kumar", "9876543210")};
        desk.open();
        // The date starts at today in day-month-year form. The time starts unset.
        QCOMPARE(desk.child<QLabel>("dateBoxText")->text(), QDate::currentDate().toString("dd-MM-yyyy"));
        QCOMPARE(desk.child<QLabel>("timeBoxText")->text(), QString("--:--"));

        QTest::mouseClick(desk.child("dateBox"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return desk.overlays()->count() == 1; }));
        auto *calendar = desk.overlays()->topContent()->findChild<QCalendarWidget *>();
        QVERIFY(calendar);
        // The calendar is limited to the same range as firstBookingDate and lastBookingDate, and
        // opens on today.
        QCOMPARE(calendar->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(calendar->maximumDate(), ReceptionDashboardView::lastBookingDate(QDate::currentDate()));
        QCOMPARE(calendar->selectedDate(), QDate::currentDate());
        // Nine days ahead falls inside the range, so OK takes it.
        const QDate future = QDate::currentDate().addDays(9);
        calendar->setSelectedDate(future);
        QTest::mouseClick(desk.overlays()->topContent()->findChild<QPushButton *>("pickerOk"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return desk.overlays()->count() == 0; }));
        QCOMPARE(desk.child<QLabel>("dateBoxText")->text(), future.toString("dd-MM-yyyy"));

        // A cancelled picker changes nothing.
        QTest::mouseClick(desk.child("dateBox"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return desk.overlays()->count() == 1; }));
        QTest::mouseClick(desk.overlays()->topContent()->findChild<QPushButton *>("pickerCancel"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return desk.overlays()->count() == 0; }));
        QCOMPARE(desk.view->bookingDate().date(), future);

        QTest::mouseClick(desk.child("timeBox"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return desk.overlays()->count() == 1; }));
        auto *time = desk.overlays()->topContent()->findChild<QTimeEdit *>("pickerTime");
        time->setTime(QTime(14, 30));
        QTest::mouseClick(desk.overlays()->topContent()->findChild<QPushButton *>("pickerOk"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return desk.overlays()->count() == 0; }));
        QCOMPARE(desk.view->bookingTime(), QTime(14, 30));
        // The box shows the chosen time on a 12-hour clock.
        QVERIFY(desk.child<QLabel>("timeBoxText")->text().startsWith("2:30"));

        // Neither goes out with the booking; the time resets after it, the date stays.
        desk.search("9876543210");
        QVERIFY(waitUntil([&] { return desk.searchDone(); }));
        QTest::mouseClick(desk.view->findChildren<QPushButton *>("selectButton").first(), Qt::LeftButton);
        QTest::mouseClick(desk.button("bookButton"), Qt::LeftButton);
        QVERIFY(desk.toastShown("Appointment Booked! 🎉"));
        // QJsonObject lists keys in sorted order. The body holds only these three: no date, no
        // time, and no doctor because none are served.
        QCOMPARE(desk.lastBody("/appointments/book").keys(), QStringList({"branch_id", "is_emergency", "patient_id"}));
        // After a booking the time goes back to unset, and the chosen date stays.
        QCOMPARE(desk.child<QLabel>("timeBoxText")->text(), QString("--:--"));
        QCOMPARE(desk.child<QLabel>("dateBoxText")->text(), future.toString("dd-MM-yyyy"));
    }

    void answerAfterTheViewWentChangesNothing()
    {
        Desk desk;
        desk.data->patients = {Json::patient("21", "Ravi Kumar", "9876543210")};
        desk.open();
        // The search reply is delayed 80 ms, so it arrives after the view is gone.
        desk.server.on("GET", "/patients", [](const TestServer::Request &) {
            TestServer::Reply r = Json::ok("patients", QJsonArray{Json::patient("21", "Ravi Kumar", "9876543210")});
            r.delayMs = 80;
            return r;
        });
        desk.search("9876543210");
        QPointer<ReceptionDashboardView> view(desk.view);
        // Replacing the whole stack deletes the dashboard. The QPointer turns null once that
        // happens.
        desk.nav()->pushAndRemoveAll(new QWidget);
        QVERIFY(waitUntil([&] { return view.isNull(); }));
        // Waits well past the delayed reply. A reply handled by the deleted view would have raised
        // a toast.
        waitUntil([] { return false; }, 200);
        QVERIFY(desk.toasts.isEmpty());
    }

    // A name of any length elides or wraps inside its card: the page keeps its width and
    // every card stays on screen, after a search, a select and a refresh.
    // A name that overrides its direction turns nothing beside it: the selected patient's
    // lines, the booking field and the toast read as they should, and no control is drawn.
    void anOverridingNameTurnsNothingBesideIt()
    {
        Desk desk;
        desk.data->patients = {Harness::overridePatient("23")};
        desk.open();
        desk.search(Harness::overrideMobile);
        QVERIFY(waitUntil([&] { return desk.searchDone(); }));
        QTest::mouseClick(desk.view->findChildren<QPushButton *>("selectButton").first(), Qt::LeftButton);
        QCOMPARE(desk.view->selectedPatientId(), QString("23"));
        // Each label lists the pieces that must appear in it, in reading order, around a name that
        // overrides its text direction.
        const std::pair<QString, QStringList> lines[] = {
            {"selectedLine", {Harness::overrideMobile, "Male", "40 Y"}},
            {"selectedUhid", {"UHID:", Harness::overrideUhid, "Total Visits: 2"}},
            {"patientBoxText", {"(UHID:", Harness::overrideUhid, ")"}},
            {"selectedAddress", {"12 MG Road", "Pune"}},
        };
        for (const auto &[name, pieces] : lines) {
            // An empty answer means every piece reads in order. Otherwise the text says which
            // piece is out of order.
            const QString why = Harness::readingOrderProblem(desk.child<QLabel>(name), pieces);
            QVERIFY2(why.isEmpty(), qPrintable(name + ": " + why));
        }
        // The snack bar draws the toast's title and message on lines of their own.
        QVERIFY(desk.toastShown("Patient Selected"));
        const QString message = desk.toasts.last().section('\n', 1);
        // The message is checked as drawn in the body font, separate from the title.
        const QString why = Harness::readingOrderProblem(Harness::ShownText{message, AppTheme::body.font()}, {"is selected for booking."});
        QVERIFY2(why.isEmpty(), qPrintable(why));
        desk.shots("reception_overriding_name");
    }

    void longNameKeepsThePageLaidOut_data()
    {
        QTest::addColumn<QString>("name");
        // One unbroken word of 5000 letters, and a run of 455 two-word names that trims to 5004
        // characters.
        QTest::newRow("one word") << QString(5000, QChar('A'));
        QTest::newRow("words") << QString("Ravi Kumar ").repeated(455).trimmed();
    }
    void longNameKeepsThePageLaidOut()
    {
        QFETCH(QString, name);
        // Each name is laid out at the wide and the narrow size on its own desk.
        for (const QSize size : {QSize(1280, 800), QSize(420, 800)}) {
            Desk desk(size);
            desk.data->patients = {Json::patient("21", name, "9876543210")};
            desk.data->queue = {Json::appointment("31", "#104", desk.data->patients.first().toObject(), "pending")};
            desk.open();
            // A widget counts as on screen when it is visible, has some width, and lies within the
            // window's left and right edges.
            auto onScreen = [&](const QString &objectName) {
                QWidget *w = desk.child(objectName);
                if (!w || !w->isVisible())
                    return false;
                const QRect r(w->mapTo(desk.window(), QPoint(0, 0)), w->size());
                return r.width() > 0 && r.left() >= 0 && r.right() <= desk.window()->width();
            };
            auto *scroll = desk.view->findChild<QScrollArea *>("receptionScroll");
            QVERIFY(scroll);
            desk.search("9876543210");
            QVERIFY(waitUntil([&] { return desk.searchDone(); }));
            desk.shot(QStringLiteral("reception_longname_results_%1").arg(size.width()));
            QVERIFY(onScreen("searchField"));
            QVERIFY(onScreen("resultsPanel"));
            // Page content no wider than the scroll viewport means the long name has added no
            // sideways scrolling.
            QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());
            QTest::mouseClick(desk.view->findChildren<QPushButton *>("selectButton").first(), Qt::LeftButton);
            // A refresh after Select lays the selected panel out again with the long name.
            QCoro::waitFor(desk.clinic()->refreshActiveData());
            desk.shot(QStringLiteral("reception_longname_selected_%1").arg(size.width()));
            for (const QString &part : {"searchField", "selectedPanel", "selectedLine", "patientBoxText", "bookButton"})
                QVERIFY2(onScreen(part), qPrintable(part));
            QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());
            // Each label is at most as wide as the page.
            for (QLabel *l : desk.view->findChildren<QLabel *>()) {
                if (l->isVisible())
                    QVERIFY2(l->width() <= desk.window()->width(), qPrintable(l->objectName()));
            }
        }
    }

    // ---- Pictures ----

    void screenshots_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("420x800") << QSize(420, 800);
    }
    void screenshots()
    {
        QFETCH(QSize, size);
        Desk desk(size);
        QJsonObject fresh = Json::patient("1", "Asha Verma", "9000000001");
        fresh["registeredOn"] = today;
        const QJsonObject ravi = Json::patient("2", "Ravi Kumar", "9876543210");
        // Two patients share a mobile prefix, so the search below lists two results.
        desk.data->patients = {fresh, ravi, Json::patient("3", "Ravi Shah", "9876543211")};
        desk.data->users = {staffUser(11, "Asha Rao", "doctor", "active"), staffUser(12, "Dr. Mehra", "doctor", "active")};
        desk.data->queue = {Json::appointment("31", "#104", fresh, "pending", true), Json::appointment("32", "#103", ravi, "approved"),
                            Json::appointment("33", "#102", ravi, "consulted"), Json::appointment("34", "#101", fresh, "done")};
        desk.open();
        const QString tag = QStringLiteral("reception_%1x%2").arg(size.width()).arg(size.height());
        // The pictures follow one path: two results, the first selected, a not-found search with
        // the form shown after Change Patient, and the bottom of the page.
        desk.search("98765");
        QVERIFY(waitUntil([&] { return desk.searchDone(); }));
        desk.shot(tag + "_results");
        QTest::mouseClick(desk.view->findChildren<QPushButton *>("selectButton").first(), Qt::LeftButton);
        desk.shot(tag + "_selected");
        desk.search("9123456780");
        QVERIFY(waitUntil([&] { return desk.searchDone(); }));
        QTest::mouseClick(desk.button("changePatientButton"), Qt::LeftButton);
        desk.shot(tag + "_register");
        auto *scroll = desk.view->findChild<QScrollArea *>("receptionScroll");
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        desk.shot(tag + "_bottom");
    }
};

// Provides main, which creates the application and runs every private slot above as a test.
QTEST_MAIN(ReceptionDashboardTest)
#include "test_reception_dashboard.moc"
