// The main road through the real ApiService against the demo server: reception
// registers and books, the doctor calls the patient in and saves the consultation, the
// pharmacy dispenses, and the day's statistics and closing follow; and a session saved by
// the app survives a restart of a demo server that keeps a state file.
#include "ClinicTestFixture.h"
#include "DevServerProcess.h"
#include "models/Appointment.h"
#include "models/Branch.h"
#include "models/ClinicStats.h"
#include "models/DailyClosing.h"
#include "models/Patient.h"
#include "models/Prescription.h"
#include "services/ApiService.h"
#include "services/CredentialStore.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// End-to-end test case that drives the static ApiService, and ClinicProvider built on it, against
// DevServer child processes over real HTTP. ApiService keeps one global session, base URL and
// credential store, so initTestCase points them at the shared server_ and store_, and every test
// that needs a role begins with signInAs, which drops the previous session first. Qt Test runs the
// private slots in declaration order. The duesCollection test needs a seeded patient owing at
// least 100. The restart test moves ApiService onto its own stateful server and a scope guard
// moves it back.
class DevServerE2ETest : public QObject {
    Q_OBJECT

private:
    // Shared devserver, started once in initTestCase; its base URL is what ApiService returns to
    // after the restart test.
    DevServer server_;
    // Credential store ApiService writes tokens into; it dies with the test object, which is why
    // cleanupTestCase unhooks it.
    MemoryCredentialStore store_;

    void signInAs(const QString &role)
    {
        ApiService::clearSession();
        const auto reply = QCoro::waitFor(ApiService::login(role + "@sorvane.test", "demo-" + role));
        QVERIFY(reply);
        QCOMPARE(reply->value("status").toString(), QStringLiteral("success"));
        QCOMPARE(reply->value("user").toObject().value("role").toString(), role);
        QVERIFY(ApiService::token().has_value());
        QVERIFY(ApiService::cookie().value_or(QString()).startsWith("halvenor_session="));
    }

    ClinicStats stats()
    {
        // Fetches branch "1" afresh on each call; on a failed request it returns a default
        // ClinicStats, so callers' value_or comparisons fail rather than crash.
        const auto s = QCoro::waitFor(ApiService::getStats("1"));
        return s.value_or(ClinicStats());
    }
    // A figure the client does not read, as the devserver sends it.
    int pendingOrders()
    {
        const ApiReply reply = QCoro::waitFor(ApiService::get("/stats?branch_id=1"));
        // Read through the raw reply because ClinicStats has no such field; a missing object or
        // key at any level yields 0.
        return ApiService::jsonObject(reply).value_or(QJsonObject()).value("stats").toObject().value("pending_orders").toInt();
    }

private slots:
    void initTestCase()
    {
        // Installed before any login so the session ApiService saves goes into store_.
        ApiService::setCredentialStore(&store_);
        QVERIFY2(server_.start(), "the devserver did not start");
        ApiService::setBaseUrl(server_.base);
    }

    void cleanupTestCase()
    {
        ApiService::clearSession();
        // Drops idle connections to the server before it is asked to stop.
        ApiService::network()->clearConnectionCache();
        QVERIFY2(server_.stop(), "the devserver did not end cleanly");
        ApiService::setCredentialStore(nullptr);
    }

    void sessionIsRefusedWithoutCredentials()
    {
        // With no session, verifySession is false and getBranches yields an empty optional rather
        // than data.
        ApiService::clearSession();
        QVERIFY(!QCoro::waitFor(ApiService::verifySession()));
        QVERIFY(!QCoro::waitFor(ApiService::getBranches()).has_value());
        const auto wrong = QCoro::waitFor(ApiService::login("doctor@sorvane.test", "not-the-password"));
        // A wrong password still returns a reply; the failure is in its status and message, and no
        // token is kept.
        QVERIFY(wrong);
        QCOMPARE(wrong->value("status").toString(), QStringLiteral("error"));
        QVERIFY(!wrong->value("message").toString().isEmpty());
        QVERIFY(!ApiService::token().has_value());
        signInAs("doctor");
        QVERIFY(QCoro::waitFor(ApiService::verifySession()));
        const auto branches = QCoro::waitFor(ApiService::getBranches());
        QVERIFY(branches);
        // The seeded server has two branches, and the first comes back as Fernwick Clinic.
        QCOMPARE(branches->size(), 2);
        QCOMPARE(branches->first()->name, QStringLiteral("Fernwick Clinic"));
    }

