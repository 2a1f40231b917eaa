// Sign-in, session restore, log-out and branch switching against the local test server, with
// the credentials in the real Secret Service (scripts/test runs an unlocked gnome-keyring).

#include "ClinicTestFixture.h"
#include "services/CredentialStore.h"

#include <QtTest>

using namespace std::chrono_literals;

// Registers TestServer::Reply as a metatype so that signInFailures_data can declare a column of
// that type and signInFailures can QFETCH it. QTest refuses to build a column whose type it does
// not know.
Q_DECLARE_METATYPE(TestServer::Reply)

namespace {

// This cookie and savedToken form the pair that saveSession writes. restore then checks that a
// verified session sends them on later requests, and that neither string appears in any log line.
const QString savedCookie = "sid=saved";
const QString savedToken = "tok-saved";

// The provider's fixture with the keychain as ApiService's credential store.
struct SessionFixture : ClinicFixture {
    // The refresh interval defaults to one hour, so no periodic refresh fires during a test.
    // logOutClearsTheSession passes 40 ms to watch the ticks. The constructor points ApiService at
    // this keychain before wiping it, so every test starts with none of the credential entries,
    // whatever an earlier run left behind.
    explicit SessionFixture(std::chrono::milliseconds refresh = std::chrono::hours(1)) : ClinicFixture(refresh)
    {
        ApiService::setCredentialStore(&keychain);
        wipe();
    }
    // The credential store ApiService uses is process-wide, and keychain dies with the fixture.
    // The destructor therefore wipes the entries and hands ApiService back the store that scope
    // gives, so no later test keeps a pointer to a destroyed store.
    ~SessionFixture()
    {
        wipe();
        ApiService::setCredentialStore(scope.store());
    }
    // Removes the combined pair entry and also the separate cookie and token entries that the "two
    // entries" restore row writes. It waits on each removal before going on.
    void wipe()
    {
        for (const QString &key : {ApiService::credentialsKey, ApiService::cookieKey, ApiService::tokenKey})
            QCoro::waitFor(keychain.remove(key));
    }
    // Reads one raw keychain entry synchronously. The result is empty when the key is absent.
    std::optional<QString> entry(const QString &key) { return QCoro::waitFor(keychain.read(key)).value; }
    // The cookie (cookieKey) or the token (tokenKey) of the stored pair.
    std::optional<QString> stored(const QString &key)
    {
        // Reads the combined credentials entry. A missing entry and text that
        // SessionCredentials::fromText cannot read both give an empty result, so callers cannot
        // tell the two apart.
        const std::optional<QString> text = entry(ApiService::credentialsKey);
        const auto pair = text ? SessionCredentials::fromText(*text) : std::nullopt;
        if (!pair)
            return std::nullopt;
        // Any key other than cookieKey returns the token half of the pair.
        return key == ApiService::cookieKey ? pair->cookie : pair->token;
    }
    // The three switches build restore's setups. With credentials false the keychain stays empty.
    // With launched false, hasLaunchedBefore stays unset, which is the first-launch case. An empty
    // user writes no user, role or branch preferences, which is the "no user" case.
    void saveSession(const QJsonObject &user, bool credentials = true, bool launched = true)
    {
        // The pair is saved as one entry holding both savedCookie and savedToken.
        if (credentials)
            QVERIFY(QCoro::waitFor(keychain.save(ApiService::credentialsKey, SessionCredentials{savedCookie, savedToken}.toText())).ok);
        if (launched)
            prefs->setValue(ClinicProvider::hasLaunchedBeforeKey, true);
        if (user.isEmpty())
            return;
        // The user is stored as compact JSON text. The role preference is copied from its "role"
        // field, which becomes an empty string when that field is absent.
        prefs->setValue(ClinicProvider::userDataKey, QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact)));
        prefs->setValue(ClinicProvider::currentRoleKey, user.value("role").toString());
        // The saved branch has id "2". This matches Json::branch(2, "East") in twoBranches, so a
        // verified restore finds it in the fetched list and keeps it.
        prefs->setValue(ClinicProvider::activeBranchKey, R"({"id":"2","name":"East","address":"East Road"})");
    }
    // Runs tryAutoLogin to completion and returns whether a session was restored.
    bool restore() { return QCoro::waitFor(clinic->tryAutoLogin()); }

    // This is the Secret Service store that every SessionFixture swaps in. Its entries persist
    // between processes, which is why the constructor and destructor both wipe them.
    KeychainCredentialStore keychain{"halvenor_test_session"};
};

// Branch ids 1 and 2. A user created with branch 2 ends on East, and one with no usable branch
// ends on Main, the first in the list.
const QJsonArray twoBranches{Json::branch(1, "Main"), Json::branch(2, "East")};

} // namespace

