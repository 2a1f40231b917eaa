// The doctor's WhatsApp page against the local test server: how each account's state and
// QR code show, the busy layer, and what sending, restarting and logging out report; then
// the demo server's three sessions.

#include "DevServerProcess.h"
#include "ScreenHarness.h"

#include "kit/BusyLayer.h"
#include "kit/Button.h"
#include "kit/Controls.h"
#include "kit/SectionState.h"
#include "kit/Text.h"
#include "providers/WhatsappStore.h"
#include "screens/admin/WhatsappSettingsScreen.h"
#include "root/MainLayout.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QtTest>

using namespace Qt::StringLiterals;

using namespace Harness;

namespace {

// Builds a real, decodable PNG of the given size: a white image with a 4×4 black square in each
// 8×8 cell. For png(132, 132) the rows run in 17 bands of 8, and the last band starts at y = 128,
// so only 4 rows are left for it.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // On even bands the squares start at x = 0, and on odd bands at x = 4, which gives a
    // checkerboard. The d and e bounds clip squares at the right and bottom edges, so any width
    // and height are allowed.
    for (int y = 0; y < height; y += 8)
        for (int x = (y / 8) % 2 * 4; x < width; x += 8)
            for (int d = 0; d < 4 && y + d < height; ++d)
                for (int e = 0; e < 4 && x + e < width; ++e)
                    image.setPixel(x + e, y + d, qRgb(0, 0, 0));
    // QBuffer writes straight into bytes, so once save has run the returned array holds the whole
    // encoded PNG.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Wraps any bytes, whether PNG or not, in the PNG data-URL prefix. The "no picture" row relies on
// this to send plain text that looks like a well-formed URL.
QString dataUrl(const QByteArray &bytes) { return "data:image/png;base64," + QString::fromLatin1(bytes.toBase64()); }

// An account waiting for a scan with the given qr text, for rows that vary only the picture.
QJsonObject qrAccount(const QString &qr) { return QJsonObject{{"status", "qr_ready"}, {"qr", qr}}; }

// Each test builds its own Clinic. It serves two branches and an empty accounts map before
// sign-in, so every page has a status reply to read even when a test sets none; in that case each
// account shows as Offline.
struct Clinic : ScreenHarness
{
    explicit Clinic(double timeScale = 1.0) : ScreenHarness({.timeScale = timeScale, .snackTimeScale = 0.001})
    {
        serveBranches(twoBranches());
        serveStatus({});
    }
    // The accounts and the "status": "success" envelope share one object, so account keys sit
    // beside "status". Tests call this again to change what the next read gets, and delayMs keeps
    // a read in flight long enough to see the page busy.
    void serveStatus(const QJsonObject &accounts, int delayMs = 0)
    {
        QJsonObject reply = accounts;
        reply["status"] = "success";
        TestServer::Reply r = TestServer::json(reply);
        r.delayMs = delayMs;
        server.on("GET", "/admin/whatsapp/status", r);
    }
    // The page as the doctor's layout builds it, on top, once its first status is in.
    WhatsappSettingsScreen *page()
    {
        // Waiting until the page is no longer busy means callers inspect cards that are already
        // filled from the first status reply.
        auto *p = push(new WhatsappSettingsScreen(ctx()));
        waitUntil([&] { return !p->isBusy(); });
        return p;
    }
};

// Cards are found by the object name "account_" plus the key. Callers pass only keys the page
// builds, because pill and qrShown use the result directly.
QWidget *card(QWidget *page, const QString &key) { return page->findChild<QWidget *>("account_" + key); }

QString pill(QWidget *page, const QString &key) { return card(page, key)->findChild<Kit::Pill *>("accountStatus")->text(); }

bool qrShown(QWidget *page, const QString &key)
{
    auto *image = card(page, key)->findChild<QLabel *>("qrImage");
    auto *placeholder = card(page, key)->findChild<QLabel *>("qrPlaceholder");
    // A QR counts as shown only if three things hold together: the image label is visible, its
    // pixmap is non-null, and the placeholder is hidden. A visible label with an empty pixmap does
    // not count.
    return Harness::shown(image) && !image->pixmap().isNull() && !Harness::shown(placeholder);
}

// As a user does: scrolled into view first, the pointer moved there, then clicked.
void press(WhatsappSettingsScreen *page, QWidget *w)
{
    // Processing events after scrolling lets the scroll take effect before the widget's center is
    // mapped to window coordinates for the pointer move.
    page->scrollArea()->ensureWidgetVisible(w);
    QCoreApplication::processEvents();
    QTest::mouseMove(w->window()->windowHandle(), w->mapTo(w->window(), w->rect().center()));
    Harness::click(w);
}

// Renders at both widths once the rows have been rearranged for each (that takes a few
// layout passes).
void settledShots(ScreenHarness &clinic, WhatsappSettingsScreen *page, const QString &name)
{
    // Shots are taken only when the directory variable is set; otherwise the window is never
    // resized and the test continues at its own size.
    if (qEnvironmentVariableIsEmpty("HALVENOR_SCREENSHOT_DIR"))
        return;
    const QSize before = clinic.window()->size();
    // Each width is waited on until the content is no wider than the viewport, meaning the rows
    // have been rearranged to fit. The short wait then covers the remaining layout passes before
    // shot names such as "whatsapp-settings-420x800".
    for (const QSize size : {QSize(1280, 800), QSize(420, 800)}) {
        clinic.window()->resize(size);
        waitUntil([&] { return page->content()->width() <= page->scrollArea()->viewport()->width(); });
        QTest::qWait(50);
        clinic.shot(QStringLiteral("%1-%2x%3").arg(name).arg(size.width()).arg(size.height()));
    }
    // Restoring the size means checks that run after the shots see the same layout as before.
    clinic.window()->resize(before);
}

} // namespace

