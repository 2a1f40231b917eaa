// The courier desk's page, the daily closing and the masters held by the clinic state.

#include "ClinicTestFixture.h"

#include <QtTest>

using namespace std::chrono_literals;

// Registers TestServer::Reply as a metatype so data tables can hold it as a column and QFETCH can
// read it back.
Q_DECLARE_METATYPE(TestServer::Reply)

namespace {

// Builds a courier dashboard reply holding one pending order with id firstOrder and number RX plus
// that id, a pending count of 3, and pagination of 2 pages with the given total; courierPage("1",
// 16) is read back as total 16 and first id 1.
QJsonObject courierPage(const QString &firstOrder, int total)
{
    return QJsonObject{{"status", "success"},
                       {"orders", QJsonArray{QJsonObject{{"id", firstOrder}, {"prescription_number", "RX" + firstOrder},
                                                         {"patient", QJsonObject{{"name", "Nila"}, {"mobile", "9000000009"}}},
                                                         {"dispatch_status", "pending"}}}},
                       {"stats", QJsonObject{{"pending_count", 3}}},
                       {"pagination", QJsonObject{{"last_page", 2}, {"total", total}}}};
}

// Reads the first order's id; the dashboard must already hold at least one order.
QString firstOrderId(ClinicProvider &c) { return c.courierDashboard()->orders.first()->id; }

} // namespace

class BackOfficeStateTest : public QObject
{
    Q_OBJECT

    static void signIn(ClinicFixture &f, const QJsonObject &user)
    {
        // Serves two branches and an empty refresh so sign-in can complete, signs in with the role
        // taken from the user object, then zeroes the notify count so each test counts only its
        // own changes.
        f.serveBranches({Json::branch(1, "Main"), Json::branch(2, "East")});
        f.serveRefresh({});
        QVERIFY(f.signIn(user, user.value("role").toString()));
        f.resetNotifies();
    }

private slots:
    // A failed read is a failure with its reason, not "none": the value held stays.
    void remoteKeepsItsValueThroughAFailure()
    {
        // A fresh Remote is idle, holds no value and returns an empty one.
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

        // Starting another load clears the previous error.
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

        // clear() returns to the starting state: idle, no value, no error.
        list.clear();
        QVERIFY(list.isIdle() && !list.hasValue() && list.error().isEmpty());
    }

    void ticketLetsTheNewestReadDecide()
    {
        RequestTicket ticket;
        // Each take() hands out a stamp and makes every earlier stamp stale; drop() makes all of
        // them stale.
        const RequestTicket::Stamp first = ticket.take();
        QVERIFY(first.isCurrent());
        const RequestTicket::Stamp second = ticket.take();
        QVERIFY(!first.isCurrent()); // its reply, landing late, is dropped
        QVERIFY(second.isCurrent());
        ticket.drop();
        QVERIFY(!second.isCurrent());

        // The stamp is held in an optional so it can outlive the ticket declared in the inner
        // block.
        std::optional<RequestTicket::Stamp> orphan;
        {
            RequestTicket gone;
            orphan = gone.take();
        }
        QVERIFY(!orphan->isCurrent()); // a reply that outlives its store applies nowhere
    }

    void courierPageAndItsFailure()
    {
        ClinicFixture f;
        f.server.on("GET", "/courier/dashboard", TestServer::json(courierPage("1", 16)));
        // QCoro::waitFor runs the fetch to completion here; with no query the request asks for
        // page 1 at 15 per page, and two notifies follow.
        QCoro::waitFor(f.clinic->fetchCourierDashboard());
        QCOMPARE(f.server.last("GET", "/courier/dashboard")->target, QString("/api/app/courier/dashboard?page=1&per_page=15"));
        QCOMPARE(f.notifies(), 2);
        QVERIFY(!f.clinic->isCourierLoading());
        QVERIFY(!f.clinic->courierError());
        QCOMPARE(f.clinic->courierDashboard()->pagination.total, 16);
        QCOMPARE(firstOrderId(*f.clinic), QString("1"));

        // A failed read keeps the page and tells why; loading shows only between the two notifies.
        bool loadingSeen = false;
        // Records whether any changed signal fires while loading is true.
        connect(f.clinic.get(), &ClinicProvider::changed, this, [&] { loadingSeen |= f.clinic->isCourierLoading(); });
        f.server.on("GET", "/courier/dashboard", TestServer::Reply{500, "{}"});
        ClinicProvider::CourierQuery query;
        query.status = "dispatched";
        query.page = 2;
        QCoro::waitFor(f.clinic->fetchCourierDashboard(query));
        QVERIFY(loadingSeen);
        // The status filter comes first, then the page and the fixed per_page of 15.
        QCOMPARE(f.server.last("GET", "/courier/dashboard")->target,
                 QString("/api/app/courier/dashboard?status=dispatched&page=2&per_page=15"));
        QCOMPARE(firstOrderId(*f.clinic), QString("1"));
        QCOMPARE(f.clinic->courierError(),
                 std::optional<QString>("Failed to load courier orders. Please check your connection."));
        QVERIFY(!f.clinic->isCourierLoading());

        // The next success clears the error.
        f.server.on("GET", "/courier/dashboard", TestServer::json(courierPage("3", 1)));
        QCoro::waitFor(f.clinic->fetchCourierDashboard());
        QVERIFY(!f.clinic->courierError());
        QCOMPARE(firstOrderId(*f.clinic), QString("3"));
    }

