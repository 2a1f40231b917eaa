// The outcome types of reads and the family stores: the courier desk, the daily closing and
// the admin masters, against the local test server.

#include "AppContext.h"
#include "ClinicTestFixture.h"
#include "providers/ClosingStore.h"
#include "providers/CourierStore.h"
#include "providers/DoctorDeskStore.h"
#include "providers/MastersStore.h"
#include "providers/PatientHistoryStore.h"
#include "providers/PharmacyReportStore.h"
#include "providers/WhatsappStore.h"

#include <QtTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Registers Reply as a metatype so it can serve as a QTest data column in the data functions
// below.
Q_DECLARE_METATYPE(TestServer::Reply)

namespace {

// Builds a dashboard reply with one order. The given id also forms the prescription number, so "1"
// gives "RX1". The total lets callers check that pagination is read, and last_page is always 2.
QJsonObject courierPage(const QString &firstOrder, int total)
{
    return QJsonObject{{"status", "success"},
                       {"orders", QJsonArray{QJsonObject{{"id", firstOrder}, {"prescription_number", "RX" + firstOrder},
                                                         {"patient", QJsonObject{{"name", "Nila"}, {"mobile", "9000000009"}}},
                                                         {"dispatch_status", "pending"}}}},
                       {"stats", QJsonObject{{"pending_count", 3}}},
                       {"pagination", QJsonObject{{"last_page", 2}, {"total", total}}}};
}

// Expects the page to hold a value with at least one order, as every courierPage reply gives.
QString firstOrderId(const CourierStore &store) { return store.page().value().orders.first()->id; }

// A store of the fixture's clinic state and the count of its own notifies.
template <class S>
struct StoreOf {
    // The spy connects in the initializer, so it counts every changed signal from construction on,
    // the loading notifies included.
    explicit StoreOf(ClinicFixture &f) : store(f.clinic.get()), spy(&store, &Store::changed) {}
    S *operator->() { return &store; }
    int notifies() const { return int(spy.count()); }
    // The store is declared before the spy, so it is constructed first; the spy takes its address
    // while being built.
    S store;
    QSignalSpy spy;
};

// A copy of the shared refusal text, used in the data rows where a server error or an error
// envelope with no message is expected.
const QString refused = ApiText::refused;

} // namespace

class StoresTest : public QObject
{
    Q_OBJECT

    static void signIn(ClinicFixture &f, const QJsonObject &user)
    {
        // Two branches are served so that branch-switch tests can pick index 0 (id 1) or index 1
        // (id 2). The refresh is served with no patients.
        f.serveBranches({Json::branch(1, "Main"), Json::branch(2, "East")});
        f.serveRefresh({});
        // The role passed to signIn is read from the user object itself, so both always agree.
        QVERIFY(f.signIn(user, user.value("role").toString()));
        // Sign-in notifies are cleared, so later counts on the fixture start from zero.
        f.resetNotifies();
    }

private slots:
    // A failed read is a failure with its reason, not "none": the value held stays.
    void remoteKeepsItsValueThroughAFailure()
    {
        // Walks Remote through its states. Only succeed replaces the value. Loading and failing
        // keep whatever value is held, and clear is the only step here that drops it.
        Remote<QStringList> list;
        QVERIFY(list.isIdle());
        QVERIFY(!list.hasValue());
        QVERIFY(list.value().isEmpty());

        list.startLoading();
        QVERIFY(list.isLoading());
        list.fail("Cannot reach the server.");
        QVERIFY(list.isFailed());
        QVERIFY(!list.hasValue()); // failed before any success: nothing to show but the failure
        QCOMPARE(list.error(), QString("Cannot reach the server."));

        // Starting a new read clears the previous failure's text, even though the value stays.
        list.startLoading();
        QVERIFY(list.error().isEmpty());
        list.succeed({"Kothrud", "Baner"});
        QVERIFY(list.isOk());
        list.startLoading();
        QCOMPARE(list.value(), (QStringList{"Kothrud", "Baner"})); // shown while the next read runs
        list.fail("Not allowed");
        QVERIFY(list.isFailed());
        QVERIFY(list.hasValue());
        QCOMPARE(list.value(), (QStringList{"Kothrud", "Baner"}));
        QCOMPARE(list.error(), QString("Not allowed"));

        // clear is a full reset, unlike fail: idle, no value and no error.
        list.clear();
        QVERIFY(list.isIdle() && !list.hasValue() && list.error().isEmpty());
    }

    // Each take makes every earlier stamp stale, and drop makes the newest stale too. A store can
    // compare the stamp of a reply with its ticket and drop the reply when the stamp is stale.
    void ticketLetsTheNewestReadDecide()
    {
        RequestTicket ticket;
        const RequestTicket::Stamp first = ticket.take();
        QVERIFY(first.isCurrent());
        const RequestTicket::Stamp second = ticket.take();
        QVERIFY(!first.isCurrent()); // its reply, landing late, is dropped
        QVERIFY(second.isCurrent());
        ticket.drop();
        QVERIFY(!second.isCurrent());

        // The optional lets the stamp be assigned inside the inner scope and still be read after
        // its ticket has been destroyed.
        std::optional<RequestTicket::Stamp> orphan;
        {
            RequestTicket gone;
            orphan = gone.take();
        }
        QVERIFY(!orphan->isCurrent()); // a reply that outlives its store applies nowhere
    }

    // One store of each kind per context, made on first use and gone with the context.
    void contextHoldsOneStoreOfEachKind()
    {
        // The context lives in an inner scope. The QPointer clears itself when the store object is
        // deleted, which shows that the context owns the store.
        ClinicFixture f;
        QPointer<CourierStore> courier;
        {
            AppContext ctx(&f.plugins);
            courier = ctx.store<CourierStore>();
            QVERIFY(courier);
            // A second request for the same type returns the same pointer: one store per type per
            // context.
            QCOMPARE(ctx.store<CourierStore>(), courier.data());
            // Both sides are cast to QObject so that stores of unrelated types can be compared by
            // address.
            QVERIFY(static_cast<QObject *>(ctx.store<MastersStore>()) != static_cast<QObject *>(courier.data()));
            QCOMPARE(courier->clinic(), ctx.clinic());
            // A second context on the same plugins builds its own store, so sharing holds only
            // within a context.
            AppContext other(&f.plugins);
            QVERIFY(other.store<CourierStore>() != courier.data());
        }
        QVERIFY(!courier);
    }