// Each slot builds its own Clinic and routes, so the only thing shared between tests is
// ApiService's static state. outcomes puts the time scale back to 1.0 right after its click, and
// onTheDemoServer clears its session and connection cache at the end.
class WhatsappSettingsTest : public QObject
{
    Q_OBJECT
private slots:
    void accountStates_data()
    {
        // Each row's account value is served under "morning". label is the expected pill text, and
        // ready picks both the pill's tone and which of accountReady or accountScan shows.
        QTest::addColumn<QJsonValue>("account");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("qr"); // the picture, else the placeholder (when not ready)
        // The one picture every row expects to display: a valid 132×132 PNG in a proper data URL.
        const QString good = dataUrl(png(132, 132));
        QTest::newRow("connected") << QJsonValue(QJsonObject{{"status", "ready"}}) << "● Connected" << true << false;
        QTest::newRow("waiting for a scan") << QJsonValue(qrAccount(good)) << "● Scan QR" << false << true;
        // Authenticating with a valid qr still hides the picture, so only the qr_ready state shows
        // it.
        QTest::newRow("logging in") << QJsonValue(QJsonObject{{"status", "authenticating"}, {"qr", good}}) << "● Logging in..." << false << false;
        // A status without its own label is shown with its underscores turned to spaces.
        QTest::newRow("underscores") << QJsonValue(QJsonObject{{"status", "not_logged_in"}}) << "● not logged in" << false << false;
        // An "Unknown" status, a missing status and an account that is not an object all fall back
        // to Offline.
        QTest::newRow("Unknown") << QJsonValue(QJsonObject{{"status", "Unknown"}}) << "● Offline" << false << false;
        QTest::newRow("no status") << QJsonValue(QJsonObject{}) << "● Offline" << false << false;
        QTest::newRow("no object") << QJsonValue("ready") << "● Offline" << false << false;
        // From here on, each row keeps the Scan QR label while the picture is refused. The cases
        // are: base64 with no data-URL prefix, characters outside base64, bytes that are no image,
        // a 1100×40 image, and a text longer than 300 × 1024 characters.
        QTest::newRow("qr without a comma") << QJsonValue(qrAccount(QString::fromLatin1(png(20, 20).toBase64()))) << "● Scan QR" << false << false;
        QTest::newRow("qr of broken base64") << QJsonValue(qrAccount("data:image/png;base64,@@not base64@@")) << "● Scan QR" << false << false;
        QTest::newRow("qr that is no picture") << QJsonValue(qrAccount(dataUrl("just some text, not a PNG"))) << "● Scan QR" << false << false;
        QTest::newRow("qr picture too large") << QJsonValue(qrAccount(dataUrl(png(1100, 40)))) << "● Scan QR" << false << false;
        // The body alone is 307200 'A' characters, on top of the prefix.
        QTest::newRow("qr text too long") << QJsonValue(qrAccount("data:image/png;base64," + QString(300 * 1024, 'A'))) << "● Scan QR"
                                         << false << false;
    }
    // The qr column is checked only when the account is not ready, because a ready card hides its
    // scan section altogether.
    void accountStates()
    {
        QFETCH(QJsonValue, account);
        QFETCH(QString, label);
        QFETCH(bool, ready);
        QFETCH(bool, qr);
        Clinic clinic;
        clinic.serveStatus({{"morning", account}});
        QVERIFY(clinic.signIn("doctor"));
        auto *page = clinic.page();
        QCOMPARE(pill(page, "morning"), label);
        QCOMPARE(card(page, "morning")->findChild<Kit::Pill *>("accountStatus")->face().color,
                 Kit::toneColor(ready ? Kit::Tone::Success : Kit::Tone::Warning));
        QCOMPARE(Harness::shown(card(page, "morning")->findChild<QWidget *>("accountReady")), ready);
        QCOMPARE(Harness::shown(card(page, "morning")->findChild<QWidget *>("accountScan")), !ready);
        if (!ready)
            QCOMPARE(qrShown(page, "morning"), qr);
    }

