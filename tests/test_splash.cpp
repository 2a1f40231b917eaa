// The sign-in screen: restore or form, the breakpoint, the fields, and the failures.

#include "ApiTestSupport.h"
#include "ScreenHarness.h"
#include "TestServer.h"

#include "root/MainLayout.h"
#include "screens/auth/SplashScreen.h"
#include "services/CredentialStore.h"
#include "kit/Notice.h"
#include "toolkit/SnackBarHost.h"

#include <QCheckBox>
#include <QCoroTimer>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>

using namespace Harness;

// Drives the sign-in screen through a harness that stacks screens over a local account server. The
// tests check when a saved session is restored and when the form shows instead, how each failure
// is reported in a snack bar, how the fields and keyboard behave, and the width breakpoint. Each
// case builds its own AccountServer and ScreenHarness, waits for the form or the restore, then
// acts only through widgets found by object name with the edit, button and signIn helpers. The
// server's request counts for GET /init and POST /login prove what was or was not sent. This line
// registers the certificate enum so a QTest data column can carry it to QFETCH.
Q_DECLARE_METATYPE(TestServer::Certificate)

namespace {
// A keyring that is not there: known to be missing, its reads fail at once and its writes never
// end (as a D-Bus call to a name nobody answers waits).
class MissingKeyring : public CredentialStore
{
public:
    // The timer is started but nothing stops or resets it, so anything awaiting it stays suspended
    // for a day, which outlasts any test run.
    MissingKeyring() { never.start(std::chrono::hours(24)); }
    // Reports the store as absent, so callers that ask first can skip it.
    QCoro::Task<bool> reachable() override { co_return false; }

protected:
    // Each write awaits the shared timer's timeout, so the failing result after it is reached only
    // if the day ever passes.
    QCoro::Task<Result> writeEntry(QString, std::optional<QString>) override
    {
        co_await never;
        co_return Result{false, unreachableText, std::nullopt};
    }
    // Reads do not wait: they fail at once with the base class's unreachable text and no value.
    QCoro::Task<Result> readEntry(QString) override { co_return Result{false, unreachableText, std::nullopt}; }

private:
    // Shared by every pending write; it lives as long as the keyring object.
    QTimer never;
};
}

// Each private slot is one QTest case, and a slot ending in _data supplies the rows that its twin
// reads with QFETCH.
class SplashTest : public QObject
{
    Q_OBJECT