    void courierPageAndItsFailure()
    {
        ClinicFixture f;
        StoreOf<CourierStore> desk(f);
        f.server.on("GET", "/courier/dashboard", TestServer::json(courierPage("1", 16)));
        QCoro::waitFor(desk->fetchFirstPage());
        // The first page sends page=1 and per_page=15 and no status or search parameter.
        QCOMPARE(f.server.last("GET", "/courier/dashboard")->target, QString("/api/app/courier/dashboard?page=1&per_page=15"));
        // Two notifies per read: one when loading starts and one when the result lands.
        QCOMPARE(desk.notifies(), 2);
        QVERIFY(desk->page().isOk());
        QCOMPARE(desk->page().value().pagination.total, 16);
        QCOMPARE(firstOrderId(desk.store), QString("1"));
        QCOMPARE(f.notifies(), 0); // the clinic state is not the desk's

        // A failed read keeps the page and tells why; loading shows only between the two notifies.
        bool loadingSeen = false;
        // The handler runs on each changed signal and ORs in isLoading, so a single notify seen
        // while loading is enough to set the flag.
        connect(&desk.store, &Store::changed, this, [&] { loadingSeen |= desk->page().isLoading(); });
        f.server.on("GET", "/courier/dashboard", TestServer::Reply{500, "{}"});
        CourierStore::Query query;
        query.status = "dispatched";
        query.page = 2;
        QCoro::waitFor(desk->fetchPage(query));
        QVERIFY(loadingSeen);
        // Only the filters that were set are sent, in the order status, page, per_page; the unset
        // search is left out.
        QCOMPARE(f.server.last("GET", "/courier/dashboard")->target,
                 QString("/api/app/courier/dashboard?status=dispatched&page=2&per_page=15"));
        QVERIFY(desk->page().isFailed());
        QCOMPARE(firstOrderId(desk.store), QString("1"));
        // The failure text is a fixed courier prefix, a space, then the shared refusal text.
        QCOMPARE(desk->page().error(), "Failed to load courier orders. " + ApiText::refused);

        // The next success clears the error.
        f.server.on("GET", "/courier/dashboard", TestServer::json(courierPage("3", 1)));
        QCoro::waitFor(desk->fetchFirstPage());
        QVERIFY(desk->page().isOk());
        QVERIFY(desk->page().error().isEmpty());
        QCOMPARE(firstOrderId(desk.store), QString("3"));
    }

    void lastStartedCourierFetchDecides()
    {
        ClinicFixture f;
        StoreOf<CourierStore> desk(f);
        // The handler makes page 1 slow (250 ms) and answers "old", while any other page answers
        // "new" at once. The first fetch is started first but finishes last.
        f.server.on("GET", "/courier/dashboard", [](const TestServer::Request &r) {
            const bool slow = r.query.queryItemValue("page") == "1";
            TestServer::Reply reply = TestServer::json(courierPage(slow ? "old" : "new", 1));
            reply.delayMs = slow ? 250 : 0;
            return reply;
        });
        auto older = desk->fetchFirstPage();
        // Waits until the slow request has reached the server, so the older fetch is truly in
        // flight when the newer one starts.
        QVERIFY(waitUntil([&] { return f.server.count("GET", "/courier/dashboard") == 1; }));
        CourierStore::Query second;
        second.page = 2;
        QCoro::waitFor(desk->fetchPage(second));
        QCOMPARE(firstOrderId(desk.store), QString("new"));
        QVERIFY(!desk->page().isLoading());
        // The notify count once the newer result is held; the late reply must add none.
        const int notifies = desk.notifies();
        // The older task completes, but its stamp is stale, so the page keeps "new", stays OK and
        // sends no notify.
        QVERIFY(waitUntil([&] { return older.isReady(); }));
        QCOMPARE(firstOrderId(desk.store), QString("new"));
        QVERIFY(desk->page().isOk());
        QCOMPARE(desk.notifies(), notifies);
    }

    void statusUpdateReloadsTheSamePage_data()
    {
        // Each row gives the reply to the status update, whether the write counts as accepted, and
        // the message passed back.
        QTest::addColumn<TestServer::Reply>("reply");
        QTest::addColumn<bool>("reloaded");
        QTest::addColumn<QString>("message");
        QTest::newRow("success") << TestServer::json(QJsonObject{{"status", "success"}, {"message", "Updated"}}) << true
                                 << "Updated";
        QTest::newRow("error envelope") << TestServer::json(QJsonObject{{"status", "error"}, {"message", "No"}}) << false
                                        << "No";
        // A server error is not accepted, carries the refusal text and triggers no reload.
        QTest::newRow("server error") << TestServer::Reply{500, "{}"} << false << refused;
        // No answer it could read: the page read back does not list the order, so it cannot tell.
        QTest::newRow("html page") << TestServer::Reply{200, "<html>Login</html>", "text/html"} << false
                                   << ApiText::uncheckable;
    }

    void statusUpdateReloadsTheSamePage()
    {
        QFETCH(TestServer::Reply, reply);
        QFETCH(bool, reloaded);
        QFETCH(QString, message);
        ClinicFixture f;
        StoreOf<CourierStore> desk(f);
        f.server.on("GET", "/courier/dashboard", TestServer::json(courierPage("1", 1)));
        f.server.on("POST", "/courier/status-update", reply);
        CourierStore::Query filtered;
        filtered.status = "pending";
        filtered.search = "Nila";
        filtered.page = 3;
        // A filtered third page is fetched first, so the reload after the update has filters to
        // keep.
        QCoro::waitFor(desk->fetchPage(filtered));

        CourierStore::Update update;
        update.dispatchStatus = "dispatched";
        update.trackingNumber = "TRK9";
        // The order id is passed as text. The body checked below carries it as the number 42.
        const WriteResult answer = QCoro::waitFor(desk->updateStatus("42", update, filtered));
        QCOMPARE(answer.accepted, reloaded);
        QCOMPARE(answer.message, message);
        const QJsonObject body = f.server.last("POST", "/courier/status-update")->json.toObject();
        // The body is compared as a whole object, so no other key may be sent.
        QCOMPARE(body, (QJsonObject{{"prescription_id", 42}, {"dispatch_status", "dispatched"}, {"tracking_number", "TRK9"}}));
        // One dashboard read is the initial fetch. Accepted and unconfirmed writes add one more: a
        // reload or a read back. A refused write adds none.
        QCOMPARE(f.server.count("GET", "/courier/dashboard"), reloaded || answer.unconfirmed() ? 2 : 1);
        // The reload (and the read back) keeps the desk's filters and page.
        if (reloaded || answer.unconfirmed())
            QCOMPARE(f.server.last("GET", "/courier/dashboard")->target,
                     QString("/api/app/courier/dashboard?status=pending&search=Nila&page=3&per_page=15"));
    }

    void slipAndDetailsPassThrough()
    {
        ClinicFixture f;
        StoreOf<CourierStore> desk(f);
        f.server.on("GET", "/courier/shipping-slip/42",
                    TestServer::json(QJsonObject{{"status", "success"},
                                                 {"shipping_slip", QJsonObject{{"prescription_number", "RX42"}}}}));
        f.server.on("GET", "/courier/prescription-details",
                    TestServer::json(QJsonObject{{"status", "success"}, {"current_prescription", QJsonObject{}}}));
        // A pass-through result tests as a bool and exposes its fields with ->. A failure carries
        // the error text and the HTTP status instead.
        const auto slip = QCoro::waitFor(desk->fetchShippingSlip("42"));
        QVERIFY(slip);
        QCOMPARE(slip->prescriptionNumber, QString("RX42"));
        const auto details = QCoro::waitFor(desk->fetchPrescriptionDetails("42"));
        QVERIFY(details);
        // An empty current_prescription gives empty fields, and a missing history gives an empty
        // list rather than a failure.
        QCOMPARE(details->current.prescriptionNumber, QString());
        QVERIFY(details->history.isEmpty());
        // The details id goes as a query parameter, while the slip id goes in the path.
        QCOMPARE(f.server.last("GET", "/courier/prescription-details")->query.queryItemValue("prescription_id"), QString("42"));

        // A refusal comes back with the server's reason.
        f.server.on("GET", "/courier/shipping-slip/43",
                    TestServer::json(QJsonObject{{"status", "error"}, {"message", "Not shipped yet"}}, 404));
        const auto missing = QCoro::waitFor(desk->fetchShippingSlip("43"));
        QVERIFY(!missing);
        QCOMPARE(missing.error, QString("Not shipped yet"));
        QCOMPARE(missing.status, 404);
        // Neither pass-through read changes the desk's held state, so no notify is sent even on
        // failure.
        QCOMPARE(desk.notifies(), 0);
    }