    // A linked account shows its name, number and platform; without "info" the texts stay
    // bare and the platform says android.
    void linkedAccount()
    {
        Clinic clinic;
        // Three shapes in one reply: morning with full info, evening with none, and courier
        // waiting for a scan.
        clinic.serveStatus({{"morning", QJsonObject{{"status", "ready"},
                                                    {"info", QJsonObject{{"name", "Velmora"}, {"phone", "919876500001"}, {"platform", "iphone"}}}}},
                            {"evening", QJsonObject{{"status", "ready"}}},
                            {"courier", qrAccount(dataUrl(png(132, 132)))}});
        QVERIFY(clinic.signIn("doctor"));
        auto *page = clinic.page();
        auto texts = [&](const QString &key) {
            QStringList out;
            // Reading the three fields in a fixed order lets a single list comparison cover name,
            // phone and platform.
            for (const char *name : {"accountName", "accountPhone", "accountPlatform"})
                out << card(page, key)->findChild<Kit::Text *>(name)->text();
            return out;
        };
        QCOMPARE(texts("morning"), QStringList({"Velmora", "+919876500001", "Platform: iphone"}));
        // The phone keeps its "+" even when empty, and the platform falls back to android.
        QCOMPARE(texts("evening"), QStringList({"", "+", "Platform: android"}));
        QVERIFY(qrShown(page, "courier"));
        // Each account's title in its accent: blue, purple, orange.
        QList<int> hues;
        // hslHue returns -1 for a grey or black color, so a title left uncolored fails the range
        // check below.
        for (const char *key : {"morning", "evening", "courier"})
            hues << card(page, key)->findChild<Kit::Text *>("accountTitle")->color().hslHue();
        // The ranges are 190–230 for blue, 250–290 for purple and 25–45 for orange. The message
        // prints all three hues so a failing run shows which one is off.
        QVERIFY2(hues[0] > 190 && hues[0] < 230 && hues[1] > 250 && hues[1] < 290 && hues[2] > 25 && hues[2] < 45,
                 qPrintable(QStringLiteral("hues %1 %2 %3").arg(hues[0]).arg(hues[1]).arg(hues[2])));
        // Shots are taken before the header is grabbed; settledShots restores the window size, so
        // the grab sees the test's own width.
        settledShots(clinic, page, "whatsapp-settings");
        // The header is the dark green banner.
        QWidget *header = page->findChild<QWidget *>("whatsappHeader");
        // grab renders the header on its own. The sample is taken from the middle column, six
        // pixels above the bottom edge.
        const QImage banner = header->grab().toImage();
        QCOMPARE(QColor(banner.pixel(banner.width() / 2, banner.height() - 6)), QColor(0x0C, 0x70, 0x53));
    }