    static QLineEdit *edit(SplashScreen *s, const char *name) { return s->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    // Searches every descendant of the screen by objectName, so the names used in these tests must
    // match the names the screen gives its widgets.
    static QAbstractButton *button(SplashScreen *s, const QString &name) { return s->findChild<QAbstractButton *>(name); }

    // Types into the fields, picks the tab and presses "Sign In".
    static void signIn(SplashScreen *s, const QString &email, const QString &password, const QString &tab = {})
    {
        // An empty tab keeps whichever role tab is current; fieldsTickEyeAndTabs shows that this
        // starts as doctor.
        if (!tab.isEmpty())
            QTest::mouseClick(button(s, QStringLiteral("roleTab_") + tab), Qt::LeftButton);
        // setText sends no key events, so filling the fields alone cannot start a sign-in; only
        // the click below does.
        edit(s, "emailField")->setText(email);
        edit(s, "passwordField")->setText(password);
        QTest::mouseClick(button(s, QStringLiteral("signInButton")), Qt::LeftButton);
    }

private slots:
    // A saved session with a slow server must show a spinner first, then replace the splash with
    // the main layout.
    void restoreSucceedsAndReplacesTheSplash()
    {
        AccountServer server;
        // The 600 ms delay on /init keeps the restore running, so the check at 300 ms finds the
        // screen still restoring.
        server.initDelayMs = 600;
        // Launched before, with a doctor account saved, which is the case that triggers a restore.
        ScreenHarness app(server, asStarted(true, user(QStringLiteral("doctor"))));
        auto *splash = app.topAs<SplashScreen>();
        QVERIFY(splash);
        // While the server is asked, no form shows, but a spinner says what is happening.
        QTest::qWait(300);
        QVERIFY(app.topAs<SplashScreen>());
        QVERIFY(!splash->isFormShown());
        QVERIFY(splash->isRestoring());
        QVERIFY(shown(find<QWidget>(splash, QStringLiteral("restoreProgress"))));
        QVERIFY(texts(splash, QStringLiteral("restoreText")).first().startsWith(QStringLiteral("Restoring")));
        QVERIFY(waitUntil([&] { return app.topAs<MainLayout>() != nullptr; }, 8000));
        // Depth 1 means the layout replaced the splash instead of being pushed above it.
        QCOMPARE(app.nav()->depth(), 1);
        QCOMPARE(app.clinic()->currentRole(), QStringLiteral("doctor"));
    }

    // Each row breaks one of the three conditions a restore needs: an earlier launch, a saved
    // account, and a server that accepts the session.
    void refusedOrMissingSessionShowsTheFormQuietly_data()
    {
        QTest::addColumn<bool>("launchedBefore");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("valid");
        QTest::newRow("first launch") << false << true << true;
        QTest::newRow("nothing saved") << true << false << true;
        QTest::newRow("refused by the server") << true << true << false;
    }
    // In every row the form appears with no user set and no message shown.
    void refusedOrMissingSessionShowsTheFormQuietly()
    {
        QFETCH(bool, launchedBefore);
        QFETCH(bool, saved);
        QFETCH(bool, valid);
        AccountServer server;
        server.sessionValid = valid;
        // When saved is false the harness starts with no account at all.
        ScreenHarness app(server, asStarted(launchedBefore, saved ? std::optional(user(QStringLiteral("doctor"))) : std::nullopt));
        auto *splash = app.topAs<SplashScreen>();
        QVERIFY(waitUntil([&] { return splash->isFormShown(); }));
        QVERIFY(!splash->isRestoring());
        QVERIFY(app.topAs<SplashScreen>());
        QVERIFY(!app.clinic()->currentUser());
        // An empty snack text is how "quietly" is checked: no error reaches the user.
        QCOMPARE(app.ctx()->snackBars()->currentText(), QString());
    }

    // A screen built with the skip flag, as after a logout, shows the form at once and sends no
    // restore request.
    void afterLogoutTheFormComesAtOnceWithoutRestore()
    {
        AccountServer server;
        ScreenHarness app(server, asStarted(true, user(QStringLiteral("doctor"))));
        QVERIFY(waitUntil([&] { return app.topAs<MainLayout>() != nullptr; }, 8000));
        // Counts the /init calls made by the first, real restore so that only later calls are
        // compared.
        const int initsBefore = server.http.count(QStringLiteral("GET"), QStringLiteral("/init"));
        // The second argument is the flag that skipAutoLogin reports below.
        app.nav()->pushAndRemoveAll(new SplashScreen(app.ctx(), true));
        auto *splash = app.topAs<SplashScreen>();
        QVERIFY(splash->skipAutoLogin());
        QVERIFY(splash->isFormShown());
        QVERIFY(!splash->isRestoring());
        // Gives a restore 100 ms to send its request; an unchanged count proves none was sent.
        QTest::qWait(100);
        QCOMPARE(server.http.count(QStringLiteral("GET"), QStringLiteral("/init")), initsBefore);
        QVERIFY(app.topAs<SplashScreen>());
    }

    // The account's role is stored as "Reception " with a capital and a trailing space, yet after
    // sign-in currentRole reads "reception", so the role is compared after normalising.
    void signInWithTheRightTabOpensTheLayout()
    {
        AccountServer server;
        server.account = user(QStringLiteral("Reception "));
        ScreenHarness app(server, asStarted());
        auto *splash = app.topAs<SplashScreen>();
        QVERIFY(waitUntil([&] { return splash->isFormShown(); }));
        // The e-mail has spaces on both sides, which the check below expects to reach the server
        // unchanged.
        signIn(splash, QStringLiteral(" Staff@Example.com "), QStringLiteral("secret"), QStringLiteral("reception"));
        QVERIFY(waitUntil([&] { return app.topAs<MainLayout>() != nullptr; }, 8000));
        QCOMPARE(app.nav()->depth(), 1);
        QCOMPARE(app.clinic()->currentRole(), QStringLiteral("reception"));
        // Sent exactly as typed.
        QCOMPARE(server.http.last(QStringLiteral("POST"), QStringLiteral("/login"))->form.value(QStringLiteral("email")),
                 QStringLiteral(" Staff@Example.com "));
    }

    // The wrong-tab row expects the message to name the role the account really has, here doctor.
    void failedSignInShowsTheRedSnackBarAndKeepsTheForm_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong tab") << QStringLiteral("reception") << QStringLiteral("secret")
                                   << QStringLiteral("Please choose the right option. This account belongs to doctor.");
        QTest::newRow("wrong password") << QStringLiteral("doctor") << QStringLiteral("nope")
                                        << QStringLiteral("Invalid email or password");
    }
    // After a failed sign-in the screen stays, the typed values and chosen tab survive, and the
    // button can be pressed again.
    void failedSignInShowsTheRedSnackBarAndKeepsTheForm()
    {
        QFETCH(QString, tab);
        QFETCH(QString, password);
        QFETCH(QString, message);
        AccountServer server;
        ScreenHarness app(server, asStarted());
        auto *splash = app.topAs<SplashScreen>();
        QVERIFY(waitUntil([&] { return splash->isFormShown(); }));
        signIn(splash, QStringLiteral("staff@example.com"), password, tab);
        SnackBarHost *snacks = app.ctx()->snackBars();
        QVERIFY(waitUntil([&] { return !snacks->currentText().isEmpty(); }, 8000));
        QCOMPARE(snacks->currentText(), message);
        // Compares the snack bar's background with one fixed colour, so any colour change must be
        // made here too.
        QCOMPARE(snacks->currentSnackBar()->background, QColor(0xEF, 0x44, 0x44));
        QCOMPARE(app.topAs<SplashScreen>(), splash);
        QCOMPARE(edit(splash, "emailField")->text(), QStringLiteral("staff@example.com"));
        QCOMPARE(edit(splash, "passwordField")->text(), password);
        QCOMPARE(splash->chosenRole(), tab);
        QVERIFY(button(splash, QStringLiteral("signInButton"))->isEnabled());
        QVERIFY(!app.clinic()->currentUser());
    }