    void lastStartedCourierFetchDecides()
    {
        ClinicFixture f;
        // Page 1 is answered after 250 ms and any other page at once, so the fetch started first
        // finishes last.
        f.server.on("GET", "/courier/dashboard", [](const TestServer::Request &r) {
            const bool slow = r.query.queryItemValue("page") == "1";
            TestServer::Reply reply = TestServer::json(courierPage(slow ? "old" : "new", 1));
            reply.delayMs = slow ? 250 : 0;
            return reply;
        });
        auto older = f.clinic->fetchCourierDashboard();
        // The older fetch is left running until the server has seen it, so both requests are in
        // flight together.
        QVERIFY(waitUntil([&] { return f.server.count("GET", "/courier/dashboard") == 1; }));
        ClinicProvider::CourierQuery second;
        second.page = 2;
        QCoro::waitFor(f.clinic->fetchCourierDashboard(second));
        QCOMPARE(firstOrderId(*f.clinic), QString("new"));
        QVERIFY(!f.clinic->isCourierLoading());
        // The older fetch's late reply must change nothing: not the data, not loading, not the
        // notify count taken here.
        const int notifies = f.notifies();
        QVERIFY(waitUntil([&] { return older.isReady(); }));
        QCOMPARE(firstOrderId(*f.clinic), QString("new"));
        QVERIFY(!f.clinic->isCourierLoading());
        QCOMPARE(f.notifies(), notifies);
    }

    void statusUpdateReloadsTheFirstPage_data()
    {
        QTest::addColumn<TestServer::Reply>("reply");
        QTest::addColumn<bool>("reloaded");
        // An HTTP success whose status is error counts as refused, like a 500.
        QTest::newRow("success") << TestServer::json(QJsonObject{{"status", "success"}, {"message", "Updated"}}) << true;
        QTest::newRow("error envelope") << TestServer::json(QJsonObject{{"status", "error"}, {"message", "No"}}) << false;
        QTest::newRow("server error") << TestServer::Reply{500, "{}"} << false;
    }

    void statusUpdateReloadsTheFirstPage()
    {
        QFETCH(TestServer::Reply, reply);
        QFETCH(bool, reloaded);
        ClinicFixture f;
        f.server.on("GET", "/courier/dashboard", TestServer::json(courierPage("1", 1)));
        f.server.on("POST", "/courier/status-update", reply);
        ClinicProvider::CourierQuery filtered;
        filtered.status = "pending";
        filtered.search = "Nila";
        filtered.page = 3;
        // The page is first loaded with a status, a search and page 3, so the reload can show
        // which of these it drops.
        QCoro::waitFor(f.clinic->fetchCourierDashboard(filtered));

        ClinicProvider::CourierUpdate update;
        update.dispatchStatus = "dispatched";
        update.trackingNumber = "TRK9";
        // The id goes in as text and comes out as the number 42 in the JSON body.
        const auto answer = QCoro::waitFor(f.clinic->updateCourierStatus("42", update));
        QCOMPARE(answer.accepted, reloaded);
        const QJsonObject body = f.server.last("POST", "/courier/status-update")->json.toObject();
        QCOMPARE(body, (QJsonObject{{"prescription_id", 42}, {"dispatch_status", "dispatched"}, {"tracking_number", "TRK9"}}));
        // Only an accepted update reloads, and the reload asks for page 1 with none of the earlier
        // filters.
        QCOMPARE(f.server.count("GET", "/courier/dashboard"), reloaded ? 2 : 1);
        if (reloaded)
            QCOMPARE(f.server.last("GET", "/courier/dashboard")->target,
                     QString("/api/app/courier/dashboard?page=1&per_page=15"));
    }

