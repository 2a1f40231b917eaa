// The clinic state's refresh: statistics, merge rules, failed reads, arrival alerts, the
// alarm's copy and the replies that a branch switch or a log-out makes stale.

#include "ClinicTestFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Four shared server patients with ids 11 to 14. signInWithQueue serves all four, so a later
// serveRefresh that lists fewer or other patients always sends a body that differs from the
// sign-in's.
const QJsonObject ravi = Json::patient("11", "Ravi", "9000000011");
const QJsonObject meena = Json::patient("12", "Meena", "9000000012");
const QJsonObject arjun = Json::patient("13", "Arjun", "9000000013");
const QJsonObject kiran = Json::patient("14", "Kiran", "9000000014");

// Collects the ids in list order, so comparing with a QStringList checks both which records are
// held and where they stand. The overload below does the same for queue entries.
QStringList ids(const QList<PatientPtr> &list)
{
    QStringList out;
    for (const auto &p : list)
        out << p->id;
    return out;
}
QStringList ids(const QList<AppointmentPtr> &list)
{
    QStringList out;
    for (const auto &a : list)
        out << a->id;
    return out;
}

} // namespace

// Each slot builds its own ClinicFixture, so no server handlers, timers or held lists carry from
// one test to the next. A slot ending in _data supplies the rows that QFETCH reads in the slot of
// the same name.
class ClinicStateTest : public QObject
{
    Q_OBJECT

    // Signs in with the given role; the sign-in's own refresh reads `queue`.
    static void signInWithQueue(ClinicFixture &f, const QString &role, const QJsonArray &queue)
    {
        // Two branches: branch 1 is the one the reads carry as branch_id after sign-in, and branch
        // 2 is the one branchSwitchDropsTheOldBranchsQueue switches to.
        f.serveBranches({Json::branch(1, "Main"), Json::branch(2, "East")});
        // Stays registered until a test serves other replies, so a refresh that a test does not
        // set up again meets these same bytes.
        f.serveRefresh({ravi, meena, arjun, kiran}, queue);
        // A failing QVERIFY here returns from this helper only. QtTest still records the failure,
        // and the calling test runs on from where it called.
        QVERIFY(f.signIn(Json::user(1, role), role));
        // Makes sure the sign-in's refresh really laid in `queue`, so the test starts from a known
        // queue length.
        QCOMPARE(f.clinic->appointments().size(), queue.size());
    }

    // The held lists as the screens show them, a line a record; an entry names its patient by
    // the place of the very record in the patients.
    static QStringList shown(ClinicProvider &clinic)
    {
        // One line per patient, holding every field a merge can change, so two states that show
        // alike produce equal lists.
        QStringList out;
        const QList<PatientPtr> &patients = clinic.patients();
        for (const PatientPtr &p : patients)
            out << QStringList{p->id, p->uhid, p->name, QString::number(p->age), p->gender, p->mobile, p->address,
                               p->registeredOn.toString(Qt::ISODate), QString::number(p->totalVisits),
                               QString::number(p->duesAmount)}
                       .join('|');
        // indexOf compares shared pointers, which means the very same record and not an equal
        // copy. An entry whose patient is the third held record gives "2", and an entry holding a
        // copy that the list lacks gives "-1".
        const auto placeOf = [&patients](const PatientPtr &p) { return QString::number(patients.indexOf(p)); };
        // Queue and order lines carry a tag, so a record that moves from one list to the other
        // changes the output.
        for (const AppointmentPtr &a : clinic.appointments())
            out << QStringList{"queue", a->id, a->tokenNumber, a->status, placeOf(a->patient)}.join('|');
        for (const PrescriptionPtr &rx : clinic.prescriptions())
            out << QStringList{"order", rx->id, rx->prescriptionNumber, rx->status, placeOf(rx->patient)}.join('|');
        return out;
    }

    // `key`'s list at `path`, named by an ETag: a request that asks with it gets 304.
    static void serveTagged(TestServer &server, const QString &path, const QString &key, const QJsonArray &list)
    {
        // The tag is the body's qHash in hex inside quotes. The same list therefore gets the same
        // tag within one run, and a changed list gets another.
        const QByteArray body = QJsonDocument(QJsonObject{{"status", "success"}, {key, list}}).toJson(QJsonDocument::Compact);
        const QByteArray tag = '"' + QByteArray::number(qHash(body), 16) + '"';
        // body and tag are captured by value. Calling serveTagged again for the same path installs
        // a new handler with the new tag, and a request that still asks with the old tag then gets
        // a full 200.
        server.on("GET", path, [body, tag](const TestServer::Request &request) {
            // Only a request that presents exactly this tag gets a 304 with no body. A missing or
            // different If-None-Match gets the full body, with the tag so the client can ask with
            // it next time.
            if (request.headers.value("if-none-match").toLatin1() == tag)
                return TestServer::Reply{304, {}, {}, {{"ETag", tag}}};
            return TestServer::Reply{200, body, "application/json", {{"ETag", tag}}};
        });
    }

private slots:
    // With a 40 ms period, 200 ms is about five ticks. No sign-in happens, so every tick has to
    // stop at the null-user check.
    void signedOutTicksOnlyLog()
    {
        LogCapture log;
        ClinicFixture f(40ms);
        // Replies are served, so a zero request count shows that nothing was sent, not that
        // something was sent and failed.
        f.serveRefresh({ravi});
        QTest::qWait(200);
        QCOMPARE(f.server.requests().size(), 0);
        QCOMPARE(f.notifies(), 0);
        QVERIFY(log.contains("ClinicProvider.refreshActiveData: Skipping active data refresh because currentUser is null."));
    }

    // A 60 ms period. Two or more /queue reads beyond the sign-in's can only come from timer
    // ticks.
    void ticksRefreshWhileSignedIn()
    {
        ClinicFixture f(60ms);
        signInWithQueue(f, "reception", {});
        // The sign-in's own reads are taken as the baseline, so only reads started by ticks count
        // toward the wait.
        const int before = f.server.count("GET", "/queue");
        QVERIFY(waitUntil([&] { return f.server.count("GET", "/queue") >= before + 2; }, 3000));
        // Each read goes out for the active branch.
        QCOMPARE(f.server.last("GET", "/stats")->query.queryItemValue("branch_id"), QString("1"));
        QCOMPARE(f.server.last("GET", "/orders")->query.queryItemValue("branch_id"), QString("1"));
    }

    // The five reads go out together, each once; their answers are merged in the refresh's order
    // and notified once.
    void readsAllAndNotifyOnce()
    {
        // Captures the refresh's log lines, which are checked at the end of the test.
        LogCapture log;
        ClinicFixture f;
        signInWithQueue(f, "reception", {});
        // Forgets the sign-in's requests, so the list below holds only this refresh's reads.
        f.server.clear();
        f.serveRefresh({ravi, meena}, {Json::appointment("1", "#1", ravi)}, {Json::order("7", "ORD7", meena)},
                       {{"total_patients", 2}}, {Json::user(5, "doctor")});
        f.resetNotifies();
        f.refresh();
        QStringList paths;
        for (const auto &r : f.server.requests())
            paths << r.path;
        // Sorted because the five reads go out together and may reach the server in any order.
        paths.sort();
        QCOMPARE(paths, QStringList({"/admin/users", "/orders", "/patients", "/queue", "/stats"}));
        // Patients, queue, orders and staff all change in this refresh, yet listeners hear a
        // single notify.
        QCOMPARE(f.notifies(), 1);
        QCOMPARE(f.clinic->staff().size(), 1);
        QCOMPARE(f.clinic->prescriptions().size(), 1);
        // The counts in these lines follow the served data: 2 patients, 1 queue item and 1
        // prescription.
        for (const char *line : {"ClinicProvider.refreshActiveData: Triggered active data refresh...",
                                 "ClinicProvider.refreshActiveData: Fetched stats successfully.",
                                 "ClinicProvider.refreshActiveData: Fetched 2 patients.",
                                 "ClinicProvider.refreshActiveData: Fetched 1 queue items.",
                                 "ClinicProvider.refreshActiveData: Fetching orders/prescriptions from API...",
                                 "ClinicProvider.refreshActiveData: Successfully fetched 1 prescriptions."})
            QVERIFY2(log.contains(line), line);
    }