    void dailyClosingRead()
    {
        ClinicFixture f;
        // A doctor on branch 2, so a day asked for without a branch is asked for branch 2.
        signIn(f, Json::user(3, "doctor", 2));
        StoreOf<ClosingStore> closing(f);
        const QJsonObject day{{"status", "success"},
                              {"summary", QJsonObject{{"total_cash", 1500.5}, {"due_generated", 120}}},
                              {"closing_report", QJsonObject{{"status", "pending_approval"}}},
                              {"dispensings", QJsonArray{QJsonObject{{"rx_number", "RX1"}, {"bill_amount", 300}}}}};
        f.server.on("GET", "/closing/daily", TestServer::json(day));
        QCoro::waitFor(closing->fetchDay("2024-05-01"));
        const auto req = f.server.last("GET", "/closing/daily");
        QCOMPARE(req->query.queryItemValue("branch_id"), QString("2"));
        QCOMPARE(req->query.queryItemValue("date"), QString("2024-05-01"));
        QVERIFY(closing->day().isOk());
        QCOMPARE(closing->day().value().totalCash, 1500.5);
        // statusWord is an optional, filled here from closing_report.status.
        QCOMPARE(closing->day().value().statusWord(), std::optional<QString>("pending_approval"));
        QCOMPARE(closing->day().value().dispensings.size(), 1);
        QCOMPARE(closing.notifies(), 2);

        // The same day failing keeps the figures and says why.
        f.server.on("GET", "/closing/daily", TestServer::json(QJsonObject{{"status", "error"}, {"message", "Closed"}}));
        // The same date and branch failing with an error envelope gives the server's message, and
        // the held figures stay.
        QCoro::waitFor(closing->fetchDay("2024-05-01"));
        QVERIFY(closing->day().isFailed());
        QCOMPARE(closing->day().error(), QString("Closed"));
        QCOMPARE(closing->day().value().totalCash, 1500.5);

        // Another day or branch never shows the last one's figures, also when it fails.
        QCoro::waitFor(closing->fetchDay("2024-05-02", QString("1")));
        QCOMPARE(f.server.last("GET", "/closing/daily")->query.queryItemValue("branch_id"), QString("1"));
        QVERIFY(closing->day().isFailed());
        QVERIFY(!closing->day().hasValue());

        // Cleared while a read is under way: the late answer does not fill it again.
        TestServer::Reply slow = TestServer::json(day);
        // The 100 ms delay keeps the read pending while clearDay runs.
        slow.delayMs = 100;
        f.server.on("GET", "/closing/daily", slow);
        auto running = closing->fetchDay("2024-05-03");
        // clearDay returns the day to idle with no value. The late reply is then ignored, so the
        // state stays idle.
        closing->clearDay();
        QVERIFY(waitUntil([&] { return running.isReady(); }));
        QVERIFY(closing->day().isIdle());
        QVERIFY(!closing->day().hasValue());
    }

    void adminClosingList_data()
    {
        // Each row gives the list reply and the expected outcome: ok or failed, the row count and
        // the error text.
        QTest::addColumn<TestServer::Reply>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("error");
        QTest::newRow("reports") << Json::ok("reports", QJsonArray{QJsonObject{{"id", 1}}, QJsonObject{{"id", 2}}}) << true
                                 << 2 << QString();
        // A success reply with no reports key reads as an empty list and counts as a success.
        QTest::newRow("no reports key") << TestServer::json(QJsonObject{{"status", "success"}}) << true << 0 << QString();
        // An error envelope with no message falls back to the shared refusal text.
        QTest::newRow("error envelope") << TestServer::json(QJsonObject{{"status", "error"}}) << false << 0 << refused;
        // A reports array of numbers cannot be read as reports, so it fails as not understood
        // instead of giving two empty rows.
        QTest::newRow("reports of the wrong shape") << Json::ok("reports", QJsonArray{1, 2}) << false << 0
                                                    << ApiText::notUnderstood;
        QTest::newRow("server error") << TestServer::Reply{500, "{}"} << false << 0 << refused;
    }

    // A failed list is a failure, never an empty list.
    void adminClosingList()
    {
        QFETCH(TestServer::Reply, reply);
        QFETCH(bool, ok);
        QFETCH(int, count);
        QFETCH(QString, error);
        ClinicFixture f;
        StoreOf<ClosingStore> closing(f);
        f.server.on("GET", "/closing/daily/list", reply);
        // "All Branches" sends no branch_id, so the target carries only the date.
        QCoro::waitFor(closing->fetchReports(QString("All Branches"), QString("2024-05-01")));
        QCOMPARE(f.server.last("GET", "/closing/daily/list")->target, QString("/api/app/closing/daily/list?date=2024-05-01"));
        QCOMPARE(closing->reports().isOk(), ok);
        QCOMPARE(closing->reports().isFailed(), !ok);
        QCOMPARE(closing->reports().value().size(), count);
        QCOMPARE(closing->reports().error(), error);
        // Every row, success or failure, gives exactly the two notifies of loading and result.
        QCOMPARE(closing.notifies(), 2);
        if (count)
            QCOMPARE(closing->reports().value().at(1).id, QString("2"));
    }