    void slipAndDetailsPassThrough()
    {
        ClinicFixture f;
        f.server.on("GET", "/courier/shipping-slip/42",
                    TestServer::json(QJsonObject{{"status", "success"},
                                                 {"shipping_slip", QJsonObject{{"prescription_number", "RX42"}}}}));
        f.server.on("GET", "/courier/prescription-details",
                    TestServer::json(QJsonObject{{"status", "success"}, {"current_prescription", QJsonObject{}}}));
        const auto slip = QCoro::waitFor(f.clinic->fetchShippingSlip("42"));
        QVERIFY(slip);
        QCOMPARE(slip->prescriptionNumber, QString("RX42"));
        const auto details = QCoro::waitFor(f.clinic->fetchPrescriptionDetails("42"));
        QVERIFY(details && details->contains("current_prescription"));
        QCOMPARE(f.server.last("GET", "/courier/prescription-details")->query.queryItemValue("prescription_id"), QString("42"));
        // Neither read emits changed; the results go only to the caller.
        QCOMPARE(f.notifies(), 0);
    }

    void dailyClosingRead()
    {
        ClinicFixture f;
        // With no branch passed, the read below sends branch_id 2, the third argument given to
        // Json::user for this user.
        signIn(f, Json::user(3, "doctor", 2));
        const QJsonObject closing{{"status", "success"}, {"closing", QJsonObject{{"id", 8}, {"status", "submitted"}}}};
        f.server.on("GET", "/closing/daily", TestServer::json(closing));
        QCoro::waitFor(f.clinic->fetchDailyClosing("2024-05-01"));
        const auto req = f.server.last("GET", "/closing/daily");
        QCOMPARE(req->query.queryItemValue("branch_id"), QString("2"));
        QCOMPARE(req->query.queryItemValue("date"), QString("2024-05-01"));
        // dailyClosing() holds the whole reply, envelope included.
        QCOMPARE(f.clinic->dailyClosing(), std::optional<QJsonObject>(closing));
        // Two notifies on success; the failed read below gives one.
        QCOMPARE(f.notifies(), 2);

        // A failed read leaves it empty after a single notify.
        f.resetNotifies();
        f.server.on("GET", "/closing/daily", TestServer::json(QJsonObject{{"status", "error"}}));
        // An explicitly passed branch replaces the user's in the query.
        QCoro::waitFor(f.clinic->fetchDailyClosing("2024-05-02", QString("1")));
        QCOMPARE(f.server.last("GET", "/closing/daily")->query.queryItemValue("branch_id"), QString("1"));
        QVERIFY(!f.clinic->dailyClosing());
        QCOMPARE(f.notifies(), 1);

        // Cleared while a read is under way: the late answer does not fill it again.
        TestServer::Reply slow = TestServer::json(closing);
        slow.delayMs = 100;
        f.server.on("GET", "/closing/daily", slow);
        auto running = f.clinic->fetchDailyClosing("2024-05-03");
        // Clearing while the 100 ms reply is pending must keep that late answer from refilling the
        // closing.
        f.clinic->clearDailyClosingDetails();
        QVERIFY(waitUntil([&] { return running.isReady(); }));
        QVERIFY(!f.clinic->dailyClosing());
    }

    void adminClosingList_data()
    {
        QTest::addColumn<TestServer::Reply>("reply");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("notifies");
        QTest::newRow("reports") << Json::ok("reports", QJsonArray{QJsonObject{{"id", 1}}, QJsonObject{{"id", 2}}}) << 2 << 2;
        // A success without a reports key counts as success with an empty list and two notifies;
        // an error envelope, numbers in place of report objects and a 500 each give one notify and
        // no list.
        QTest::newRow("no reports key") << TestServer::json(QJsonObject{{"status", "success"}}) << 0 << 2;
        QTest::newRow("error envelope") << TestServer::json(QJsonObject{{"status", "error"}}) << 0 << 1;
        QTest::newRow("reports of the wrong shape") << Json::ok("reports", QJsonArray{1, 2}) << 0 << 1;
        QTest::newRow("server error") << TestServer::Reply{500, "{}"} << 0 << 1;
    }