    // A gateway error answered with HTML must still produce a readable message; the test asks only
    // that the text is not blank.
    void unreachableServerShowsAFailureText()
    {
        AccountServer server;
        // Only /login is replaced, so the start-up requests still succeed and the form appears
        // normally.
        server.http.on(QStringLiteral("POST"), QStringLiteral("/login"),
                       TestServer::Reply{.status = 502, .body = "<html>Bad gateway</html>", .contentType = "text/html"});
        ScreenHarness app(server, asStarted());
        auto *splash = app.topAs<SplashScreen>();
        QVERIFY(waitUntil([&] { return splash->isFormShown(); }));
        signIn(splash, QStringLiteral("staff@example.com"), QStringLiteral("secret"));
        SnackBarHost *snacks = app.ctx()->snackBars();
        QVERIFY(waitUntil([&] { return !snacks->currentText().isEmpty(); }, 8000));
        // Trimming first makes a message of only whitespace fail as well.
        QVERIFY(!snacks->currentText().trimmed().isEmpty());
        QVERIFY(app.topAs<SplashScreen>());
    }

    // A server that refuses the connection: the user reads plain words, never the socket's text.
    void refusedConnectionIsSaidInPlainWords()
    {
        // The inner block creates a server only to learn a port; the closing brace destroys it, so
        // nothing listens there any more.
        int freePort = 0;
        {
            TestServer gone;
            freePort = gone.port();
        }
        AccountServer server;
        ScreenHarness app(server, asStarted());
        auto *splash = app.topAs<SplashScreen>();
        QVERIFY(waitUntil([&] { return splash->isFormShown(); }));
        // The base URL is switched only after the form shows, so start-up used the live server and
        // only the sign-in meets the closed port.
        ApiService::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/api/app").arg(freePort));
        signIn(splash, QStringLiteral("staff@example.com"), QStringLiteral("secret"), QStringLiteral("doctor"));
        SnackBarHost *snacks = app.ctx()->snackBars();
        QVERIFY(waitUntil([&] { return !snacks->currentText().isEmpty(); }, 8000));
        QCOMPARE(snacks->currentText(), QStringLiteral("Cannot reach the server. Check the connection and try again."));
        QCOMPARE(app.topAs<SplashScreen>(), splash);
        QVERIFY(button(splash, QStringLiteral("signInButton"))->isEnabled());
        QVERIFY(!app.clinic()->currentUser());
    }