    void closingActions()
    {
        ClinicFixture f;
        // An admin with id 3 on branch 2, so the actions use branch 2 and user id 3 unless told
        // otherwise.
        signIn(f, Json::user(3, "admin", 2));
        StoreOf<ClosingStore> closing(f);
        f.server.on("GET", "/closing/daily", TestServer::json(QJsonObject{{"status", "success"}, {"summary", QJsonObject{}},
                                                                          {"closing_report", QJsonObject{{"id", 8}}}}));
        f.server.on("POST", "/closing/daily/submit", TestServer::json(QJsonObject{{"status", "success"}}));
        f.server.on("POST", "/closing/daily/approve/8", TestServer::json(QJsonObject{{"status", "success"}}));
        f.server.on("DELETE", "/closing/daily/reset/8", TestServer::json(QJsonObject{{"status", "success"}}));

        // submit posts the active branch, the date and the signed-in user's id as closer, then
        // reads the day back once.
        QVERIFY(QCoro::waitFor(closing->submit("2024-05-01")));
        const auto submit = f.server.last("POST", "/closing/daily/submit");
        QCOMPARE(submit->form.value("branch_id"), QString("2"));
        QCOMPARE(submit->form.value("date"), QString("2024-05-01"));
        QCOMPARE(submit->form.value("closer_id"), QString("3"));
        QCOMPARE(f.server.count("GET", "/closing/daily"), 1);
        QVERIFY(closing->day().isOk());
        // The day read back carries closing report 8, and the held day then rules out another
        // submit.
        QVERIFY(!closing->day().value().canSubmit());

        // approve posts the user's id and the notes. It then reads the day for the branch and date
        // it was given, here branch 1.
        QVERIFY(QCoro::waitFor(closing->approve("8", "Checked", "2024-05-01", QString("1"))));
        const auto approve = f.server.last("POST", "/closing/daily/approve/8");
        QCOMPARE(approve->form.value("approver_id"), QString("3"));
        QCOMPARE(approve->form.value("admin_notes"), QString("Checked"));
        QCOMPARE(f.server.last("GET", "/closing/daily")->query.queryItemValue("branch_id"), QString("1"));

        QVERIFY(QCoro::waitFor(closing->reset("8", "2024-05-01", QString("1"))));
        // reset also reads the day back, making three reads in all.
        QCOMPARE(f.server.count("GET", "/closing/daily"), 3);

        // Refused: the server's reason, and no read follows.
        f.server.on("POST", "/closing/daily/submit",
                    TestServer::json(QJsonObject{{"status", "error"}, {"message", "Already submitted"}}, 409));
        // A 409 refusal returns the server's message, and no day read follows, so the count stays
        // at three.
        const WriteResult again = QCoro::waitFor(closing->submit("2024-05-02"));
        QVERIFY(!again);
        QCOMPARE(again.message, QString("Already submitted"));
        QCOMPARE(f.server.count("GET", "/closing/daily"), 3);
    }

    // Each closing action needs the signed-in user's id. Without one, the action fails locally and
    // nothing is sent.
    void closingActionsNeedASignedInId()
    {
        ClinicFixture f;
        StoreOf<ClosingStore> closing(f);
        // Nobody signed in.
        QVERIFY(!QCoro::waitFor(closing->submit("2024-05-01")));
        QVERIFY(!QCoro::waitFor(closing->approve("8", "", "2024-05-01", std::nullopt)));
        // Signed in without an id.
        QJsonObject user = Json::user(3, "admin");
        // The user record has its id removed, so the user is signed in but has no id to send.
        user.remove("id");
        signIn(f, user);
        const WriteResult refusedHere = QCoro::waitFor(closing->submit("2024-05-01"));
        QVERIFY(!refusedHere);
        // A local refusal still carries a message for the user.
        QVERIFY(!refusedHere.message.isEmpty());
        QVERIFY(!QCoro::waitFor(closing->approve("8", "", "2024-05-01", std::nullopt)));
        QVERIFY(!QCoro::waitFor(closing->reset("8", "2024-05-01", std::nullopt)));
        // The three zero counts show that each refusal happened before any request was made.
        QCOMPARE(f.server.count("POST", "/closing/daily/submit"), 0);
        QCOMPARE(f.server.count("POST", "/closing/daily/approve/8"), 0);
        QCOMPARE(f.server.count("DELETE", "/closing/daily/reset/8"), 0);
    }

    void masters()
    {
        ClinicFixture f;
        StoreOf<MastersStore> masters(f);
        const QJsonArray branches{QJsonObject{{"id", 1}, {"name", "Main"}, {"status", "inactive"}, {"visits", 12}}};
        f.server.on("GET", "/admin/branches", Json::ok("branches", branches));
        f.server.on("GET", "/admin/users", Json::ok("users", QJsonArray{Json::user(1, "admin")}));
        f.server.on("GET", "/admin/symptoms", Json::ok("symptoms", QJsonArray{QJsonObject{{"id", 4}, {"name", "Fever"}}}));
        QCoro::waitFor(masters->fetchBranches());
        QCoro::waitFor(masters->fetchStaff());
        QCoro::waitFor(masters->fetchSymptoms());
        QCOMPARE(masters->branches().value().size(), 1);
        // A status of "inactive" makes isActive false.
        QVERIFY(!masters->branches().value().first().isActive());
        // A numeric visits count is held as text: 12 becomes "12".
        QCOMPARE(masters->branches().value().first().visits, QString("12"));
        QCOMPARE(masters->staff().value().first().id, QString("1"));
        QCOMPARE(masters->symptoms().value().first().name, QString("Fever"));
        // Six notifies: loading and result for each of the three fetches.
        QCOMPARE(masters.notifies(), 6);
        QVERIFY(f.clinic->branches().isEmpty()); // the master is not the switcher's list

        // A failed fetch keeps the list and reports the failure, never an empty master.
        f.server.on("GET", "/admin/symptoms", TestServer::Reply{500, "{}"});
        // A server error marks the symptoms failed with the refusal text, and the one symptom held
        // stays.
        QCoro::waitFor(masters->fetchSymptoms());
        QVERIFY(masters->symptoms().isFailed());
        QCOMPARE(masters->symptoms().error(), refused);
        QCOMPARE(masters->symptoms().value().size(), 1);
    }

    // The refresh and the staff master share one list: the front desk books with what the
    // admin last read, and the master shows what the last refresh read.
    void staffListIsShared()
    {
        ClinicFixture f;
        signIn(f, Json::user(1, "admin"));
        StoreOf<MastersStore> masters(f);
        // The doctor is given an active status; after the fetch, the clinic state counts that one
        // user as an active doctor.
        QJsonObject doctor = Json::user(7, "doctor");
        doctor["status"] = "active";
        f.server.on("GET", "/admin/users", Json::ok("users", QJsonArray{Json::user(1, "admin"), doctor}));
        QCoro::waitFor(masters->fetchStaff());
        QCOMPARE(f.clinic->staff().size(), 2);
        QCOMPARE(f.clinic->activeDoctors().size(), 1);
        // The doctor label is "Dr. " followed by the user's name, here "User 7".
        QCOMPARE(f.clinic->activeDoctors().first().doctorLabel(), QString("Dr. User 7"));
        QVERIFY(f.notifies() >= 1); // the booking card follows

        f.server.on("GET", "/admin/users", Json::ok("users", QJsonArray{doctor}));
        const int before = masters.notifies();
        // The refresh reads the users list too, and the staff master takes it over with one
        // notify: one user now, where two were held before.
        f.refresh();
        QVERIFY(masters->staff().isOk());
        QCOMPARE(masters->staff().value().size(), 1);
        QCOMPARE(masters.notifies(), before + 1);
    }