    void adminClosingList()
    {
        QFETCH(TestServer::Reply, reply);
        QFETCH(int, count);
        QFETCH(int, notifies);
        ClinicFixture f;
        f.server.on("GET", "/closing/daily/list", reply);
        QCoro::waitFor(f.clinic->fetchAdminClosingReports(QString("All Branches"), QString("2024-05-01")));
        // All Branches sends no branch_id, only the date.
        QCOMPARE(f.server.last("GET", "/closing/daily/list")->target, QString("/api/app/closing/daily/list?date=2024-05-01"));
        QCOMPARE(f.clinic->adminClosingReports().size(), count);
        QCOMPARE(f.notifies(), notifies);
    }

    void closingActions()
    {
        ClinicFixture f;
        signIn(f, Json::user(3, "admin", 2));
        f.server.on("GET", "/closing/daily", Json::ok("closing", QJsonObject{{"id", 8}}));
        f.server.on("POST", "/closing/daily/submit", TestServer::json(QJsonObject{{"status", "success"}}));
        f.server.on("POST", "/closing/daily/approve/8", TestServer::json(QJsonObject{{"status", "success"}}));
        f.server.on("DELETE", "/closing/daily/reset/8", TestServer::json(QJsonObject{{"status", "success"}}));

        // The submit carries the signed-in id 3 as closer_id with the branch and date, then the
        // closing is read once more.
        QVERIFY(QCoro::waitFor(f.clinic->submitDailyClosing("2024-05-01")));
        const auto submit = f.server.last("POST", "/closing/daily/submit");
        QCOMPARE(submit->form.value("branch_id"), QString("2"));
        QCOMPARE(submit->form.value("date"), QString("2024-05-01"));
        QCOMPARE(submit->form.value("closer_id"), QString("3"));
        QCOMPARE(f.server.count("GET", "/closing/daily"), 1);
        QVERIFY(f.clinic->dailyClosing());

        // Approval sends the same id as approver_id along with the notes, and its re-read uses the
        // branch passed, 1.
        QVERIFY(QCoro::waitFor(f.clinic->approveDailyClosing("8", "Checked", "2024-05-01", QString("1"))));
        const auto approve = f.server.last("POST", "/closing/daily/approve/8");
        QCOMPARE(approve->form.value("approver_id"), QString("3"));
        QCOMPARE(approve->form.value("admin_notes"), QString("Checked"));
        QCOMPARE(f.server.last("GET", "/closing/daily")->query.queryItemValue("branch_id"), QString("1"));

        QVERIFY(QCoro::waitFor(f.clinic->resetDailyClosing("8", "2024-05-01", QString("1"))));
        // The reset brings the read count to three: each accepted action re-reads once.
        QCOMPARE(f.server.count("GET", "/closing/daily"), 3);

        // Refused: no read follows.
        f.server.on("POST", "/closing/daily/submit", TestServer::Reply{500, "{}"});
        // A refused submit returns false and leaves the read count at 3.
        QVERIFY(!QCoro::waitFor(f.clinic->submitDailyClosing("2024-05-02")));
        QCOMPARE(f.server.count("GET", "/closing/daily"), 3);
    }

    void closingActionsNeedASignedInId()
    {
        ClinicFixture f;
        // Nobody signed in.
        QVERIFY(!QCoro::waitFor(f.clinic->submitDailyClosing("2024-05-01")));
        QVERIFY(!QCoro::waitFor(f.clinic->approveDailyClosing("8", "", "2024-05-01", std::nullopt)));
        // Signed in without an id.
        QJsonObject user = Json::user(3, "admin");
        user.remove("id");
        signIn(f, user);
        QVERIFY(!QCoro::waitFor(f.clinic->submitDailyClosing("2024-05-01")));
        QVERIFY(!QCoro::waitFor(f.clinic->approveDailyClosing("8", "", "2024-05-01", std::nullopt)));
        // Neither case sends any POST.
        QCOMPARE(f.server.count("POST", "/closing/daily/submit"), 0);
        QCOMPARE(f.server.count("POST", "/closing/daily/approve/8"), 0);
    }