    // A certificate this computer does not trust is no lost connection: the restore at start and
    // the sign-in both say why, and what to set, on the form and in the console.
    void refusedCertificateSaysWhyAndWhatToDo_data()
    {
        // Each row pairs a certificate kind with whether a CA file stays set and the reason the
        // message must give.
        QTest::addColumn<TestServer::Certificate>("certificate");
        QTest::addColumn<bool>("caSet");
        QTest::addColumn<QString>("reason");
        // Only this row clears the CA file, leaving the host's certificate with an issuer that
        // nothing vouches for.
        QTest::newRow("unknown issuer") << TestServer::Certificate::ForThisHost << false
                                        << QStringLiteral("it was issued by an authority this computer does not know");
        QTest::newRow("another host name") << TestServer::Certificate::ForAnotherHost << true
                                           << QStringLiteral("it was issued for another host name than 127.0.0.1");
        QTest::newRow("expired") << TestServer::Certificate::Expired << true << QStringLiteral("it has expired");
    }
    void refusedCertificateSaysWhyAndWhatToDo()
    {
        QFETCH(TestServer::Certificate, certificate);
        QFETCH(bool, caSet);
        QFETCH(QString, reason);
        // The server presents the certificate kind from the row.
        AccountServer server(certificate);
        // Collects console output so the warning can be matched below.
        LogCapture log;
        ScreenHarness app(server, asStarted(true, user(QStringLiteral("doctor"))));
        if (!caSet)
            ApiService::setCaFile(QString());
        auto *splash = app.topAs<SplashScreen>();
        // The wait covers both the failed restore and its message, with a long 20 s limit.
        QVERIFY(waitUntil([&] { return splash->isFormShown() && !app.snackTexts.isEmpty(); }, 20000));
        const QString said = app.snackTexts.first();
        QVERIFY2(said.startsWith(QStringLiteral("The server's certificate is not trusted: ") + reason), qPrintable(said));
        // Advice about ca_file is required only when no CA file is set; with one set the text may
        // omit it.
        QVERIFY2(caSet || said.contains(QStringLiteral("Set the clinic's CA certificate (\"ca_file\"")), qPrintable(said));
        // The message must stay up for at least 6000 ms.
        QCOMPARE(app.ctx()->snackBars()->currentSnackBar()->durationMs >= 6000, true);
        const QStringList warned = log.matching(QStringLiteral("ApiService: The certificate of 127.0.0.1 was refused"));
        // Exactly one console warning is expected from the failed restore.
        QCOMPARE(warned.size(), 1);
        QVERIFY2(warned.first().contains(reason), qPrintable(warned.first()));
        // Not the session's fault: it is kept for the next start.
        QCOMPARE(ApiService::cookie(), std::optional<QString>(QStringLiteral("ci_session=saved")));

        // A second attempt, by signing in, must report the same text.
        signIn(splash, QStringLiteral("staff@example.com"), QStringLiteral("secret"), QStringLiteral("doctor"));
        QVERIFY(waitUntil([&] { return app.snackTexts.size() >= 2; }, 20000));
        QCOMPARE(app.snackTexts.at(1), said);
        // Both counts stay zero because the handshake fails before any request reaches the
        // server's handlers.
        QCOMPARE(server.http.count(QStringLiteral("POST"), QStringLiteral("/login")), 0);
        QCOMPARE(server.http.count(QStringLiteral("GET"), QStringLiteral("/init")), 0);
        QVERIFY(!app.clinic()->currentUser());
        QVERIFY(button(splash, QStringLiteral("signInButton"))->isEnabled());
    }