    // Built with the doctor's layout, before it is chosen, the page asks once and is covered
    // until the answer is in; choosing it later asks nothing more.
    void startsBusyWithTheDoctorsLayout()
    {
        Clinic clinic;
        // The 300 ms delay keeps the first read in flight, so the page is still busy when it is
        // checked right after the layout is built.
        clinic.serveStatus({{"morning", QJsonObject{{"status", "ready"}}}}, 300);
        QVERIFY(clinic.signIn("doctor"));
        // goHome builds the doctor's layout, and the event pass lets it land on top before topAs
        // looks for it.
        clinic.shell()->goHome();
        QCoreApplication::processEvents();
        auto *layout = clinic.topAs<MainLayout>();
        QVERIFY(layout);
        // Page 5 exists and is already reading before anyone selects it.
        auto *page = qobject_cast<WhatsappSettingsScreen *>(layout->page(5));
        QVERIFY(page);
        QVERIFY(page->isBusy());
        QVERIFY(page->findChild<Kit::BusyLayer *>()->isBusy());
        QVERIFY(waitUntil([&] { return !page->isBusy(); }));
        // A single read proves that building the page, and not showing it, started the request.
        QCOMPARE(clinic.server.count("GET", "/admin/whatsapp/status"), 1);
        QVERIFY(!page->findChild<Kit::BusyLayer *>()->isBusy());
        // Selecting the page in the sidebar shows it. The count staying at 1 shows that showing
        // does not start another read.
        Harness::click(layout->findChild<QWidget *>("sidebarPage5"));
        QVERIFY(page->isVisible());
        QCOMPARE(pill(page, "morning"), QString("● Connected"));
        QCOMPARE(clinic.server.count("GET", "/admin/whatsapp/status"), 1);

        // Covered while a read runs: nothing beneath takes a click.
        Harness::click(page->findChild<QWidget *>("refreshStatus"));
        QVERIFY(page->isBusy());
        // The disabled scroll area is what keeps clicks from reaching the cards while the busy
        // layer is up.
        QVERIFY(!page->scrollArea()->isEnabled());
        QVERIFY(waitUntil([&] { return !page->isBusy(); }));
        QCOMPARE(clinic.server.count("GET", "/admin/whatsapp/status"), 2);
        QVERIFY(page->scrollArea()->isEnabled());

        // Nothing of the accounts (their QR codes) outlives the session.
        clinic.shell()->signOut();
        // Signing out clears the store's status asynchronously, hence the wait rather than an
        // immediate check.
        QVERIFY(waitUntil([&] { return !clinic.ctx()->store<WhatsappStore>()->status().hasValue(); }));
    }

    // A reply in the wrong shape says nothing of the accounts: the held status stands and the
    // page says the read failed.
    void wrongShapedStatusKeepsTheHeldOne_data()
    {
        QTest::addColumn<QJsonValue>("account");
        // Every row is valid JSON with a wrong type in one place: a number, a string, an array or
        // an object where something else belongs.
        QTest::newRow("status a number") << QJsonValue(QJsonObject{{"status", 1}});
        QTest::newRow("account a text") << QJsonValue("ready");
        QTest::newRow("info a list") << QJsonValue(QJsonObject{{"status", "qr_ready"}, {"info", QJsonArray{}}});
        QTest::newRow("qr an object") << QJsonValue(QJsonObject{{"status", "qr_ready"}, {"qr", QJsonObject{}}});
    }
    void wrongShapedStatusKeepsTheHeldOne()
    {
        QFETCH(QJsonValue, account);
        Clinic clinic;
        clinic.serveStatus({{"morning", QJsonObject{{"status", "ready"}}}});
        QVERIFY(clinic.signIn("doctor"));
        auto *page = clinic.page();
        QCOMPARE(pill(page, "morning"), QString("● Connected"));
        // Replacing the route means the refresh receives the wrong-shaped account, while the page
        // still holds the first, good reply.
        clinic.serveStatus({{"morning", account}});
        Harness::click(page->findChild<QWidget *>("refreshStatus"));
        // Waiting on the count as well keeps the check from passing before the second read has
        // even gone out.
        QVERIFY(waitUntil([&] { return clinic.server.count("GET", "/admin/whatsapp/status") == 2 && !page->isBusy(); }));
        QCOMPARE(pill(page, "morning"), QString("● Connected"));
        QVERIFY(Harness::shown(page->statusArea()->failedLine()));
    }