    // A server that keeps connections open gets the next refresh's reads on the connections the
    // last one opened: no connect per request.
    void refreshReusesKeptAliveConnections()
    {
        // A one-hour period keeps timer ticks from adding requests during the test. The server
        // keeps each connection open after replying.
        ClinicFixture f(std::chrono::hours(1), std::chrono::seconds(4), 1.0, TestServer::Connections::KeptAlive);
        signInWithQueue(f, "reception", {Json::appointment("1", "#1", ravi)});
        // Each connection the sign-in opened shows up as the client port of its requests.
        QSet<int> opened;
        for (const auto &r : f.server.requests())
            opened.insert(r.clientPort);
        const qsizetype before = f.server.requests().size();
        f.refresh();
        const auto requests = f.server.requests();
        // One refresh sends exactly five reads: statistics, patients, queue, orders and staff.
        QCOMPARE(requests.size(), before + 5);
        // A new connection would come from a port the sign-in never used, so each read must match
        // a port already seen.
        for (qsizetype i = before; i < requests.size(); ++i)
            QVERIFY2(opened.contains(requests[i].clientPort), qPrintable(requests[i].path));
    }

    // Each row gives the statistics body of a second refresh and the six figures expected after
    // it. The first refresh sets the held values named in the comment below.
    void statistics_data()
    {
        QTest::addColumn<QJsonObject>("stats");
        QTest::addColumn<QList<int>>("counters"); // total, visits, waiting, consulted
        QTest::addColumn<QList<double>>("amounts"); // cash, online

        // Held before each row: 10, 5, 3, 2 and 100, 50.
        QTest::newRow("every key") << QJsonObject{{"total_patients", 20}, {"todays_visits", 7}, {"waiting_in_queue", 4},
                                                  {"consulted_today", 3}, {"cash_collection", 250.5},
                                                  {"online_collection", 99}}
                                   << QList<int>{20, 7, 4, 3} << QList<double>{250.5, 99};
        // An empty body leaves all six figures as they were.
        QTest::newRow("no keys keep all") << QJsonObject{} << QList<int>{10, 5, 3, 2} << QList<double>{100, 50};
        // A zero total_patients is not taken, and it does not fall through to patients_count
        // either: the total stays 10, not 42.
        QTest::newRow("0 in the first key is not taken")
            << QJsonObject{{"total_patients", 0}, {"patients_count", 42}} << QList<int>{10, 5, 3, 2}
            << QList<double>{100, 50};
        // total_patients_count is also read as the total: 10 becomes 57.
        QTest::newRow("total_patients_count") << QJsonObject{{"total_patients_count", 57}} << QList<int>{57, 5, 3, 2}
                                              << QList<double>{100, 50};
        // A null total_patients does fall through, so patients_count's 42 is taken.
        QTest::newRow("null falls through")
            << QJsonObject{{"total_patients", QJsonValue::Null}, {"patients_count", 42}} << QList<int>{42, 5, 3, 2}
            << QList<double>{100, 50};
        // A negative total is not taken and 10 stays.
        QTest::newRow("negative total") << QJsonObject{{"total_patients", -4}} << QList<int>{10, 5, 3, 2}
                                        << QList<double>{100, 50};
        // A null todays_visits keeps 5. A zero consulted_today is taken (2 becomes 0), unlike a
        // zero total.
        QTest::newRow("null counter keeps") << QJsonObject{{"todays_visits", QJsonValue::Null}, {"consulted_today", 0}}
                                            << QList<int>{10, 5, 3, 0} << QList<double>{100, 50};
        // The text "7" leaves visits at 5. The bad value does not stop the keys after it:
        // consulted becomes 9 and online becomes 12.25.
        QTest::newRow("text counter skipped, later ones taken")
            << QJsonObject{{"todays_visits", "7"}, {"consulted_today", 9}, {"online_collection", 12.25}}
            << QList<int>{10, 5, 3, 9} << QList<double>{100, 12.25};
        // A counter must be a whole number, so 7.5 leaves waiting at 3.
        QTest::newRow("fractional counter skipped") << QJsonObject{{"waiting_in_queue", 7.5}} << QList<int>{10, 5, 3, 2}
                                                    << QList<double>{100, 50};
        // A total given as text is skipped, and with no other total key present it stays 10.
        QTest::newRow("text total skipped") << QJsonObject{{"total_patients", "42"}} << QList<int>{10, 5, 3, 2}
                                            << QList<double>{100, 50};
        // Amounts given as text or as a boolean leave cash at 100 and online at 50.
        QTest::newRow("text amount skipped") << QJsonObject{{"cash_collection", "250"}, {"online_collection", true}}
                                             << QList<int>{10, 5, 3, 2} << QList<double>{100, 50};
        // A whole number is accepted for an amount: cash becomes 300.0.
        QTest::newRow("integral amount") << QJsonObject{{"cash_collection", 300}} << QList<int>{10, 5, 3, 2}
                                         << QList<double>{300, 50};
    }

    // Two refreshes: the first sets the held figures from the data comment, and the second applies
    // the row.
    void statistics()
    {
        QFETCH(QJsonObject, stats);
        QFETCH(QList<int>, counters);
        QFETCH(QList<double>, amounts);

        ClinicFixture f;
        signInWithQueue(f, "reception", {});
        // The queue read fails so "waiting_in_queue" stays as the statistics give it.
        f.serveRefresh({ravi}, {}, {},
                       {{"total_patients", 10}, {"todays_visits", 5}, {"waiting_in_queue", 3}, {"consulted_today", 2},
                        {"cash_collection", 100}, {"online_collection", 50}});
        // Without this, waitingInQueue would follow the pending entries of a queue that was read,
        // as waitingCountsOnlyPendingEntries shows.
        f.server.on("GET", "/queue", TestServer::Reply{500, "{}"});
        f.refresh();
        // Checks that the baseline held before the row is applied.
        QCOMPARE(f.clinic->waitingInQueue(), 3);

        // Two patients this time, so the patient list changing shows the rest of the refresh ran
        // despite the row's values.
        f.serveRefresh({ravi, meena}, {}, {}, stats);
        // Set again after serveRefresh, because serving a refresh installs a /queue reply of its
        // own.
        f.server.on("GET", "/queue", TestServer::Reply{500, "{}"});
        f.resetNotifies();
        f.refresh();
        const QList<int> got{f.clinic->totalPatients(), f.clinic->todaysVisits(), f.clinic->waitingInQueue(),
                             f.clinic->consultedToday()};
        QCOMPARE(got, counters);
        QCOMPARE(f.clinic->cashCollection(), amounts[0]);
        QCOMPARE(f.clinic->onlineCollection(), amounts[1]);
        // A bad value never stops the rest of the refresh.
        QCOMPARE(f.clinic->patients().size(), 2);
        QCOMPARE(f.notifies(), 1);
    }

    // A total of 0 from the statistics gives way to the size of the merged patient list. Three
    // server patients plus one local record that none of them shares a mobile with makes 4.
    void totalFollowsTheMergedListWhileZero()
    {
        ClinicFixture f;
        f.serveBranches({Json::branch(1, "Main")});
        // The sign-in reads no patients, so the held total starts at 0.
        f.serveRefresh({});
        QVERIFY(f.signIn(Json::user(1, "reception"), "reception"));
        QCOMPARE(f.clinic->totalPatients(), 0);

        auto local = std::make_shared<Patient>();
        local->id = "p_1718000000000";
        local->mobile = "9999999999";
        // A record with a local-looking id, and a mobile that the later server list does not
        // contain.
        f.clinic->rememberPatient(local);
        f.serveRefresh({ravi, meena, arjun}, {}, {}, {{"total_patients", 0}});
        f.refresh();
        QCOMPARE(f.clinic->totalPatients(), 4);
    }