    void masterWritesReloadOnlyOnSuccess()
    {
        ClinicFixture f;
        StoreOf<MastersStore> masters(f);
        f.server.on("GET", "/admin/branches", Json::ok("branches", QJsonArray{}));
        f.server.on("GET", "/admin/users", Json::ok("users", QJsonArray{}));
        f.server.on("GET", "/admin/symptoms", Json::ok("symptoms", QJsonArray{}));
        f.server.on("POST", "/admin/branches", TestServer::json(QJsonObject{{"status", "success"}}));
        f.server.on("PUT", "/admin/branches/2", TestServer::Reply{500, "{}"});
        f.server.on("DELETE", "/admin/branches/2", TestServer::json(QJsonObject{{"status", "success"}}));
        f.server.on("POST", "/admin/users", TestServer::json(QJsonObject{{"status", "success"}}));
        f.server.on("PUT", "/admin/users/5", TestServer::json(QJsonObject{{"status", "success"}}));
        f.server.on("DELETE", "/admin/users/5",
                    TestServer::json(QJsonObject{{"status", "error"}, {"message", "Has prescriptions"}}, 404));
        f.server.on("POST", "/admin/symptoms", TestServer::json(QJsonObject{{"status", "success"}}));
        f.server.on("PUT", "/admin/symptoms/4", TestServer::json(QJsonObject{{"status", "success"}}));
        f.server.on("DELETE", "/admin/symptoms/4", TestServer::Reply{500, "{}"});

        // Each successful write reads its list again, and each failed one does not. The counts of
        // list reads check this per master.
        QVERIFY(QCoro::waitFor(masters->createBranch("North", "Hill Rd", "Active")));
        // The status is sent lowercased: "Active" goes out as "active".
        QCOMPARE(f.server.last("POST", "/admin/branches")->form.value("status"), QString("active"));
        QVERIFY(!QCoro::waitFor(masters->updateBranch("2", "North", "Hill Rd", "Inactive")));
        QVERIFY(QCoro::waitFor(masters->deleteBranch("2")));
        // Two branch reads, one each for the successful create and delete; the failed update adds
        // none.
        QCOMPARE(f.server.count("GET", "/admin/branches"), 2);

        QVERIFY(QCoro::waitFor(masters->createStaffUser("Ria", "ria@c.t", "9000000001", "pw", "Reception", {2}, "Active")));
        QVERIFY(QCoro::waitFor(
            masters->updateStaffUser("5", "Ria", "ria@c.t", "9000000001", "reception", {2}, "active", QString())));
        // Passing an empty password leaves the password key out of the update body.
        QVERIFY(!f.server.last("PUT", "/admin/users/5")->json.toObject().contains("password"));
        const WriteResult kept = QCoro::waitFor(masters->deleteStaffUser("5"));
        QVERIFY(!kept);
        // A 404 refusal carries the server's message, and it does not reload the list.
        QCOMPARE(kept.message, QString("Has prescriptions"));
        QCOMPARE(f.server.count("GET", "/admin/users"), 2);

        QVERIFY(QCoro::waitFor(masters->createSymptom("Fever")));
        QVERIFY(QCoro::waitFor(masters->updateSymptom("4", "High fever")));
        QVERIFY(!QCoro::waitFor(masters->deleteSymptom("4")));
        // Two symptom reads, one each for the successful create and rename; the failed delete adds
        // none.
        QCOMPARE(f.server.count("GET", "/admin/symptoms"), 2);
    }

