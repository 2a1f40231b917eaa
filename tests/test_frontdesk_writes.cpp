// The optimistic front-desk writes: local records and counters, notifications, what goes to
// the server, and how a write the server did not accept is undone.

#include "ClinicTestFixture.h"

#include <QDate>
#include <QRegularExpression>
#include <QtTest>

using namespace std::chrono_literals;

// Registers the reply type with Qt's meta-type system, so the data functions can use it as a QTest
// column and the tests can read it back with QFETCH.
Q_DECLARE_METATYPE(TestServer::Reply)

namespace {

// The last two digits of the current year: 2025 gives "25". The walk-in rows build their expected
// UHIDs from it, such as "TARQ-25-05-101".
const QString year2 = QString::number(QDate::currentDate().year()).mid(2);

// Builds n server patients with ids "1" to "n", names "P1" and onward, and mobiles 9000000000 + i,
// so patient 3 gets "9000000003". A count of zero or less gives an empty array.
QJsonArray patients(int n)
{
    QJsonArray out;
    for (int i = 1; i <= n; ++i)
        out.append(Json::patient(QString::number(i), "P" + QString::number(i), QString::number(9000000000LL + i)));
    return out;
}

// The first n people become queue entries with ids from 100 and tokens from "#1": i = 1 gives id
// "101" and token "#2". The caller must pass at least n people; prepare makes sure of this.
QJsonArray queueOf(const QJsonArray &people, int n)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(Json::appointment(QString::number(100 + i), "#" + QString::number(i + 1), people.at(i).toObject()));
    return out;
}

// What a captive portal or a gateway answers in place of the server: status 200 and a page.
TestServer::Reply htmlPage()
{
    // The status is a success code but the body is not JSON. The rows that use it check that
    // status 200 alone is not taken as the server accepting a write.
    return TestServer::Reply{200, "<!DOCTYPE html><html><body>Sign in to the clinic Wi-Fi</body></html>", "text/html"};
}

// The server's replies that count as refusals, and one that never comes in time.
void failureRows()
{
    // The rows shared by walkInRefused. The "no reply in time" row holds its answer with
    // TestServer::never, and each test that uses such a row shortens the client's timeouts when
    // delayMs is set.
    QTest::addColumn<TestServer::Reply>("reply");
    QTest::newRow("error envelope") << TestServer::json(QJsonObject{{"status", "error"}, {"message", "Duplicate"}});
    QTest::newRow("server error") << TestServer::Reply{500, R"({"status":"error"})"};
    QTest::newRow("no reply in time") << TestServer::Reply{200, R"({"status":"success"})", "application/json", {}, TestServer::never};
    QTest::newRow("html page") << htmlPage();
}

} // namespace

// Each slot builds its own ClinicFixture, with its own server and clinic, so no state is carried
// from one test or data row to the next.
class FrontDeskWritesTest : public QObject
{
    Q_OBJECT

    // Signed in with `held` patients and `queued` queue entries; later refresh reads fail,
    // so what the writes did locally stays to be looked at.
    static void prepare(ClinicFixture &f, const QString &role, int held, int queued, const QJsonArray &orders = {},
                        const QJsonArray &staff = {}, const QJsonObject &user = {})
    {
        // The list is sized for the larger count so that queueOf never reads past its end. The
        // patient list served is only the first `held` of these people, but the queue may name
        // more of them.
        const QJsonArray people = patients(std::max(held, queued));
        // Branch 1, "Main", is the branch the writes are expected to carry: later checks look for
        // branch_id 1 and the clinic name "Main".
        f.serveBranches({Json::branch(1, "Main"), Json::branch(2, "East")});
        QJsonArray listed;
        for (int i = 0; i < held; ++i)
            listed.append(people.at(i));
        // The baseline counters the tests measure against: 500 patients, 20 visits, 4 consulted,
        // 1000 cash and 200 online. The waiting count is served as 0, yet the tests expect
        // waitingInQueue to follow the pending entries held, so one queued entry gives 1.
        f.serveRefresh(listed, queueOf(people, queued), orders,
                       {{"total_patients", 500}, {"todays_visits", 20}, {"waiting_in_queue", 0},
                        {"consulted_today", 4}, {"cash_collection", 1000}, {"online_collection", 200}},
                       staff);
        // A caller-given user replaces the default one for the role. This is how tests sign in a
        // doctor with no id, with a custom name, or with no name.
        QVERIFY(f.signIn(user.isEmpty() ? Json::user(1, role) : user, role));
        // The sign-in's refresh has already read the served data. From here on, refresh reads
        // answer 500, so the refresh that each write starts leaves the local result of that write
        // in place for the checks.
        failRefresh(f);
        // Notification counts start at zero after the sign-in, so each f.notifies() check counts
        // only what the write under test emitted.
        f.resetNotifies();
    }
    static void failRefresh(ClinicFixture &f)
    {
        // Staff, stats, patients, queue and orders are all made to fail.
        // walkInStaysUntilTheServerKnowsTheMobile later calls serveRefresh again, which replaces
        // these failing answers.
        for (const char *path : {"/admin/users", "/stats", "/patients", "/queue", "/orders"})
            f.server.on("GET", path, TestServer::Reply{500, "{}"});
    }

private slots:
    // Each row gives the patients held, the queue length, the UHID expected after the answer, the
    // server's reply, and the token expected from that reply.
    void walkInNumbers_data()
    {
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("queued");
        QTest::addColumn<QString>("uhid");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("token"); // the server's, none until it gives one
        const QJsonObject success{{"status", "success"}};
        // With nothing held, the UHID ends in 101, and with no token in the reply the booking
        // keeps an empty token.
        QTest::newRow("empty") << 0 << 0 << "TARQ-" + year2 + "-05-101" << success << "";
        // Three patients are held, so the next UHID is 100 + 3 + 1 = 104. The token comes from the
        // reply's top-level "token_number".
        QTest::newRow("three") << 3 << 3 << "TARQ-" + year2 + "-05-104"
                               << QJsonObject{{"status", "success"}, {"token_number", "#104"}} << "#104";
        // Eight queued patients join the five listed, giving 8 held, so the UHID ends in 109. Here
        // the token is read from the nested appointment.tokenNumber.
        QTest::newRow("eight in the queue") << 5 << 8 << "TARQ-" + year2 + "-05-109"
                                            << QJsonObject{{"status", "success"}, {"appointment", QJsonObject{{"tokenNumber", "#12"}}}}
                                            << "#12";
        // Past nine bookings no "#1013": the server's number.
        QTest::newRow("57 and 12") << 57 << 12 << "TARQ-" + year2 + "-05-158"
                                   << QJsonObject{{"status", "success"}, {"token_number", 113}} << "113";
    }