    // Without a keyring the sign-in still works for the run, says it will not be remembered, and
    // the sign-out does not wait for the keyring.
    void withoutAKeyringSignInWorksAndSignOutDoesNotWait()
    {
        // Without a keyring the run still signs in, warns that the login will not be remembered,
        // and signs out without waiting for the save.
        AccountServer server;
        ScreenHarness app(server, asStarted());
        static MissingKeyring *keyring = new MissingKeyring; // late writes of the test scope land on it
        // The missing keyring is swapped in after the harness is built, so every later read and
        // write in this case goes to it.
        ApiService::setCredentialStore(keyring);
        auto *splash = app.topAs<SplashScreen>();
        QVERIFY(waitUntil([&] { return splash->isFormShown(); }, 20000));
        signIn(splash, QStringLiteral("staff@example.com"), QStringLiteral("secret"), QStringLiteral("doctor"));
        QVERIFY(waitUntil([&] { return app.topAs<MainLayout>() != nullptr; }, 20000));
        QVERIFY(waitUntil([&] { return app.snackTexts.contains(ClinicProvider::notRememberedText); }, 20000));
        QVERIFY(keyring->writesPending()); // the session's save, which never ends

        // Sign-out must finish even though the earlier write to the keyring is still suspended.
        app.ctx()->shell()->signOut();
        QVERIFY(waitUntil([&] { return app.topAs<SplashScreen>() && app.topAs<SplashScreen>()->isFormShown(); }, 20000));
        QVERIFY(!app.clinic()->currentUser());
        // Both the cookie and the token must be cleared in memory even though nothing could be
        // written.
        QVERIFY(!ApiService::cookie() && !ApiService::token());
        // The credential store is set through a static on ApiService, so the harness's store is
        // put back for the cases that follow.
        ApiService::setCredentialStore(app.scope.store());
    }