    // A master write whose connection drops after the server read it: the list is read back
    // (and shown, without a reload by hand), and says whether the change was saved. The write
    // goes out once, and a create is never sent a second time by itself.
    void masterWritesWithALostAnswerAreReadBack()
    {
        using Check = WriteResult::Check;
        // One row per write: the write's method and path, the list path and its reply key, the
        // list held before and the one read back, the expected verdict, and the call that makes
        // the write.
        struct Case {
            const char *name;
            QString method, path, list, key;
            QJsonArray before, after; // the list held before the write, and read back
            Check check;
            std::function<QCoro::Task<WriteResult>(MastersStore &)> send;
        };
        const QJsonObject main{{"id", 1}, {"name", "Main"}, {"address", "Mall Rd"}, {"status", "active"}};
        const QJsonObject north{{"id", 2}, {"name", "North"}, {"address", "Hill Rd"}, {"status", "active"}};
        QJsonObject mainMoved = main;
        mainMoved["address"] = "Lake Rd";
        // An older branch of that name is no proof of this create.
        QJsonObject northOld = north;
        // Same name and address as the new branch but a different id, so the list read back gives
        // no proof of the create.
        northOld["id"] = 9;
        QJsonObject ria = Json::user(5, "reception");
        ria["mobile"] = "9000000001";
        ria["status"] = "active";
        ria["branches"] = QJsonArray{2};
        QJsonObject riaDoctor = ria;
        riaDoctor["role"] = "doctor";
        QJsonObject newUser = ria;
        newUser["id"] = 6;
        newUser["email"] = "new@clinic.test";
        const QJsonObject fever{{"id", 4}, {"name", "Fever"}};
        const QJsonObject cough{{"id", 8}, {"name", "Cough"}};
        const QJsonObject highFever{{"id", 4}, {"name", "High fever"}};

        auto createNorth = [](MastersStore &m) { return m.createBranch("North", "Hill Rd", "Active"); };
        auto moveMain = [](MastersStore &m) { return m.updateBranch("1", "Main", "Lake Rd", "Active"); };
        auto dropMain = [](MastersStore &m) { return m.deleteBranch("1"); };
        auto addUser = [](MastersStore &m) {
            return m.createStaffUser("Ria", "NEW@clinic.test", "9000000001", "pw", "Reception", {2}, "Active");
        };
        auto makeDoctor = [](MastersStore &m) {
            // No password is passed, and the role changes from reception to doctor; the list can
            // show that change.
            return m.updateStaffUser("5", "User 5", "user5@clinic.test", "9000000001", "Doctor", {2}, "Active", std::nullopt);
        };
        auto newPassword = [](MastersStore &m) {
            // Only the password differs from the held record, so the list read back matches before
            // and after and the verdict is Unknown.
            return m.updateStaffUser("5", "User 5", "user5@clinic.test", "9000000001", "Reception", {2}, "Active", QString("pw2"));
        };
        auto dropUser = [](MastersStore &m) { return m.deleteStaffUser("5"); };
        auto addCough = [](MastersStore &m) { return m.createSymptom("Cough"); };
        auto renameFever = [](MastersStore &m) { return m.updateSymptom("4", "High fever"); };
        auto dropFever = [](MastersStore &m) { return m.deleteSymptom("4"); };

        const QList<Case> cases{
            {"branch created", "POST", "/admin/branches", "/admin/branches", "branches", {main}, {main, north}, Check::Saved, createNorth},
            {"branch not created", "POST", "/admin/branches", "/admin/branches", "branches", {main}, {main}, Check::NotSaved, createNorth},
            {"branch of the name held before", "POST", "/admin/branches", "/admin/branches", "branches", {main, northOld},
             {main, northOld}, Check::NotSaved, createNorth},
            {"branch updated", "PUT", "/admin/branches/1", "/admin/branches", "branches", {main}, {mainMoved}, Check::Saved, moveMain},
            {"branch not updated", "PUT", "/admin/branches/1", "/admin/branches", "branches", {main}, {main}, Check::NotSaved, moveMain},
            {"branch updated gone", "PUT", "/admin/branches/1", "/admin/branches", "branches", {main}, {north}, Check::Unknown, moveMain},
            {"branch deleted", "DELETE", "/admin/branches/1", "/admin/branches", "branches", {main, north}, {north}, Check::Saved, dropMain},
            {"branch not deleted", "DELETE", "/admin/branches/1", "/admin/branches", "branches", {main}, {main}, Check::NotSaved, dropMain},
            {"user created", "POST", "/admin/users", "/admin/users", "users", {ria}, {ria, newUser}, Check::Saved, addUser},
            {"user not created", "POST", "/admin/users", "/admin/users", "users", {ria}, {ria}, Check::NotSaved, addUser},
            {"user updated", "PUT", "/admin/users/5", "/admin/users", "users", {ria}, {riaDoctor}, Check::Saved, makeDoctor},
            {"user not updated", "PUT", "/admin/users/5", "/admin/users", "users", {ria}, {ria}, Check::NotSaved, makeDoctor},
            // Only the password changed: the list cannot show it.
            {"user password", "PUT", "/admin/users/5", "/admin/users", "users", {ria}, {ria}, Check::Unknown, newPassword},
            {"user deleted", "DELETE", "/admin/users/5", "/admin/users", "users", {ria}, {}, Check::Saved, dropUser},
            {"symptom created", "POST", "/admin/symptoms", "/admin/symptoms", "symptoms", {fever}, {fever, cough}, Check::Saved, addCough},
            {"symptom not created", "POST", "/admin/symptoms", "/admin/symptoms", "symptoms", {fever}, {fever}, Check::NotSaved, addCough},
            {"symptom renamed", "PUT", "/admin/symptoms/4", "/admin/symptoms", "symptoms", {fever}, {highFever}, Check::Saved, renameFever},
            {"symptom deleted", "DELETE", "/admin/symptoms/4", "/admin/symptoms", "symptoms", {fever, cough}, {cough}, Check::Saved, dropFever},
            {"symptom not deleted", "DELETE", "/admin/symptoms/4", "/admin/symptoms", "symptoms", {fever}, {fever}, Check::NotSaved, dropFever},
        };
        // Each case gets a fresh fixture, so server counts and held lists never carry over between
        // cases.
        for (const Case &c : cases) {
            ClinicFixture f;
            signIn(f, Json::user(1, "admin"));
            StoreOf<MastersStore> masters(f);
            f.server.on("GET", c.list, Json::ok(c.key, c.before));
            // The list is read once first, so the store holds the before list when the write is
            // made.
            QCoro::waitFor(c.list == "/admin/branches" ? masters->fetchBranches()
                           : c.list == "/admin/users"  ? masters->fetchStaff()
                                                       : masters->fetchSymptoms());
            // The write's connection is dropped, and the list route is switched to the after list,
            // so the read back sees the new state.
            f.server.on(c.method, c.path, TestServer::dropped());
            f.server.on("GET", c.list, Json::ok(c.key, c.after));
            // The read count before the write, so exactly one read back can be checked.
            const int reads = f.server.count("GET", c.list);
            int checking = 0;
            // checkingWrite must fire once for the read back of each lost answer.
            connect(f.clinic.get(), &ClinicProvider::checkingWrite, this, [&checking] { ++checking; });

            const WriteResult r = QCoro::waitFor(c.send(masters.store));
            QVERIFY2(f.server.count(c.method, c.path) == 1, c.name);
            QVERIFY2(checking == 1, c.name);
            QVERIFY2(r.unconfirmed() && r.check == c.check, c.name);
            // accepted is true only for Saved: NotSaved and Unknown both count as not accepted.
            QVERIFY2(r.accepted == (c.check == Check::Saved), c.name);
            const QString words = c.check == Check::Saved      ? ApiText::checkedSaved
                                  : c.check == Check::NotSaved ? ApiText::checkedNotSaved
                                                               : ApiText::uncheckable;
            QVERIFY2(r.message == words, qPrintable(QString(c.name) + ": " + r.message));
            // The list read back is the one shown.
            const qsizetype shown = c.list == "/admin/branches" ? masters->branches().value().size()
                                    : c.list == "/admin/users"  ? masters->staff().value().size()
                                                                : masters->symptoms().value().size();
            QVERIFY2(shown == c.after.size(), c.name);
            QVERIFY2(f.server.count("GET", c.list) == reads + 1, c.name);
        }

        // The list cannot be read back: nothing can be told, and the list held stays.
        ClinicFixture f;
        signIn(f, Json::user(1, "admin"));
        StoreOf<MastersStore> masters(f);
        f.server.on("GET", "/admin/symptoms", Json::ok("symptoms", QJsonArray{fever}));
        QCoro::waitFor(masters->fetchSymptoms());
        f.server.on("POST", "/admin/symptoms", TestServer::dropped());
        // The write's answer is lost and the read back fails, so the verdict is Unknown, the list
        // is marked failed, and the one symptom held before stays.
        f.server.on("GET", "/admin/symptoms", TestServer::Reply{500, "{}"});
        const WriteResult r = QCoro::waitFor(masters->createSymptom("Cough"));
        QCOMPARE(r.check, Check::Unknown);
        QCOMPARE(r.message, ApiText::uncheckable);
        QVERIFY(masters->symptoms().isFailed());
        QCOMPARE(masters->symptoms().value().size(), 1);
    }