    void failedStatusSaysSo()
    {
        Clinic clinic;
        // The error reply carries a message, which the failed line passes on.
        clinic.server.on("GET", "/admin/whatsapp/status",
                         TestServer::json(QJsonObject{{"status", "error"}, {"message", "Sessions service is down."}}, 503));
        QVERIFY(clinic.signIn("doctor"));
        auto *page = clinic.page();
        QVERIFY(Harness::shown(page->statusArea()->failedLine()));
        QVERIFY(page->statusArea()->failureMessage().contains("Sessions service is down."));
        // With no status ever held, every card shows Offline and no picture.
        for (const char *key : {"morning", "evening", "courier"}) {
            QCOMPARE(pill(page, key), QString("● Offline"));
            QVERIFY(!qrShown(page, key));
        }
    }

    void sendBody()
    {
        Clinic clinic;
        clinic.server.on("POST", "/admin/whatsapp/send", TestServer::json(QJsonObject{{"status", "success"}}));
        QVERIFY(clinic.signIn("doctor"));
        auto *page = clinic.page();
        auto *send = page->findChild<Kit::Button *>("sendTest");
        // The defaults before any input: automatic routing and a prefilled greeting.
        QCOMPARE(page->clientChoice()->currentText(), QString("Auto-Route (Based on Time/Type)"));
        QVERIFY(page->messageField()->toPlainText().startsWith("Hello! This is a test message"));

        // A phone of only spaces counts as empty. The snack appears and no request is sent.
        Harness::type(page->phoneField(), "   ");
        press(page, send);
        QVERIFY(waitUntil([&] { return clinic.snackTexts.contains("Please enter a phone number"); }));
        QCOMPARE(clinic.server.count("POST", "/admin/whatsapp/send"), 0);

        // Both fields are trimmed in the request body. Automatic routing sends no "client" key.
        page->phoneField()->setText(" 9876543210 ");
        page->messageField()->setPlainText("  Test from the clinic  ");
        press(page, send);
        QVERIFY(waitUntil([&] { return clinic.snackTexts.contains("Message sent successfully"); }));
        QCOMPARE(clinic.server.last("POST", "/admin/whatsapp/send")->json.toObject(),
                 QJsonObject({{"phone", "9876543210"}, {"message", "Test from the clinic"}}));

        // Choosing the courier account adds "client": "courier". An empty message is still sent,
        // as "".
        page->clientChoice()->setCurrentText("Courier Dispatch Account");
        page->messageField()->clear();
        press(page, send);
        // This send asserts no snack, so the test waits on the request count instead.
        QVERIFY(waitUntil([&] { return clinic.server.count("POST", "/admin/whatsapp/send") == 2; }));
        QCOMPARE(clinic.server.last("POST", "/admin/whatsapp/send")->json.toObject(),
                 QJsonObject({{"phone", "9876543210"}, {"message", ""}, {"client", "courier"}}));
        QVERIFY(waitUntil([&] { return !page->isBusy(); }));
        // Trimming changes only what is sent; the fields themselves keep what was typed.
        QCOMPARE(page->phoneField()->text(), QString(" 9876543210 ")); // fields keep their values
        QCOMPARE(page->clientChoice()->currentText(), QString("Courier Dispatch Account"));
    }