    // A local record stays in front until a server patient carries its mobile. A remembered server
    // record that the reply no longer lists is dropped.
    void localPatientStaysUntilServerHasItsMobile()
    {
        ClinicFixture f;
        signInWithQueue(f, "reception", {});
        auto local = std::make_shared<Patient>();
        local->id = "p_1718000000000";
        local->mobile = "9000000099";
        auto searched = std::make_shared<Patient>(); // a server patient picked from a search
        searched->id = "77";
        searched->mobile = "9000000077";
        // Remembered first, so the local record, remembered last, is the one that leads.
        f.clinic->rememberPatient(searched);
        f.clinic->rememberPatient(local);
        QCOMPARE(f.clinic->patients().first(), local);

        f.serveRefresh({ravi, meena});
        f.refresh();
        // The server patient 77 is gone because the reply does not list it. The local record keeps
        // the lead because no server patient has its mobile.
        QCOMPARE(ids(f.clinic->patients()), QStringList({"p_1718000000000", "11", "12"}));

        // Patient 90 now carries the local record's mobile.
        f.serveRefresh({ravi, Json::patient("90", "Local Now Known", "9000000099"), meena});
        f.refresh();
        // The local record is gone, and the server's own order stands.
        QCOMPARE(ids(f.clinic->patients()), QStringList({"11", "90", "12"}));
    }

    // Of three entries, one is approved. Entries built without a status count as waiting, so the
    // figure is 2, and the statistics' 9 is not used while the queue reads.
    void waitingCountsOnlyPendingEntries()
    {
        ClinicFixture f;
        signInWithQueue(f, "reception", {});
        f.serveRefresh({ravi, meena, arjun},
                       {Json::appointment("1", "#1", ravi), Json::appointment("2", "#2", meena, "approved"),
                        Json::appointment("3", "#3", arjun)},
                       {}, {{"waiting_in_queue", 9}});
        f.refresh();
        // Worked through: entry 1 pending, entry 2 approved and entry 3 pending gives 2.
        QCOMPARE(f.clinic->waitingInQueue(), 2);

        // A failed queue read keeps the queue and the statistics' figure.
        const auto held = f.clinic->appointments();
        // The other served replies stay as they were, so only the queue read fails here.
        f.server.on("GET", "/queue", TestServer::Reply{500, "{}"});
        f.refresh();
        QCOMPARE(f.clinic->appointments(), held);
        // With no queue read, the figure falls back to what the statistics said.
        QCOMPARE(f.clinic->waitingInQueue(), 9);
    }

    void failedReadsKeepWhatWasHeld_data()
    {
        // Four kinds of failure: an HTTP error, an error envelope, a body that is not JSON, and a
        // reply that never arrives.
        QTest::addColumn<TestServer::Reply>("reply");
        QTest::newRow("server error") << TestServer::Reply{500, R"({"status":"error"})"};
        QTest::newRow("error envelope") << TestServer::json(QJsonObject{{"status", "error"}, {"message", "no"}});
        QTest::newRow("not json") << TestServer::Reply{200, "<html>oops</html>", "text/html"};
        QTest::newRow("time-out") << TestServer::Reply{200, R"({"status":"success"})", "application/json", {}, TestServer::never};
    }

    // Every list and two statistics are filled first, then every read fails the same way, and
    // nothing held may change.
    void failedReadsKeepWhatWasHeld()
    {
        QFETCH(TestServer::Reply, reply);
        ClinicFixture f;
        signInWithQueue(f, "reception", {Json::appointment("1", "#1", ravi)});
        f.serveRefresh({ravi}, {Json::appointment("1", "#1", ravi)}, {Json::order("7", "ORD7", meena)},
                       {{"total_patients", 10}, {"cash_collection", 40}}, {Json::user(5, "doctor")});
        f.refresh();
        const auto patients = f.clinic->patients();
        const auto queue = f.clinic->appointments();
        const auto orders = f.clinic->prescriptions();
        const auto staff = f.clinic->staff();

        // All five paths get the row's reply, so no read in this refresh can succeed.
        for (const char *path : {"/admin/users", "/stats", "/patients", "/queue", "/orders"})
            f.server.on("GET", path, reply);
        // Only the time-out row needs short time-outs, so that the refresh gives up quickly
        // instead of waiting out the normal limit.
        if (reply.delayMs)
            f.shortTimeouts();
        f.resetNotifies();
        f.refresh();
        QCOMPARE(f.clinic->patients(), patients);
        QCOMPARE(f.clinic->appointments(), queue);
        QCOMPARE(f.clinic->prescriptions(), orders);
        QCOMPARE(f.clinic->staff(), staff);
        QCOMPARE(f.clinic->totalPatients(), 10);
        QCOMPARE(f.clinic->cashCollection(), 40.0);
        // A refresh in which every read failed still notifies exactly once.
        QCOMPARE(f.notifies(), 1);
    }

    // The patients named by the queue entry (12) and the order (13) are not in the patient reply,
    // which holds only 11. They are appended after the listed patients, queue entries before
    // orders.
    void entriesOfQueueAndOrdersJoinThePatientList()
    {
        ClinicFixture f;
        signInWithQueue(f, "reception", {});
        f.serveRefresh({ravi}, {Json::appointment("1", "#1", meena)}, {Json::order("7", "ORD7", arjun)});
        f.refresh();
        QCOMPARE(ids(f.clinic->patients()), QStringList({"11", "12", "13"}));
        // The entries share the very records the list holds.
        QCOMPARE(f.clinic->appointments().first()->patient, f.clinic->patients().at(1));
        QCOMPARE(f.clinic->prescriptions().first()->patient, f.clinic->patients().at(2));
    }