    // The other stores' writes after a lost answer: each reads back what it would change and
    // says what it found; a test message, which no list shows, is never offered again blind.
    void storeWritesWithALostAnswerAreReadBack()
    {
        using Check = WriteResult::Check;
        // One row per write of another store. An empty read means no read back is expected, and
        // the send lambda checks any extra state itself.
        struct Case {
            const char *name;
            QString method, path;                  // the write
            QString read;                          // the read back ("" for none)
            TestServer::Reply found;               // its answer
            Check check;
            QString words;                         // what the answer says
            std::function<WriteResult(ClinicFixture &)> send;
        };
        const QJsonObject nila = Json::patient("9", "Nila", "9000000009");
        auto queue = [&](const QJsonArray &entries) { return Json::ok("appointments", entries); };
        auto closings = [](const QJsonArray &reports) { return Json::ok("reports", reports); };
        const QJsonObject pendingClosing{{"id", 8}, {"status", "pending_approval"}};
        auto courierWith = [](const QString &status) {
            return TestServer::json(QJsonObject{{"status", "success"},
                                                {"orders", QJsonArray{QJsonObject{{"id", 42}, {"dispatch_status", status},
                                                                                  {"tracking_number", "TRK9"}}}},
                                                {"stats", QJsonObject{{"pending_count", 1}}},
                                                {"pagination", QJsonObject{{"last_page", 1}, {"total", 1}}}});
        };
        auto whatsapp = [](const QString &state) {
            return TestServer::json(QJsonObject{{"morning", QJsonObject{{"status", state}}}});
        };

        // No date or branch is passed, and the read back is the closing list: the reset counts as
        // saved when report 8 is no longer listed.
        auto reset = [](ClinicFixture &f) {
            ClosingStore closing(f.clinic.get());
            return QCoro::waitFor(closing.reset("8", std::nullopt, std::nullopt));
        };
        auto dispatch = [](ClinicFixture &f) {
            CourierStore desk(f.clinic.get());
            CourierStore::Update update;
            update.dispatchStatus = "dispatched";
            update.trackingNumber = "TRK9";
            // An empty query reads the first page back, and the verdict comes from the dispatch
            // status of order 42.
            const WriteResult r = QCoro::waitFor(desk.updateStatus("42", update, {}));
            // Saved reads as the desk's success, and the page shown is the one read back.
            if (CourierStore::isSuccess(r) != r.accepted || !desk.page().isOk())
                return WriteResult::failed("page not shown");
            return r;
        };
        auto bookDirect = [](ClinicFixture &f) {
            DoctorDeskStore desk(f.clinic.get());
            return QCoro::waitFor(desk.bookDirect("9"));
        };
        auto logout = [](ClinicFixture &f) {
            WhatsappStore store(f.clinic.get());
            const WriteResult r = QCoro::waitFor(store.logout("morning"));
            // The status read back must be held unless nothing could be told, so a status that
            // failed to read back still passes as Unknown.
            return store.status().isOk() || r.check == Check::Unknown ? r : WriteResult::failed("status not shown");
        };
        auto restart = [](ClinicFixture &f) {
            WhatsappStore store(f.clinic.get());
            return QCoro::waitFor(store.restart("morning"));
        };
        auto message = [](ClinicFixture &f) {
            WhatsappStore store(f.clinic.get());
            return QCoro::waitFor(store.sendTestMessage("9000000009", "Hello", std::nullopt));
        };

        // In the WhatsApp rows, a status word is shown in curly quotes: "disconnected" stays as
        // sent, "ready" shows as "Connected" and "qr_ready" as "Scan QR". A restart can only be
        // Unknown, and a test message gets no read back, so its verdict is NotDone.
        const QList<Case> cases{
            {"reset, gone", "DELETE", "/closing/daily/reset/8", "/closing/daily/list", closings({}), Check::Saved,
             ApiText::checkedSaved, reset},
            {"reset, still listed", "DELETE", "/closing/daily/reset/8", "/closing/daily/list", closings({pendingClosing}),
             Check::NotSaved, ApiText::checkedNotSaved, reset},
            {"reset, list unreadable", "DELETE", "/closing/daily/reset/8", "/closing/daily/list", TestServer::Reply{500, "{}"},
             Check::Unknown, ApiText::uncheckable, reset},
            {"dispatch, shown", "POST", "/courier/status-update", "/courier/dashboard", courierWith("dispatched"), Check::Saved,
             ApiText::checkedSaved, dispatch},
            {"dispatch, not shown", "POST", "/courier/status-update", "/courier/dashboard", courierWith("pending"), Check::NotSaved,
             ApiText::checkedNotSaved, dispatch},
            {"direct booking, made", "POST", "/appointments/book", "/queue",
             queue({Json::appointment("100", "#1", Json::patient("1", "P1", "9000000001")), Json::appointment("300", "#2", nila)}),
             Check::Saved, ApiText::checkedSaved, bookDirect},
            {"direct booking, not made", "POST", "/appointments/book", "/queue",
             queue({Json::appointment("100", "#1", Json::patient("1", "P1", "9000000001"))}), Check::NotSaved,
             ApiText::checkedNotSaved, bookDirect},
            {"log out, offline", "POST", "/admin/whatsapp/logout", "/admin/whatsapp/status", whatsapp("disconnected"), Check::Saved,
             WhatsappStore::loggedOutText.arg(u"\u201Cdisconnected\u201D"_s), logout},
            {"log out, still ready", "POST", "/admin/whatsapp/logout", "/admin/whatsapp/status", whatsapp("ready"), Check::NotSaved,
             WhatsappStore::stillConnectedText.arg(u"\u201CConnected\u201D"_s), logout},
            {"log out, status unreadable", "POST", "/admin/whatsapp/logout", "/admin/whatsapp/status", TestServer::Reply{500, "{}"},
             Check::Unknown, ApiText::uncheckable, logout},
            {"restart", "POST", "/admin/whatsapp/restart", "/admin/whatsapp/status", whatsapp("qr_ready"), Check::Unknown,
             WhatsappStore::restartUnconfirmedText.arg(u"\u201CScan QR\u201D"_s), restart},
            {"test message", "POST", "/admin/whatsapp/send", "", {}, Check::NotDone, WhatsappStore::messageUnconfirmedText, message},
        };
        for (const Case &c : cases) {
            ClinicFixture f;
            // An admin with id 3 on branch 1, so writes that use the active branch or the user id
            // have both.
            signIn(f, Json::user(3, "admin", 1));
            f.server.on(c.method, c.path, TestServer::dropped());
            if (!c.read.isEmpty())
                f.server.on("GET", c.read, c.found);
            int checking = 0;
            connect(f.clinic.get(), &ClinicProvider::checkingWrite, this, [&checking] { ++checking; });
            // The read count before the write; zero when the row expects no read back.
            const int reads = c.read.isEmpty() ? 0 : f.server.count("GET", c.read);

            const WriteResult r = c.send(f);
            QVERIFY2(f.server.count(c.method, c.path) == 1, c.name);
            QVERIFY2(r.unconfirmed(), qPrintable(QString(c.name) + ": " + r.message));
            QVERIFY2(r.check == c.check, c.name);
            QVERIFY2(r.accepted == (c.check == Check::Saved), c.name);
            QVERIFY2(r.message == c.words, qPrintable(QString(c.name) + ": " + r.message));
            // checkingWrite fires only when a read back is made, so it must not fire for the test
            // message.
            QVERIFY2(checking == (c.read.isEmpty() ? 0 : 1), c.name);
            if (!c.read.isEmpty())
                QVERIFY2(f.server.count("GET", c.read) == reads + 1, c.name);
        }
    }

    // ---- sign-out and branch switches ----

