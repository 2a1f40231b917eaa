/*
 * Tests the host's permissions method channel end to end. Each test builds a MainWindow around a
 * ScriptedPermissionsBackend and sends calls through a MethodChannel on the engine's messenger. It
 * then checks the answer, the thread it arrived on, the side effects the backend recorded, and the
 * log lines caught by a message handler. init makes a fresh window and backend per test; cleanup
 * destroys the window before joining the backend's threads. The later tests drive
 * LinuxPermissionsBackend directly with injected Facts functions, and the last one checks that no
 * test made the sound stack log.
 */
#include "TestEnv.h"
#include "engine/DictationEvent.h"
#include "engine/EngineViewController.h"
#include "engine/MethodChannel.h"
#include "host/LinuxPermissionsBackend.h"
#include "host/MainWindow.h"
#include "host/ScriptedPermissionsBackend.h"
#include "services/MicrophonePermissionService.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <QCoroTask>

namespace {

// The host's log lines, as they reach the console.
QStringList tccLines;
// Whatever the sound stack said: on a machine without a sound server it speaks up as soon as
// something asks it for its devices.
QStringList audioStackLines;
// The handler that was in place before captureTcc; messages are passed on to it, and
// cleanupTestCase puts it back.
QtMessageHandler previousHandler = nullptr;

// Sorts each message into the two lists and then forwards it unchanged, so console output is not
// lost. A message mentioning the audio library can land in audioStackLines whatever its level.
void captureTcc(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Only info-level lines with the prefix count, so a warning carrying the same prefix never
    // shows up in the comparisons against tccLines.
    if (type == QtInfoMsg && message.startsWith(QLatin1String("[Halvenor TCC]")))
        tccLines << message;
    if (message.contains(QLatin1String("PulseAudio")) || message.contains(QLatin1String("pa_context")))
        audioStackLines << message;
    if (previousHandler)
        previousHandler(type, context, message);
}

// A text field that takes dictation, recording the actions it gets.
class DictationField : public QLineEdit
{
public:
    // Filled in arrival order, so a comparison also checks that Start came before Stop.
    QList<DictationEvent::Action> actions;

protected:
    // Accepting the event and returning true marks it handled, so QLineEdit never sees the
    // dictation type; every other event goes to the base class as usual.
    bool event(QEvent *e) override
    {
        if (e->type() == DictationEvent::eventType()) {
            actions << static_cast<DictationEvent *>(e)->action();
            e->accept();
            return true;
        }
        return QLineEdit::event(e);
    }
};

} // namespace

// Shares one backend between the test and the window, so values the test sets on the backend are
// what the host reads while answering.
class HostPermissionsTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ScriptedPermissionsBackend> backend;
    // Held by unique_ptr so cleanup can destroy it explicitly, before the backend's threads are
    // joined.
    std::unique_ptr<MainWindow> window;

    MethodChannel client() const
    {
        // A new channel object on each call, all on the same channel name; only the messenger
        // carries state between calls.
        return MethodChannel(window->engineViewController()->messenger(), MainWindow::permissionsChannelName);
    }

    // One call through the real channel and codec, as the app makes it; the response
    // must come on the main thread.
    MethodResponse call(const QString &method, const QVariant &arguments = QVariant(), int timeoutMs = 2000)
    {
        // An empty optional means no reply yet, so a timeout can be told apart from a reply whose
        // result is empty.
        std::optional<MethodResponse> response;
        bool onMainThread = false;
        client().invokeMethod(method, arguments, [&](const MethodResponse &r) {
            // The thread is recorded at the moment of the reply, because by the time qWaitFor
            // returns the test is back on the main thread regardless.
            onMainThread = QThread::currentThread() == qApp->thread();
            response = r;
        });
        // qWaitFor spins the event loop, so replies queued to the main thread can arrive while
        // waiting.
        if (!QTest::qWaitFor([&] { return response.has_value(); }, timeoutMs))
            return MethodResponse::invalid(QStringLiteral("no answer"));
        // An off-thread reply comes back as invalid, so a test's check of the kind fails instead
        // of passing with a correct result.
        if (!onMainThread)
            return MethodResponse::invalid(QStringLiteral("answered off the main thread"));
        return *response;
    }