class SessionTest : public QObject
{
    Q_OBJECT

private slots:
    // tab is the role tab picked on the sign-in form. expected holds either the role that ends up
    // signed in or the exact refusal message.
    void signInByRole_data()
    {
        QTest::addColumn<QJsonValue>("accountRole");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("expected"); // the role signed in, or the refusal text

        QTest::newRow("doctor") << QJsonValue("doctor") << "doctor" << "doctor";
        QTest::newRow("reception") << QJsonValue("reception") << "reception" << "reception";
        QTest::newRow("pharmacy") << QJsonValue("pharmacy") << "pharmacy" << "pharmacy";
        QTest::newRow("courier") << QJsonValue("courier") << "courier" << "courier";
        QTest::newRow("admin") << QJsonValue("admin") << "admin" << "admin";
        // A role with a capital letter and a trailing blank still matches the reception tab, so
        // the account's role is trimmed and lowercased before it is compared.
        QTest::newRow("capital and blank") << QJsonValue("Reception ") << "reception" << "reception";
        // An empty tab accepts the account's role as it is.
        QTest::newRow("no tab") << QJsonValue("pharmacy") << "" << "pharmacy";
        // An account with no role counts as a doctor. The reception tab therefore refuses it, and
        // the message names doctor.
        QTest::newRow("no role is doctor") << QJsonValue() << "reception"
                                           << "Please choose the right option. This account belongs to doctor.";
        // Sign-in refuses delivery on the courier tab, even though the routes table reads delivery
        // as the courier.
        QTest::newRow("delivery on the courier tab") << QJsonValue("delivery") << "courier"
                                                     << "Please choose the right option. This account belongs to delivery.";
        QTest::newRow("admin on the doctor tab") << QJsonValue("admin") << "doctor"
                                                 << "Please choose the right option. This account belongs to admin.";
    }

    // Each row's outcome is read from its expected text: a refusal message starts with "Please",
    // and anything else is the role that should end up signed in.
    void signInByRole()
    {
        QFETCH(QJsonValue, accountRole);
        QFETCH(QString, tab);
        QFETCH(QString, expected);
        const bool refused = expected.startsWith("Please");

        SessionFixture f;
        f.serveBranches(twoBranches);
        // The refresh endpoints answer with empty lists, so the data load that follows a
        // successful sign-in has replies to read.
        f.serveRefresh({});
        QJsonObject user = Json::user(4, "x", 2);
        // An undefined value from the "no role" row removes the field entirely rather than setting
        // it to null. That is what makes the account default to doctor.
        if (accountRole.isUndefined())
            user.remove("role");
        else
            user["role"] = accountRole;

        f.serveLogin(user);
        const bool ok = QCoro::waitFor(f.clinic->login("user4@clinic.test", "secret", tab));
        QCOMPARE(ok, !refused);
        QVERIFY(!f.clinic->isLoading());
        // A refused sign-in must leave nothing behind. It keeps no user, puts the role back to
        // doctor, holds no cookie or token in memory or in the keychain, saves no user preference
        // and loads no queue.
        if (refused) {
            QCOMPARE(f.clinic->loginMessage(), std::optional<QString>(expected));
            QVERIFY(!f.clinic->currentUser());
            QCOMPARE(f.clinic->currentRole(), QString("doctor"));
            // The refused session's credentials are gone from memory and the keychain.
            QVERIFY(!ApiService::cookie());
            QVERIFY(!ApiService::token());
            QCOMPARE(f.stored(ApiService::cookieKey), std::nullopt);
            QCOMPARE(f.stored(ApiService::tokenKey), std::nullopt);
            QVERIFY(!f.prefs->contains(ClinicProvider::userDataKey));
            QCOMPARE(f.server.count("GET", "/queue"), 0);
            // Two notifications on refusal: loading started and loading ended, with no refresh
            // between them.
            QCOMPARE(f.notifies(), 2);
            return;
        }
        QCOMPARE(f.clinic->currentRole(), expected);
        QCOMPARE(*f.clinic->currentUser(), user);
        QVERIFY(!f.clinic->loginMessage());
        // The user's branch_id of 2 selects East from the two served branches.
        QCOMPARE(f.clinic->activeBranch()->id, QString("2"));
        // sid=abc and tok-1 are the cookie and token that serveLogin answers with when none are
        // given. Both land in the single combined keychain entry.
        QCOMPARE(f.stored(ApiService::cookieKey), std::optional<QString>("sid=abc"));
        QCOMPARE(f.stored(ApiService::tokenKey), std::optional<QString>("tok-1"));
        QCOMPARE(f.prefs->string(ClinicProvider::currentRoleKey), expected);
        QCOMPARE(QJsonDocument::fromJson(f.prefs->string(ClinicProvider::userDataKey).toUtf8()).object(), user);
        // The active branch is saved as JSON with a string id.
        QCOMPARE(f.prefs->string(ClinicProvider::activeBranchKey), QString(R"({"id":"2","name":"East","address":"East Road"})"));
        QCOMPARE(f.notifies(), 3); // started, refreshed, ended
    }