    void mainRoad()
    {
        // Reception: register, find, book.
        signInAs("reception");
        const ClinicStats before = stats();
        // Taken before the consultation adds an order, so after dispensing it the count must equal
        // this again.
        const int pendingBefore = pendingOrders();
        // All four figures must be present, or the "before + 1" checks below would compare against
        // the value_or fallback.
        QVERIFY(before.todaysVisits && before.waitingInQueue && before.consultedToday && before.cashCollection);
        const auto registered = QCoro::waitFor(ApiService::registerPatient("Farah Qureshi", "9000012345", 41, "Female",
                                                                           "7, Sector 40, Gurugram", false, "1", std::nullopt, true));
        QVERIFY(registered);
        QCOMPARE(registered.reply.value("status").toString(), QStringLiteral("success"));
        // Exactly one hit is expected, so this mobile number must match no other patient on the
        // server.
        const auto found = QCoro::waitFor(ApiService::getPatients("9000012345"));
        QVERIFY(found);
        QCOMPARE(found->size(), 1);
        const PatientPtr patient = found->first();
        QVERIFY(!patient->uhid.isEmpty());
        const auto booked = QCoro::waitFor(ApiService::bookAppointment(patient->id, "1", false));
        QVERIFY(booked);
        QCOMPARE(booked.reply.value("status").toString(), QStringLiteral("success"));
        // Booking raises both counters by one, e.g. 3 visits and 2 waiting become 4 and 3.
        QCOMPARE(stats().todaysVisits.value_or(-1), before.todaysVisits.value_or(0) + 1);
        QCOMPARE(stats().waitingInQueue.value_or(-1), before.waitingInQueue.value_or(0) + 1);

        // Doctor: the token waits in the queue; call the patient in and prescribe.
        signInAs("doctor");
        auto queue = QCoro::waitFor(ApiService::getQueue("1"));
        QVERIFY(queue);
        AppointmentPtr visit;
        // The patient id from the search is the link between reception's record and the doctor's
        // queue entry.
        for (const AppointmentPtr &a : queue->records)
            if (a->patient->id == patient->id)
                visit = a;
        QVERIFY(visit);
        QCOMPARE(visit->status, QStringLiteral("pending"));
        // The queue must show the same token number the booking reply handed out.
        QCOMPARE(visit->tokenNumber, booked.reply.value("token_number").toString());

        const auto approved = QCoro::waitFor(ApiService::approveAppointment(visit->id, "2"));
        QVERIFY(approved);
        QCOMPARE(approved.reply.value("status").toString(), QStringLiteral("success"));
        // The queue is fetched again because the earlier records are not updated by approval.
        queue = QCoro::waitFor(ApiService::getQueue("1"));
        QVERIFY(queue);
        for (const AppointmentPtr &a : queue->records)
            if (a->id == visit->id)
                QCOMPARE(a->status, QStringLiteral("approved"));

        // The fourth field is what the pharmacy reads back as days: arnica's 10 must return as
        // medicines.at(1).days, so the medicine order is kept.
        PrescribedMedicine bryonia{"Bryonia Alba 30 CH", "30 CH", "4 pills thrice daily", 7, 20.0};
        PrescribedMedicine arnica{"Arnica Montana", "200 CH", "2 drops", 10, 15.5};
        // The symptoms array must come back unchanged in the pharmacy order's symptoms list.
        const ApiBody caseRecord{{"diagnosis", "Acute cough"}, {"unit", "Unit 1"}, {"symptoms", QJsonArray{"Cough", "Fever"}}};
        // The total 295.0 is passed in here, not summed from the medicines; the pharmacy order
        // must carry it as is.
        QVERIFY(QCoro::waitFor(ApiService::saveConsultation(visit->id, "Rest", "Warm water", {bryonia, arnica}, caseRecord, 295.0)));
        QCOMPARE(stats().consultedToday.value_or(-1), before.consultedToday.value_or(0) + 1);

        // Pharmacy: the pending order is there; dispense it for cash.
        signInAs("pharmacy");
        auto orders = QCoro::waitFor(ApiService::getOrders("1"));
        QVERIFY(orders);
        PrescriptionPtr order;
        for (const PrescriptionPtr &o : orders->records)
            if (o->patient->id == patient->id)
                order = o;
        QVERIFY(order);
        QVERIFY(order->isPending());
        QCOMPARE(order->totalAmount, 295.0);
        QCOMPARE(order->medicines.size(), 2);
        QCOMPARE(order->medicines.at(1).days, 10);
        QCOMPARE(order->symptoms, (QStringList{"Cough", "Fever"}));
        // The name of the seeded doctor account that signInAs("doctor") used.
        QCOMPARE(order->doctorName, QStringLiteral("Dr. Orvin Taskel"));

        const auto dispensed = QCoro::waitFor(ApiService::dispenseOrder(order->id, "Cash", 295.0, 295.0, 10));
        QVERIFY(dispensed);
        QCOMPARE(dispensed.reply.value("status").toString(), QStringLiteral("success"));
        const ClinicStats after = stats();
        // Cash collection grows by the amount paid, e.g. 1000 becomes 1295.
        QCOMPARE(after.cashCollection.value_or(-1), before.cashCollection.value_or(0) + 295.0);
        QCOMPARE(pendingOrders(), pendingBefore);
        orders = QCoro::waitFor(ApiService::getOrders("1"));
        QVERIFY(orders);
        for (const PrescriptionPtr &o : orders->records)
            if (o->id == order->id)
                QCOMPARE(o->status, QStringLiteral("dispensed"));

        // The visit shows in the history and in today's closing.
        const auto history = QCoro::waitFor(ApiService::getPatientHistory(patient->id));
        QVERIFY(history);
        QCOMPARE(history->size(), 1);
        QCOMPARE(history->first().notes, std::optional<QString>("Rest"));
        // The closing is asked for today's date, formatted yyyy-MM-dd.
        const auto closing = QCoro::waitFor(ApiService::getDailyClosing("1", QDate::currentDate().toString("yyyy-MM-dd")));
        QVERIFY(closing);
        bool listed = false;
        for (const ClosingDispensing &d : closing->dispensings)
            listed = listed || d.rxNumber == order->prescriptionNumber;
        QVERIFY(listed);
    }