private slots:
    // Installed once for the whole run, not per test, so audioStackLines collects messages from
    // every test for the final check.
    void initTestCase() { previousHandler = qInstallMessageHandler(captureTcc); }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    // The failOnWarning patterns are registered in init because they apply only to the test about
    // to run.
    void init()
    {
        // Every answer must be sent from the main thread.
        QTest::failOnWarning(QRegularExpression("answered off the messenger's thread"));
        QTest::failOnWarning(QRegularExpression("answered more than once"));
        // tccLines is cleared per test, but audioStackLines is not, on purpose.
        tccLines.clear();
        backend = std::make_shared<ScriptedPermissionsBackend>();
        // Loads libApp.so from the test binaries' directory; a failed start is reported with the
        // window's errorString.
        window = std::make_unique<MainWindow>(QDir(TestEnv::binDir()).filePath("libApp.so"), backend);
        QVERIFY2(window->awakeFromNib(), qPrintable(window->errorString()));
    }

    void cleanup()
    {
        // The window goes first so nothing in it can call into the backend while the backend's
        // threads are being joined.
        window.reset();
        if (backend)
            backend->joinThreads();
        backend.reset();
    }

    void statusMethods_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("mic");
        QTest::addColumn<int>("speech");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QStringList>("log");
        // The %1 and %2 are filled from the row's statuses; for example, can.arg(3).arg(0) gives
        // "...canUseSpeechRecognizer: mic=3, speech=0".
        const QString can = "[Halvenor TCC] canUseSpeechRecognizer: mic=%1, speech=%2";
        const QString det = "[Halvenor TCC] checkDetailedPermissions: mic=%1, speech=%2";
        // Builds the expected detail map: two bools plus the raw status numbers as ints.
        auto details = [](bool m, bool s, int mr, int sr) {
            return QVariant(QVariantMap{{"microphone", m}, {"speech", s}, {"microphoneRaw", mr}, {"speechRaw", sr}});
        };
        QTest::newRow("canUse: both authorised") << "canUseSpeechRecognizer" << 3 << 3 << QVariant(true) << QStringList{can.arg(3).arg(3)};
        QTest::newRow("canUse: speech not determined") << "canUseSpeechRecognizer" << 3 << 0 << QVariant(false) << QStringList{can.arg(3).arg(0)};
        QTest::newRow("canUse: microphone denied") << "canUseSpeechRecognizer" << 2 << 3 << QVariant(false) << QStringList{can.arg(2).arg(3)};
        // checkMicrophonePermission writes no log line in any row; in these rows it answers true
        // for 3 and 3, and false as soon as either status is 1 or 2.
        QTest::newRow("check: both authorised, no log") << "checkMicrophonePermission" << 3 << 3 << QVariant(true) << QStringList{};
        QTest::newRow("check: microphone restricted") << "checkMicrophonePermission" << 1 << 3 << QVariant(false) << QStringList{};
        QTest::newRow("check: speech restricted") << "checkMicrophonePermission" << 3 << 2 << QVariant(false) << QStringList{};
        QTest::newRow("details: mic denied, speech authorised")
            << "checkDetailedPermissions" << 2 << 3 << details(false, true, 2, 3) << QStringList{det.arg(2).arg(3)};
        QTest::newRow("details: both authorised")
            << "checkDetailedPermissions" << 3 << 3 << details(true, true, 3, 3) << QStringList{det.arg(3).arg(3)};
        // Neither 0 nor 1 gives true, so both bools are false while the raw values pass through
        // unchanged.
        QTest::newRow("details: speech denied (1)")
            << "checkDetailedPermissions" << 0 << 1 << details(false, false, 0, 1) << QStringList{det.arg(0).arg(1)};
    }

    void statusMethods()
    {
        QFETCH(QString, method);
        QFETCH(int, mic);
        QFETCH(int, speech);
        QFETCH(QVariant, answer);
        QFETCH(QStringList, log);
        backend->micStatus = mic;
        backend->speech = speech;
        const MethodResponse response = call(method);
        QCOMPARE(response.kind, MethodResponse::Kind::Success);
        QCOMPARE(response.result, answer);
        // Checks the type as well as the value, so an answer like true must arrive as a bool and
        // not as a number that merely compares equal.
        QCOMPARE(response.result.typeId(), answer.typeId());
        QCOMPARE(tccLines, log);
        // None of the status methods may start a request on the backend.
        QCOMPARE(backend->requests, 0); // speech is only read, nothing asked
    }

    void unknownNamesAreNotImplemented_data()
    {
        QTest::addColumn<QString>("method");
        // Method names match exactly: case matters, blanks are not trimmed, and an empty name is
        // just another unknown name.
        QTest::newRow("case of one letter") << "CanUseSpeechRecognizer";
        QTest::newRow("all lower case") << "checkdetailedpermissions";
        QTest::newRow("dictation in lower case") << "startdictation";
        QTest::newRow("settings in upper case") << "OPENSETTINGS";
        QTest::newRow("trailing blank") << "stopDictation ";
        QTest::newRow("empty") << "";
        // A name that sounds like a real permission method, but is not one of the handled names,
        // still gets NotImplemented.
        QTest::newRow("speech request") << "requestSpeechRecognition";
    }

    void unknownNamesAreNotImplemented()
    {
        QFETCH(QString, method);
        backend->micStatus = 3;
        backend->speech = 3;
        QCOMPARE(call(method).kind, MethodResponse::Kind::NotImplemented);
        // Gives any work queued by a wrongly dispatched call time to run before checking that
        // nothing happened.
        QTest::qWait(20);
        QVERIFY(tccLines.isEmpty());
        QVERIFY(backend->dictationActions.isEmpty());
        QVERIFY(backend->openedUrls.isEmpty());
        QCOMPARE(backend->requests, 0);
    }

    void microphoneRequests_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("answerMode");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<int>("micAtAnswer");
        QTest::addColumn<int>("speechAtAnswer");
        QTest::addColumn<bool>("answer");
        // The Answer values are stored as ints in the table and cast back in the test.
        const int atOnce = int(ScriptedPermissionsBackend::Answer::AtOnce);
        const int thread = int(ScriptedPermissionsBackend::Answer::FromAnotherThread);
        const int held = int(ScriptedPermissionsBackend::Answer::Held);
        QTest::newRow("access granted") << "requestMicrophoneAccess" << atOnce << true << 3 << 0 << true;
        QTest::newRow("access refused") << "requestMicrophoneAccess" << atOnce << false << 2 << 3 << false;
        QTest::newRow("access granted on another thread") << "requestMicrophoneAccess" << thread << true << 3 << 0 << true;
        QTest::newRow("access after the user decided") << "requestMicrophoneAccess" << held << true << 3 << 0 << true;
        // A grant is not enough here: speech at 0 when the answer is formed gives false, so this
        // method's answer depends on the statuses read at that moment.
        QTest::newRow("permission: granted, speech not authorised") << "requestMicrophonePermission" << held << true << 3 << 0 << false;
        QTest::newRow("permission: granted, speech authorised") << "requestMicrophonePermission" << held << true << 0 << 3 << true;
        // Refused, yet the answer is true, because both statuses read 3 at answer time.
        QTest::newRow("permission: refused but already authorised") << "requestMicrophonePermission" << atOnce << false << 3 << 3 << true;
        QTest::newRow("permission: refused") << "requestMicrophonePermission" << thread << false << 2 << 3 << false;
    }

    void microphoneRequests()
    {
        QFETCH(QString, method);
        QFETCH(int, answerMode);
        QFETCH(bool, granted);
        QFETCH(int, micAtAnswer);
        QFETCH(int, speechAtAnswer);
        QFETCH(bool, answer);
        backend->answer = ScriptedPermissionsBackend::Answer(answerMode);
        backend->grant = granted;
        // Until the platform calls back the statuses are still undecided; the answer reads
        // them again at that moment.
        backend->micStatus = answerMode == int(ScriptedPermissionsBackend::Answer::Held) ? 0 : micAtAnswer;
        backend->speech = answerMode == int(ScriptedPermissionsBackend::Answer::Held) ? 0 : speechAtAnswer;
        // Two completions from the platform must still give one answer.
        backend->completionsPerRequest = 2;

        int answers = 0;
        QVariant result;
        client().invokeMethod(method, QVariant(), [&](const MethodResponse &r) {
            ++answers;
            // A QCOMPARE failure inside the lambda only returns from the lambda, but the failure
            // is still recorded against the test.
            QCOMPARE(QThread::currentThread(), qApp->thread());
            result = r.result;
        });
        if (answerMode == int(ScriptedPermissionsBackend::Answer::Held)) {
            QVERIFY(QTest::qWaitFor([&] { return backend->heldCount() == 1; }, 2000));
            // The extra 30 ms gives a premature answer time to show up before asserting that there
            // is none.
            QTest::qWait(30);
            QCOMPARE(answers, 0); // no answer while the prompt is up
            // The row's statuses are set just before release, so the values read at the callback
            // are the ones the answer is checked against.
            backend->micStatus = micAtAnswer;
            backend->speech = speechAtAnswer;
            backend->releaseHeld(granted);
        }
        QVERIFY(QTest::qWaitFor([&] { return answers > 0; }, 2000));
        // Waits past the first answer so that a second completion would have time to produce a
        // second reply before the count is checked.
        QTest::qWait(30);
        QCOMPARE(answers, 1);
        QCOMPARE(result, QVariant(answer));
        // One call makes exactly one platform request, even with two completions.
        QCOMPARE(backend->requests, 1);
    }

    // Two calls are held at the same time, and one release answers both; each reply must reach its
    // own callback.
    void twoRequestsInFlightEachGetTheirAnswer()
    {
        backend->answer = ScriptedPermissionsBackend::Answer::Held;
        QList<QVariant> answers;
        client().invokeMethod("requestMicrophoneAccess", QVariant(), [&](const MethodResponse &r) { answers << r.result; });
        client().invokeMethod("requestMicrophoneAccess", QVariant(), [&](const MethodResponse &r) { answers << r.result; });
        QVERIFY(QTest::qWaitFor([&] { return backend->heldCount() == 2; }, 2000));
        backend->releaseHeld(true);
        QVERIFY(QTest::qWaitFor([&] { return answers.size() == 2; }, 2000));
        // Lets any duplicate replies arrive before checking that exactly two came.
        QTest::qWait(20);
        QCOMPARE(answers, (QList<QVariant>{true, true}));
    }

    void dictationIsAnsweredBeforeItsActionRuns_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("action");
        QTest::newRow("start") << "startDictation" << "startDictation:";
        QTest::newRow("stop") << "stopDictation" << "stopDictation:";
    }

    void dictationIsAnsweredBeforeItsActionRuns()
    {
        QFETCH(QString, method);
        QFETCH(QString, action);
        QStringList order;
        // Records the moment the backend runs the action, for comparison with the moment of the
        // reply.
        backend->onDictationAction = [&](DictationEvent::Action) { order << "action"; };
        client().invokeMethod(method, QVariant(), [&](const MethodResponse &r) {
            order << (r.result == QVariant(true) ? "answer true" : "other answer");
            // At reply time the backend has recorded no action yet, so the answer goes out before
            // the action runs.
            QVERIFY(backend->dictationActions.isEmpty()); // the action has not run yet
        });
        QVERIFY(QTest::qWaitFor([&] { return order.size() == 2; }, 2000));
        QCOMPARE(order, (QStringList{"answer true", "action"}));
        // The backend records the action under the strings given in the table, for example
        // "startDictation:".
        QCOMPARE(backend->dictationActions, QStringList{action});
    }

    void openSettings_data()
    {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<bool>("canForm");
        QTest::addColumn<QList<bool>>("openResults");
        QTest::addColumn<QStringList>("opened");
        // The pane address is taken from the backend; the query after "?" is the anchor.
        const QString pane = "x-scripted-settings:privacy";
        // Anything that is not text (nothing, a number, a list) falls back to the
        // Privacy_SpeechRecognition anchor.
        QTest::newRow("no argument") << QVariant() << true << QList<bool>{} << QStringList{pane + "?Privacy_SpeechRecognition"};
        QTest::newRow("a number") << QVariant(42) << true << QList<bool>{} << QStringList{pane + "?Privacy_SpeechRecognition"};
        QTest::newRow("a list") << QVariant(QVariantList{"Privacy_Microphone"}) << true << QList<bool>{}
                                << QStringList{pane + "?Privacy_SpeechRecognition"};
        QTest::newRow("a text") << QVariant("Privacy_Microphone") << true << QList<bool>{} << QStringList{pane + "?Privacy_Microphone"};
        // An empty text still adds "?" with an empty query, rather than opening the bare pane.
        QTest::newRow("an empty text") << QVariant("") << true << QList<bool>{} << QStringList{pane + "?"};
        QTest::newRow("a text that needs encoding") << QVariant("a b&c") << true << QList<bool>{} << QStringList{pane + "?a%20b%26c"};
        // When opening with the anchor fails, the bare pane is tried next; that second attempt is
        // made even if it fails too.
        QTest::newRow("anchor fails, pane opens") << QVariant("Privacy_Microphone") << true << QList<bool>{false, true}
                                                  << QStringList{pane + "?Privacy_Microphone", pane};
        QTest::newRow("nothing opens") << QVariant("Privacy_Microphone") << true << QList<bool>{false, false}
                                       << QStringList{pane + "?Privacy_Microphone", pane};
        // When no address can be formed nothing is opened, yet the method still answers true, as
        // it does in every row.
        QTest::newRow("address cannot be formed") << QVariant("Privacy_Microphone") << false << QList<bool>{} << QStringList{};
    }

    void openSettings()
    {
        QFETCH(QVariant, argument);
        QFETCH(bool, canForm);
        QFETCH(QList<bool>, openResults);
        QFETCH(QStringList, opened);
        backend->canFormUrls = canForm;
        backend->openResults = openResults;
        const MethodResponse response = call("openSettings", argument);
        QCOMPARE(response.kind, MethodResponse::Kind::Success);
        QCOMPARE(response.result, QVariant(true));
        QStringList urls;
        for (const QUrl &url : backend->openedUrls)
            urls << url.toString(QUrl::FullyEncoded);
        QCOMPARE(urls, opened);
    }

    void serviceTalksToTheHost()
    {
        // The app's client against this host, end to end.
        backend->micStatus = 2;
        backend->speech = 3;
        backend->grant = true;
        // The app-side service runs over the same messenger; QCoro::waitFor runs the event loop
        // until each call completes.
        const MicrophonePermissionService service(window->engineViewController()->messenger());
        QCOMPARE(QCoro::waitFor(service.checkDetailedPermissions()),
                 (QVariantMap{{"microphone", false}, {"speech", true}, {"microphoneRaw", 2}, {"speechRaw", 3}}));
        // Microphone status 2 with speech 3 gives false, matching the detail map above.
        QCOMPARE(QCoro::waitFor(service.canUseSpeechRecognizer()), false);
        QCOMPARE(QCoro::waitFor(service.requestMicrophoneAccess()), true);
        QCoro::waitFor(service.startDictation());
        // The action runs after the reply, so the test waits for it instead of checking right
        // away.
        QVERIFY(QTest::qWaitFor([&] { return backend->dictationActions.size() == 1; }, 2000));
    }

    void channelIsOpenBeforeTheAppRuns()
    {
        // Even when the app library cannot start, the channel was installed before the attempt.
        auto scripted = std::make_shared<ScriptedPermissionsBackend>();
        scripted->micStatus = 3;
        scripted->speech = 3;
        // The library path does not exist, so the app cannot start; the call below shows the
        // channel was installed anyway.
        MainWindow broken("/nonexistent/libApp.so", scripted);
        QVERIFY(!broken.awakeFromNib());
        std::optional<MethodResponse> response;
        MethodChannel(broken.engineViewController()->messenger(), MainWindow::permissionsChannelName)
            .invokeMethod("checkMicrophonePermission", QVariant(), [&](const MethodResponse &r) { response = r; });
        QVERIFY(QTest::qWaitFor([&] { return response.has_value(); }, 2000));
        QCOMPARE(response->result, QVariant(true));
    }

    // ---- the Linux stand-ins ----

    void linuxStatusesComeFromTheMachine_data()
    {
        QTest::addColumn<bool>("audioInput");
        QTest::addColumn<bool>("model");
        QTest::addColumn<int>("mic");
        QTest::addColumn<int>("speech");
        QTest::newRow("both there") << true << true << 3 << 3;
        // No audio input gives microphone status 1; no model gives speech status 2; each fact
        // affects only its own status.
        QTest::newRow("no audio input") << false << true << 1 << 3;
        QTest::newRow("no model") << true << false << 3 << 2;
        QTest::newRow("neither") << false << false << 1 << 2;
    }

    void linuxStatusesComeFromTheMachine()
    {
        QFETCH(bool, audioInput);
        QFETCH(bool, model);
        QFETCH(int, mic);
        QFETCH(int, speech);
        LinuxPermissionsBackend::Facts facts;
        // Injected facts make the result independent of the machine running the test.
        facts.audioInputPresent = [audioInput] { return audioInput; };
        facts.recognizerModelInstalled = [model] { return model; };
        LinuxPermissionsBackend platform(facts);
        QCOMPARE(platform.microphoneStatus(), long(mic));
        QCOMPARE(platform.speechStatus(), long(speech));
        std::optional<bool> granted;
        platform.requestMicrophoneAccess([&](bool g) { granted = g; });
        // Checked straight after the call with no waiting, so the Linux backend answers
        // synchronously, and it grants exactly when an audio input is present.
        QCOMPARE(granted, std::optional<bool>(audioInput));
    }

    void linuxModelCheckNeedsTheWholeModel()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // An empty directory does not count as a model.
        QVERIFY(!LinuxPermissionsBackend::recognizerModelInstalledIn(dir.path()));
        QDir(dir.path()).mkpath("en-us");
        // Empty files are enough for these entries; the check still fails until the dictionary
        // exists too.
        for (const char *file : {"en-us/mdef", "en-us.lm.bin"}) {
            QFile f(QDir(dir.path()).filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(!LinuxPermissionsBackend::recognizerModelInstalledIn(dir.path())); // no dictionary yet
        QFile dict(QDir(dir.path()).filePath("cmudict-en-us.dict"));
        QVERIFY(dict.open(QIODevice::WriteOnly));
        QVERIFY(LinuxPermissionsBackend::recognizerModelInstalledIn(dir.path()));
    }

    void linuxSettingsPages_data()
    {
        // An invalid QVariant stands for no anchor at all and becomes std::nullopt below.
        QTest::addColumn<QVariant>("anchor"); // invalid: the bare pane
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QStringList>("launched");
        const QStringList both{"gnome-control-center", "systemsettings"};
        // The launch function records each attempt and succeeds only for programs in the available
        // list, so the expected list shows the order in which settings programs are tried.
        QTest::newRow("pane on GNOME") << QVariant() << both << true << QStringList{"gnome-control-center privacy"};
        QTest::newRow("microphone on GNOME") << QVariant("Privacy_Microphone") << both << true << QStringList{"gnome-control-center microphone"};
        QTest::newRow("speech on GNOME") << QVariant("Privacy_SpeechRecognition") << both << true << QStringList{"gnome-control-center sound"};
        QTest::newRow("empty anchor is the pane") << QVariant("") << both << true << QStringList{"gnome-control-center privacy"};
        // The first program fails, so the second one is tried with its own page name for the same
        // anchor.
        QTest::newRow("microphone on KDE") << QVariant("Privacy_Microphone") << QStringList{"systemsettings"} << true
                                           << QStringList{"gnome-control-center microphone", "systemsettings kcm_pulseaudio"};
        // With no program available both are tried, and openUrl reports false.
        QTest::newRow("no settings program") << QVariant("Privacy_Microphone") << QStringList{} << false
                                             << QStringList{"gnome-control-center microphone", "systemsettings kcm_pulseaudio"};
        // Anchors outside the known set produce a valid URL but launch nothing.
        QTest::newRow("unknown anchor opens nothing") << QVariant("Privacy_Camera") << both << false << QStringList{};
        // Text containing spaces and a semicolon is not passed to any program.
        QTest::newRow("hostile anchor reaches no command") << QVariant("microphone; rm -rf ~") << both << false << QStringList{};
    }

    void linuxSettingsPages()
    {
        QFETCH(QVariant, anchor);
        QFETCH(QStringList, available);
        QFETCH(bool, opened);
        QFETCH(QStringList, launched);
        QStringList tried;
        LinuxPermissionsBackend::Facts facts;
        facts.launch = [&](const QString &program, const QStringList &arguments) {
            tried << (QStringList{program} + arguments).join(' ');
            return available.contains(program);
        };
        LinuxPermissionsBackend platform(facts);
        const std::optional<QString> a = anchor.isValid() ? std::optional<QString>(anchor.toString()) : std::nullopt;
        const QUrl url = platform.privacyPaneUrl(a);
        // Every anchor yields a valid URL; whether anything opens is decided only in openUrl.
        QVERIFY(url.isValid());
        QCOMPARE(platform.openUrl(url), opened);
        QCOMPARE(tried, launched);
    }

    void linuxDictationGoesToTheFocusedField()
    {
        // Default Facts with nothing injected; with no focused widget, sending an action has no
        // effect.
        LinuxPermissionsBackend platform(LinuxPermissionsBackend::Facts{});
        platform.sendDictationAction(DictationEvent::Action::Start); // nothing focused: nothing happens

        DictationField field;
        field.show();
        // The window must be active before focus can land on the field, and focus arrives through
        // the event loop, hence the wait.
        QApplication::setActiveWindow(&field);
        field.setFocus();
        QVERIFY(QTest::qWaitFor([&] { return QApplication::focusWidget() == &field; }, 2000));
        platform.sendDictationAction(DictationEvent::Action::Start);
        platform.sendDictationAction(DictationEvent::Action::Stop);
        // Checked right after sending, so each action is delivered before sendDictationAction
        // returns.
        QCOMPARE(field.actions, (QList<DictationEvent::Action>{DictationEvent::Action::Start, DictationEvent::Action::Stop}));
    }

    void linuxBackendAnswersThroughTheWindow()
    {
        // The default window uses the Linux backend.
        {
            // Scoped so this window is destroyed before the next one is built.
            MainWindow plain;
            QVERIFY(dynamic_cast<LinuxPermissionsBackend *>(plain.permissionsBackend()));
        }
        // The machine's facts, but for the audio probe: asking the audio stack for its devices
        // starts its threads, which this program does not need (and which confuse the leak
        // checker's scan at exit on some machines).
        LinuxPermissionsBackend::Facts facts = LinuxPermissionsBackend::systemFacts();
        // Everything else comes from the machine; only the audio probe is replaced, so the sound
        // stack is not asked for devices.
        facts.audioInputPresent = [] { return true; };
        MainWindow linuxWindow(QDir(TestEnv::binDir()).filePath("libApp.so"), std::make_shared<LinuxPermissionsBackend>(facts));
        QVERIFY(linuxWindow.awakeFromNib());
        std::optional<MethodResponse> response;
        MethodChannel(linuxWindow.engineViewController()->messenger(), MainWindow::permissionsChannelName)
            .invokeMethod("checkDetailedPermissions", QVariant(), [&](const MethodResponse &r) { response = r; });
        // A longer timeout, since the real machine checks run here.
        QVERIFY(QTest::qWaitFor([&] { return response.has_value(); }, 30000));
        const QVariantMap details = response->result.toMap();
        QCOMPARE(details.value("microphoneRaw").toInt(), 3);
        // The expected speech status is derived from the same model check on the machine's own
        // model directory: 3 if the model is installed, 2 if not.
        const int expectedSpeech = LinuxPermissionsBackend::recognizerModelInstalledIn(LinuxPermissionsBackend::recognizerModelDir()) ? 3 : 2;
        QCOMPARE(details.value("speechRaw").toInt(), expectedSpeech);
        QCOMPARE(details.value("microphone").toBool(), true);
    }

    // Must stay the last slot, since Qt runs test slots in declaration order and audioStackLines
    // is never cleared during the run.
    void noTestStartedTheSoundStack()
    {
        // Runs last. The permission tests need no audio devices; asking the sound stack for them
        // starts its threads, which the leak checker's scan at exit trips over on some machines.
        QVERIFY2(audioStackLines.isEmpty(), qPrintable(audioStackLines.join('\n')));
    }
};

// Supplies main and the application object that the focus and widget tests need.
QTEST_MAIN(HostPermissionsTest)
#include "test_host_permissions.moc"