    // A queue or order entry lays over the held patient of its id only the keys it carried (an
    // order's copy never its visits or dues); a patient not held comes in as the entry carries it.
    // A held record that a screen may see is replaced, never changed.
    void entryCopiesLayOnlyWhatTheyCarried()
    {
        // Json::patient's fourth argument sets the dues, so the held records carry dues and visits
        // that the entry copies can be checked against.
        ClinicFixture f;
        signInWithQueue(f, "reception", {});
        QJsonObject asha = Json::patient("5", "Asha", "9876500005", 500);
        asha["totalVisits"] = 4;
        QJsonObject meena5 = Json::patient("7", "Meena", "9876500007", 300);
        meena5["totalVisits"] = 6;
        f.serveRefresh({asha, Json::patient("6", "Ravi", "9876500006", 120), meena5});
        f.refresh();
        const QList<PatientPtr> seen = f.clinic->patients();

        // Entry 1 names id 5 as a number, with age 41 and a null name. Entry 2 carries dues 0 and
        // 3 visits for patient 6. Order 21 renames patient 7. Order 22 brings patient 9, who is
        // not held, with dues of 70.
        f.serveRefresh({}, {Json::appointment("1", "#1", QJsonObject{{"id", 5}, {"age", 41}, {"name", QJsonValue::Null}}),
                            Json::appointment("2", "#2", QJsonObject{{"id", "6"}, {"dues", 0}, {"totalVisits", 3}})},
                       {Json::order("21", "ORD21", QJsonObject{{"id", 7}, {"name", "Meena K"}}),
                        Json::order("22", "ORD22", QJsonObject{{"id", 9}, {"name", "New"}, {"duesAmount", 70}})});
        // With the patient read failing, the entries meet the list that the earlier refresh held.
        f.server.on("GET", "/patients", TestServer::Reply{500, "{}"}); // the held list is what they meet
        f.refresh();

        const QList<PatientPtr> &now = f.clinic->patients();
        QCOMPARE(ids(now), QStringList({"5", "6", "7", "9"}));
        const PatientPtr ashaNow = now.at(0);
        // The screen's old list still holds the untouched record, which keeps age 40, while the
        // list now holds a new record with age 41.
        QVERIFY(ashaNow != seen.at(0));
        QCOMPARE(seen.at(0)->age, 40);
        QCOMPARE(ashaNow->age, 41);
        // A null name in the entry does not overwrite: the held name stays.
        QCOMPARE(ashaNow->name, QString("Asha"));
        QCOMPARE(ashaNow->uhid, QString("U-5"));
        // The entry for patient 5 did not carry dues or visits, so the held 500 and 4 remain.
        QCOMPARE(ashaNow->duesAmount, 500.0);
        QCOMPARE(ashaNow->totalVisits, 4);
        QCOMPARE(now.at(1)->name, QString("Ravi"));
        // The entry for patient 6 carried dues 0 and 3 visits, and both are laid over the held 120
        // and the default.
        QCOMPARE(now.at(1)->duesAmount, 0.0);
        QCOMPARE(now.at(1)->totalVisits, 3);
        const PatientPtr meenaNow = now.at(2);
        QCOMPARE(seen.at(2)->name, QString("Meena"));
        QCOMPARE(meenaNow->name, QString("Meena K"));
        // The order renames patient 7, but an order's copy never lays dues or visits, so 300 and 6
        // remain.
        QCOMPARE(meenaNow->duesAmount, 300.0);
        QCOMPARE(meenaNow->totalVisits, 6);
        QCOMPARE(meenaNow->mobile, QString("9876500007"));
        // Patient 9 is new, and its order carried dues of 70, yet the record holds 0 dues and 1
        // visit because an order's copy never sets them.
        QCOMPARE(now.at(3)->duesAmount, 0.0);
        QCOMPARE(now.at(3)->totalVisits, 1);
        // The entries point at the records the list holds.
        QCOMPARE(f.clinic->appointments().at(0)->patient, ashaNow);
        QCOMPARE(f.clinic->appointments().at(1)->patient, now.at(1));
        QCOMPARE(f.clinic->prescriptions().at(0)->patient, meenaNow);
        QCOMPARE(f.clinic->prescriptions().at(1)->patient, now.at(3));
    }

    // A queue reply that does not read whole, or that lands after its time-out, changes no patient.
    void queueThatDoesNotReadChangesNoPatient_data()
    {
        // The row's flag says whether the reply arrives too late; otherwise the queue carries an
        // entry that cannot be read.
        QTest::addColumn<bool>("late");
        QTest::newRow("an entry breaks a rule") << false;
        QTest::newRow("lands after its time-out") << true;
    }

    void queueThatDoesNotReadChangesNoPatient()
    {
        QFETCH(bool, late);
        ClinicFixture f;
        signInWithQueue(f, "reception", {});
        const QList<PatientPtr> before = f.clinic->patients();
        const QJsonObject renamed{{"id", 11}, {"name", "Changed"}};
        // The first entry would rename patient 11 and the second would add patient 20. Either
        // change, if laid in, would show in the list.
        QJsonArray queue{Json::appointment("1", "#1", renamed), Json::appointment("2", "#2", Json::patient("20", "Newcomer", "9"))};
        if (!late)
            queue.append(QJsonObject{{"id", 3}, {"patient", QJsonObject{{"id", 21}}}, {"isEmergency", 1}});
        f.serveRefresh({}, queue);
        f.server.on("GET", "/patients", TestServer::Reply{500, "{}"});
        if (late) {
            // The gate holds the reply at the server until it is opened. With short time-outs, the
            // refresh gives up on the queue first.
            TestServer::Reply held = Json::ok("appointments", queue);
            held.gate = "late";
            f.server.on("GET", "/queue", held);
            f.shortTimeouts();
        }
        const int asked = f.server.count("GET", "/queue");
        f.refresh();
        if (late) {
            // Waits until the refresh's queue request has reached the server before letting its
            // reply go.
            QVERIFY(waitUntil([&] { return f.server.count("GET", "/queue") == asked + 1; }));
            f.server.openGate("late");
            QTest::qWait(300); // what the late reply could have done, it has done by now
        }
        // Compared as pointers: the same records are held, and patient 11 keeps its name.
        QCOMPARE(f.clinic->patients(), before);
        QCOMPARE(f.clinic->patients().first()->name, QString("Ravi"));
        // A failed queue read marks the refresh as failed.
        QVERIFY(f.clinic->refreshFailed());
    }

    // Each row gives the signed-in role, whether the sign-in read a non-empty queue, the new
    // entry's status and emergency flag, and the expected alert type.
    void arrivalAlerts_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("heldQueue");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("emergency");
        QTest::addColumn<QString>("type"); // empty: no alert