    // What a user read goes at sign-out, in every store, with one notify each; a read still
    // on its way when the user signs out does not bring it back.
    void storesDropWhatTheyHoldAtSignOut()
    {
        ClinicFixture f;
        signIn(f, Json::user(3, "admin", 1));
        StoreOf<CourierStore> courier(f);
        StoreOf<ClosingStore> closing(f);
        StoreOf<MastersStore> masters(f);
        StoreOf<PharmacyReportStore> report(f);
        StoreOf<PatientHistoryStore> history(f);
        StoreOf<DoctorDeskStore> desk(f);
        f.server.on("GET", "/courier/dashboard", TestServer::json(courierPage("1", 1)));
        f.server.on("GET", "/closing/daily", TestServer::json(QJsonObject{{"status", "success"}, {"summary", QJsonObject{}}}));
        f.server.on("GET", "/closing/daily/list", Json::ok("reports", QJsonArray{QJsonObject{{"id", 8}}}));
        f.server.on("GET", "/admin/branches", Json::ok("branches", QJsonArray{QJsonObject{{"id", 2}, {"name", "East"}}}));
        f.server.on("GET", "/reports/pharmacy", TestServer::json(QJsonObject{{"charged_total", 100}}));
        f.server.on("POST", "/patient/history", Json::ok("history", QJsonArray{QJsonObject{{"notes", "Rest"}}}));
        // A refresh is served with patient Asha, and the desk's patient search below must then
        // succeed.
        f.serveRefresh({Json::patient("5", "Asha", "9000000005")});
        QCoro::waitFor(courier->fetchFirstPage());
        QCoro::waitFor(closing->fetchDay("2024-05-01"));
        QCoro::waitFor(closing->fetchReports(std::nullopt, QString("2024-05-01")));
        QCoro::waitFor(masters->fetchBranches());
        QCoro::waitFor(report->load("1", "2024-05-01", "2024-05-31"));
        QCoro::waitFor(history->load("5"));
        QVERIFY(QCoro::waitFor(desk->searchPatients("Asha")));
        // Every store holds a value before the sign-out, so each one has something to drop.
        QVERIFY(courier->page().hasValue() && closing->day().hasValue() && closing->reports().hasValue()
                && masters->branches().hasValue() && report->report().hasValue() && history->history().hasValue()
                && desk->patients().hasValue());

        // A page asked for just before the sign-out answers after it.
        TestServer::Reply late = TestServer::json(courierPage("2", 1));
        late.delayMs = 150;
        f.server.on("GET", "/courier/dashboard", late);
        // The read starts 150 ms before its reply, so the sign-out happens while it is pending.
        auto inFlight = courier->fetchFirstPage();
        const QList<int> before{courier.notifies(), closing.notifies(), masters.notifies(), report.notifies(),
                                history.notifies(), desk.notifies()};
        QCoro::waitFor(f.clinic->logout());
        QVERIFY(courier->page().isIdle() && !courier->page().hasValue());
        QVERIFY(closing->day().isIdle() && !closing->day().hasValue());
        QVERIFY(closing->reports().isIdle() && !closing->reports().hasValue());
        QVERIFY(!masters->branches().hasValue() && !masters->staff().hasValue());
        QVERIFY(!report->report().hasValue() && !history->history().hasValue() && !desk->patients().hasValue());
        const QList<int> after{courier.notifies(), closing.notifies(), masters.notifies(), report.notifies(),
                               history.notifies(), desk.notifies()};
        // Each store sends exactly one notify for the sign-out, whatever it held.
        for (int i = 0; i < before.size(); ++i)
            QCOMPARE(after[i], before[i] + 1);
        // The late page lands after the sign-out and is ignored, with no value and no further
        // notify.
        QVERIFY(waitUntil([&] { return inFlight.isReady(); }));
        QVERIFY(courier->page().isIdle() && !courier->page().hasValue());
        QCOMPARE(courier.notifies(), after[0]);

        // A store that held nothing stays quiet; reading again after a new sign-in works as before.
        StoreOf<CourierStore> unused(f);
        QCoro::waitFor(f.clinic->logout());
        QCOMPARE(unused.notifies(), 0);
        // After signing in again, a fresh read fills the courier store as before.
        signIn(f, Json::user(3, "admin", 1));
        f.server.on("GET", "/courier/dashboard", TestServer::json(courierPage("3", 1)));
        QCoro::waitFor(courier->fetchFirstPage());
        QCOMPARE(firstOrderId(courier.store), QString("3"));
    }

    // A day asked for the active branch is read again, for the same date, when the clinic state
    // switches branch; a day asked for a named branch, or none asked for yet, is left alone.
    void closingDayFollowsTheActiveBranch()
    {
        ClinicFixture f;
        signIn(f, Json::user(3, "pharmacy", 1));
        StoreOf<ClosingStore> closing(f);
        const QJsonObject day{{"status", "success"}, {"summary", QJsonObject{{"total_cash", 10}}}};
        f.server.on("GET", "/closing/daily", TestServer::json(day));
        // A branch switch before any day has been asked for triggers no closing read; only the
        // queue is read again.
        f.clinic->switchBranch(f.clinic->branches().at(1));
        // The queue count is the sign that the switch was handled before the closing count is
        // checked.
        QVERIFY(waitUntil([&] { return f.server.count("GET", "/queue") >= 2; }));
        QCOMPARE(f.server.count("GET", "/closing/daily"), 0);

        QCoro::waitFor(closing->fetchDay("2024-05-01"));
        QCOMPARE(f.server.last("GET", "/closing/daily")->query.queryItemValue("branch_id"), QString("2"));
        // Switching to branch id 1 drops the held day at once and shows loading, then reads the
        // same date for the new branch.
        f.clinic->switchBranch(f.clinic->branches().at(0));
        QVERIFY(closing->day().isLoading()); // the held figures are another branch's
        QVERIFY(!closing->day().hasValue());
        QVERIFY(waitUntil([&] { return closing->day().isOk(); }));
        auto asked = f.server.last("GET", "/closing/daily");
        QCOMPARE(asked->query.queryItemValue("branch_id"), QString("1"));
        QCOMPARE(asked->query.queryItemValue("date"), QString("2024-05-01"));
        QCOMPARE(f.server.count("GET", "/closing/daily"), 2);

        // The same branch again is no switch.
        f.clinic->switchBranch(std::make_shared<Branch>(*f.clinic->branches().at(0)));
        QCOMPARE(f.server.count("GET", "/closing/daily"), 2);

        // A day asked for the named branch 2 is pinned to it. The later switch adds no closing
        // read, so the count stays at three and the held figures stay.
        QCoro::waitFor(closing->fetchDay("2024-05-02", QString("2")));
        f.clinic->switchBranch(f.clinic->branches().at(1));
        // Queue reads from sign-in and the three switches reach at least five, showing this switch
        // was handled.
        QVERIFY(waitUntil([&] { return f.server.count("GET", "/queue") >= 5; }));
        QCOMPARE(f.server.count("GET", "/closing/daily"), 3);
        QCOMPARE(closing->day().value().totalCash, 10.0);
    }

    // Figures of the wrong kind are no day of zeros: the held day stays and the failure says so.
    void closingDayOfTheWrongShapeKeepsTheHeldOne()
    {
        ClinicFixture f;
        signIn(f, Json::user(3, "pharmacy", 1));
        StoreOf<ClosingStore> closing(f);
        f.server.on("GET", "/closing/daily",
                    TestServer::json(QJsonObject{{"status", "success"}, {"summary", QJsonObject{{"total_cash", 1500}}}}));
        QCoro::waitFor(closing->fetchDay("2024-05-01"));
        QCOMPARE(closing->day().value().totalCash, 1500.0);
        // A summary that is an array, a text or a null each fails as not understood, and the held
        // figure of 1500 stays every time.
        for (const QJsonValue &summary : {QJsonValue(QJsonArray{1}), QJsonValue("1500"), QJsonValue(QJsonValue::Null)}) {
            f.server.on("GET", "/closing/daily", TestServer::json(QJsonObject{{"status", "success"}, {"summary", summary}}));
            QCoro::waitFor(closing->fetchDay("2024-05-01"));
            QVERIFY(closing->day().isFailed());
            QCOMPARE(closing->day().error(), ApiText::notUnderstood);
            QCOMPARE(closing->day().value().totalCash, 1500.0);
        }
    }
};

QTEST_MAIN(StoresTest)
#include "test_stores.moc"