    // Success words only for an accepted reply; else the server's words or "Failed to ...". A
    // write that went out and got no answer is never "not reached": a restart or log out reads
    // the status back and says what it shows; a test message may have gone, and is not offered
    // again blind.
    void outcomes_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("snack");
        // A bare success envelope with no message, so the page's own success or fallback words are
        // used.
        const QByteArray plainSuccess = R"({"status":"success"})";
        QTest::newRow("send, server's words") << "send" << 200 << QByteArray(R"({"status":"success","message":"Message sent to 9876543210."})")
                                             << 0 << "Message sent to 9876543210.";
        QTest::newRow("send refused") << "send" << 409 << QByteArray(R"({"status":"error","message":"The evening account is not connected."})")
                                      << 0 << "The evening account is not connected.";
        // A 200 reply carrying an error status is a failure, and having no message it gets the
        // fallback text.
        QTest::newRow("send, error envelope at 200") << "send" << 200 << QByteArray(R"({"status":"error"})") << 0
                                                     << "Failed to send the message";
        // A send with no answer ends on the store's unconfirmed text and never on a success or
        // "not reached".
        QTest::newRow("send, no reply") << "send" << 200 << plainSuccess << TestServer::never
                                        << WhatsappStore::messageUnconfirmedText;
        QTest::newRow("restart") << "restart" << 200 << plainSuccess << 0 << "Restart signal sent";
        // A non-JSON HTML body at 500 has no words to pass on, so the fallback failure text is
        // shown.
        QTest::newRow("restart refused") << "restart" << 500 << QByteArray("<html>Bad gateway</html>") << 0
                                         << "Failed to restart the session";
        QTest::newRow("logout") << "logout" << 200 << QByteArray(R"({"status":"success","message":"Evening account logged out."})")
                                << 0 << "Evening account logged out.";
        QTest::newRow("logout, plain") << "logout" << 200 << plainSuccess << 0 << "Logged out successfully";
        // The status read back shows the account offline: it is logged out.
        QTest::newRow("logout, no reply") << "logout" << 200 << plainSuccess << TestServer::never
                                          << WhatsappStore::loggedOutText.arg(u"\u201COffline\u201D"_s);
        // "Offline" comes from Clinic's empty status reply: evening has no entry, so the read back
        // reports it Offline.
        QTest::newRow("restart, no reply") << "restart" << 200 << plainSuccess << TestServer::never
                                           << WhatsappStore::restartUnconfirmedText.arg(u"\u201COffline\u201D"_s);
    }
    void outcomes()
    {
        QFETCH(QString, action);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        QFETCH(QString, snack);
        Clinic clinic;
        // The content type follows the body's first byte: bodies starting with '<' go out as
        // text/html and all others as JSON.
        TestServer::Reply reply{status, body, body.startsWith('<') ? "text/html" : "application/json"};
        reply.delayMs = delayMs;
        const QString path = "/admin/whatsapp/" + action;
        clinic.server.on("POST", path, reply);
        QVERIFY(clinic.signIn("doctor"));
        auto *page = clinic.page();
        // Counting reads only after the page has loaded means the later check counts just the read
        // back that follows the write.
        const int reads = clinic.server.count("GET", "/admin/whatsapp/status");
        if (delayMs == TestServer::never)
            ApiService::setTimeScale(0.05); // 10 s writes wait 500 ms for a reply that never comes
        if (action == "send") {
            page->phoneField()->setText("9876543210");
            press(page, page->findChild<QWidget *>("sendTest"));
        } else {
            // Restart and log out are pressed on the evening card, so their requests name
            // "evening".
            press(page, card(page, "evening")->findChild<QWidget *>(action == "restart" ? "accountRestart" : "accountLogout"));
        }
        // The write took its limit as it went out; the status read back keeps its own.
        ApiService::setTimeScale(1.0);
        // The page is covered as soon as the write goes out, before any reply.
        QVERIFY(page->isBusy());
        // The 8 s limit covers the no-reply rows, where the write waits out its scaled limit and
        // then the status is read back.
        QVERIFY(waitUntil([&] { return clinic.snackTexts.contains(snack); }, 8000));
        QVERIFY(waitUntil([&] { return !page->isBusy(); }));
        // None of the other fixed outcome texts may appear, including "Failed to reach the
        // server", which must stay away even when no answer came.
        for (const QString &other : {QString("Message sent successfully"), QString("Restart signal sent"), QString("Logged out successfully"),
                                     QString("Failed to reach the server")})
            if (other != snack)
                QVERIFY(!clinic.snackTexts.contains(other));
        if (action != "send") {
            QVERIFY(waitUntil([&] { return clinic.server.count("POST", path) == 1; }));
            // A restart or log out request carries only the account key.
            QCOMPARE(clinic.server.last("POST", path)->json.toObject(), QJsonObject({{"client", "evening"}}));
            // The accounts are read again after each restart and log out, whatever came of it
            // (once: after a lost answer the read back is that read).
            QVERIFY(waitUntil([&] { return clinic.server.count("GET", "/admin/whatsapp/status") == reads + 1; }));
            // The "checking" text appears exactly when the answer was lost and the read back
            // decides the message.
            QCOMPARE(clinic.snackTexts.contains(ApiText::checking), delayMs == TestServer::never);
        }
    }

    // The demo server's three sessions: two linked, the courier account waiting for a scan.
    void onTheDemoServer()
    {
        // Spawns the demo server; without it the rest of the test has nothing to talk to.
        DevServer dev;
        QVERIFY2(dev.start(), "the demo server did not start");
        Clinic clinic;
        // From here on, requests go to the demo server's address and not to the Clinic's test
        // server.
        ApiService::setBaseUrl(dev.base);
        bool done = false, ok = false;
        // An immediately invoked coroutine that captures nothing; it reports through the done and
        // ok pointers, which the next line polls.
        [](ClinicProvider *c, bool *d, bool *o) -> QCoro::Task<> {
            const QString email = QStringLiteral("doctor@sorvane.test"), password = QStringLiteral("demo-doctor"),
                          tab = QStringLiteral("doctor");
            // The login task is created, then awaited by move, and its result is stored in ok
            // before done is set.
            auto task = c->login(email, password, tab);
            *o = co_await std::move(task);
            *d = true;
        }(clinic.clinic(), &done, &ok);
        QVERIFY(waitUntil([&] { return done; }, 15000) && ok);
        // The page is pushed directly rather than through page(), so the wait can use the demo
        // server's longer 15 s limit.
        auto *page = clinic.push(new WhatsappSettingsScreen(clinic.ctx()));
        QVERIFY(waitUntil([&] { return !page->isBusy(); }, 15000));
        QCOMPARE(pill(page, "morning"), QString("● Connected"));
        QCOMPARE(pill(page, "evening"), QString("● Connected"));
        QCOMPARE(pill(page, "courier"), QString("● Scan QR"));
        QVERIFY(qrShown(page, "courier"));
        page->phoneField()->setText("9876543210");
        page->clientChoice()->setCurrentText("Morning Shift Account");
        press(page, page->findChild<QWidget *>("sendTest"));
        // The server's message may go on past the number, so only its start is matched. On
        // failure, every snack seen is joined into the message.
        QVERIFY2(waitUntil([&] {
            return std::any_of(clinic.snackTexts.begin(), clinic.snackTexts.end(),
                               [](const QString &t) { return t.startsWith("Message sent to 9876543210"); });
        }, 15000), qPrintable(clinic.snackTexts.join(" | ")));
        settledShots(clinic, page, "whatsapp-demo");
        // Dropping the session and cached connections keeps the demo server's sign-in and sockets
        // away from whatever runs next.
        ApiService::clearSession();
        ApiService::network()->clearConnectionCache();
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn. The moc include supplies
// the Q_OBJECT code for a class declared in this source file.
QTEST_MAIN(WhatsappSettingsTest)
#include "test_whatsapp_settings.moc"