        // Doctors and admins are alerted to a pending arrival, and an approved emergency entry
        // raises the emergency type.
        QTest::newRow("doctor, pending") << "doctor" << true << "pending" << false << "approval";
        QTest::newRow("doctor, approved emergency") << "doctor" << true << "approved" << true << "emergency";
        QTest::newRow("admin, pending") << "admin" << true << "pending" << false << "approval";
        // When the sign-in's queue was empty, the first entry to appear raises nothing.
        QTest::newRow("doctor, first queue") << "doctor" << false << "pending" << false << "";
        // An entry that arrives already consulted raises nothing.
        QTest::newRow("doctor, consulted") << "doctor" << true << "consulted" << false << "";
        // Reception and pharmacy are never alerted, even for an emergency.
        QTest::newRow("reception") << "reception" << true << "pending" << true << "";
        QTest::newRow("pharmacy") << "pharmacy" << true << "pending" << false << "";
    }

    void arrivalAlerts()
    {
        QFETCH(QString, role);
        QFETCH(bool, heldQueue);
        QFETCH(QString, status);
        QFETCH(bool, emergency);
        QFETCH(QString, type);

        ClinicFixture f;
        QJsonArray first;
        if (heldQueue)
            first.append(Json::appointment("1", "#1", ravi));
        signInWithQueue(f, role, first);
        // The sign-in's own read never sounds the alarm.
        QCOMPARE(f.audio->plays(), 0);

        QJsonArray next = first;
        // The new entry is token #2 for patient 12, with the row's status and emergency flag.
        // Entry 1 stays held.
        next.append(Json::appointment("2", "#2", meena, status, emergency));
        f.serveRefresh({ravi, meena}, next);
        f.resetNotifies();
        f.refresh();
        QCOMPARE(f.clinic->appointments().size(), next.size());
        if (type.isEmpty()) {
            QCOMPARE(f.audio->plays(), 0);
            QVERIFY(f.clinic->notifications().isEmpty());
            QVERIFY(!f.clinic->popupNotification());
            QCOMPARE(f.notifies(), 1);
            return;
        }
        QCOMPARE(f.audio->plays(), 1);
        QCOMPARE(f.clinic->notifications().size(), 1);
        const NotificationItemPtr item = f.clinic->notifications().first();
        QCOMPARE(item->type, type);
        // The emergency title differs from the title for a plain booking, and the test compares
        // the exact text of both.
        QCOMPARE(item->title, emergency ? QString("🚨 Emergency Patient Waiting")
                                        : QString::fromUtf8("\xF0\x9F\x92\x81\xE2\x80\x8D\xE2\x99\x80\xEF\xB8\x8F New Patient Booked"));
        QCOMPARE(item->message, QString("Token #2 for Meena is waiting in your queue."));
        QVERIFY(!item->isRead);
        QCOMPARE(f.clinic->popupNotification(), item);
        // Two notifies: the pop-up's, then the refresh's own.
        QCOMPARE(f.notifies(), 2); // the pop-up, then the refresh's own
    }

    // The doctor's own walk-in was announced when it was made; the server's copy of it does
    // not sound the alarm again, while a stranger arriving in the same refresh does.
    void ownWalkInIsNotAnnouncedTwice()
    {
        ClinicFixture f;
        signInWithQueue(f, "doctor", {Json::appointment("1", "#1", ravi)});
        // The registration succeeds at the server without returning any record.
        f.server.on("POST", "/patients/register", TestServer::json(QJsonObject{{"status", "success"}}));
        // The refresh that ends the walk-in does not know it yet.
        f.serveRefresh({ravi, meena}, {Json::appointment("1", "#1", ravi)});
        // The final argument raises the urgent emergency notification checked below.
        QVERIFY(QCoro::waitFor(f.clinic->registerPatientAndAppointment("Asha", "9000000099", 30, "Female", "", true)));
        QCOMPARE(f.clinic->notifications().size(), 1);
        QCOMPARE(f.clinic->notifications().first()->title, QString("🚨 URGENT: Emergency Patient"));
        // The walk-in is held under a local id that starts with "app_".
        QVERIFY(f.clinic->appointments().first()->id.startsWith("app_"));

        const QJsonObject asha = Json::patient("21", "Asha", "9000000099");
        // The server now lists the walk-in as entry 5, a pending emergency, and a new entry 6 for
        // patient 12.
        f.serveRefresh({ravi, meena, asha}, {Json::appointment("1", "#1", ravi), Json::appointment("5", "#5", asha, "pending", true),
                                             Json::appointment("6", "#6", meena)});
        f.refresh();
        // Only entry 6 sounds: entry 5 is taken for the walk-in already announced.
        QCOMPARE(f.audio->plays(), 1); // Meena's arrival only
        QCOMPARE(f.clinic->notifications().size(), 2);
        // Notifications are held newest first, so entry 6's message leads the walk-in's.
        QCOMPARE(f.clinic->notifications().first()->message, QString("Token #6 for Meena is waiting in your queue."));
        for (const NotificationItemPtr &n : f.clinic->notifications())
            QVERIFY(n->title != QString("🚨 Emergency Patient Waiting"));
    }

    // An entry already held that goes from pending to approved is not an arrival, so no sound and
    // no notification.
    void heldEntryChangingStatusRaisesNothing()
    {
        ClinicFixture f;
        signInWithQueue(f, "doctor", {Json::appointment("1", "#1", ravi)});
        f.serveRefresh({ravi}, {Json::appointment("1", "#1", ravi, "approved")});
        f.refresh();
        QCOMPARE(f.audio->plays(), 0);
        QVERIFY(f.clinic->notifications().isEmpty());
    }

    void severalArrivalsInOneRefresh()
    {
        ClinicFixture f;
        signInWithQueue(f, "doctor", {Json::appointment("1", "#1", ravi)});
        f.serveRefresh({ravi, meena, arjun, kiran},
                       {Json::appointment("1", "#1", ravi), Json::appointment("2", "#2", meena),
                        Json::appointment("3", "#3", arjun), Json::appointment("4", "#4", kiran)});
        f.resetNotifies();
        f.refresh();
        // Three new entries give three plays and three notifications.
        QCOMPARE(f.audio->plays(), 3);
        QCOMPARE(f.clinic->notifications().size(), 3);
        // Newest first: token #4 is raised last and leads, and token #2 comes third.
        QCOMPARE(f.clinic->notifications().at(0)->message, QString("Token #4 for Kiran is waiting in your queue."));
        QCOMPARE(f.clinic->notifications().at(2)->message, QString("Token #2 for Meena is waiting in your queue."));
        // The pop-up shows the last alert raised.
        QCOMPARE(f.clinic->popupNotification(), f.clinic->notifications().first());
        // Three pop-ups plus the refresh's own notify make four.
        QCOMPARE(f.notifies(), 4);
    }

    void alarmPlaysACopyInTheTemporaryFolder()
    {
        ClinicFixture f;
        signInWithQueue(f, "doctor", {Json::appointment("1", "#1", ravi)});
        f.serveRefresh({ravi, meena}, {Json::appointment("1", "#1", ravi), Json::appointment("2", "#2", meena)});
        f.refresh();
        // The alarm is played from a copy in the temporary folder, not straight from the bundled
        // resource.
        const QString copy = QDir(f.tmp->dir).filePath("alarm.mp3");
        QCOMPARE(f.audio->paths, QStringList{copy});
        QFile bundled(":/assets/sounds/alarm.mp3");
        QVERIFY(bundled.open(QIODevice::ReadOnly));
        QFile copied(copy);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        // The copy's bytes equal the bundled resource's.
        QCOMPARE(copied.readAll(), bundled.readAll());
        copied.close();

        // The copy is reused, not written again.
        QVERIFY(copied.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Marks the copy so that rewriting it would show.
        copied.write("marker");
        copied.close();
        f.serveRefresh({ravi, meena, arjun}, {Json::appointment("1", "#1", ravi), Json::appointment("2", "#2", meena),
                                              Json::appointment("3", "#3", arjun)});
        f.refresh();
        // The second play uses the same path, and the marker survives, so a copy that already
        // exists is not written again.
        QCOMPARE(f.audio->paths, QStringList({copy, copy}));
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), QByteArray("marker"));
    }

    void alarmWithoutTemporaryFolderStaysSilent()
    {
        LogCapture log;
        ClinicFixture f;
        // Points the temporary folder at a directory that does not exist, so copying the alarm
        // fails.
        f.tmp->dir = QDir(f.dir.path()).filePath("missing");
        signInWithQueue(f, "doctor", {Json::appointment("1", "#1", ravi)});
        f.serveRefresh({ravi, meena}, {Json::appointment("1", "#1", ravi), Json::appointment("2", "#2", meena)});
        f.refresh();
        QCOMPARE(f.audio->plays(), 0);
        // The notification is still raised, and the queue still merges, even though nothing plays.
        QCOMPARE(f.clinic->notifications().size(), 1);
        QVERIFY(log.contains("ClinicProvider._getLocalAssetPath: Error copying asset = "));
        QCOMPARE(f.clinic->appointments().size(), 2);
    }

    void branchSwitchDropsTheOldBranchsQueue()
    {
        ClinicFixture f;
        signInWithQueue(f, "doctor", {Json::appointment("1", "#1", ravi)});
        const QJsonArray oldQueue{Json::appointment("1", "#1", ravi), Json::appointment("2", "#2", meena)};
        const QJsonArray newQueue{Json::appointment("21", "#1", arjun), Json::appointment("22", "#2", kiran)};
        // Branch 1's queue answers 120 ms late. Branch 2's queue answers at once with other
        // entries.
        f.server.on("GET", "/queue", [=](const TestServer::Request &r) {
            TestServer::Reply reply = Json::ok("appointments", r.query.queryItemValue("branch_id") == "1" ? oldQueue : newQueue);
            if (r.query.queryItemValue("branch_id") == "1")
                reply.delayMs = 120;
            return reply;
        });

        // Started without waiting for it, so the branch switch below happens while branch 1's
        // reply is still on its way.
        auto stale = f.clinic->refreshActiveData();
        // Two /queue reads: the sign-in's and this refresh's.
        QVERIFY(waitUntil([&] { return f.server.count("GET", "/queue") == 2; }));
        f.clinic->switchBranch(f.clinic->branches().at(1));
        // The switch drops the old branch's queue at once, before any reply arrives.
        QVERIFY(f.clinic->appointments().isEmpty());
        QCOMPARE(f.clinic->activeBranch()->id, QString("2"));

        // Waits until the stale refresh has finished and branch 2's two entries are in.
        QVERIFY(waitUntil([&] { return stale.isReady() && f.clinic->appointments().size() == 2; }));
        // Longer than the 120 ms delay, so the late branch-1 reply has landed if it could.
        QTest::qWait(200);
        QCOMPARE(ids(f.clinic->appointments()), QStringList({"21", "22"}));
        // Branch 2's entries fill an empty queue, so they are not arrivals, and the stale reply is
        // dropped instead of merged.
        QCOMPARE(f.audio->plays(), 0);
        QVERIFY(f.clinic->notifications().isEmpty());
    }

    void logOutDropsRepliesInFlight()
    {
        ClinicFixture f;
        signInWithQueue(f, "doctor", {Json::appointment("1", "#1", ravi)});
        // Adds entry 2, which would ring for a doctor if it were merged.
        TestServer::Reply slow = Json::ok("appointments", QJsonArray{Json::appointment("1", "#1", ravi),
                                                                     Json::appointment("2", "#2", meena)});
        slow.delayMs = 120;
        f.server.on("GET", "/queue", slow);
        auto running = f.clinic->refreshActiveData();
        // Two /queue reads, the sign-in's and this one, so the slow request is in flight when the
        // log-out starts.
        QVERIFY(waitUntil([&] { return f.server.count("GET", "/queue") == 2; }));
        QCoro::waitFor(f.clinic->logout());
        QVERIFY(waitUntil([&] { return running.isReady(); }));
        // The late reply is not laid in, and the queue stays as it stood before the log-out.
        QCOMPARE(ids(f.clinic->appointments()), QStringList{"1"});
        QCOMPARE(f.audio->plays(), 0);
        // The orders went out with the queue; their answer is dropped as well.
        QCOMPARE(f.server.count("GET", "/orders"), 2);
    }

    void disposeStopsTheTimer()
    {
        // Counted by the line each refresh writes as it starts, so a request that was sent before
        // the dispose and reaches the server late cannot be mistaken for a new tick.
        static const QString started = "ClinicProvider.refreshActiveData: Triggered active data refresh...";
        static const QString skipped = "ClinicProvider.refreshActiveData: Skipping active data refresh";
        LogCapture log;
        ClinicFixture f(40ms);
        signInWithQueue(f, "reception", {});
        // The timer is live: ticks start refreshes of their own after the sign-in's.
        const int bySignIn = int(log.matching(started).size());
        // Two more started refreshes show the timer is firing on its own.
        QVERIFY(waitUntil([&] { return log.matching(started).size() >= bySignIn + 2; }, 10000));

        f.clinic->dispose();
        // Skipped ticks are counted too, so a tick that only logs the skip still shows the timer
        // is alive.
        const int ticks = int(log.matching(started).size() + log.matching(skipped).size());
        QTest::qWait(400); // ten periods
        QCOMPARE(int(log.matching(started).size() + log.matching(skipped).size()), ticks);
        // The subscribers are gone too.
        f.resetNotifies();
        // After dispose this notifies nobody, so the count stays 0.
        f.clinic->markAllNotificationsAsRead();
        QCOMPARE(f.notifies(), 0);
    }

    // Replies with the bytes of the last ones are not read again: the held records stay the very
    // ones, while a walk-in registered since (patient and booking, which the server does not
    // list yet) still leads its list. A changed reply after them is read and merged as ever.
    void unchangedRepliesKeepTheirRecords()
    {
        ClinicFixture f;
        const QJsonArray queue{Json::appointment("1", "#1", ravi)};
        const QJsonArray orders{Json::order("7", "ORD7", meena)};
        signInWithQueue(f, "reception", queue);
        // Two patients instead of the sign-in's four, so this refresh reads new bytes and sets the
        // records the later steps compare against.
        f.serveRefresh({ravi, meena}, queue, orders);
        f.refresh();
        const QList<PatientPtr> patients = f.clinic->patients();
        const QList<AppointmentPtr> appointments = f.clinic->appointments();
        const PrescriptionPtr order = f.clinic->prescriptions().first();

        // The registration's own refresh meets the same bytes.
        f.server.on("POST", "/patients/register", TestServer::json(QJsonObject{{"status", "success"}}));
        // The registration's own refresh meets the same bytes as the one above.
        QVERIFY(QCoro::waitFor(f.clinic->registerPatientAndAppointment("Walk In", "9000000077", 30, "Male", "", false)));
        const auto &held = f.clinic->patients();
        // The walk-in leads, and the server's patients follow in order.
        QCOMPARE(ids(held).mid(1), QStringList({"11", "12"}));
        QVERIFY(held.first()->id.startsWith("p_"));
        // The server's records are the very ones held before, not rebuilt.
        QCOMPARE(held.mid(1), patients);
        const auto &queued = f.clinic->appointments();
        QCOMPARE(queued.size(), 2);
        QVERIFY(queued.first()->id.startsWith("app_"));
        QCOMPARE(queued.at(1), appointments.first());
        QCOMPARE(f.clinic->prescriptions().first(), order);
        // The walk-in and entry 1 are both pending: 2 waiting.
        QCOMPARE(f.clinic->waitingInQueue(), 2);

        // Once more with nothing new: the very lists stay.
        const QList<PatientPtr> withWalkIn = f.clinic->patients();
        f.refresh();
        // Equal constData means the list shares its storage with the copy taken before, so it was
        // not rebuilt at all.
        QCOMPARE(f.clinic->patients().constData(), withWalkIn.constData());

        // A changed queue reply is read: the patients are merged afresh with it.
        f.serveRefresh({ravi, meena}, {Json::appointment("1", "#1", ravi, "approved")}, orders);
        f.refresh();
        QCOMPARE(f.clinic->appointments().size(), 2);
        QCOMPARE(f.clinic->appointments().at(1)->status, QString("approved"));
        QVERIFY(f.clinic->appointments().at(1) != appointments.first());
        // The approved entry no longer counts, so only the walk-in is waiting.
        QCOMPARE(f.clinic->waitingInQueue(), 1);
        // A changed queue merges the patients afresh, so patient 11 is a new record.
        QVERIFY(f.clinic->patients().at(1) != patients.first());
        // The held patients are the walk-in, then 11, then 12, so the order's patient 12 sits at
        // index 2.
        QCOMPARE(f.clinic->prescriptions().first()->patient, f.clinic->patients().at(2));
    }

    // A walk-in registered while a refresh waits for its replies is still first in the patients
    // and the queue when that refresh has merged them (the server does not list it yet), and the
    // server's records the refresh read stand behind it.
    void walkInDuringARefreshSurvivesIt()
    {
        ClinicFixture f;
        signInWithQueue(f, "reception", {Json::appointment("1", "#1", ravi)});
        f.serveRefresh({ravi, meena}, {Json::appointment("1", "#1", ravi), Json::appointment("2", "#2", meena)});
        // The orders reply is held by a gate, so the refresh stays waiting while the walk-in
        // registers.
        TestServer::Reply held = Json::ok("orders", QJsonArray{Json::order("7", "ORD7", arjun)});
        held.gate = "orders";
        f.server.on("GET", "/orders", held);
        f.server.on("POST", "/patients/register", TestServer::json(QJsonObject{{"status", "success"}}));
        const int ordersBefore = f.server.count("GET", "/orders");

        auto refreshing = f.clinic->refreshActiveData();
        // The orders request has reached the server, so the refresh is now waiting on it.
        QVERIFY(waitUntil([&] { return f.server.count("GET", "/orders") > ordersBefore; }));
        auto registering = f.clinic->registerPatientAndAppointment("Walk In", "9000000077", 30, "Male", "", false);
        // The registration has reached the server before the held refresh is let go.
        QVERIFY(waitUntil([&] { return f.server.count("POST", "/patients/register") == 1; }));
        f.server.openGate("orders");
        QCoro::waitFor(std::move(refreshing));
        QVERIFY(QCoro::waitFor(std::move(registering)));

        const auto &patients = f.clinic->patients();
        QVERIFY(patients.first()->id.startsWith("p_"));
        // Patient 13 comes from the order, after the listed patients 11 and 12.
        QCOMPARE(ids(patients).mid(1), QStringList({"11", "12", "13"}));
        const auto &queue = f.clinic->appointments();
        QVERIFY(queue.first()->id.startsWith("app_"));
        QCOMPARE(queue.first()->patient, patients.first());
        QCOMPARE(ids(queue).mid(1), QStringList({"1", "2"}));
        // Entry 2's patient is the held record of patient 12, at index 2, behind the walk-in and
        // patient 11.
        QCOMPARE(queue.at(2)->patient, patients.at(2));
        QCOMPARE(f.clinic->prescriptions().first()->patient, patients.at(3));
        // The walk-in and entries 1 and 2, all pending, make 3 waiting.
        QCOMPARE(f.clinic->waitingInQueue(), 3);
    }

    // A server that names its bodies by ETags is asked with them: its 304s keep the held records,
    // and the refresh counts as one that read everything. One changed body among them is read
    // and merged with the others as held; a body of the wrong shape after them keeps what is held
    // and says the refresh failed.
    void repliesTheServerSaysAreUnchangedKeepTheirRecords()
    {
        ClinicFixture f;
        const QJsonArray queue{Json::appointment("1", "#1", ravi)};
        const QJsonArray orders{Json::order("7", "ORD7", meena)};
        signInWithQueue(f, "reception", queue);
        // All three lists differ from the sign-in's bodies, so the first refresh below reads them
        // whole and learns their tags.
        serveTagged(f.server, "/patients", "patients", {ravi, meena});
        serveTagged(f.server, "/queue", "appointments", queue);
        serveTagged(f.server, "/orders", "orders", orders);
        f.refresh();
        const QList<PatientPtr> patients = f.clinic->patients();
        const QList<AppointmentPtr> appointments = f.clinic->appointments();
        const QList<PrescriptionPtr> prescriptions = f.clinic->prescriptions();
        const QDateTime before = f.clinic->lastCompleteRefresh();

        // The second refresh asks with the tags and gets 304s for all three.
        f.refresh();
        for (const char *path : {"/patients", "/queue", "/orders"})
            QVERIFY2(!f.server.last("GET", path)->headers.value("if-none-match").isEmpty(), path);
        QCOMPARE(f.clinic->patients().constData(), patients.constData());
        QCOMPARE(f.clinic->appointments().constData(), appointments.constData());
        QCOMPARE(f.clinic->prescriptions().constData(), prescriptions.constData());
        QVERIFY(!f.clinic->refreshFailed());
        // A refresh answered with 304s still counts as complete, so the time does not go back.
        QVERIFY(f.clinic->lastCompleteRefresh() >= before);

        // Only the queue body changes, so it alone is read in full, and it is merged with the held
        // patients and orders.
        serveTagged(f.server, "/queue", "appointments", {Json::appointment("1", "#1", ravi, "approved")});
        f.refresh();
        QCOMPARE(ids(f.clinic->patients()), QStringList({"11", "12"}));
        QCOMPARE(f.clinic->appointments().first()->status, QString("approved"));
        // The new entry points at the held patient record.
        QCOMPARE(f.clinic->appointments().first()->patient, f.clinic->patients().first());
        QCOMPARE(f.clinic->prescriptions().first()->patient, f.clinic->patients().at(1));
        QVERIFY(!f.clinic->refreshFailed());
        const QList<PatientPtr> merged = f.clinic->patients();

        // The list is a string, not an array, and this handler sends no ETag.
        f.server.on("GET", "/patients", Json::ok("patients", "none today"));
        f.refresh();
        QVERIFY(f.clinic->refreshFailed());
        // Compared by ids, because the wrong-shaped body keeps the held patients.
        QCOMPARE(ids(f.clinic->patients()), ids(merged));
        QCOMPARE(f.clinic->appointments().first()->status, QString("approved"));
    }

    // Each refresh reads again only the entries whose bytes changed: every other record stays the
    // one held, and what the lists show is what reading everything afresh shows.
    void onlyChangedEntriesAreReadAgain()
    {
        ClinicFixture f;
        signInWithQueue(f, "reception", {});
        // Each variant differs from a base record in a single field: Kiran's dues, Ravi's name, a
        // new patient, a patient the list never names, and entry 2 approved.
        const QJsonObject kiranOwes = Json::patient("14", "Kiran", "9000000014", 250);
        const QJsonObject raviRenamed = Json::patient("11", "Ravi Kumar", "9000000011");
        const QJsonObject asha = Json::patient("15", "Asha", "9000000015");
        const QJsonObject unlisted = Json::patient("16", "Not Listed", "9000000016");
        const QJsonObject a1 = Json::appointment("1", "#1", ravi), a2 = Json::appointment("2", "#2", arjun);
        const QJsonObject a2approved = Json::appointment("2", "#2", arjun, "approved");
        const QJsonObject a3 = Json::appointment("3", "#3", unlisted);
        const QJsonObject o7 = Json::order("7", "ORD7", meena), o8 = Json::order("8", "ORD8", raviRenamed);
        // One refresh's replies, and the ids whose records must survive it as the very same
        // objects.
        struct Step {
            const char *what;
            QJsonArray patients, queue, orders;
            QStringList keptPatients, keptQueue, keptOrders; // ids whose records stay the held ones
        };
        // Read in order, worked through: in step two only Kiran's dues change, so only 14 is
        // rebuilt. In step three, approving entry 2 also rebuilds its patient 13. Renaming 11 in
        // step four rebuilds entry 1. Putting patient 15 first in step five moves the others
        // without rebuilding them. In step nine, dropping patient 12 rebuilds order 7, which names
        // it.
        const QList<Step> steps{
            {"read whole", {ravi, meena, arjun, kiran}, {a1, a2}, {o7}, {}, {}, {}},
            {"a patient no entry names", {ravi, meena, arjun, kiranOwes}, {a1, a2}, {o7},
             {"11", "12", "13"}, {"1", "2"}, {"7"}},
            {"a queue entry", {ravi, meena, arjun, kiranOwes}, {a1, a2approved}, {o7},
             {"11", "12", "14"}, {"1"}, {"7"}},
            {"a patient an entry names", {raviRenamed, meena, arjun, kiranOwes}, {a1, a2approved}, {o7},
             {"12", "13", "14"}, {"2"}, {"7"}},
            {"a patient put first", {asha, raviRenamed, meena, arjun, kiranOwes}, {a1, a2approved}, {o7},
             {"11", "12", "13", "14"}, {"1", "2"}, {"7"}},
            {"an entry whose patient is not listed", {asha, raviRenamed, meena, arjun, kiranOwes}, {a1, a2approved, a3},
             {o7}, {"11", "12", "13", "14", "15"}, {"1", "2"}, {"7"}},
            {"the same again", {asha, raviRenamed, meena, arjun, kiranOwes}, {a1, a2approved, a3}, {o7},
             {"11", "12", "13", "14", "15", "16"}, {"1", "2", "3"}, {"7"}},
            {"a second entry for a patient", {asha, raviRenamed, meena, arjun, kiranOwes}, {a1, a2approved, a3},
             {o7, o8}, {"12", "13", "14", "15", "16"}, {"2", "3"}, {"7"}},
            {"a patient an order names gone", {asha, raviRenamed, arjun, kiranOwes}, {a1, a2approved, a3}, {o7, o8},
             {"11", "13", "14", "15", "16"}, {"1", "2", "3"}, {"8"}},
        };
        // Ids whose record is the one `before` held.
        const auto kept = [](const auto &now, const auto &before) {
            QStringList out;
            for (const auto &record : now)
                for (const auto &was : before)
                    if (record == was)
                        out << record->id;
            out.sort();
            return out;
        };
        // Entry i-1 holds what step i showed, because the first step is never stored.
        QList<QStringList> shownByMemo;
        for (const Step &step : steps) {
            const QList<PatientPtr> patients = f.clinic->patients();
            const QList<AppointmentPtr> queue = f.clinic->appointments();
            const QList<PrescriptionPtr> orders = f.clinic->prescriptions();
            f.serveRefresh(step.patients, step.queue, step.orders);
            f.refresh();
            QVERIFY2(!f.clinic->refreshFailed(), step.what);
            // The first step reads against the sign-in's lists, so none of its records is expected
            // to survive.
            if (step.keptPatients.isEmpty())
                continue; // the sign-in read other lists
            QCOMPARE(kept(f.clinic->patients(), patients), step.keptPatients);
            QCOMPARE(kept(f.clinic->appointments(), queue), step.keptQueue);
            QCOMPARE(kept(f.clinic->prescriptions(), orders), step.keptOrders);
            shownByMemo << shown(*f.clinic);
        }
        // The same replies, each read whole.
        for (qsizetype i = 1; i < steps.size(); ++i) {
            f.serveRefresh(steps[i].patients, steps[i].queue, steps[i].orders);
            f.clinic->noteRecordEdited();
            f.refresh();
            QCOMPARE(shownByMemo.at(i - 1), shown(*f.clinic));
        }
    }

    // A record changed in place (a status, dues, the profile's edit) is taken from the server
    // again by the next refresh, even from replies with the bytes it has seen.
    void recordChangedInPlaceIsReadAgain()
    {
        ClinicFixture f;
        const QJsonArray queue{Json::appointment("1", "#1", ravi)};
        signInWithQueue(f, "reception", queue);
        // Same bytes as the sign-in's, so nothing is read again and the first held patient is the
        // one to edit.
        f.refresh();
        const PatientPtr edited = f.clinic->patients().first();
        // The held record is changed in place, as a screen's edit would change it.
        edited->name = "Edited Here";
        f.clinic->noteRecordEdited();
        // Even with unchanged bytes, the note makes this refresh build a new record from the
        // server's copy.
        f.refresh();
        QVERIFY(f.clinic->patients().first() != edited);
        QCOMPARE(f.clinic->patients().first()->name, QString("Ravi"));

        // An approval the server does not show: its next queue says what it has.
        f.server.on("POST", "/queue/approve", TestServer::json(QJsonObject{{"status", "success"}}));
        const AppointmentPtr entry = f.clinic->appointments().first();
        // The served queue still says pending. Once the approval resolves, the entry reads pending
        // and is counted as waiting.
        auto approving = f.clinic->approveAppointment(entry->id);
        QCoro::waitFor(std::move(approving));
        QCOMPARE(f.clinic->appointments().first()->status, QString("pending"));
        QCOMPARE(f.clinic->waitingInQueue(), 1);
    }

    // Replies read before a record was changed here, or older than a read already laid in, lay
    // nothing over what is held: a refresh sent before a dispense does not bring the order back.
    void olderRepliesLayNothingOverNewerState()
    {
        ClinicFixture f;
        const QJsonArray queue{Json::appointment("1", "#1", ravi)};
        signInWithQueue(f, "pharmacy", queue);
        f.serveRefresh({ravi, meena}, queue, {Json::order("7", "ORD7", meena)});
        f.refresh();
        // Returns an empty string when order 7 is not held.
        const auto statusOf7 = [&] {
            for (const PrescriptionPtr &rx : f.clinic->prescriptions())
                if (rx->id == "7")
                    return rx->status;
            return QString();
        };
        QCOMPARE(statusOf7(), QString("pending"));

        // These are read and written by the server's handlers as well as by the test, hence
        // atomic.
        std::atomic<int> reads = 0;
        std::atomic<bool> dispensed = false;
        // Each read reflects whether the dispense has reached the server yet. Only the first read
        // is held back.
        f.server.on("GET", "/orders", [&](const TestServer::Request &) {
            QJsonObject order = Json::order("7", "ORD7", meena);
            if (dispensed)
                order["status"] = "dispensed";
            TestServer::Reply reply = Json::ok("orders", QJsonArray{order});
            if (reads++ == 0)
                reply.gate = "first orders";
            return reply;
        });
        // The flag is set as soon as the request arrives, but the reply waits for its gate.
        f.server.on("POST", "/orders/dispense", [&](const TestServer::Request &) {
            dispensed = true;
            TestServer::Reply reply = TestServer::json(QJsonObject{{"status", "success"}});
            reply.gate = "dispense";
            return reply;
        });
        auto before = f.clinic->refreshActiveData();
        // The first orders read went out before the dispense, so its reply still says pending.
        QVERIFY(waitUntil([&] { return reads == 1; }));
        auto dispensing = f.clinic->dispenseOrder("7", "Cash", 300);
        QVERIFY(waitUntil([&] { return dispensed.load(); }));
        // Lets the old pending reply land after the dispense was made.
        f.server.openGate("first orders");
        QCoro::waitFor(std::move(before));
        // The dispense shows here before its reply is let go, and the older read does not lay
        // pending back over it.
        QCOMPARE(statusOf7(), QString("dispensed"));
        f.server.openGate("dispense");
        // The dispense is accepted once its reply arrives, and the status stays dispensed.
        QVERIFY(QCoro::waitFor(std::move(dispensing)).accepted);
        QCOMPARE(statusOf7(), QString("dispensed"));

        // Of two refreshes, the one sent later decides, whichever is answered last.
        const QJsonArray later{Json::appointment("1", "#1", ravi), Json::appointment("2", "#2", meena)};
        std::atomic<int> queueReads = 0;
        f.server.on("GET", "/queue", [&](const TestServer::Request &) {
            // Only the first queue read is gated, and it carries the old one-entry queue.
            if (queueReads++ == 0) {
                TestServer::Reply reply = Json::ok("appointments", queue);
                reply.gate = "first queue";
                return reply;
            }
            return Json::ok("appointments", later);
        });
        auto older = f.clinic->refreshActiveData();
        QVERIFY(waitUntil([&] { return queueReads == 1; }));
        // The later refresh completes first with two entries.
        f.refresh();
        QCOMPARE(ids(f.clinic->appointments()), QStringList({"1", "2"}));
        f.server.openGate("first queue");
        QCoro::waitFor(std::move(older));
        // The older reply lands last but changes nothing, because it was sent before the refresh
        // already laid in.
        QCOMPARE(ids(f.clinic->appointments()), QStringList({"1", "2"}));
    }

    void localPrescriptionLastsUntilTheNextOrdersRead()
    {
        LogCapture log;
        ClinicFixture f;
        const QJsonArray queue{Json::appointment("1", "#1", ravi)};
        const QJsonArray orders{Json::order("7", "ORD7", meena)};
        signInWithQueue(f, "doctor", queue);
        f.serveRefresh({ravi, meena}, queue, orders);
        f.refresh();
        f.server.on("POST", "/consultation/save", TestServer::json(QJsonObject{{"status", "success"}}));
        // The orders read fails from here on, so the write's own refresh cannot replace the
        // orders.
        f.server.on("GET", "/orders", TestServer::Reply{500, "{}"});

        const AppointmentPtr entry = f.clinic->appointments().first();
        QVERIFY(QCoro::waitFor(
            f.clinic->addNewPrescription("", entry, {}, {}, "", entry->patient, {"fever"}, 100)));
        // The write's own refresh could not read the orders: the local one stays first.
        QVERIFY(log.contains("ClinicProvider.refreshActiveData: ApiService.getOrders returned null."));
        // The local prescription and the held order 7 make two.
        QCOMPARE(f.clinic->prescriptions().size(), 2);
        // The local prescription leads, with an id that starts with "ord_".
        QVERIFY(f.clinic->prescriptions().first()->id.startsWith("ord_"));

        // The next successful read replaces the list whole, though it lacks the local one.
        f.serveRefresh({ravi, meena}, queue, orders);
        f.refresh();
        // A successful read replaces the orders whole, so the local prescription goes.
        QCOMPARE(f.clinic->prescriptions().size(), 1);
        QCOMPARE(f.clinic->prescriptions().first()->id, QString("7"));
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(ClinicStateTest)
#include "test_clinic_state.moc"