    // Whitespace counts as blank, so a field of spaces is refused just like an empty one.
    void blankFieldsAreRefusedWithoutARequest_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::newRow("both empty") << QString() << QString();
        QTest::newRow("blank e-mail") << QStringLiteral("   ") << QStringLiteral("secret");
        QTest::newRow("blank password") << QStringLiteral("staff@example.com") << QStringLiteral("  ");
    }
    // Blank input must show the required-fields message and send no login request.
    void blankFieldsAreRefusedWithoutARequest()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        AccountServer server;
        ScreenHarness app(server, asStarted());
        auto *splash = app.topAs<SplashScreen>();
        QVERIFY(waitUntil([&] { return splash->isFormShown(); }));
        signIn(splash, email, password);
        SnackBarHost *snacks = app.ctx()->snackBars();
        QVERIFY(waitUntil([&] { return !snacks->currentText().isEmpty(); }));
        QCOMPARE(snacks->currentText(), QStringLiteral("Email and password are required."));
        QCOMPARE(server.http.count(QStringLiteral("POST"), QStringLiteral("/login")), 0);
    }

    void enterInThePasswordSignsIn()
    {
        AccountServer server;
        ScreenHarness app(server, asStarted());
        auto *splash = app.topAs<SplashScreen>();
        QVERIFY(waitUntil([&] { return splash->isFormShown(); }));
        edit(splash, "emailField")->setText(QStringLiteral("staff@example.com"));
        QTest::keyClick(edit(splash, "emailField"), Qt::Key_Return); // only moves on
        // Checked straight after the key press, so Return in the e-mail field must not send
        // anything.
        QCOMPARE(server.http.count(QStringLiteral("POST"), QStringLiteral("/login")), 0);
        edit(splash, "passwordField")->setText(QStringLiteral("secret"));
        QTest::keyClick(edit(splash, "passwordField"), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return app.topAs<MainLayout>() != nullptr; }, 8000));
        // Exactly one POST proves Return in the password field signed in once.
        QCOMPARE(server.http.count(QStringLiteral("POST"), QStringLiteral("/login")), 1);
    }

    // Tab walks the card in reading order, every stop shows a ring, and Enter signs in from
    // wherever the focus is.
    void keyboardWalksTheFormAndEnterSignsIn()
    {
        AccountServer server;
        ScreenHarness app(server, asStarted());
        auto *splash = app.topAs<SplashScreen>();
        QVERIFY(waitUntil([&] { return splash->isFormShown(); }));
        // Focus and Tab only move inside an active window, so the test waits for activation before
        // walking.
        QApplication::setActiveWindow(app.window());
        QVERIFY(QTest::qWaitForWindowActive(app.window()));

        // The expected Tab order: the five role tabs, then the two fields, the eye, the checkbox,
        // the link and the button.
        const QStringList reading{"roleTab_doctor", "roleTab_reception", "roleTab_pharmacy", "roleTab_courier",
                                  "roleTab_admin", "emailField", "passwordField", "passwordEye", "rememberMe",
                                  "forgotPassword", "signInButton"};
        // The walk starts on the first role tab.
        button(splash, QStringLiteral("roleTab_doctor"))->setFocus(Qt::TabFocusReason);
        QStringList walked;
        for (int i = 0; i < reading.size(); ++i) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            walked << focus->objectName();
            // The painted controls look different with the focus than without.
            if (!qobject_cast<QLineEdit *>(focus) && focus->objectName() != QLatin1String("forgotPassword")
                && focus->objectName() != QLatin1String("signInButton")) {
                const QImage focused = focus->grab().toImage();
                // Grabbing once with focus and once without compares the same control in both
                // states.
                focus->clearFocus();
                const QImage plain = focus->grab().toImage();
                QVERIFY2(focused != plain, qPrintable(focus->objectName() + QStringLiteral(" shows no focus")));
                // Focus is put back before Tab, so the walk continues from this control.
                focus->setFocus(Qt::TabFocusReason);
            }
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        QCOMPARE(walked, reading);

        // Enter from a role tab: the form is sent, with that tab's role.
        edit(splash, "emailField")->setText(QStringLiteral("staff@example.com"));
        edit(splash, "passwordField")->setText(QStringLiteral("secret"));
        QAbstractButton *tab = button(splash, QStringLiteral("roleTab_doctor"));
        tab->setFocus(Qt::TabFocusReason);
        // Return on a role tab sends the form with that tab's role.
        QTest::keyClick(tab, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return app.topAs<MainLayout>() != nullptr; }, 8000));
        QCOMPARE(server.http.count(QStringLiteral("POST"), QStringLiteral("/login")), 1);
    }

    void buttonFollowsTheSignInThatRuns()
    {
        AccountServer server;
        // The reply is delayed 400 ms so the button can be inspected while the sign-in is still
        // running.
        server.http.on(QStringLiteral("POST"), QStringLiteral("/login"), [&server](const TestServer::Request &) {
            // Captures the server by reference to answer with its current account.
            TestServer::Reply r = TestServer::json(QJsonObject{{"status", "success"}, {"token", "t"}, {"user", server.account}});
            r.delayMs = 400;
            return r;
        });
        ScreenHarness app(server, asStarted());
        auto *splash = app.topAs<SplashScreen>();
        QVERIFY(waitUntil([&] { return splash->isFormShown(); }));
        signIn(splash, QStringLiteral("staff@example.com"), QStringLiteral("secret"));
        auto *signInButton = qobject_cast<QPushButton *>(button(splash, QStringLiteral("signInButton")));
        // While the request runs the button is disabled, its text is empty, and its child widget,
        // the ring, is visible.
        QVERIFY(!signInButton->isEnabled());
        QVERIFY(signInButton->text().isEmpty());
        QVERIFY(signInButton->findChild<QWidget *>()->isVisible()); // the ring
        // A second press, or Enter in the password, while it runs sends nothing more.
        QTest::mouseClick(signInButton, Qt::LeftButton);
        QTest::keyClick(splash->findChild<QLineEdit *>(QStringLiteral("passwordField")), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return app.topAs<MainLayout>() != nullptr; }, 8000));
        // One POST proves that the extra click and Return sent nothing more.
        QCOMPARE(server.http.count(QStringLiteral("POST"), QStringLiteral("/login")), 1);
    }

    void fieldsTickEyeAndTabs()
    {
        AccountServer server;
        ScreenHarness app(server, asStarted());
        auto *splash = app.topAs<SplashScreen>();
        QVERIFY(waitUntil([&] { return splash->isFormShown(); }));
        auto *tick = splash->findChild<QLabel *>(QStringLiteral("emailTick"));
        // The tick next to the e-mail field shows only while the field has text and hides again
        // when it is cleared.
        QVERIFY(!tick->isVisible());
        QTest::keyClicks(edit(splash, "emailField"), QStringLiteral("a"));
        QVERIFY(tick->isVisible());
        edit(splash, "emailField")->clear();
        QVERIFY(!tick->isVisible());

        QLineEdit *password = edit(splash, "passwordField");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // Each press of the eye switches between hidden and plain text.
        QTest::mouseClick(button(splash, QStringLiteral("passwordEye")), Qt::LeftButton);
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QTest::mouseClick(button(splash, QStringLiteral("passwordEye")), Qt::LeftButton);
        QCOMPARE(password->echoMode(), QLineEdit::Password);

        auto *remember = splash->findChild<QCheckBox *>(QStringLiteral("rememberMe"));
        // "Remember me" starts checked.
        QVERIFY(remember->isChecked());
        QTest::mouseClick(remember, Qt::LeftButton);
        QVERIFY(!remember->isChecked());

        QCOMPARE(splash->chosenRole(), QStringLiteral("doctor"));
        // Clicking each tab listed by roleTabs must make its key the chosen role.
        for (const auto &tab : SplashScreen::roleTabs()) {
            QTest::mouseClick(button(splash, QStringLiteral("roleTab_") + tab.key), Qt::LeftButton);
            QCOMPARE(splash->chosenRole(), tab.key);
        }

        QTest::mouseClick(button(splash, QStringLiteral("forgotPassword")), Qt::LeftButton);
        QCOMPARE(app.ctx()->snackBars()->currentText(), QStringLiteral("Please contact your administrator to reset credentials."));
        // The forgot-password text stays up for exactly 4000 ms.
        QCOMPARE(app.ctx()->snackBars()->currentSnackBar()->durationMs, 4000);
    }

    // Unchecking "Remember me" does not stop the session from being restored at the next start.
    void uncheckedRememberMeStillRestoresAtTheNextStart()
    {
        AccountServer server;
        ScreenHarness app(server, asStarted());
        auto *splash = app.topAs<SplashScreen>();
        QVERIFY(waitUntil([&] { return splash->isFormShown(); }));
        QTest::mouseClick(splash->findChild<QCheckBox *>(QStringLiteral("rememberMe")), Qt::LeftButton);
        signIn(splash, QStringLiteral("staff@example.com"), QStringLiteral("secret"));
        QVERIFY(waitUntil([&] { return app.topAs<MainLayout>() != nullptr; }, 8000));
        // The saved branch key shows that the sign-in has finished writing its state before the
        // restart.
        QVERIFY(waitUntil([&] { return app.prefs->contains(ClinicProvider::activeBranchKey); }));

        // The next start: a new root over the same stores.
        app.restart();
        QVERIFY(app.topAs<SplashScreen>());
        QVERIFY(waitUntil([&] { return app.topAs<MainLayout>() != nullptr; }, 8000));
        QCOMPARE(app.clinic()->currentRole(), QStringLiteral("doctor"));
    }

    // Rows on both sides of the 800 px breakpoint: 799 is below it, 800 is already desktop, and
    // 420 and 1280 lie far from it.
    void breakpointIsEightHundred_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("desktop");
        QTest::newRow("799") << 799 << false;
        QTest::newRow("800") << 800 << true;
        QTest::newRow("1280") << 1280 << true;
        QTest::newRow("420") << 420 << false;
    }
    void breakpointIsEightHundred()
    {
        QFETCH(int, width);
        QFETCH(bool, desktop);
        AccountServer server;
        ScreenHarness app(server, asStarted());
        auto *splash = app.topAs<SplashScreen>();
        QVERIFY(waitUntil([&] { return splash->isFormShown(); }));
        // Resizing the root and processing events lets the layout settle before the sizes are
        // read.
        app.root->resize(width, 800);
        QCoreApplication::processEvents();
        QCOMPARE(splash->width(), width);
        QCOMPARE(splash->isDesktopLayout(), desktop);
        auto *card = splash->findChild<QWidget *>(QStringLiteral("signInCard"));
        // The card never grows wider than 600 px.
        QVERIFY(card->width() <= 600);
        // The card's rectangle is mapped into the splash's coordinates so that its centre can be
        // compared with the width.
        const QRect onSplash(card->mapTo(splash, QPoint(0, 0)), card->size());
        if (desktop)
            QVERIFY2(onSplash.center().x() > width / 2, "the card stands right of centre");
        else
            QVERIFY(qAbs(onSplash.center().x() - width / 2) <= 2);
        // In every row the card lies entirely inside the splash.
        QVERIFY(splash->rect().contains(onSplash));
    }

    void screenshots()
    {
        AccountServer server;
        ScreenHarness app(server, asStarted());
        auto *splash = app.topAs<SplashScreen>();
        QVERIFY(waitUntil([&] { return splash->isFormShown(); }));
        edit(splash, "emailField")->setText(QStringLiteral("asha@fernwick.clinic"));
        edit(splash, "passwordField")->setText(QStringLiteral("secret"));
        // Captures the filled form under the name "splash".
        app.shots(QStringLiteral("splash"));
        // The focus ring of a painted control, as Tab leaves it.
        QApplication::setActiveWindow(app.window());
        QVERIFY(QTest::qWaitForWindowActive(app.window()));
        button(splash, QStringLiteral("passwordEye"))->setFocus(Qt::TabFocusReason);
        app.shots(QStringLiteral("splash-focus-eye"));
        button(splash, QStringLiteral("roleTab_pharmacy"))->setFocus(Qt::TabFocusReason);
        app.shots(QStringLiteral("splash-focus-tab"));
        // A low 1280 by 560 window shows how the card fits when height is short.
        app.root->resize(1280, 560);
        app.shots(QStringLiteral("splash-low"), {QSize(1280, 560)});

        // A second server with a 1500 ms /init delay keeps the restore running long enough to
        // capture the spinner.
        AccountServer slow;
        slow.initDelayMs = 1500;
        ScreenHarness restoring(slow, asStarted(true, user(QStringLiteral("doctor"))));
        // Checked right after construction, while the restore is still waiting for the server.
        QVERIFY(restoring.topAs<SplashScreen>()->isRestoring());
        restoring.shots(QStringLiteral("splash-restoring"));
    }
};

// Builds the application object and runs every slot of SplashTest as a test case.
QTEST_MAIN(SplashTest)
#include "test_splash.moc"