    void masters()
    {
        ClinicFixture f;
        const QJsonArray branches{QJsonObject{{"id", 1}, {"name", "Main"}, {"status", "active"}}};
        f.server.on("GET", "/admin/branches", Json::ok("branches", branches));
        f.server.on("GET", "/admin/users", Json::ok("users", QJsonArray{Json::user(1, "admin")}));
        f.server.on("GET", "/admin/symptoms", Json::ok("symptoms", QJsonArray{QJsonObject{{"id", 4}, {"name", "Fever"}}}));
        QCoro::waitFor(f.clinic->fetchBranchMaster());
        QCoro::waitFor(f.clinic->fetchStaffMaster());
        QCoro::waitFor(f.clinic->fetchSymptomMaster());
        QCOMPARE(f.clinic->branchMaster().size(), 1);
        QCOMPARE(f.clinic->staffMaster().size(), 1);
        QCOMPARE(f.clinic->symptomMaster().first().value("name"), QJsonValue("Fever"));
        // Each successful master fetch notifies once: three fetches, three notifies.
        QCOMPARE(f.notifies(), 3);
        QVERIFY(f.clinic->branches().isEmpty()); // the master is not the switcher's list

        // A failed fetch keeps the list and notifies nobody.
        f.resetNotifies();
        f.server.on("GET", "/admin/symptoms", TestServer::Reply{500, "{}"});
        QCoro::waitFor(f.clinic->fetchSymptomMaster());
        QCOMPARE(f.clinic->symptomMaster().size(), 1);
        QCOMPARE(f.notifies(), 0);
    }

    void masterWritesReloadOnlyOnSuccess()
    {
        ClinicFixture f;
        f.server.on("GET", "/admin/branches", Json::ok("branches", QJsonArray{}));
        f.server.on("GET", "/admin/users", Json::ok("users", QJsonArray{}));
        f.server.on("GET", "/admin/symptoms", Json::ok("symptoms", QJsonArray{}));
        f.server.on("POST", "/admin/branches", TestServer::json(QJsonObject{{"status", "success"}}));
        f.server.on("PUT", "/admin/branches/2", TestServer::Reply{500, "{}"});
        f.server.on("DELETE", "/admin/branches/2", TestServer::json(QJsonObject{{"status", "success"}}));
        f.server.on("POST", "/admin/users", TestServer::json(QJsonObject{{"status", "success"}}));
        f.server.on("PUT", "/admin/users/5", TestServer::json(QJsonObject{{"status", "success"}}));
        f.server.on("DELETE", "/admin/users/5", TestServer::Reply{404, "{}"});
        f.server.on("POST", "/admin/symptoms", TestServer::json(QJsonObject{{"status", "success"}}));
        f.server.on("PUT", "/admin/symptoms/4", TestServer::json(QJsonObject{{"status", "success"}}));
        f.server.on("DELETE", "/admin/symptoms/4", TestServer::Reply{500, "{}"});

        // Each accepted write re-reads its master list once and a refused one does not: for
        // branches, create and delete succeed and update gets a 500, so two reads; users and
        // symptoms also end with two each.
        QVERIFY(QCoro::waitFor(f.clinic->createBranch("North", "Hill Rd", "Active")));
        // The status Active is sent as active.
        QCOMPARE(f.server.last("POST", "/admin/branches")->form.value("status"), QString("active"));
        QVERIFY(!QCoro::waitFor(f.clinic->updateBranch("2", "North", "Hill Rd", "Inactive")));
        QVERIFY(QCoro::waitFor(f.clinic->deleteBranch("2")));
        QCOMPARE(f.server.count("GET", "/admin/branches"), 2);

        QVERIFY(QCoro::waitFor(f.clinic->createStaffUser("Ria", "ria@c.t", "9000000001", "pw", "Reception", {2}, "Active")));
        QVERIFY(QCoro::waitFor(f.clinic->updateStaffUser("5", "Ria", "ria@c.t", "9000000001", "reception", {2}, "active", QString())));
        // An empty password string leaves password out of the JSON body.
        QVERIFY(!f.server.last("PUT", "/admin/users/5")->json.toObject().contains("password"));
        // A 404 on delete counts as refused as well.
        QVERIFY(!QCoro::waitFor(f.clinic->deleteStaffUser("5")));
        QCOMPARE(f.server.count("GET", "/admin/users"), 2);

        QVERIFY(QCoro::waitFor(f.clinic->createSymptom("Fever")));
        QVERIFY(QCoro::waitFor(f.clinic->updateSymptom("4", "High fever")));
        QVERIFY(!QCoro::waitFor(f.clinic->deleteSymptom("4")));
        QCOMPARE(f.server.count("GET", "/admin/symptoms"), 2);
    }
};

QTEST_MAIN(BackOfficeStateTest)
#include "test_backoffice_state.moc"