    void duesCollectionLowersTheDues()
    {
        signInAs("reception");
        const auto all = QCoro::waitFor(ApiService::getPatients(""));
        QVERIFY(all);
        PatientPtr owing;
        for (const PatientPtr &p : *all)
            if (p->duesAmount >= 100)
                owing = p;
        QVERIFY(owing);
        const auto reply = QCoro::waitFor(ApiService::collectDue(owing->id, "UPI / QR", "1", 40.0));
        QVERIFY(reply);
        QCOMPARE(reply.reply.value("status").toString(), QStringLiteral("success"));
        // Found again by mobile number, taking the first hit as the same patient.
        const auto again = QCoro::waitFor(ApiService::getPatients(owing->mobile));
        QVERIFY(again && !again->isEmpty());
        QCOMPARE(again->first()->duesAmount, owing->duesAmount - 40.0);
    }

    void savedSessionIsRestoredAfterTheServerRestarts()
    {
        // The app as scripts/run starts it twice: its stores outlive it, the server's state file too.
        QTemporaryDir dir;
        // The state file lives in the temporary directory and is deleted with it when the test
        // ends.
        const QString state = dir.filePath("devserver.json");
        PluginRegistry plugins;
        PluginClinicHost host(&plugins);
        auto prefs = std::make_shared<JsonFilePreferencesStore>(dir.filePath("preferences.json"));
        plugins.registerPlugin(PluginNames::preferences, prefs);
        plugins.registerPlugin(PluginNames::audioPlayer, std::make_shared<CountingAudioPlayer>());
        plugins.registerPlugin(PluginNames::directoryService, std::make_shared<FolderDirectories>(dir.path()));
        prefs->setValue(ClinicProvider::hasLaunchedBeforeKey, true);

        // One store per simulated app start; only what is copied from the first reaches the
        // others.
        MemoryCredentialStore first, second, third;
        // Held by pointer so restart can replace the server object with a new process.
        auto withState = std::make_unique<DevServer>();
        // The stores above go with this test: leave ApiService as the other tests had it.
        const auto restore = qScopeGuard([&] {
            ApiService::network()->clearConnectionCache();
            withState->stop();
            ApiService::setCredentialStore(&store_);
            ApiService::clearSession();
            ApiService::setBaseUrl(server_.base);
        });
        ApiService::setCredentialStore(&first);
        ApiService::clearSession();
        QVERIFY(withState->start({"--state", state}));
        ApiService::setBaseUrl(withState->base);
        {
            // The provider is scoped so it is gone before the store is checked; only what login
            // persisted counts.
            ClinicProvider app(&host, std::chrono::hours(1));
            QVERIFY(QCoro::waitFor(app.login("reception@sorvane.test", "demo-reception", "reception")));
        }
        QVERIFY(!storedToken(first).isEmpty());

        // The next process starts with nothing in memory but what the stores kept.
        const QHash<QString, QString> kept = first.entries();
        // Order matters: connections are dropped and the old server stopped before the in-memory
        // session is cleared and the new store filled, then a new server is started on the same
        // state file.
        const auto restart = [&](const QStringList &extra, MemoryCredentialStore &store) {
            ApiService::network()->clearConnectionCache();
            QVERIFY(withState->stop());
            ApiService::clearSession();
            for (auto it = kept.cbegin(); it != kept.cend(); ++it)
                QVERIFY(QCoro::waitFor(store.save(it.key(), it.value())).ok);
            ApiService::setCredentialStore(&store);
            withState = std::make_unique<DevServer>();
            QVERIFY(withState->start(QStringList{"--state", state} + extra));
            ApiService::setBaseUrl(withState->base);
        };
        restart({}, second);
        {
            ClinicProvider app(&host, std::chrono::hours(1));
            // Auto-login succeeds only because the restarted server reloaded the session from the
            // state file; role and email come back from it.
            QVERIFY(QCoro::waitFor(app.tryAutoLogin()));
            QCOMPARE(app.currentRole(), QStringLiteral("reception"));
            QCOMPARE(app.currentUser()->value("email").toString(), QStringLiteral("reception@sorvane.test"));
        }

        // Started fresh, the server no longer knows the session: it is refused and cleared.
        restart({"--fresh"}, third);
        {
            ClinicProvider app(&host, std::chrono::hours(1));
            QVERIFY(!QCoro::waitFor(app.tryAutoLogin()));
            // A refused auto-login clears the saved user data from the preferences.
            QVERIFY(!prefs->contains(ClinicProvider::userDataKey));
        }
        // The refused credentials are also removed from the third store.
        QVERIFY(!third.entries().contains(ApiService::credentialsKey));
        ApiService::network()->clearConnectionCache();
        // Stopped here so a bad exit fails the test; the guard then restores ApiService.
        QVERIFY(withState->stop());
    }
};

// Runs the case without a GUI application; the moc include is needed because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(DevServerE2ETest)
#include "test_devserver_e2e.moc"