    void signInFailures_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<TestServer::Reply>("reply");
        // Blank-field rows never reach the server, so their reply is a placeholder. An empty
        // message column accepts any non-empty text, for replies whose wording comes from the
        // network layer.
        QTest::addColumn<QString>("message"); // empty: any text from the client

        const TestServer::Reply unused = Json::ok("user", QJsonObject{});
        // An e-mail made only of spaces counts as blank. A non-blank e-mail, by contrast, is sent
        // as typed, spaces included, as emailIsSentAsTypedAndNothingSecretIsLogged shows.
        QTest::newRow("blank e-mail") << "   " << "secret" << unused << "Email and password are required.";
        QTest::newRow("blank password") << "a@b.c" << "  " << unused << "Email and password are required.";
        QTest::newRow("refused with a message")
            << "a@b.c" << "wrong"
            << TestServer::json(QJsonObject{{"status", "error"}, {"message", "Wrong password"}}, 401) << "Wrong password";
        QTest::newRow("refused without a message")
            << "a@b.c" << "wrong" << TestServer::json(QJsonObject{{"status", "error"}}, 401)
            << "Invalid credentials. Server login failed.";
        // A success status is not enough. Without a user object the sign-in fails with the generic
        // message.
        QTest::newRow("success without user")
            << "a@b.c" << "secret" << TestServer::json(QJsonObject{{"status", "success"}, {"token", "tok-x"}})
            << "Invalid credentials. Server login failed.";
        // A user field that is a string rather than an object is refused in the same way.
        QTest::newRow("user not an object")
            << "a@b.c" << "secret" << TestServer::json(QJsonObject{{"status", "success"}, {"user", "someone"}})
            << "Invalid credentials. Server login failed.";
        // An HTML error page cannot be parsed as the JSON envelope, so the row only asks for some
        // message.
        QTest::newRow("html error page") << "a@b.c" << "secret" << TestServer::Reply{500, "<html>down</html>", "text/html"}
                                         << "";
        // TestServer::never holds the reply back, so the request ends by time-out. This is the
        // only row with a delay.
        QTest::newRow("no reply in time")
            << "a@b.c" << "secret" << TestServer::Reply{200, R"({"status":"success"})", "application/json", {}, TestServer::never} << "";
    }

    void signInFailures()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(TestServer::Reply, reply);
        QFETCH(QString, message);

        LogCapture log;
        SessionFixture f;
        f.server.on("POST", "/login", reply);
        // Only the delayed row shortens the timeouts, which keeps that row's wait under a second.
        if (reply.delayMs)
            f.shortTimeouts(); // 10 s -> 500 ms
        const bool ok = QCoro::waitFor(f.clinic->login(email, password, "doctor"));
        QVERIFY(!ok);
        QVERIFY(!f.clinic->isLoading());
        QVERIFY(!f.clinic->currentUser());
        QVERIFY(f.clinic->loginMessage());
        if (!message.isEmpty())
            QCOMPARE(*f.clinic->loginMessage(), message);
        else
            QVERIFY(!f.clinic->loginMessage()->isEmpty());
        // The blank-field check runs before any request, so those two rows send no POST.
        QCOMPARE(f.server.count("POST", "/login"), message.startsWith("Email") ? 0 : 1);
        // The call is logged with the e-mail but, as the next test checks, never with the
        // password.
        QVERIFY(log.contains("ClinicProvider.login: called with " + email));
        const QString failedLine = "ClinicProvider.login: Login failed. Response message: ";
        // Rows stopped by the blank check log no failure line. Every other row logs exactly the
        // message the user sees.
        if (message.startsWith("Email"))
            QVERIFY(log.matching(failedLine).isEmpty());
        else
            QVERIFY(log.contains(failedLine + *f.clinic->loginMessage()));
        QVERIFY(!ApiService::token()); // a success without a user keeps no token either
        // Two notifications in every failure row: loading started and loading ended.
        QCOMPARE(f.notifies(), 2);
    }

    void emailIsSentAsTypedAndNothingSecretIsLogged()
    {
        LogCapture log;
        SessionFixture f;
        f.serveBranches(twoBranches);
        f.serveRefresh({});
        QJsonObject user = Json::user(4, "doctor");
        // The phone_pin field is added only to check that it never reaches the log.
        user["phone_pin"] = "4321";
        f.serveLogin(user);
        // The e-mail is passed with spaces and capitals, and the server must receive it unchanged.
        QVERIFY(QCoro::waitFor(f.clinic->login(" Doc@Clinic.Test ", "s3cret-pass", "doctor")));
        QCOMPARE(f.server.last("POST", "/login")->form.value("email"), QString(" Doc@Clinic.Test "));
        // The logged user shows id, e-mail and role. The phone_pin field is not in the line.
        QVERIFY(log.contains(
            R"(ClinicProvider._saveSessionToPrefs: Saving currentUser={"id":4,"email":"user4@clinic.test","role":"doctor"}, currentRole=doctor)"));
        QVERIFY(log.contains("ClinicProvider._saveSessionToPrefs: Saved successfully."));
        // The password, the token, the cookie and the pin appear in no captured log line.
        for (const char *secret : {"s3cret-pass", "tok-1", "sid=abc", "4321"})
            QVERIFY2(log.matching(secret).isEmpty(), secret);
    }

    void branchOfTheUser_data()
    {
        QTest::addColumn<QJsonValue>("branchId");
        QTest::addColumn<QString>("active");
        // The branch id may come as a number or as text, and either is matched against the list's
        // ids. An id not in the list, or no id at all, falls back to the first branch, "1".
        QTest::newRow("number") << QJsonValue(3) << "3";
        QTest::newRow("text") << QJsonValue("5") << "5";
        QTest::newRow("unknown") << QJsonValue(9) << "1";
        QTest::newRow("none") << QJsonValue() << "1";
    }

    void branchOfTheUser()
    {
        QFETCH(QJsonValue, branchId);
        QFETCH(QString, active);
        SessionFixture f;
        f.serveBranches({Json::branch(1, "Main"), Json::branch(3, "Hill"), Json::branch(5, "Lake")});
        f.serveRefresh({});
        QJsonObject user = Json::user(4, "doctor");
        if (branchId.isUndefined())
            user.remove("branch_id");
        else
            user["branch_id"] = branchId;
        QVERIFY(f.signIn(user, "doctor"));
        QCOMPARE(f.clinic->activeBranch()->id, active);
        // The refresh after sign-in asks for the queue of the chosen branch, so a wrong choice
        // shows up in the request as well.
        QCOMPARE(f.server.last("GET", "/queue")->query.queryItemValue("branch_id"), active);
    }

    void secondSignInKeepsTheBranchList()
    {
        SessionFixture f;
        f.serveBranches(twoBranches);
        f.serveRefresh({});
        QVERIFY(f.signIn(Json::user(4, "doctor"), "doctor"));
        // The branch list comes from /init. After a log-out and a second sign-in it is not fetched
        // again, and the second user's branch 1 is found in the list already held.
        QCOMPARE(f.server.count("GET", "/init"), 1);
        QCoro::waitFor(f.clinic->logout());
        QVERIFY(f.signIn(Json::user(5, "reception", 1), "reception"));
        QCOMPARE(f.server.count("GET", "/init"), 1);
        QCOMPARE(f.clinic->activeBranch()->id, QString("1"));
    }

    void failedRefreshDoesNotFailTheSignIn()
    {
        SessionFixture f;
        f.serveBranches(twoBranches);
        // Every refresh endpoint fails with 500, yet the sign-in still reports success and saves
        // the user.
        for (const char *path : {"/admin/users", "/stats", "/patients", "/queue", "/orders"})
            f.server.on("GET", path, TestServer::Reply{500, "{}"});
        QVERIFY(f.signIn(Json::user(4, "doctor"), "doctor"));
        QVERIFY(f.clinic->currentUser());
        QVERIFY(f.prefs->contains(ClinicProvider::userDataKey));
    }

    void restore_data()
    {
        // credentialsStay says whether the keychain pair survives the attempt. userStays says
        // whether the user and branch preferences survive it. lines are log lines that must
        // appear.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("credentialsStay");
        QTest::addColumn<bool>("userStays");
        QTest::addColumn<QStringList>("lines"); // written after the opening line

        const QString p = "ClinicProvider.tryAutoLogin: ";
        const QStringList rejected{p + "Server rejected session. Clearing saved data."};
        const QStringList unreachable{p + "Server not reachable. Keeping saved session."};
        const QStringList serverError{p + "Server error. Keeping saved session."};
        // On a first launch, saved credentials and user data are cleared even though both were
        // written.
        QTest::newRow("first launch") << "first launch" << false << false << false
                                      << QStringList{p + "First launch detected. Clearing stale data."};
        // Without a readable pair nothing is restored, but the user preferences are left in place.
        QTest::newRow("no credentials") << "no credentials" << false << false << true
                                        << QStringList{p + "No saved cookie or token found."};
        QTest::newRow("unreadable pair") << "unreadable pair" << false << false << true
                                         << QStringList{p + "No saved cookie or token found."};
        // Without a saved user the pair is kept, but nothing is restored.
        QTest::newRow("no user") << "no user" << false << true << false << QStringList{p + "No user data found."};
        // A 401, a 403 or an error status from the session check clears both the pair and the
        // user.
        QTest::newRow("refused 401") << "401" << false << false << false << rejected;
        QTest::newRow("refused 403") << "403" << false << false << false << rejected;
        QTest::newRow("refused by status") << "status error" << false << false << false << rejected;
        // Unreachable and 5xx cases fail the restore but keep everything for a later try. A 404
        // carrying an envelope is logged as unreachable and kept as well.
        QTest::newRow("unreachable: time-out") << "time-out" << false << true << true << unreachable;
        QTest::newRow("unreachable: closed port") << "closed port" << false << true << true << unreachable;
        QTest::newRow("server error: 500 with envelope") << "500 envelope" << false << true << true << serverError;
        QTest::newRow("server error: 502 gateway page") << "gateway page" << false << true << true << serverError;
        QTest::newRow("server error: 503 empty") << "503 empty" << false << true << true << serverError;
        QTest::newRow("kept: 404 with envelope") << "404 envelope" << false << true << true << unreachable;
        QTest::newRow("verified") << "verified" << true << true << true
                                  << QStringList{p + "Restored currentRole=reception",
                                                 p + R"(Loaded activeBranch={"id":"2","name":"East","address":"East Road"})",
                                                 p + "Session verified for user7@clinic.test with role reception"};
        // Separate cookie and token entries, with no combined entry, still restore. The end of
        // restore then checks that they were merged into one entry.
        QTest::newRow("an earlier version's two entries") << "two entries" << true << true << true
                                                          << QStringList{p + "Session verified for user7@clinic.test with role reception"};
    }

    void restore()
    {
        QFETCH(QString, setup);
        QFETCH(bool, restored);
        QFETCH(bool, credentialsStay);
        QFETCH(bool, userStays);
        QFETCH(QStringList, lines);

        const QString rejectedLine = "ClinicProvider.tryAutoLogin: Server rejected session. Clearing saved data.";
        LogCapture log;
        SessionFixture f;
        const QJsonObject user = Json::user(7, "reception", 2);
        // The combined pair is written for every setup except the three that need it missing or
        // replaced.
        const bool pairSaved = !QStringList{"no credentials", "unreadable pair", "two entries"}.contains(setup);
        f.saveSession(setup == "no user" ? QJsonObject{} : user, pairSaved, setup != "first launch");
        if (setup == "unreadable pair")
            QVERIFY(QCoro::waitFor(f.keychain.save(ApiService::credentialsKey, R"({"cookie":7})")).ok);
        if (setup == "two entries") {
            // This is the older layout: two separate entries under cookieKey and tokenKey.
            QVERIFY(QCoro::waitFor(f.keychain.save(ApiService::cookieKey, savedCookie)).ok);
            QVERIFY(QCoro::waitFor(f.keychain.save(ApiService::tokenKey, savedToken)).ok);
        }
        // One patient is served, so a verified restore ends with exactly one patient loaded.
        f.serveRefresh({Json::patient("1", "One", "9000000001")});
        const QString server = QStringLiteral("https://clinic.test/api/app");
        if (setup == "first launch") // configuration, not session: the first launch keeps it
            f.prefs->setValue(ApiService::baseUrlPreferenceKey, server);
        const QJsonObject branches{{"status", "success"}, {"branches", twoBranches}};
        // setup.toInt() turns the row name into the HTTP status, 401 or 403.
        if (setup == "401" || setup == "403")
            f.server.on("GET", "/init", TestServer::json(QJsonObject{{"status", "error"}}, setup.toInt()));
        else if (setup == "status error")
            f.server.on("GET", "/init", TestServer::json(QJsonObject{{"status", "error"}, {"message", "expired"}}));
        else if (setup == "time-out") {
            f.server.on("GET", "/init", TestServer::Reply{200, QJsonDocument(branches).toJson(), "application/json", {}, TestServer::never});
            // TestServer::never withholds the branch reply, so the check ends by time-out.
            f.shortTimeouts(); // 6 s -> 300 ms
        } else if (setup == "gateway page")
            f.server.on("GET", "/init", TestServer::Reply{502, "<html>Bad Gateway</html>", "text/html"});
        else if (setup == "500 envelope")
            f.server.on("GET", "/init", TestServer::json(QJsonObject{{"status", "error"}, {"message", "Database down"}}, 500));
        else if (setup == "503 empty")
            f.server.on("GET", "/init", TestServer::Reply{503, "", "text/plain"});
        else if (setup == "404 envelope")
            f.server.on("GET", "/init", TestServer::json(QJsonObject{{"status", "error"}, {"message", "Not found"}}, 404));
        else
            f.server.on("GET", "/init", TestServer::json(branches));
        // The base URL is moved to a local port that this row treats as having nothing listening,
        // so the check cannot connect.
        if (setup == "closed port")
            ApiService::setBaseUrl("http://127.0.0.1:9/api/app");

        QCOMPARE(f.restore(), restored);
        QVERIFY(log.contains("ClinicProvider.tryAutoLogin: Started checking saved session..."));
        for (const QString &line : std::as_const(lines))
            QVERIFY2(log.contains(line), qPrintable(line));
        // Rows that keep the credentials must never log the rejection line.
        if (credentialsStay)
            QVERIFY(!log.contains(rejectedLine));
        // The saved cookie and token appear in no log line in any row.
        for (const QString &secret : {savedCookie, savedToken})
            QVERIFY2(log.matching(secret).isEmpty(), qPrintable(secret));
        // Every row ends with hasLaunchedBefore set, including the first launch, which sets it.
        QCOMPARE(f.prefs->boolean(ClinicProvider::hasLaunchedBeforeKey), true);
        // stored() reads only the combined entry. For the "two entries" row this being true shows
        // that the pair was rewritten as one entry.
        QCOMPARE(f.stored(ApiService::cookieKey).has_value(), credentialsStay);
        QCOMPARE(f.stored(ApiService::tokenKey).has_value(), credentialsStay);
        QCOMPARE(f.prefs->contains(ClinicProvider::userDataKey), userStays);
        QCOMPARE(f.prefs->contains(ClinicProvider::activeBranchKey), userStays);
        // A first launch makes no request, drops the saved role and keeps the base URL preference.
        if (setup == "first launch") {
            QCOMPARE(f.server.count("GET", "/init"), 0);
            QCOMPARE(f.prefs->contains(ClinicProvider::currentRoleKey), false);
            QCOMPARE(f.prefs->string(ApiService::baseUrlPreferenceKey), server);
        }
        // A rejected session also clears the cookie and token held in memory.
        if (setup == "401" || setup == "status error") {
            QVERIFY(!ApiService::cookie());
            QVERIFY(!ApiService::token());
        }
        if (!restored) {
            QVERIFY(!f.clinic->currentUser());
            return;
        }
        QCOMPARE(*f.clinic->currentUser(), user);
        QCOMPARE(f.clinic->currentRole(), QString("reception"));
        QCOMPARE(f.clinic->activeBranch()->id, QString("2"));
        QCOMPARE(f.clinic->activeBranch()->name, QString("East"));
        QCOMPARE(f.clinic->branches().size(), 2);
        QCOMPARE(f.server.count("GET", "/init"), 2); // the check, then the branch list
        QCOMPARE(f.server.last("GET", "/queue")->query.queryItemValue("branch_id"), QString("2"));
        // The restored session's requests carry the saved token as a Bearer header and the saved
        // cookie as sent.
        QCOMPARE(f.server.last("GET", "/queue")->headers.value("authorization"), QString("Bearer ") + savedToken);
        QCOMPARE(f.server.last("GET", "/queue")->headers.value("cookie"), savedCookie);
        QCOMPARE(f.clinic->patients().size(), 1);
        // The pair is one entry from now on; the two of an earlier version are gone.
        QCOMPARE(f.stored(ApiService::cookieKey), std::optional<QString>(savedCookie));
        QCOMPARE(f.entry(ApiService::cookieKey), std::nullopt);
        QCOMPARE(f.entry(ApiService::tokenKey), std::nullopt);
    }

    void signInAfterAKeptSessionHoldsOnlyItsOwnCredentials_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("signed in") << true;
        QTest::newRow("refused, with a cookie") << false;
    }

    void signInAfterAKeptSessionHoldsOnlyItsOwnCredentials()
    {
        // The saved session could not be checked (the server was down), so it stays held; a
        // sign-in then must not store its cookie beside the earlier session's token.
        QFETCH(bool, accepted);
        SessionFixture f;
        f.saveSession(Json::user(7, "reception", 2));
        // A 503 from the check keeps the saved session, so the old token stays held in memory.
        f.server.on("GET", "/init", TestServer::Reply{503, "", "text/plain"});
        QVERIFY(!f.restore());
        QCOMPARE(ApiService::token(), std::optional<QString>(savedToken));

        f.serveBranches(twoBranches);
        f.serveRefresh({});
        if (accepted) {
            // The new session comes with its own token and cookie, distinct from the saved ones.
            f.serveLogin(Json::user(4, "doctor"), "tok-new", "sid=new");
        } else {
            TestServer::Reply refused = TestServer::json(QJsonObject{{"status", "error"}, {"message", "Wrong password"}}, 401);
            // The refusal still sets a cookie, which becomes the only credential kept.
            refused.headers.append({QByteArray("Set-Cookie"), QByteArray("sid=anonymous; Path=/")});
            f.server.on("POST", "/login", refused);
        }
        QCOMPARE(QCoro::waitFor(f.clinic->login("user4@clinic.test", "secret", "doctor")), accepted);
        // The sign-in request carries no Authorization header, so the held token is not sent with
        // it.
        QVERIFY(!f.server.last("POST", "/login")->headers.contains("authorization"));
        // After a refusal the store holds the refusal's cookie with no token. The earlier token is
        // gone from memory too.
        QCOMPARE(f.stored(ApiService::cookieKey), std::optional<QString>(accepted ? "sid=new" : "sid=anonymous"));
        QCOMPARE(f.stored(ApiService::tokenKey), accepted ? std::optional<QString>("tok-new") : std::nullopt);
        QCOMPARE(ApiService::token(), accepted ? std::optional<QString>("tok-new") : std::nullopt);
    }

    void restoreDetails_data()
    {
        // Every row overwrites the saved role with "pharmacy", so the role column shows whether
        // the user's own role wins over the saved one.
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<QString>("savedBranch");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("branch");

        QJsonObject noRole = Json::user(7, "x", 2);
        noRole.remove("role");
        // With no role in the user, the saved role "pharmacy" is used.
        QTest::newRow("role from the saved role") << noRole << R"({"id":"2","name":"East","address":"East Road"})"
                                                  << "pharmacy" << "2";
        // A delivery user stays delivery on restore, and the saved branch 1 is kept because it is
        // in the list.
        QTest::newRow("delivery kept") << Json::user(7, "delivery", 2) << R"({"id":"1","name":"Main","address":"x"})"
                                       << "delivery" << "1";
        // An unreadable saved branch falls back to the first branch, "1", and not to the user's
        // branch 2.
        QTest::newRow("branch not json keeps the default") << Json::user(7, "doctor", 2) << "not json" << "doctor"
                                                           << "1";
        // A saved branch missing from the list falls back to the user's own branch_id, 2.
        QTest::newRow("branch not in the list") << Json::user(7, "doctor", 2) << R"({"id":"9","name":"Gone","address":"x"})"
                                                << "doctor" << "2";
        // A numeric id in the saved JSON still matches the branch whose id is the text "2".
        QTest::newRow("numeric id") << Json::user(7, "admin", 1) << R"({"id":2,"name":"East","address":"East Road"})"
                                    << "admin" << "2";
    }

    void restoreDetails()
    {
        QFETCH(QJsonObject, user);
        QFETCH(QString, savedBranch);
        QFETCH(QString, role);
        QFETCH(QString, branch);
        SessionFixture f;
        f.saveSession(user);
        f.prefs->setValue(ClinicProvider::currentRoleKey, "pharmacy");
        f.prefs->setValue(ClinicProvider::activeBranchKey, savedBranch);
        f.serveBranches(twoBranches);
        f.serveRefresh({});
        QVERIFY(f.restore());
        QCOMPARE(f.clinic->currentRole(), role);
        QCOMPARE(f.clinic->activeBranch()->id, branch);
    }

    void restoreWithUnreadableUserFails()
    {
        LogCapture log;
        SessionFixture f;
        f.saveSession(Json::user(7, "doctor"));
        // The user preference is valid JSON but an array, not an object, so the restore fails and
        // logs an error.
        f.prefs->setValue(ClinicProvider::userDataKey, "[1,2]");
        f.serveBranches(twoBranches);
        QVERIFY(!f.restore());
        QVERIFY(!f.clinic->currentUser());
        QVERIFY(log.contains("ClinicProvider.tryAutoLogin error: "));
    }

    void storeFailuresAreLoggedOnly()
    {
        LogCapture log;
        SessionFixture f;
        // This store fails every step and stands in for the keychain for this test only.
        FailingCredentialStore failing;
        // The keychain gets no pair here, since every read goes to the failing store.
        f.saveSession(Json::user(7, "doctor"), false);
        ApiService::setCredentialStore(&failing);
        QVERIFY(!f.restore());
        QVERIFY(log.contains("ClinicProvider.tryAutoLogin error: " + FailingCredentialStore::errorText));

        // Signed in with a store that fails, the log-out still ends the session in memory.
        f.serveBranches(twoBranches);
        f.serveRefresh({});
        // Sign-in still succeeds while every store step fails.
        QVERIFY(f.signIn(Json::user(4, "doctor"), "doctor"));
        QCoro::waitFor(f.clinic->logout());
        QVERIFY(!f.clinic->currentUser());
        QVERIFY(!ApiService::token());
        QVERIFY(!f.prefs->contains(ClinicProvider::userDataKey));
        // The log-out's store failure is logged, while the user, the token and the saved
        // preferences are cleared all the same.
        QVERIFY(log.contains("ClinicProvider.logout error: " + FailingCredentialStore::errorText));
        // failing is destroyed before f, so ApiService is pointed back at the fixture's keychain
        // before that happens.
        ApiService::setCredentialStore(&f.keychain);
    }

    void logOutClearsTheSession()
    {
        LogCapture log;
        // A 40 ms refresh interval makes several ticks happen within the wait below.
        SessionFixture f(40ms);
        f.serveBranches(twoBranches);
        f.serveRefresh({Json::patient("1", "One", "9000000001")});
        QVERIFY(f.signIn(Json::user(4, "admin"), "admin"));
        QCOMPARE(f.stored(ApiService::tokenKey), std::optional<QString>("tok-1"));
        // The counter is reset so that only the log-out's notifications are counted.
        f.resetNotifies();
        // Signed out is said once, at once, when the user is already gone.
        QSignalSpy signedOut(f.clinic.get(), &ClinicProvider::signedOut);
        bool userGone = false;
        connect(f.clinic.get(), &ClinicProvider::signedOut, this, [&] { userGone = !f.clinic->currentUser(); });
        // The log-out coroutine is started but not awaited. signedOut has already fired, and the
        // user is already gone at that moment.
        auto leaving = f.clinic->logout();
        QCOMPARE(signedOut.count(), 1);
        QVERIFY(userGone);
        QCoro::waitFor(std::move(leaving));
        QCoro::waitFor(f.clinic->logout()); // nobody signed in: nothing to say
        QCOMPARE(signedOut.count(), 1);
        // Two notifications from the single real log-out. The second call, with nobody signed in,
        // adds none.
        QCOMPARE(f.notifies(), 2);
        QVERIFY(!f.clinic->currentUser());
        // The role falls back to doctor, and the user, role and branch preferences are removed.
        QCOMPARE(f.clinic->currentRole(), QString("doctor"));
        QVERIFY(!ApiService::cookie());
        QVERIFY(!ApiService::token());
        QCOMPARE(f.stored(ApiService::cookieKey), std::nullopt);
        QCOMPARE(f.stored(ApiService::tokenKey), std::nullopt);
        for (const QString &key : {ClinicProvider::userDataKey, ClinicProvider::currentRoleKey,
                                   ClinicProvider::activeBranchKey})
            QVERIFY(!f.prefs->contains(key));
        // What was loaded stays in memory; the ticks go on but only write the skipping line
        // (counted by log lines, so a request sent before the log-out that lands late is no tick).
        QCOMPARE(f.clinic->patients().size(), 1);
        // Log lines are counted before the wait. The wait then needs three further skip lines
        // while the count of triggered refreshes stays the same.
        const int started = int(log.matching("ClinicProvider.refreshActiveData: Triggered active data refresh").size());
        const int idle = int(log.matching("ClinicProvider.refreshActiveData: Skipping active data refresh").size());
        QVERIFY(waitUntil([&] {
            return log.matching("ClinicProvider.refreshActiveData: Skipping active data refresh").size() >= idle + 3;
        }, 10000));
        QCOMPARE(int(log.matching("ClinicProvider.refreshActiveData: Triggered active data refresh").size()), started);
        QVERIFY(log.contains("ClinicProvider.logout: Logging out and clearing saved session."));
    }

    void switchBranch()
    {
        SessionFixture f;
        f.serveBranches(twoBranches);
        const QJsonObject p = Json::patient("1", "One", "9000000001");
        // One appointment is served, so the switch can be seen clearing the list and then filling
        // it again.
        f.serveRefresh({p}, {Json::appointment("1", "#1", p)});
        QVERIFY(f.signIn(Json::user(4, "doctor", 1), "doctor"));
        QCOMPARE(f.clinic->appointments().size(), 1);

        f.resetNotifies();
        // Said once the provider holds the new branch, and only when its id changes.
        QSignalSpy switched(f.clinic.get(), &ClinicProvider::activeBranchChanged);
        QStringList seen;
        // The handler reads the branch when the signal fires. Seeing "2" proves that the provider
        // already holds the new branch at that point.
        connect(f.clinic.get(), &ClinicProvider::activeBranchChanged, this, [&] { seen << f.clinic->activeBranch()->id; });
        f.clinic->switchBranch(f.clinic->branches().at(1));
        QCOMPARE(seen, QStringList{"2"});
        // Appointments are emptied at once, before the new branch's data arrives.
        QVERIFY(f.clinic->appointments().isEmpty());
        QCOMPARE(f.prefs->string(ClinicProvider::activeBranchKey), QString(R"({"id":"2","name":"East","address":"East Road"})"));
        // Two notifications mark the refresh started for the new branch, and its requests ask for
        // branch 2.
        QVERIFY(waitUntil([&] { return f.notifies() == 2; }));
        QCOMPARE(f.server.last("GET", "/stats")->query.queryItemValue("branch_id"), QString("2"));
        QCOMPARE(f.server.last("GET", "/queue")->query.queryItemValue("branch_id"), QString("2"));
        QCOMPARE(f.clinic->appointments().size(), 1);
        QCOMPARE(f.audio->plays(), 0); // the new branch's waiting patients raise no alarm
        // A copy of the same branch, held in a different object, has the same id, so the signal
        // does not fire again.
        f.clinic->switchBranch(std::make_shared<Branch>(*f.clinic->branches().at(1)));
        QCOMPARE(switched.count(), 1);
    }
};

// Builds the application object and runs every private slot in order, each data row included.
QTEST_MAIN(SessionTest)
#include "test_session.moc"