    // The walk-in is shown locally at once. Its UHID and token are filled in only from the
    // server's answer.
    void walkInNumbers()
    {
        QFETCH(int, held);
        QFETCH(int, queued);
        QFETCH(QString, uhid);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, token);
        // A fresh fixture for each row, so the counts held in one row do not carry into the next.
        ClinicFixture f;
        // The check on the next line expects the queue's patients to join the patient list, so 57
        // held and 12 queued give 57, and 5 held and 8 queued give 8.
        prepare(f, "reception", held, queued);
        // The queue's patients join the list too.
        QCOMPARE(f.clinic->patients().size(), std::max(held, queued));
        // The gate holds the answer back until openGate is called. This lets the test inspect the
        // local state while the request is still waiting.
        TestServer::Reply answer = TestServer::json(reply);
        answer.gate = "answer";
        f.server.on("POST", "/patients/register", answer);
        // The task is started but not yet awaited. The local patient and appointment must already
        // exist when the call returns, before the server has answered.
        auto registering = f.clinic->registerPatientAndAppointment("Asha", "9876543210", 31, "Female", "", false);
        // Shown at once, with no token: a number made up here may be another patient's.
        QCOMPARE(f.clinic->appointments().first()->patient->name, QString("Asha"));
        QCOMPARE(f.clinic->appointments().first()->tokenNumber, QString());
        // Releases the held reply. waitFor then runs the event loop until the registration
        // finishes.
        f.server.openGate("answer");
        QVERIFY(QCoro::waitFor(std::move(registering)));
        // The new patient is expected at the front of the list, with the UHID made from the
        // patient count. For example, 57 held gives "...-158".
        QCOMPARE(f.clinic->patients().first()->uhid, uhid);
        QCOMPARE(f.clinic->appointments().first()->tokenNumber, token);
        // The notification names the token only when the server gave one: "Asha (Token #104)
        // booked appointment." or, with no token, "Asha booked appointment.".
        QCOMPARE(f.clinic->notifications().first()->message,
                 token.isEmpty() ? QString("Asha booked appointment.") : "Asha (Token " + token + ") booked appointment.");
    }

    // A walk-in the server accepts: the fields kept locally, the counters, the request body, and
    // the notification and pop-up it raises.
    void walkInAccepted()
    {
        ClinicFixture f;
        prepare(f, "reception", 2, 1);
        f.server.on("POST", "/patients/register", TestServer::json(QJsonObject{{"status", "success"}, {"token_number", "#102"}}));
        // -1 means no notify has been seen yet. Only the first changed signal records the queue
        // size, so a value of 2 (the queued entry plus the walk-in) shows that the walk-in was
        // already inserted at the first notify.
        int localNotifies = -1;
        connect(f.clinic.get(), &ClinicProvider::changed, this, [&] {
            if (localNotifies < 0) // the first notify already shows the walk-in
                localNotifies = int(f.clinic->appointments().size());
        });
        QVERIFY(QCoro::waitFor(f.clinic->registerPatientAndAppointment("Asha", "9876543210", 31, "Female", "", true)));
        QCOMPARE(localNotifies, 2);

        const PatientPtr p = f.clinic->patients().first();
        // The local patient id is "p_" followed by exactly 13 digits.
        QVERIFY(QRegularExpression("^p_\\d{13}$").match(p->id).hasMatch());
        QCOMPARE(p->name, QString("Asha"));
        QCOMPARE(p->mobile, QString("9876543210"));
        QCOMPARE(p->age, 31);
        // The address passed was empty, so the check on this line expects the default "Pune, MH"
        // to be filled in, both locally and in the body sent.
        QCOMPARE(p->address, QString("Pune, MH"));
        QCOMPARE(p->totalVisits, 1);
        QCOMPARE(p->duesAmount, 0.0);
        const AppointmentPtr a = f.clinic->appointments().first();
        QVERIFY(a->id.startsWith("app_"));
        // The appointment id uses the patient id's digits: "p_<digits>" goes with "app_<digits>".
        QCOMPARE(a->id.mid(4), p->id.mid(2));
        QCOMPARE(a->patient, p);
        QCOMPARE(a->status, QString("pending"));
        QVERIFY(a->isEmergency);
        // No doctor was chosen, so the appointment is expected to carry the default doctor name.
        QCOMPARE(a->doctorName, QString("Dr. Orvin Taskel"));
        // The counters move with the walk-in: total patients 500 to 501 and today's visits 20 to
        // 21.
        QCOMPARE(f.clinic->totalPatients(), 501);
        QCOMPARE(f.clinic->todaysVisits(), 21);
        QCOMPARE(f.clinic->waitingInQueue(), 2); // the queue's one pending entry + the walk-in

        const auto sent = f.server.last("POST", "/patients/register")->json.toObject();
        QCOMPARE(sent.value("name"), QJsonValue("Asha"));
        QCOMPARE(sent.value("address"), QJsonValue("Pune, MH"));
        QCOMPARE(sent.value("age"), QJsonValue(31));
        // The emergency flag goes out as the number 1, not a JSON boolean.
        QCOMPARE(sent.value("is_emergency"), QJsonValue(1));
        QCOMPARE(sent.value("branch_id"), QJsonValue(1));
        // A walk-in sends no "uhid" and no "register_only". Only registerPatientOnly adds those
        // keys.
        QVERIFY(!sent.contains("uhid"));
        QVERIFY(!sent.contains("register_only"));

        QCOMPARE(f.clinic->notifications().size(), 1);
        const NotificationItemPtr n = f.clinic->notifications().first();
        QCOMPARE(n->type, QString("emergency"));
        QCOMPARE(n->title, QString("🚨 URGENT: Emergency Patient"));
        QCOMPARE(n->message, QString("Asha (Token #102) booked appointment."));
        QCOMPARE(f.clinic->popupNotification(), n);
        // local change, pop-up, refresh
        QCOMPARE(f.notifies(), 3);
        // The queue was read twice: once by the sign-in and once by the refresh after the write.
        QCOMPARE(f.server.count("GET", "/queue"), 2);
    }

    void walkInRefused_data() { failureRows(); }

    // For each failure row, the optimistic walk-in is taken back in full: the lists, the counters
    // and the notifications all return to the state before the write.
    void walkInRefused()
    {
        QFETCH(TestServer::Reply, reply);
        ClinicFixture f;
        prepare(f, "reception", 2, 1);
        // These are snapshots of the shared pointers. QCOMPARE on the lists checks that the same
        // entries are present again after the rollback.
        const auto patientsBefore = f.clinic->patients();
        const auto queueBefore = f.clinic->appointments();
        f.server.on("POST", "/patients/register", reply);
        // Only the delayed row needs shorter timeouts. Without them, this row would wait for the
        // client's full timeout.
        if (reply.delayMs)
            f.shortTimeouts();
        QVERIFY(!QCoro::waitFor(f.clinic->registerPatientAndAppointment("Asha", "9876543210", 31, "Female", "Lane 4", false)));
        QCOMPARE(f.clinic->patients(), patientsBefore);
        QCOMPARE(f.clinic->appointments(), queueBefore);
        QCOMPARE(f.clinic->totalPatients(), 500);
        QCOMPARE(f.clinic->todaysVisits(), 20);
        // The one queued entry counts as waiting. This is the value from before the write, not the
        // served stat of 0.
        QCOMPARE(f.clinic->waitingInQueue(), 1);
        QVERIFY(f.clinic->notifications().isEmpty());
        QVERIFY(!f.clinic->popupNotification());
        QCOMPARE(f.notifies(), 3); // shown, taken back, refreshed
    }

    // A walk-in made locally survives refreshes until the server lists a patient with the same
    // mobile. Only then do the server's records replace it.
    void walkInStaysUntilTheServerKnowsTheMobile()
    {
        ClinicFixture f;
        prepare(f, "reception", 1, 1);
        f.server.on("POST", "/patients/register", TestServer::json(QJsonObject{{"status", "success"}}));
        QVERIFY(QCoro::waitFor(f.clinic->registerPatientAndAppointment("Asha", "9876543210", 31, "Female", "", false)));
        const PatientPtr local = f.clinic->patients().first();
        const AppointmentPtr booking = f.clinic->appointments().first();

        // The server knows only P1, so after the refresh the local patient and booking must be the
        // very same objects.
        const QJsonArray people = patients(1);
        f.serveRefresh(people, queueOf(people, 1));
        f.refresh();
        QCOMPARE(f.clinic->patients().first(), local);
        QCOMPARE(f.clinic->appointments().first(), booking);

        // The server now has her (an older entry of hers counts as well).
        const QJsonObject asha = Json::patient("77", "Asha", "9876543210");
        f.serveRefresh(QJsonArray{people.at(0), asha},
                       QJsonArray{Json::appointment("100", "#1", people.at(0).toObject()),
                                  Json::appointment("55", "#7", asha, "consulted")});
        f.refresh();
        QCOMPARE(f.clinic->patients().size(), 2);
        QVERIFY(!f.clinic->patients().contains(local));
        QVERIFY(!f.clinic->appointments().contains(booking));
    }

    // Each row gives the result of the search by mobile after a register-only write, and the id
    // expected to be picked from it.
    void registerOnly_data()
    {
        QTest::addColumn<QJsonArray>("found");
        QTest::addColumn<QString>("expected"); // the id answered, or empty for none
        const QJsonObject other = Json::patient("40", "Other", "9876543211");
        const QJsonObject exact = Json::patient("41", "Asha", "9876543210");
        // The first result has another mobile, so the patient whose mobile matches exactly, "41",
        // is picked.
        QTest::newRow("exact match after another") << QJsonArray{other, exact} << "41";
        // No result has the registered mobile, so no patient is picked and the write is not
        // counted as accepted.
        QTest::newRow("only other numbers") << QJsonArray{other} << "";
        QTest::newRow("nothing found") << QJsonArray{} << "";
        // The match is patient "1", who is already in the list, so the list and the patient total
        // stay the same.
        QTest::newRow("already held") << QJsonArray{Json::patient("1", "Asha", "9876543210")} << "1";
    }

    // Register-only: a registration with no booking, which finds its patient by searching the
    // mobile afterwards.
    void registerOnly()
    {
        QFETCH(QJsonArray, found);
        QFETCH(QString, expected);
        ClinicFixture f;
        prepare(f, "reception", 2, 0);
        f.server.on("POST", "/patients/register", TestServer::json(QJsonObject{{"status", "success"}}));
        f.server.on("GET", "/patients", Json::ok("patients", found));
        const int heldBefore = int(f.clinic->patients().size());

        const ClinicProvider::Registration registered = QCoro::waitFor(
            f.clinic->registerPatientOnly("Asha", "9876543210", 31, "Female", "", QString("  UH-9 ")));
        const PatientPtr p = registered.patient;
        // Accepted only when the search found the patient. A successful POST on its own is not
        // enough.
        QCOMPARE(registered.write.accepted, !expected.isEmpty());
        const auto sent = f.server.last("POST", "/patients/register")->json.toObject();
        QCOMPARE(sent.value("uhid"), QJsonValue("UH-9"));
        QCOMPARE(sent.value("register_only"), QJsonValue(1));
        QCOMPARE(sent.value("is_emergency"), QJsonValue(0));
        QCOMPARE(sent.value("address"), QJsonValue("Pune, MH"));
        // The search is sent with the mobile as the "search" query.
        QCOMPARE(f.server.last("GET", "/patients")->query.queryItemValue("search"), QString("9876543210"));
        QVERIFY(f.clinic->notifications().isEmpty());
        // The queue count stays at the sign-in's one read, so a register-only write never starts a
        // refresh.
        QCOMPARE(f.server.count("GET", "/queue"), 1); // no refresh

        // When nothing matches, the write leaves no trace: no patient, no list change, and no
        // notify.
        if (expected.isEmpty()) {
            QVERIFY(!p);
            QCOMPARE(f.clinic->patients().size(), heldBefore);
            QCOMPARE(f.notifies(), 0);
            return;
        }
        QVERIFY(p);
        QCOMPARE(p->id, expected);
        QCOMPARE(f.notifies(), 1);
        // Patient "1" is already held, so only a newly found patient adds to the list, puts itself
        // first, and raises the total from 500 to 501.
        const bool wasHeld = expected == "1";
        QCOMPARE(f.clinic->patients().size(), heldBefore + (wasHeld ? 0 : 1));
        QCOMPARE(f.clinic->totalPatients(), 500 + (wasHeld ? 0 : 1));
        if (!wasHeld)
            QCOMPARE(f.clinic->patients().first(), p);
    }

    // A write whose connection drops after the server read it: nothing says whether it was
    // saved, so the clinic records are read back before the user is told. It goes out once.
    void unconfirmedWritesAreCheckedBack()
    {
        using Check = WriteResult::Check;
        // A write path, the path read back to check it, the read-back's answer, the outcome
        // expected, and the call that makes the write.
        struct Case {
            const char *name;
            QString write;            // the write's path
            QString read;             // the read back's path
            TestServer::Reply found;  // what the read back answers
            Check check;
            std::function<WriteResult(ClinicFixture &)> send;
        };
        const QJsonObject asha = Json::patient("77", "Asha", "9876543210");
        const QJsonObject p1 = Json::patient("1", "P1", "9000000001");
        const QJsonObject p2 = Json::patient("2", "P2", "9000000002", 500);
        // Besides the check outcome, a saved register-only must answer patient "77", the one the
        // read-back lists. Any other patient turns the result into a failure that names the
        // problem.
        auto registerOnly = [](ClinicFixture &f) {
            const auto r = QCoro::waitFor(f.clinic->registerPatientOnly("Asha", "9876543210", 31, "Female", "", std::nullopt));
            // Saved: the patient the records hold is the one answered, ready to book.
            if (r.write.accepted && (!r.patient || r.patient->id != "77"))
                return WriteResult::failed("wrong patient");
            return r.write;
        };
        auto walkIn = [](ClinicFixture &f) {
            return QCoro::waitFor(f.clinic->registerPatientAndAppointment("Asha", "9876543210", 31, "Female", "", false));
        };
        // A saved booking must name the token from the queue read back, "#2" for the entry with id
        // "300". That token is not counted locally.
        auto book = [](ClinicFixture &f) {
            const WriteResult r = QCoro::waitFor(f.clinic->bookAppointment("1", false, std::nullopt));
            // Saved: the token named is the one the queue read back gave it.
            if (r.accepted && f.clinic->notifications().first()->message != "Token #2 booked for P1.")
                return WriteResult::failed("token " + f.clinic->notifications().first()->message);
            return r;
        };
        // P2 (patients().at(1), id "2") is set to owe 500 and pays 250. A read-back showing 250
        // owed means the payment was saved; 500 means it was not.
        auto dues = [](ClinicFixture &f) {
            const PatientPtr p = f.clinic->patients().at(1);
            p->duesAmount = 500;
            return QCoro::waitFor(f.clinic->collectDues(p, "Cash", 250));
        };
        auto dispense = [](ClinicFixture &f) { return QCoro::waitFor(f.clinic->dispenseOrder("70", "Cash", 300)); };
        // The patient may have been called: back to waiting only when the queue says not.
        auto call = [](ClinicFixture &f) {
            const WriteResult r = QCoro::waitFor(f.clinic->approveAppointment("100"));
            const QString status = f.clinic->appointments().at(0)->status;
            if (status != (r.check == Check::NotSaved ? "pending" : "approved"))
                return WriteResult::failed("status " + status);
            return r;
        };
        // Prescribes for the first queue entry, id "100". A read-back showing it "consulted"
        // counts as saved.
        auto consult = [](ClinicFixture &f) {
            const AppointmentPtr entry = f.clinic->appointments().at(0);
            const QList<PrescribedMedicine> medicines{{"Belladonna", "30 CH", "4 pills", 7, 20}};
            return QCoro::waitFor(f.clinic->addNewPrescription("", entry, ApiBody{}, medicines, "", entry->patient, {}, 140));
        };
        // Order 70 as it looks once dispensed. The row without this status is the "not saved"
        // case.
        QJsonObject dispensed = Json::order("70", "ORD555001", p1);
        dispensed["status"] = "dispensed";
        const QList<Case> cases{
            {"register, saved", "/patients/register", "/patients", Json::ok("patients", QJsonArray{p1, asha}), Check::Saved, registerOnly},
            {"register, not saved", "/patients/register", "/patients", Json::ok("patients", QJsonArray{p1}), Check::NotSaved, registerOnly},
            {"register, records unreadable", "/patients/register", "/patients", TestServer::Reply{500, "{}"}, Check::Unknown, registerOnly},
            {"walk-in, saved", "/patients/register", "/patients", Json::ok("patients", QJsonArray{asha}), Check::Saved, walkIn},
            {"walk-in, not saved", "/patients/register", "/patients", Json::ok("patients", QJsonArray{}), Check::NotSaved, walkIn},
            {"booking, saved", "/appointments/book", "/queue",
             Json::ok("appointments", QJsonArray{Json::appointment("100", "#1", p1), Json::appointment("300", "#2", p1)}), Check::Saved, book},
            {"booking, not saved", "/appointments/book", "/queue",
             Json::ok("appointments", QJsonArray{Json::appointment("100", "#1", p1)}), Check::NotSaved, book},
            {"dues, saved", "/dues/collect", "/patients", Json::ok("patients", QJsonArray{Json::patient("2", "P2", "9000000002", 250)}),
             Check::Saved, dues},
            {"dues, not saved", "/dues/collect", "/patients", Json::ok("patients", QJsonArray{p2}), Check::NotSaved, dues},
            {"dispense, saved", "/orders/dispense", "/orders", Json::ok("orders", QJsonArray{dispensed}), Check::Saved, dispense},
            {"dispense, not saved", "/orders/dispense", "/orders", Json::ok("orders", QJsonArray{Json::order("70", "ORD555001", p1)}),
             Check::NotSaved, dispense},
            {"prescription, saved", "/consultation/save", "/queue",
             Json::ok("appointments", QJsonArray{Json::appointment("100", "#1", p1, "consulted")}), Check::Saved, consult},
            {"prescription, not saved", "/consultation/save", "/queue",
             Json::ok("appointments", QJsonArray{Json::appointment("100", "#1", p1)}), Check::NotSaved, consult},
            {"cabin call, saved", "/queue/approve", "/queue",
             Json::ok("appointments", QJsonArray{Json::appointment("100", "#1", p1, "approved")}), Check::Saved, call},
            {"cabin call, not saved", "/queue/approve", "/queue", Json::ok("appointments", QJsonArray{Json::appointment("100", "#1", p1)}),
             Check::NotSaved, call},
            {"cabin call, queue unreadable", "/queue/approve", "/queue", TestServer::Reply{500, "{}"}, Check::Unknown, call},
            // The entry is not listed any more: the records cannot tell.
            {"dispense, order not listed", "/orders/dispense", "/orders", Json::ok("orders", QJsonArray{}), Check::Unknown, dispense},
            {"prescription, visit not listed", "/consultation/save", "/queue", Json::ok("appointments", QJsonArray{}),
             Check::Unknown, consult},
        };
        // Each case gets its own fixture and server, so the routes and the checkingWrite count
        // start fresh.
        for (const Case &c : cases) {
            ClinicFixture f;
            // Order 70 for P1 is held so that dispense has an order to send. Without it,
            // dispenseOrder sends nothing (see dispenseWithoutTheOrderSendsNothing).
            prepare(f, "reception", 2, 1, {Json::order("70", "ORD555001", p1)});
            TestServer::Reply dropped = TestServer::json(QJsonObject{{"status", "success"}});
            // The server reads the request and then drops the connection before answering. The
            // client cannot tell whether the write took effect.
            dropped.dropConnection = true;
            f.server.on("POST", c.write, dropped);
            f.server.on("GET", c.read, c.found);
            int checking = 0;
            // checkingWrite must fire exactly once per case, when the read-back starts.
            connect(f.clinic.get(), &ClinicProvider::checkingWrite, this, [&checking] { ++checking; });

            const WriteResult r = c.send(f);
            // Exactly one POST: the uncertain write is checked by reading back, never sent again.
            QVERIFY2(f.server.count("POST", c.write) == 1, qPrintable(QString(c.name) + ": " + r.message));
            QVERIFY2(checking == 1, c.name);
            QVERIFY2(r.unconfirmed(), c.name);
            QVERIFY2(r.check == c.check, c.name);
            // Only a read-back that proves the write was saved counts as accepted. NotSaved and
            // Unknown both come back as not accepted.
            QVERIFY2(r.accepted == (c.check == Check::Saved), c.name);
            // The message the user sees is chosen by the check outcome: one text for saved, one
            // for not saved, and one for when nothing could tell.
            const QString words = c.check == Check::Saved      ? ApiText::checkedSaved
                                  : c.check == Check::NotSaved ? ApiText::checkedNotSaved
                                                               : ApiText::uncheckable;
            QVERIFY2(r.message == words, qPrintable(QString(c.name) + ": " + r.message));
        }
    }

    // A family shares a mobile: the registration's own patient is booked, never the first
    // with the number.
    void registrationPicksItsOwnPatient_data()
    {
        // replied is the "patient" value in the reply, or undefined for none. searches is how many
        // searches by mobile the registration is expected to make.
        QTest::addColumn<QJsonValue>("replied"); // the reply's "patient"
        QTest::addColumn<QJsonArray>("found");   // the search by mobile
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("searches");
        const QJsonObject aarav = Json::patient("42", "Aarav Mehta", "9876543210");
        QJsonObject anaya = Json::patient("43", "Anaya Mehta", "9876543210");
        QJsonObject olderAnaya = Json::patient("12", "Anaya Mehta", "9876543210");
        // Two patients share the name. The newer registeredOn, on "43", is the one expected to be
        // picked.
        olderAnaya["registeredOn"] = "2020-01-01 09:00:00";
        anaya["registeredOn"] = "2025-03-01 09:00:00";
        // A usable patient object in the reply is used directly. No search is made, even though
        // the search would find only the sibling.
        QTest::newRow("the reply's patient") << QJsonValue(anaya) << QJsonArray{aarav} << "43" << 0;
        QTest::newRow("no patient in the reply") << QJsonValue() << QJsonArray{aarav, anaya} << "43" << 1;
        // A bare string is not a patient object, so the code falls back to searching by mobile and
        // picks by name.
        QTest::newRow("unreadable patient in the reply") << QJsonValue("43") << QJsonArray{aarav, anaya} << "43" << 1;
        QTest::newRow("the newest of that name") << QJsonValue() << QJsonArray{aarav, olderAnaya, anaya} << "43" << 1;
        // The search finds only a sibling with another name. Nothing is picked, and the write is
        // not counted as accepted.
        QTest::newRow("only the sibling") << QJsonValue() << QJsonArray{aarav} << "" << 1;
    }

    void registrationPicksItsOwnPatient()
    {
        QFETCH(QJsonValue, replied);
        QFETCH(QJsonArray, found);
        QFETCH(QString, expected);
        QFETCH(int, searches);
        ClinicFixture f;
        prepare(f, "reception", 1, 0);
        // The reply's message names a UHID, but the patient picked is expected to come only from
        // "patient" or from the search.
        QJsonObject reply{{"status", "success"}, {"message", "Patient registered with UHID U-43."}};
        if (!replied.isUndefined())
            reply["patient"] = replied;
        f.server.on("POST", "/patients/register", TestServer::json(reply));
        f.server.on("GET", "/patients", Json::ok("patients", found));
        // Counts the sign-in's reads, so the check below counts only the searches made by this
        // registration.
        const int before = f.server.count("GET", "/patients");
        const auto r = QCoro::waitFor(f.clinic->registerPatientOnly("Anaya Mehta", "9876543210", 6, "Female", "", std::nullopt));
        QCOMPARE(f.server.count("GET", "/patients") - before, searches);
        QCOMPARE(r.patient ? r.patient->id : QString(), expected);
        QCOMPARE(r.write.accepted, !expected.isEmpty());
    }

    // A 422 error envelope with no message: the registration is refused and no search follows.
    void registerOnlyRefused()
    {
        ClinicFixture f;
        prepare(f, "reception", 2, 0);
        f.server.on("POST", "/patients/register", TestServer::json(QJsonObject{{"status", "error"}}, 422));
        const ClinicProvider::Registration refused =
            QCoro::waitFor(f.clinic->registerPatientOnly("Asha", "9876543210", 31, "Female", "x", std::nullopt));
        QVERIFY(!refused.patient);
        QVERIFY(!refused.write.accepted);
        QCOMPARE(refused.write.message, ApiText::refused); // the envelope carried no message
        // Only the sign-in's read. A refused registration does not search for its patient.
        QCOMPARE(f.server.count("GET", "/patients"), 1); // only the sign-in's refresh
        QCOMPARE(f.notifies(), 0);
    }

    // The doctor label on a booking comes from the staff list, looked up by doctor id.
    void bookingLabelsTheDoctor_data()
    {
        QTest::addColumn<QVariant>("doctorId");
        QTest::addColumn<QString>("label");
        // The name already begins with "Dr.", so it is kept as is, without an extra space.
        QTest::newRow("Dr. without a space") << QVariant("5") << "Dr.Rao";
        // A plain name gets the "Dr. " prefix.
        QTest::newRow("plain name") << QVariant("6") << "Dr. Mehta";
        // A doctor with no name, an unknown id, or no doctor at all all fall back to the label
        // "Doctor".
        QTest::newRow("no name") << QVariant("7") << "Doctor";
        QTest::newRow("unknown id") << QVariant("99") << "Doctor";
        QTest::newRow("no doctor") << QVariant() << "Doctor";
    }

    void bookingLabelsTheDoctor()
    {
        QFETCH(QVariant, doctorId);
        QFETCH(QString, label);
        ClinicFixture f;
        const QJsonArray staff{QJsonObject{{"id", 5}, {"name", "Dr.Rao"}, {"role", "doctor"}},
                               QJsonObject{{"id", 6}, {"name", "Mehta"}, {"role", "doctor"}},
                               QJsonObject{{"id", 7}, {"role", "doctor"}}};
        // Twelve held and twelve queued, so the queue's own next token would be "#13". The
        // expected "#107" shows the server's token is used instead.
        prepare(f, "reception", 12, 12, {}, staff);
        // The server's token, not one counted from the queue held here (#113).
        f.server.on("POST", "/appointments/book", TestServer::json(QJsonObject{{"status", "success"}, {"token_number", "#107"}}));
        // A missing doctor id becomes nullopt, and the request is then expected to leave out
        // doctor_id.
        const std::optional<QString> id = doctorId.isValid() ? std::optional<QString>(doctorId.toString()) : std::nullopt;
        QVERIFY(QCoro::waitFor(f.clinic->bookAppointment("3", false, id)));
        const AppointmentPtr a = f.clinic->appointments().first();
        QCOMPARE(a->doctorName, label);
        QCOMPARE(a->tokenNumber, QString("#107"));
        QCOMPARE(a->patient->id, QString("3"));
        QCOMPARE(a->status, QString("pending"));
        // Visits 20 to 21 and waiting 12 to 13. The patient total stays at 500 because patient "3"
        // is already held.
        QCOMPARE(f.clinic->todaysVisits(), 21);
        QCOMPARE(f.clinic->waitingInQueue(), 13);
        QCOMPARE(f.clinic->totalPatients(), 500);
        const auto sent = f.server.last("POST", "/appointments/book")->json.toObject();
        // The string id "3" goes out as the number 3.
        QCOMPARE(sent.value("patient_id"), QJsonValue(3));
        QCOMPARE(sent.value("branch_id"), QJsonValue(1));
        QCOMPARE(sent.contains("doctor_id"), id.has_value());
        QCOMPARE(f.clinic->notifications().first()->title, QString("✅ Appointment Booked"));
        QCOMPARE(f.clinic->notifications().first()->message, QString("Token #107 booked for P3."));
        QCOMPARE(f.notifies(), 3); // pop-up, local change, refresh
    }

    // Emergency booking, a patient that is not held, a refusal, and an HTML page, all in one
    // fixture. Each step measures against the queue reads counted before it.
    void bookingEmergencyAndEdgeCases()
    {
        // Captures log output, so the test can check the lines written by bookAppointment.
        LogCapture log;
        ClinicFixture f;
        prepare(f, "reception", 3, 0);
        f.server.on("POST", "/appointments/book", TestServer::json(QJsonObject{{"status", "success"}}));
        QVERIFY(QCoro::waitFor(f.clinic->bookAppointment("2", true, std::nullopt)));
        // A nullopt doctor shows in the log as doctorId=null.
        QVERIFY(log.contains("ClinicProvider.bookAppointment: patientId=2 isEmergency=true doctorId=null branchId=1"));
        QVERIFY(log.contains("ClinicProvider.bookAppointment: API result = true"));
        QCOMPARE(f.clinic->notifications().first()->title, QString("🚨 Emergency Token Generated"));
        QCOMPARE(f.clinic->notifications().first()->type, QString("emergency"));
        // The reply names no token: none is shown until the queue is read again.
        QCOMPARE(f.clinic->appointments().first()->tokenNumber, QString());
        QCOMPARE(f.clinic->notifications().first()->message, QString("Token booked for P2."));

        // A patient that is not held: sent and refreshed, nothing local.
        const int queueReads = f.server.count("GET", "/queue");
        // An id that is not held locally. An empty but present doctor id is passed here, as
        // opposed to nullopt above.
        QVERIFY(QCoro::waitFor(f.clinic->bookAppointment("p_1718000000000", false, QString())));
        // An id that is not numeric is sent as a string, unlike "3", which went out as a number.
        QCOMPARE(f.server.last("POST", "/appointments/book")->json.toObject().value("patient_id"),
                 QJsonValue("p_1718000000000"));
        QVERIFY(log.contains("ClinicProvider.bookAppointment: Patient not found in local list for id=p_1718000000000"));
        QCOMPARE(f.clinic->appointments().size(), 1);
        QCOMPARE(f.clinic->notifications().size(), 1);
        // A booking for a patient that is not held still starts one refresh, but adds no local
        // entry and no notification.
        QCOMPARE(f.server.count("GET", "/queue"), queueReads + 1);

        // Refused: false with the server's reason, nothing local, no refresh.
        f.server.on("POST", "/appointments/book", TestServer::json(QJsonObject{{"status", "error"}, {"message", "Full"}}));
        const WriteResult refused = QCoro::waitFor(f.clinic->bookAppointment("1", false, std::nullopt));
        // WriteResult tests false when the write was refused. Its message carries the server's
        // reason.
        QVERIFY(!refused);
        QCOMPARE(refused.message, QString("Full"));
        QVERIFY(log.contains("ClinicProvider.bookAppointment: API result = false"));
        QCOMPARE(f.clinic->appointments().size(), 1);
        // The refusal starts no refresh, so the queue read count is unchanged.
        QCOMPARE(f.server.count("GET", "/queue"), queueReads + 1);

        // A portal's page under status 200 is no booking either; whether the server took it is
        // not known, and the queue, read back, cannot say (its reads fail here).
        f.server.on("POST", "/appointments/book", htmlPage());
        const WriteResult page = QCoro::waitFor(f.clinic->bookAppointment("1", false, std::nullopt));
        QVERIFY(!page);
        QVERIFY(page.unconfirmed());
        QCOMPARE(page.check, WriteResult::Check::Unknown);
        QCOMPARE(page.message, ApiText::uncheckable);
        QCOMPARE(f.clinic->appointments().size(), 1);
        QCOMPARE(f.clinic->notifications().size(), 1);
        // The one extra queue read is the read-back for the uncertain HTML page. It fails here,
        // which gives Unknown.
        QCOMPARE(f.server.count("GET", "/queue"), queueReads + 2); // the read back
    }

    // Which doctor_id the cabin call sends, depending on the role and the staff list.
    void cabinCallDoctorId_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QJsonArray>("staff");
        QTest::addColumn<QJsonValue>("sent"); // the doctor_id sent; undefined: nothing sent
        const QJsonArray capitalised{QJsonObject{{"id", 3}, {"role", "reception"}},
                                     QJsonObject{{"id", 8}, {"role", "Doctor"}}};
        // A signed-in doctor sends their own user id, 1.
        QTest::newRow("the signed-in doctor") << "doctor" << capitalised << QJsonValue(1);
        // Reception sends the first staff member whose role is "doctor" in any letter case: here
        // id 8, with the role "Doctor".
        QTest::newRow("reception: first doctor, any case") << "reception" << capitalised << QJsonValue(8);
        // With no doctor on the staff, reception falls back to the signed-in user's id, 1.
        QTest::newRow("reception: no doctor") << "reception" << QJsonArray{QJsonObject{{"id", 3}, {"role", "admin"}}}
                                              << QJsonValue(1);
    }

    void cabinCallDoctorId()
    {
        QFETCH(QString, role);
        QFETCH(QJsonArray, staff);
        QFETCH(QJsonValue, sent);
        ClinicFixture f;
        QJsonObject user = Json::user(1, role);
        prepare(f, role, 2, 2, {}, staff, user);
        f.server.on("POST", "/queue/approve", TestServer::json(QJsonObject{{"status", "success"}}));
        const auto reply = QCoro::waitFor(f.clinic->approveAppointment("101"));
        QVERIFY(reply);
        const auto body = f.server.last("POST", "/queue/approve")->json.toObject();
        // The string "101" goes out as the number 101.
        QCOMPARE(body.value("appointment_id"), QJsonValue(101));
        QCOMPARE(body.value("doctor_id"), sent);
    }

    // A doctor user with no id: the call is refused before any request is sent, and the queue
    // entry is not marked.
    void doctorWithoutIdCannotCall()
    {
        ClinicFixture f;
        QJsonObject user = Json::user(1, "doctor");
        user.remove("id");
        prepare(f, "doctor", 2, 2, {}, {}, user);
        QVERIFY(!QCoro::waitFor(f.clinic->approveAppointment("101")));
        QCOMPARE(f.server.count("POST", "/queue/approve"), 0);
        QCOMPARE(f.clinic->appointments().at(1)->status, QString("pending"));
    }

    // Each row gives the appointment id, the server's reply, and whether the call should count as
    // accepted.
    void cabinCall_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<TestServer::Reply>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << "101" << TestServer::json(QJsonObject{{"status", "success"}}) << true;
        // A 200 answer with plain text "OK" is taken as success, unlike an HTML page.
        QTest::newRow("accepted without json") << "101" << TestServer::Reply{200, "OK", "text/plain"} << true;
        QTest::newRow("refused") << "101" << TestServer::json(QJsonObject{{"status", "error"}, {"message", "No"}}) << false;
        QTest::newRow("server error") << "101" << TestServer::Reply{500, "{}"} << false;
        QTest::newRow("html page") << "101" << htmlPage() << false;
        // The server accepts an id that the local queue lacks. The call succeeds, but nothing
        // local is marked.
        QTest::newRow("not in the queue") << "999" << TestServer::json(QJsonObject{{"status", "success"}}) << true;
    }

    void cabinCall()
    {
        QFETCH(QString, id);
        QFETCH(TestServer::Reply, reply);
        QFETCH(bool, accepted);
        ClinicFixture f;
        prepare(f, "reception", 3, 3);
        QCOMPARE(f.clinic->waitingInQueue(), 3);
        f.server.on("POST", "/queue/approve", reply);
        const auto answer = QCoro::waitFor(f.clinic->approveAppointment(id));
        QCOMPARE(f.server.last("POST", "/queue/approve")->json.toObject().value("appointment_id"), QJsonValue(id.toInt()));
        // queueOf gives the second entry id 101 and token #2, so this is the one a call to "101"
        // marks.
        const AppointmentPtr second = f.clinic->appointments().at(1); // token #2, id 101
        const bool held = id == "101";
        // A page in place of the answer: the patient may have been called, and the queue read
        // back (it fails here) cannot tell, so the mark stays until the server's queue says.
        const bool unknown = answer.check == WriteResult::Check::Unknown;
        // Of all the rows, only the HTML page leaves the outcome Unknown. The refusal and the 500
        // are known to have failed.
        QCOMPARE(unknown, QTest::currentDataTag() == QByteArray("html page"));
        // The mark stays when the call was accepted, or when nothing could tell whether it was. It
        // applies only to an entry that is held.
        const bool marked = held && (accepted || unknown);
        QCOMPARE(second->status, QString(marked ? "approved" : "pending"));
        // Nothing else changes in place of an id the queue lacks.
        QCOMPARE(f.clinic->appointments().at(0)->status, QString("pending"));
        // Marking one entry "approved" drops the waiting count from 3 to 2.
        QCOMPARE(f.clinic->waitingInQueue(), marked ? 2 : 3);
        if (held && accepted) {
            QCOMPARE(f.clinic->notifications().size(), 1);
            QCOMPARE(f.clinic->notifications().first()->type, QString("consultation"));
            QCOMPARE(f.clinic->notifications().first()->title, QString("🚨 Cabin Alert Dispatched"));
            QCOMPARE(f.clinic->notifications().first()->message, QString("Next turn alert sent to P2 (#2) on WhatsApp!"));
        } else {
            QVERIFY(f.clinic->notifications().isEmpty());
        }
        QCOMPARE(answer.accepted, accepted);
        // Held: marked, then the pop-up or the mark taken back (kept when nothing could tell),
        // then the refresh. Not held: the refresh.
        QCOMPARE(f.notifies(), held ? (unknown ? 2 : 3) : 1);
    }

    // An accepted call on an empty queue changes nothing locally and raises no alert.
    void cabinCallOnAnEmptyQueue()
    {
        ClinicFixture f;
        prepare(f, "reception", 2, 0);
        f.server.on("POST", "/queue/approve", TestServer::json(QJsonObject{{"status", "success"}}));
        const auto answer = QCoro::waitFor(f.clinic->approveAppointment("101"));
        QVERIFY(answer);
        QCOMPARE(f.server.last("POST", "/queue/approve")->json.toObject().value("appointment_id"), QJsonValue(101));
        QVERIFY(f.clinic->appointments().isEmpty());
        QVERIFY(f.clinic->notifications().isEmpty());
        QCOMPARE(f.clinic->waitingInQueue(), 0);
    }

    // A saved prescription takes the doctor's name and degree from the signed-in user, and its
    // number from the server.
    void prescriptionSaved()
    {
        ClinicFixture f;
        QJsonObject user = Json::user(1, "doctor");
        // These become the prescription's doctorName and doctorDegree.
        user["name"] = "Dr. Vaid";
        user["qualification"] = "M.D. (Hom)";
        prepare(f, "doctor", 3, 3, {}, {}, user);
        f.server.on("POST", "/consultation/save",
                    TestServer::json(QJsonObject{{"status", "success"}, {"prescription", QJsonObject{{"prescription_number", "RX-10077"}}}}));
        const AppointmentPtr entry = f.clinic->appointments().at(0);
        const PatientPtr patient = entry->patient;
        const ApiBody caseRecord{{"chief_complaint", "Headache"}, {"remedy", "Bell 30"}};
        const QList<PrescribedMedicine> medicines{{"Belladonna", "30 CH", "4 pills", 7, 20}};
        const bool saved = QCoro::waitFor(f.clinic->addNewPrescription("No coffee", entry, caseRecord, medicines, "Twice daily",
                                                                        patient, {"headache", "fever"}, 140))
                               .accepted;
        QVERIFY(saved);
        const PrescriptionPtr rx = f.clinic->prescriptions().first();
        QVERIFY(rx->id.startsWith("ord_"));
        // The number the server gave it, never one made up here.
        QCOMPARE(rx->prescriptionNumber, QString("RX-10077"));
        QCOMPARE(rx->doctorName, QString("Dr. Vaid"));
        QCOMPARE(rx->doctorDegree, std::optional<QString>("M.D. (Hom)"));
        // Only the prefix is checked here, not the whole registration text.
        QVERIFY(rx->doctorRegNo->startsWith("Reg No: H-99999"));
        QCOMPARE(rx->clinicName, std::optional<QString>("Main"));
        QCOMPARE(rx->status, QString("pending"));
        QCOMPARE(rx->totalAmount, 140.0);
        QCOMPARE(rx->patient, patient);
        // The symptoms are merged into the proforma next to the case record's fields.
        QCOMPARE(rx->proforma->value("symptoms"), QJsonValue(QJsonArray{"headache", "fever"}));
        QCOMPARE(rx->proforma->value("chief_complaint"), QJsonValue("Headache"));
        QCOMPARE(entry->status, QString("consulted"));
        // The visit counts as consulted: consulted 4 to 5, waiting 3 to 2.
        QCOMPARE(f.clinic->consultedToday(), 5);
        QCOMPARE(f.clinic->waitingInQueue(), 2);

        const auto req = f.server.last("POST", "/consultation/save");
        const QJsonObject body = req->json.toObject();
        // Here the appointment id goes out as the string "100", not as a number as in the cabin
        // call.
        QCOMPARE(body.value("appointment_id"), QJsonValue("100"));
        QCOMPARE(body.value("symptoms"), QJsonValue(QJsonArray{"headache", "fever"}));
        QCOMPARE(body.value("remedy"), QJsonValue("Bell 30"));
        // The case record follows the fixed keys in its own order, symptoms last.
        QVERIFY(req->body.indexOf("\"chief_complaint\"") < req->body.indexOf("\"remedy\""));
        QVERIFY(req->body.indexOf("\"remedy\"") < req->body.indexOf("\"symptoms\""));

        const NotificationItemPtr n = f.clinic->notifications().first();
        QCOMPARE(n->type, QString("prescription"));
        QCOMPARE(n->title, QString("💊 New Prescription Alert"));
        QCOMPARE(n->message, QString("Rx #RX-10077 ready for P1"));
        QCOMPARE(f.clinic->popupNotification(), n);
        QCOMPARE(f.notifies(), 3); // local change, pop-up, refresh
    }

    // A doctor user with no name gets the default name and "B.H.M.S.". An appointment that is not
    // in the queue changes no queue entry, yet it still counts as a consultation.
    void prescriptionDefaultsAndForeignAppointment()
    {
        ClinicFixture f;
        QJsonObject user = Json::user(1, "doctor");
        user.remove("name");
        prepare(f, "doctor", 2, 2, {}, {}, user);
        // An empty body with status 200 is accepted as saved.
        f.server.on("POST", "/consultation/save", TestServer::Reply{200, "", "application/json"});
        auto foreign = std::make_shared<Appointment>();
        foreign->id = "new_app";
        foreign->patient = f.clinic->patients().first();
        QVERIFY(QCoro::waitFor(f.clinic->addNewPrescription("", foreign, {}, {}, "", foreign->patient, {}, 0)));
        const PrescriptionPtr rx = f.clinic->prescriptions().first();
        QCOMPARE(rx->doctorName, QString("Dr. Orvin Taskel"));
        QCOMPARE(rx->doctorDegree, std::optional<QString>("B.H.M.S."));
        for (const auto &a : f.clinic->appointments())
            QCOMPARE(a->status, QString("pending"));
        // consultedToday still rises from 4 to 5, even though no held entry changed.
        QCOMPARE(f.clinic->consultedToday(), 5);
        QCOMPARE(f.server.last("POST", "/consultation/save")->json.toObject().value("appointment_id"), QJsonValue("new_app"));
        // The reply names no number: the alert names none.
        QCOMPARE(f.clinic->notifications().first()->message, QString("Rx ready for P1"));
    }

    // The failure replies a prescription is checked against.
    void prescriptionNotSaved_data()
    {
        QTest::addColumn<TestServer::Reply>("reply");
        QTest::newRow("refused") << TestServer::json(QJsonObject{{"status", "error"}, {"message", "Invalid"}}, 422);
        QTest::newRow("server error") << TestServer::Reply{500, R"({"status":"error"})"};
        QTest::newRow("no reply in time") << TestServer::Reply{200, R"({"status":"success"})", "application/json", {}, TestServer::never};
        QTest::newRow("html page") << htmlPage();
    }

    // The local prescription, status and counters added before the answer are all taken back when
    // the save fails.
    void prescriptionNotSaved()
    {
        QFETCH(TestServer::Reply, reply);
        ClinicFixture f;
        prepare(f, "doctor", 3, 3);
        f.server.on("POST", "/consultation/save", reply);
        if (reply.delayMs)
            f.shortTimeouts();
        const AppointmentPtr entry = f.clinic->appointments().at(0);
        const auto before = f.clinic->prescriptions();
        const bool saved = QCoro::waitFor(
            f.clinic->addNewPrescription("", entry, {}, {}, "", entry->patient, {"fever"}, 100)).accepted;
        QVERIFY(!saved);
        QCOMPARE(f.clinic->prescriptions(), before);
        QCOMPARE(entry->status, QString("pending"));
        QCOMPARE(f.clinic->consultedToday(), 4);
        QCOMPARE(f.clinic->waitingInQueue(), 3);
        QVERIFY(f.clinic->notifications().isEmpty());
        QCOMPARE(f.notifies(), 3); // local change, taken back, refresh
    }

    // days is the expected days_dispensed. title is the expected notification title, or empty for
    // a dispense that is not counted.
    void dispense_data()
    {
        QTest::addColumn<QJsonArray>("medicines");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<TestServer::Reply>("reply");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("title"); // empty: refused
        // Three medicines give 10 days dispensed, the largest of 5, 10 and 7. With no medicines,
        // the next row expects 15.
        const QJsonArray three{Json::medicine("A", 5), Json::medicine("B", 10), Json::medicine("C", 7)};
        QTest::newRow("cash, whatsapp sent")
            << three << "Cash" << TestServer::json(QJsonObject{{"status", "success"}, {"whatsapp_sent", true}}) << 10
            << "📦 Dispensed & WhatsApp Sent";
        QTest::newRow("no medicines, no whatsapp")
            << QJsonArray{} << "UPI / QR" << TestServer::json(QJsonObject{{"status", "success"}}) << 15 << "📦 Order Dispensed";
        // The mode is compared with "Cash" exactly, so lower-case "cash" is counted as an online
        // payment.
        QTest::newRow("lower-case cash is online")
            << three << "cash" << TestServer::json(QJsonObject{{"success", true}}) << 10 << "📦 Order Dispensed";
        // A 201 with an empty body counts as success and gets the WhatsApp title.
        QTest::newRow("accepted without json") << three << "Card" << TestServer::Reply{201, "", ""} << 10
                                               << "📦 Dispensed & WhatsApp Sent";
        QTest::newRow("refused") << three << "Cash" << TestServer::json(QJsonObject{{"status", "error"}}) << 10 << "";
        QTest::newRow("server error") << three << "Cash" << TestServer::Reply{500, "{}"} << 10 << "";
        QTest::newRow("html page") << three << "Cash" << htmlPage() << 10 << "";
        // Leading whitespace before an HTML body does not make it pass for JSON.
        QTest::newRow("html page under json")
            << three << "UPI / QR" << TestServer::Reply{200, "\n  <html><body>502</body></html>"} << 10 << "";
        QTest::newRow("no reply in time")
            << three << "Cash" << TestServer::Reply{200, R"({"status":"success"})", "application/json", {}, TestServer::never} << 10 << "";
    }

    // The body sent, and then either no local change, or the status, the collections and the
    // notification for a dispense that was counted.
    void dispense()
    {
        QFETCH(QJsonArray, medicines);
        QFETCH(QString, mode);
        QFETCH(TestServer::Reply, reply);
        QFETCH(int, days);
        QFETCH(QString, title);
        const QJsonObject buyer = Json::patient("9", "Nila", "9000000009");
        ClinicFixture f;
        // Order 70 for Nila is charged 300, and the dispense pays 250 of it.
        prepare(f, "pharmacy", 1, 0, {Json::order("70", "ORD555001", buyer, medicines, 300)});
        f.server.on("POST", "/orders/dispense", reply);
        if (reply.delayMs)
            f.shortTimeouts(); // 15 s -> 750 ms
        const PrescriptionPtr rx = f.clinic->prescriptions().first();
        const auto answer = QCoro::waitFor(f.clinic->dispenseOrder("70", mode, 250));
        const auto body = f.server.last("POST", "/orders/dispense")->json.toObject();
        // The string "70" goes out as the number 70 under "prescription_id".
        QCOMPARE(body.value("prescription_id"), QJsonValue(70));
        QCOMPARE(body.value("payment_mode"), QJsonValue(mode));
        QCOMPARE(body.value("amount_paid").toDouble(), 250.0);
        QCOMPARE(body.value("amount_charged").toDouble(), 300.0);
        QCOMPARE(body.value("days_dispensed"), QJsonValue(days));
        const bool cash = mode == "Cash";
        // Unlike the other writes, dispense changes nothing before the answer. A failure shows
        // only "taken back" and the refresh, which is 2 notifies.
        if (title.isEmpty()) {
            QCOMPARE(rx->status, QString("pending"));
            QCOMPARE(f.clinic->cashCollection(), 1000.0);
            QCOMPARE(f.clinic->onlineCollection(), 200.0);
            QVERIFY(f.clinic->notifications().isEmpty());
            QCOMPARE(f.notifies(), 2); // nothing before the answer; taken back, refresh
            return;
        }
        QVERIFY(answer);
        QCOMPARE(rx->status, QString("dispensed"));
        // Cash adds the 250 paid to cash (1000 to 1250). Any other mode adds it to online (200 to
        // 450).
        QCOMPARE(f.clinic->cashCollection(), cash ? 1250.0 : 1000.0);
        QCOMPARE(f.clinic->onlineCollection(), cash ? 200.0 : 450.0);
        const NotificationItemPtr n = f.clinic->notifications().first();
        QCOMPARE(n->type, QString("payment"));
        QCOMPARE(n->title, title);
        QCOMPARE(n->message, answer.whatsAppSent() ? QString("Order #ORD555001 dispensed for Nila. WhatsApp receipt dispatched!")
                                                   : QString("Order #ORD555001 dispensed for Nila."));
        // whatsAppSent() is expected to agree with the title chosen for the row.
        QCOMPARE(answer.whatsAppSent(), title == "📦 Dispensed & WhatsApp Sent");
        QCOMPARE(f.notifies(), 3); // pop-up, notify, refresh
    }

    // When the order is not held, dispense fails at once and sends no request.
    void dispenseWithoutTheOrderSendsNothing()
    {
        ClinicFixture f;
        prepare(f, "pharmacy", 1, 0);
        QVERIFY(!QCoro::waitFor(f.clinic->dispenseOrder("70", "Cash", 10)));
        QCOMPARE(f.server.count("POST", "/orders/dispense"), 0);
        QCOMPARE(f.clinic->cashCollection(), 1000.0);
    }

    // owed is set on P2 before the call. left is what P2 owes after it. title is empty when the
    // payment is not counted.
    void collectDues_data()
    {
        QTest::addColumn<double>("owed");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<TestServer::Reply>("reply");
        QTest::addColumn<double>("left");
        QTest::addColumn<QString>("title");
        // Paying 800 on 500 owed leaves 0, not a negative amount owed.
        QTest::newRow("more than owed") << 500.0 << 800.0 << "Cash"
                                        << TestServer::json(QJsonObject{{"status", "success"}, {"whatsapp_sent", true}})
                                        << 0.0 << "💳 Dues Receipt & WhatsApp Sent";
        QTest::newRow("part, by card") << 500.0 << 250.0 << "Card" << TestServer::json(QJsonObject{{"status", "success"}})
                                       << 250.0 << "💵 Dues Collected";
        QTest::newRow("refused") << 500.0 << 250.0 << "Cash" << TestServer::json(QJsonObject{{"status", "error"}}) << 500.0
                                 << "";
        // A 503 with an empty body is a failure, and the 500 owed stays.
        QTest::newRow("no reply") << 500.0 << 250.0 << "Cash" << TestServer::Reply{503, ""} << 500.0 << "";
        QTest::newRow("html page") << 500.0 << 250.0 << "UPI / QR" << htmlPage() << 500.0 << "";
    }

    // Collecting dues: the body sent, the amount left owing, the collections counted by mode, and
    // the notification text.
    void collectDues()
    {
        QFETCH(double, owed);
        QFETCH(double, amount);
        QFETCH(QString, mode);
        QFETCH(TestServer::Reply, reply);
        QFETCH(double, left);
        QFETCH(QString, title);
        ClinicFixture f;
        prepare(f, "reception", 2, 0);
        const PatientPtr p = f.clinic->patients().at(1);
        // The amount owed is set on the shared patient object that collectDues receives.
        p->duesAmount = owed;
        f.server.on("POST", "/dues/collect", reply);
        // The result is not checked here. The effects are checked through the patient, the
        // counters and the notifications.
        QCoro::waitFor(f.clinic->collectDues(p, mode, amount));
        const auto body = f.server.last("POST", "/dues/collect")->json.toObject();
        QCOMPARE(body.value("patient_id"), QJsonValue(2));
        QCOMPARE(body.value("amount").toDouble(), amount);
        QCOMPARE(body.value("branch_id"), QJsonValue(1));
        QCOMPARE(p->duesAmount, left);
        const bool counted = !title.isEmpty();
        // A counted payment adds the amount to cash for "Cash" and to online for any other mode. A
        // failed payment adds nothing.
        QCOMPARE(f.clinic->cashCollection(), 1000.0 + (counted && mode == "Cash" ? amount : 0));
        QCOMPARE(f.clinic->onlineCollection(), 200.0 + (counted && mode != "Cash" ? amount : 0));
        QCOMPARE(f.notifies(), 3); // local change, pop-up or taken back, refresh
        if (!counted) {
            QVERIFY(f.clinic->notifications().isEmpty());
            return;
        }
        const NotificationItemPtr n = f.clinic->notifications().first();
        QCOMPARE(n->title, title);
        const bool sent = title == "💳 Dues Receipt & WhatsApp Sent";
        // The amount is shown with one decimal: 800 gives "₹800.0 payment collected from P2.". The
        // WhatsApp sentence is added only with the WhatsApp title.
        QCOMPARE(n->message, "₹" + QString(amount == 800 ? "800.0" : "250.0") + " payment collected from P2."
                                 + (sent ? " Digital WhatsApp receipt dispatched!" : ""));
    }
};

// Creates the application object and runs every private slot in order, each data function's rows
// included.
QTEST_MAIN(FrontDeskWritesTest)
#include "test_frontdesk_writes.moc"
