// The voice-search dialog through a scripted recogniser and a scripted host, and the
// diagnose search against the local test server.

#include "ScreenHarness.h"

#include "engine/BinaryMessenger.h"
#include "engine/MethodChannel.h"
#include "kit/Button.h"
#include "kit/Controls.h"
#include "kit/EmptyState.h"
#include "kit/RowList.h"
#include "kit/SectionState.h"
#include "platform/PlatformPlugins.h"
#include "platform/SpeechRecognition.h"
#include "providers/DiagnoseStore.h"
#include "screens/consultation/DiagnoseScreen.h"
#include "services/MicrophonePermissionService.h"
#include "kit/SearchField.h"
#include "widgets/VoiceSearchDialog.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include <QCoroTask>
#include <atomic>

// Drives the voice-search dialog and the diagnose screen end to end, with a fresh ScreenHarness
// for each test function and data row. A scripted recogniser is registered as the
// speech-recognition plugin. A handler on the microphone-permission channel answers the host's
// calls from flags each test sets before opening the dialog, and logs every method name to
// `asked`. The dialog tests then speak, fail, tap and type, and check status texts, recogniser
// counters and what reached `searches`. The diagnose tests set replies on the harness's server,
// drive the screen and check request targets, result states and card texts; two of them drive
// DiagnoseStore directly to show that a late reply never overwrites a newer one.
Q_DECLARE_METATYPE(SpeechLocale)
Q_DECLARE_METATYPE(TestServer::Reply)

namespace {

// A recogniser the test speaks through. Like the real one it answers every call later,
// from the event loop, and tags what it reports with the run.
class ScriptedRecognizer : public SpeechRecognition
{
public:
    // Answers both initialize's callback and isAvailable; false makes the recogniser report itself
    // unusable.
    bool usable = true;
    // When set, the next listen reports started(false, errorAudio) and clears `active` instead of
    // announcing listening.
    bool refuseListen = false;
    // One locale by default; the locale tests replace the list before opening the dialog.
    QList<SpeechLocale> localeList{{QStringLiteral("en_US"), QStringLiteral("English (United States)")}};
    // Call counters the tests compare; they are never reset inside one test, so a second listen
    // reads 2.
    int initCalls = 0;
    int listenCalls = 0;
    int stopCalls = 0;
    // Options of the most recent listen, read for listenForMs, pauseForMs, partialResults and
    // localeId.
    SpeechListenOptions lastOptions;
    // Run ids only grow: the first listen gets 1, the second 2, and say keeps tagging words with
    // the newest id even after a stop.
    quint64 lastRun = 0;
    // The run that is listening now, or 0; stop and fail both swap it back to 0.
    quint64 active = 0;

    // Answers on a zero-delay timer, so the callback never runs inside the caller's own call.
    void initialize(InitDone done) override
    {
        ++initCalls;
        QTimer::singleShot(0, this, [this, done] { done(usable); });
    }
    bool isAvailable() const override { return usable; }
    QList<SpeechLocale> locales() const override { return localeList; }
    // The run id is returned at once, but start is reported later from the event loop;
    // statusListening is emitted before started(true), so the dialog sees the status first.
    quint64 listen(const SpeechListenOptions &options, Started started) override
    {
        ++listenCalls;
        lastOptions = options;
        const quint64 id = ++lastRun;
        active = id;
        QTimer::singleShot(0, this, [this, id, started] {
            if (refuseListen) {
                active = 0;
                // `active` is cleared before the callback, so currentRun already reads 0 when the
                // dialog learns of the refusal.
                started(false, errorAudio);
                return;
            }
            emit statusChanged(id, statusListening);
            started(true, {});
        });
        return id;
    }
    // The id is taken when stop is called; a stop with nothing active emits no status but still
    // answers its callback, if one is given.
    void stop(Stopped stopped) override
    {
        ++stopCalls;
        const quint64 id = std::exchange(active, 0);
        QTimer::singleShot(0, this, [this, id, stopped] {
            if (id) {
                emit statusChanged(id, statusNotListening);
                emit statusChanged(id, statusDone);
            }
            if (stopped)
                stopped();
        });
    }
    quint64 currentRun() const override { return active; }
    // Every vocabulary handed over is kept, so a test can count the handovers as well as read the
    // last one.
    void prepare(std::shared_ptr<const SpeechVocabulary> vocabulary) override { prepared << vocabulary; }
    QList<std::shared_ptr<const SpeechVocabulary>> prepared;

    // Emits synchronously, so whatever the dialog does with a final result has already happened
    // when say returns.
    void say(const QString &words, bool isFinal) { emit result(lastRun, words, isFinal); }
    // A run that ends without words, as the real one reports it.
    void fail(const QString &message)
    {
        // Unlike listen and stop this emits at once, in the order not-listening, done, then the
        // error, all for the run that was active.
        const quint64 id = std::exchange(active, 0);
        emit statusChanged(id, statusNotListening);
        emit statusChanged(id, statusDone);
        emit error(id, message);
    }
};

} // namespace

// One QObject of test slots; init and cleanup run around each slot, so members are rebuilt or
// reset every time.
class VoiceAndDiagnoseTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenHarness> app;
    // Shared, because the plugin registry holds the same recogniser the tests script and count.
    std::shared_ptr<ScriptedRecognizer> speech;
    BinaryMessenger messenger;
    // The host side of the microphone-permission channel; its handler is installed in init and
    // removed in cleanup.
    MethodChannel host{&messenger, MicrophonePermissionService::channelName};
    // What the host was asked, in order.
    QStringList asked;
    // Read by the handler on each call: hostMicrophone answers the microphone checks, and
    // hostCanUse together with it answers canUseSpeechRecognizer.
    bool hostMicrophone = true;
    bool hostCanUse = true;
    QStringList searches; // what onSearch received

    // Short timings, so QTRY waits cover the 40 ms debounce after the last change that auto-submit
    // depends on.
    VoiceSearchDialog::Timings fast{.debounceMs = 40, .focusDelayMs = 20, .pulseMs = 900, .colourMs = 0};

    // Each query the dialog submits is appended to `searches`, which the tests compare.
    VoiceSearchDialog *openDialog()
    {
        return VoiceSearchDialog::open(app->ctx(), [this](const QString &q) { searches << q; }, fast);
    }
    // True while the harness shows any overlay; the dialog is the only overlay these tests open.
    bool dialogOpen() const { return app->overlays()->count() > 0; }
    // The dialog has listened or typed its way through the permission check.
    static bool settled(VoiceSearchDialog *d) { return d && !d->isChecking(); }

private slots:
    // Resets the host flags and `asked`/`searches`, because earlier tests change them.
    void init()
    {
        app = std::make_unique<ScreenHarness>();
        speech = std::make_shared<ScriptedRecognizer>();
        // Registered under the speech-recognition name, so the dialog and the patient list reach
        // this scripted object.
        app->plugins.registerPlugin(PluginNames::speechRecognition, speech);
        // Points the harness context at this test's messenger, so channel calls land in the
        // handler below.
        app->ctx()->setMessenger(&messenger);
        // The window is in front already: becoming active would count as coming back.
        app->window()->show();
        app->window()->activateWindow();
        // Waits until the platform reports the app active, so no late activation reaches a dialog
        // opened later.
        QTRY_COMPARE(qGuiApp->applicationState(), Qt::ApplicationActive);
        asked.clear();
        searches.clear();
        hostMicrophone = true;
        hostCanUse = true;
        // Every method name is recorded in call order; methods not matched here, such as
        // startDictation and stopDictation, succeed with true.
        host.setMethodCallHandler([this](const MethodCall &call, const MethodResult &result) {
            asked << call.method;
            if (call.method == QLatin1String("checkDetailedPermissions"))
                result.success(QVariantMap{{"microphone", hostMicrophone}, {"speech", hostCanUse}, {"microphoneRaw", hostMicrophone ? 3 : 0},
                                           {"speechRaw", hostCanUse ? 3 : 2}});
            else if (call.method == QLatin1String("requestMicrophoneAccess"))
                result.success(hostMicrophone);
            else if (call.method == QLatin1String("canUseSpeechRecognizer"))
                result.success(hostMicrophone && hostCanUse);
            else
                result.success(true);
        });
    }

    // The harness goes first, destroying any open dialog whose stop calls are still queued.
    void cleanup()
    {
        app.reset();
        // Calls still on their way (the closing dialog's stops) are answered, so no
        // waiting coroutine is left behind.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        // The handler is cleared only after the queued calls have been answered, and the
        // recogniser is released last.
        host.setMethodCallHandler({});
        speech.reset();
    }

    // ---- The voice-search dialog ----

    void listensAtOnceAndAFinalResultSubmits()
    {
        // With both permissions granted the dialog listens without a tap.
        VoiceSearchDialog *dialog = openDialog();
        QTRY_VERIFY(dialog->isListening());
        QCOMPARE(speech->listenCalls, 1);
        QCOMPARE(speech->lastOptions.listenForMs, 10000);
        QCOMPARE(speech->lastOptions.pauseForMs, 1400);
        QVERIFY(speech->lastOptions.partialResults);
        // Status and subtitle while a run is listening.
        QCOMPARE(dialog->statusText(), QStringLiteral("Listening... Speak patient name"));
        QCOMPARE(dialog->subtitleText(), QStringLiteral("Listening to your voice..."));
        QVERIFY(!asked.contains("requestMicrophoneAccess")); // already granted
        QVERIFY(dialog->dictationHint() == nullptr);
        app->shots("voice-search-listening");

        QPointer<VoiceSearchDialog> alive(dialog);
        speech->say(QStringLiteral("  ramesh   kumar "), true);
        // A final result submits synchronously inside say, so QCOMPARE needs no wait; surrounding
        // blanks are trimmed and inner runs collapse to one space.
        QCOMPARE(searches, QStringList{"ramesh kumar"});
        QTRY_VERIFY(!dialogOpen());
        // Closing stops the recogniser; only at least one stop is required, not an exact count.
        QVERIFY(speech->stopCalls >= 1);
        QTRY_VERIFY(asked.contains("stopDictation"));
    }

    // Both patient searches have the microphone; what is said becomes the query.
    void bothPatientSearchesTakeSpeech_data()
    {
        // The route is carried as an int and cast back with Route(route); fieldName is the object
        // name of that page's search field.
        QTest::addColumn<int>("route");
        QTest::addColumn<QString>("fieldName");
        QTest::newRow("directory") << int(Route::PatientsList) << QStringLiteral("directorySearch");
        QTest::newRow("history search") << int(Route::PatientHistory) << QStringLiteral("historySearchField");
    }
    void bothPatientSearchesTakeSpeech()
    {
        QFETCH(int, route);
        QFETCH(QString, fieldName);
        QVERIFY(app->signIn(QStringLiteral("doctor")));
        // An empty patient list is enough for either page to open.
        app->server.on("GET", "/patients", TestServer::json(QJsonObject{{"status", "success"}, {"patients", QJsonArray()}}));
        QWidget *page = app->open(Route(route));
        QVERIFY(page);
        // Looked up by object name inside the opened page.
        auto *field = Harness::find<Kit::SearchField>(page, fieldName);
        QVERIFY(field);
        QVERIFY(field->isVoiceEnabled());
        QTRY_VERIFY(Harness::shown(field->voiceButton()));
        Harness::click(field->voiceButton());
        QTRY_VERIFY(dialogOpen());
        auto *dialog = qobject_cast<VoiceSearchDialog *>(app->overlays()->topContent());
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isListening());
        speech->say(QStringLiteral(" meera  iyer "), true);
        QTRY_VERIFY(!dialogOpen());
        // The spoken words reach the page's own field, cleaned the same way as in the dialog.
        QCOMPARE(field->text(), QStringLiteral("meera iyer"));
    }

    // The recogniser is handed the patients' names and mobiles when the list changes, ahead of
    // any voice search; a refresh that brings the same list hands nothing over again.
    void theRecogniserIsHandedThePatientsWhenTheyChange()
    {
        // Builds one patient whose uhid is "U-" followed by its id.
        auto patient = [](int id, const char *name, const char *mobile) {
            return QJsonObject{{"id", id}, {"uhid", QStringLiteral("U-%1").arg(id)}, {"name", name}, {"mobile", mobile}};
        };
        // Served before sign-in, so the first list load already brings these two patients.
        app->serveRefresh({patient(1, "Aarav Singh", "9876500001"), patient(2, "Priya Mehta", "")});
        QVERIFY(app->signIn(QStringLiteral("reception")));
        // One handover after sign-in; names become phrases, and only non-empty mobiles become
        // numbers, so Priya's blank mobile is dropped.
        QTRY_COMPARE(speech->prepared.size(), 1);
        const SpeechVocabulary &first = *speech->prepared.last();
        QCOMPARE(first.phrases, (QStringList{"Aarav Singh", "Priya Mehta"}));
        QCOMPARE(first.numbers, QStringList{"9876500001"});
        // Handing the vocabulary over never starts a listen.
        QCOMPARE(speech->listenCalls, 0);

        // The changes of one moment are handed over once, when the list has settled.
        app->refresh();
        // The first refresh brought the same two patients again; only this second list adds one,
        // so exactly one more vocabulary is expected.
        app->serveRefresh({patient(1, "Aarav Singh", "9876500001"), patient(2, "Priya Mehta", ""),
                           patient(3, "Rohan Malhotra", "9876500003")});
        app->refresh();
        QTRY_VERIFY(speech->prepared.last()->phrases.contains(QStringLiteral("Rohan Malhotra")));
        // Two handovers in all: the repeat of the first list added none.
        QCOMPARE(speech->prepared.size(), 2);
    }

    void aPartialSubmitsAfterThePause()
    {
        VoiceSearchDialog *dialog = openDialog();
        QTRY_VERIFY(dialog->isListening());
        // A partial fills the field and shows the captured words, but waits for the debounce
        // before submitting.
        speech->say(QStringLiteral("meena"), false);
        QCOMPARE(dialog->queryField()->text(), QStringLiteral("meena"));
        QCOMPARE(dialog->statusText(), QStringLiteral("Captured \"meena\" \u2014 Searching automatically..."));
        QVERIFY(searches.isEmpty());
        // A newer partial replaces the text and restarts the wait; one submit in the end.
        speech->say(QStringLiteral("meena shah"), false);
        // Only the newest partial is submitted once the wait ends.
        QTRY_COMPARE(searches, QStringList{"meena shah"});
        QTRY_VERIFY(!dialogOpen());
        // Checked after close, so no earlier partial slipped through as a second search.
        QCOMPARE(searches.size(), 1);
    }

    void sixWordsKeepFive()
    {
        VoiceSearchDialog *dialog = openDialog();
        QTRY_VERIFY(dialog->isListening());
        // Tabs and double blanks split words too; of six words only the first five are kept.
        speech->say(QStringLiteral("one two\tthree  four five six"), false);
        QCOMPARE(dialog->queryField()->text(), QStringLiteral("one two three four five"));
    }

    void aBlankSubmitShowsTheSnackBarAndStays()
    {
        // The host says speech recognition cannot be used, so the check ends without listening and
        // focus moves to the text field.
        hostCanUse = false;
        VoiceSearchDialog *dialog = openDialog();
        QTRY_VERIFY(settled(dialog));
        QCOMPARE(dialog->statusText(), QStringLiteral("Tap mic to speak patient name, or type below."));
        QTRY_VERIFY(dialog->queryField()->hasFocus());
        QCOMPARE(speech->listenCalls, 0);

        dialog->queryField()->setText(QStringLiteral("   "));
        // Blanks alone leave the search button disabled, but Return still reaches the submit path.
        QVERIFY(!dialog->searchButton()->isEnabled());
        QTest::keyClick(dialog->queryField(), Qt::Key_Return);
        QCOMPARE(app->snackBars()->currentText(), QStringLiteral("Please enter or speak a patient name to search."));
        QVERIFY(dialogOpen());
        QVERIFY(searches.isEmpty());
        // The refused submit leaves the dialog able to submit again.
        QVERIFY(!dialog->isSubmitting());
        app->shots("voice-search-typing");

        // Another try is still possible.
        Harness::type(dialog->queryField(), QStringLiteral("98765"));
        QTest::keyClick(dialog->queryField(), Qt::Key_Return);
        // Return submits typed text at once, without the debounce.
        QCOMPARE(searches, QStringList{"98765"});
    }

    void recogniserErrorsSayWhatToDo_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("status");
        // No-match and time-out share one message; an audio error gets another.
        QTest::newRow("no match") << "error_no_match" << "No speech detected. Tap mic to try again.";
        QTest::newRow("time-out") << "error_speech_timeout" << "No speech detected. Tap mic to try again.";
        QTest::newRow("audio") << "error_audio" << "Tap mic to speak again, or type below.";
    }

    void recogniserErrorsSayWhatToDo()
    {
        QFETCH(QString, message);
        QFETCH(QString, status);
        VoiceSearchDialog *dialog = openDialog();
        QTRY_VERIFY(dialog->isListening());
        // fail emits synchronously, so the status can be compared at once.
        speech->fail(message);
        QCOMPARE(dialog->statusText(), status);
        QVERIFY(!dialog->isListening());
        QVERIFY(dialogOpen());

        // A tap listens again.
        Harness::click(dialog->micButton());
        // The recogniser's second listen, started by the tap.
        QTRY_COMPARE(speech->listenCalls, 2);
        QTRY_VERIFY(dialog->isListening());
    }

    void aListenThatCannotStartIsShownInRed()
    {
        // The listen is refused from the event loop, hence QTRY on the status.
        speech->refuseListen = true;
        VoiceSearchDialog *dialog = openDialog();
        QTRY_COMPARE(dialog->statusText(), QStringLiteral("Tap mic to speak again."));
        // The refusal is marked as an error, not just shown as text.
        QVERIFY(dialog->statusIsError());
        QVERIFY(!dialog->isListening());
    }

    void tappingWhileListening()
    {
        VoiceSearchDialog *dialog = openDialog();
        QTRY_VERIFY(dialog->isListening());
        // Empty field: the tap stops listening.
        Harness::click(dialog->micButton());
        // With an empty field the tap only stops, and no search is made.
        QTRY_VERIFY(!dialog->isListening());
        // Exactly one stop for one tap.
        QCOMPARE(speech->stopCalls, 1);
        QTRY_VERIFY(asked.contains("stopDictation"));
        QCOMPARE(dialog->statusText(), QStringLiteral("Listening stopped. Tap mic to speak again."));
        QVERIFY(searches.isEmpty());

        // With words in the field the tap submits them.
        Harness::click(dialog->micButton());
        QTRY_VERIFY(dialog->isListening());
        speech->say(QStringLiteral("anil"), false);
        // With "anil" in the field the tap submits synchronously instead of stopping.
        Harness::click(dialog->micButton());
        QCOMPARE(searches, QStringList{"anil"});
        QTRY_VERIFY(!dialogOpen());
    }

    void cancelStopsEverythingAndCallsNothing()
    {
        VoiceSearchDialog *dialog = openDialog();
        QTRY_VERIFY(dialog->isListening());
        // An unfinished partial arms the auto-submit timer.
        speech->say(QStringLiteral("half a na"), false);
        const int stopsBefore = speech->stopCalls;
        QVERIFY(dialog->isAutoSubmitPending());
        QPointer<VoiceSearchDialog> alive(dialog);
        Harness::click(dialog->cancelButton());
        // After the click the dialog may already be destroyed; if it is not, its pending submit
        // must be cancelled.
        QVERIFY(!alive || !alive->isAutoSubmitPending());
        QTRY_VERIFY(!dialogOpen());
        // Cancelling stops the recogniser again, even though nothing else was stopped before.
        QVERIFY(speech->stopCalls > stopsBefore);
        QTRY_VERIFY(asked.contains("stopDictation"));
        QVERIFY(searches.isEmpty());
    }

    void withoutRecognitionTheMicrophoneDictates()
    {
        // No recogniser use allowed, so the microphone falls back to the host's dictation.
        hostCanUse = false;
        VoiceSearchDialog *dialog = openDialog();
        QTRY_VERIFY(settled(dialog));
        Harness::click(dialog->micButton());
        // Dictation is asked of the host; the recogniser is never asked to listen.
        QTRY_VERIFY(asked.contains("startDictation"));
        QVERIFY(dialog->isListening());
        QCOMPARE(dialog->statusText(), QStringLiteral("Listening... Speak patient name now!"));
        QVERIFY(dialog->queryField()->hasFocus());
        QCOMPARE(speech->listenCalls, 0);
        // The system types; the pause in its changes submits.
        dialog->queryField()->insert(QStringLiteral("sunita"));
        // Text arriving in the field arms the same debounce a typed word does, so the insert is
        // submitted after the pause.
        QTRY_COMPARE(searches, QStringList{"sunita"});
    }

    void aTapDuringTheCheckDictates()
    {
        VoiceSearchDialog *dialog = openDialog();
        // Right after opening the permission answers have not arrived yet, so the dialog is still
        // checking.
        QVERIFY(dialog->isChecking());
        Harness::click(dialog->micButton());
        QTRY_VERIFY(asked.contains("startDictation"));
        QCOMPARE(dialog->statusText(), QStringLiteral("Listening... Speak patient name now!"));
    }

    void aMissingMicrophoneIsAskedFor()
    {
        hostMicrophone = false;
        VoiceSearchDialog *dialog = openDialog();
        QTRY_VERIFY(settled(dialog));
        // A missing microphone is requested between the check and the recogniser question, in
        // exactly this order.
        QCOMPARE(asked.mid(0, 3), (QStringList{"checkDetailedPermissions", "requestMicrophoneAccess", "canUseSpeechRecognizer"}));
        QCOMPARE(speech->listenCalls, 0);
    }

    void comingBackToTheAppListensAgain()
    {
        VoiceSearchDialog *dialog = openDialog();
        QTRY_VERIFY(dialog->isListening());
        Harness::click(dialog->micButton()); // stopped
        QTRY_VERIFY(!dialog->isListening());
        // Inactive then active counts as coming back to the app.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(speech->listenCalls, 2);
        QTRY_VERIFY(dialog->isListening());
        // Listening again reuses the recogniser; initialize ran only for the first listen.
        QCOMPARE(speech->initCalls, 1); // initialised once
    }

    void theClearIconCancelsThePendingSubmit()
    {
        hostCanUse = false;
        VoiceSearchDialog *dialog = openDialog();
        QTRY_VERIFY(settled(dialog));
        // Typing arms the auto-submit and shows the clear icon.
        Harness::type(dialog->queryField(), QStringLiteral("ra"));
        QVERIFY(dialog->clearButton()->isVisible());
        QVERIFY(dialog->isAutoSubmitPending());
        // Clearing empties the field, disarms the submit and hides the icon.
        Harness::click(dialog->clearButton());
        QVERIFY(!dialog->isAutoSubmitPending());
        QCOMPARE(dialog->queryField()->text(), QString());
        QCOMPARE(dialog->statusText(), QStringLiteral("Tap mic or type to search."));
        QVERIFY(!dialog->clearButton()->isVisible());
    }

    void theLocaleIsIndianWhenOffered_data()
    {
        QTest::addColumn<QList<SpeechLocale>>("locales");
        QTest::addColumn<QString>("chosen");
        // An English (India) locale is picked even when it comes after others in the list.
        QTest::newRow("en_IN after others") << QList<SpeechLocale>{{"en_US", "English (United States)"}, {"fr_FR", "French"}, {"en_IN", "English (India)"}}
                                            << "en_IN";
        // A locale whose display name mentions India is chosen even with an id the dialog does not
        // know.
        QTest::newRow("by its name") << QList<SpeechLocale>{{"en_GB", "English (UK)"}, {"xx_YY", "Hindi (India)"}} << "xx_YY";
        // With no Indian locale, or no locales at all, the choice is the empty id, which the
        // listen options then carry.
        QTest::newRow("none") << QList<SpeechLocale>{{"en_US", "English (United States)"}, {"de_DE", "German"}} << "";
        QTest::newRow("empty list") << QList<SpeechLocale>{} << "";
    }

    void theLocaleIsIndianWhenOffered()
    {
        QFETCH(QList<SpeechLocale>, locales);
        QFETCH(QString, chosen);
        // chooseLocale is static and checked on its own first, then through a real listen.
        QCOMPARE(VoiceSearchDialog::chooseLocale(locales), chosen);
        speech->localeList = locales;
        VoiceSearchDialog *dialog = openDialog();
        QTRY_VERIFY(dialog->isListening());
        QCOMPARE(speech->lastOptions.localeId, chosen);
    }

    // ---- The diagnose search ----

    static QJsonObject symptomsReply()
    {
        // The third symptom has an id but no name; the picker still lists it, as an empty entry.
        return QJsonObject{{"status", "success"},
                           {"symptoms", QJsonArray{QJsonObject{{"id", 4}, {"name", "Cough"}}, QJsonObject{{"id", 7}, {"name", "Headache"}},
                                                   QJsonObject{{"id", 9}}}}};
    }

    static QJsonObject ramesh()
    {
        // One visit with every section filled; its symptoms mix a string and a number, one
        // medicine has only a name, and one remedy has blank remarks.
        const QJsonObject fullVisit{
            {"date", "2024-05-01T10:30:00"}, {"doctorName", "Asha Verma"}, {"branchName", "Fernwick"},
            {"diagnosis", "Acute bronchitis"}, {"notes", "Better after a week"}, {"advice", "Rest and warm fluids"},
            {"symptoms", QJsonArray{"Cough", 3}},
            {"medicines", QJsonArray{QJsonObject{{"name", "Bryonia"}, {"potency", "30C"}, {"dose", "4 pills"}, {"days", 7}},
                                     QJsonObject{{"name", "Rhus Tox"}}}},
            {"remedies", QJsonArray{QJsonObject{{"name", "Steam"}, {"remarks", "twice daily"}}, QJsonObject{{"name", "Honey"}, {"remarks", ""}}}}};
        // Besides the full visit: one with an unparseable date and only a doctor, and one empty
        // object.
        return QJsonObject{{"name", "ramesh Kumar"}, {"uhid", "U-1"}, {"mobile", "9876543210"}, {"age", 42}, {"gender", "Male"},
                           {"visits", QJsonArray{fullVisit, QJsonObject{{"date", "next tuesday"}, {"doctorName", "Rao"}}, QJsonObject{}}}};
    }

    static QJsonObject curedReply(const QJsonArray &patients) { return QJsonObject{{"status", "success"}, {"patients", patients}}; }

    DiagnoseScreen *openDiagnose(int symptomsDelayMs = 0)
    {
        TestServer::Reply symptoms = TestServer::json(symptomsReply());
        // A delayed symptom reply lets a test see the spinner before the picker.
        symptoms.delayMs = symptomsDelayMs;
        app->server.on("GET", "/admin/symptoms", symptoms);
        // nullptr when sign-in fails; callers check the page.
        if (!app->signIn(QStringLiteral("doctor")))
            return nullptr;
        return qobject_cast<DiagnoseScreen *>(app->open(Route::Diagnose));
    }

    QStringList pickerEntries(DiagnoseScreen *page)
    {
        QStringList out;
        for (int i = 0; i < page->symptomPicker()->count(); ++i)
            out << page->symptomPicker()->itemText(i);
        return out;
    }

    void diagnoseOpensWithTheDictionaryAndAnInvitation()
    {
        // 300 ms keeps the dictionary loading long enough to see the spinner and the initial
        // invitation together.
        DiagnoseScreen *page = openDiagnose(300);
        QVERIFY(page);
        QCOMPARE(page->title(), QStringLiteral("Diagnose"));
        QTRY_VERIFY(Harness::shown(page->symptomSpinner()));
        QVERIFY(!Harness::shown(page->symptomPicker()));
        QCOMPARE(page->resultState(), DiagnoseScreen::ResultState::Initial);
        QCOMPARE(page->placeholder()->title(), QStringLiteral("Start Symptom Search"));
        QTRY_VERIFY(Harness::shown(page->symptomPicker()));
        // The prompt entry comes first, then the symptoms in reply order, the nameless one as "".
        QCOMPARE(pickerEntries(page), (QStringList{"-- Choose Symptom --", "Cough", "Headache", ""}));
        QCOMPARE(app->server.count("GET", "/admin/symptoms"), 1);
        app->shots("diagnose-start");
    }

    void aFailedDictionarySaysSoWithRetryAndLeavesTheTextSearch_data()
    {
        QTest::addColumn<TestServer::Reply>("reply");
        // The expected failure text: the server's message after a fixed prefix, or the store's own
        // text when no reply arrives.
        QTest::addColumn<QString>("said");
        QTest::newRow("the server's words")
            << TestServer::json(QJsonObject{{"status", "error"}, {"message", "Dictionary locked"}}, 500)
            << "Could not load the symptoms. Dictionary locked";
        // A dropped connection has no server words to show, so the store's fixed message is used.
        QTest::newRow("the line dropped") << TestServer::dropped() << DiagnoseStore::symptomsFailed;
    }

    void aFailedDictionarySaysSoWithRetryAndLeavesTheTextSearch()
    {
        QFETCH(TestServer::Reply, reply);
        QFETCH(QString, said);
        app->server.on("GET", "/admin/symptoms", reply);
        QVERIFY(app->signIn(QStringLiteral("doctor")));
        auto *page = qobject_cast<DiagnoseScreen *>(app->open(Route::Diagnose));
        // Not an empty "-- Choose Symptom --": the failure, with Retry, in the picker's place.
        Kit::SectionState *section = page->symptomSection();
        // The symptom section turns Failed instead of showing an empty picker.
        QTRY_COMPARE(section->state(), Kit::SectionState::State::Failed);
        QCOMPARE(section->failureMessage(), said);
        QVERIFY(!Harness::shown(page->symptomPicker()));
        QTRY_VERIFY(Harness::shown(section->failedLineRetry()));
        app->shots("diagnose-symptoms-failed");
        // The text search works meanwhile.
        app->server.on("GET", "/doctor/cured-patients", TestServer::json(curedReply({})));
        Harness::type(page->searchField(), QStringLiteral("fever"));
        Harness::click(page->filterButton());
        // A text search with no symptom works while the dictionary is broken.
        QTRY_COMPARE(page->resultState(), DiagnoseScreen::ResultState::NoCases);
        // Retry reads the dictionary again and the picker comes.
        app->server.on("GET", "/admin/symptoms", TestServer::json(symptomsReply()));
        // Retry fetches the dictionary again, now with a good reply.
        Harness::click(section->failedLineRetry());
        QTRY_VERIFY(Harness::shown(page->symptomPicker()));
        QCOMPARE(pickerEntries(page), (QStringList{"-- Choose Symptom --", "Cough", "Headache", ""}));
    }

    void theFilterBuildsItsQuery_data()
    {
        // symptom is the picker index: 0 is the prompt, 1 Cough (id 4), 2 Headache (id 7), 3 the
        // nameless id 9.
        QTest::addColumn<int>("symptom");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("target");
        const QString path = QStringLiteral("/api/app/doctor/cured-patients");
        QTest::newRow("nothing chosen, nothing typed") << 0 << "" << path;
        // Typed text is trimmed, and symptom_id comes before search.
        QTest::newRow("a symptom and a word with blanks") << 1 << "  cough " << path + "?symptom_id=4&search=cough";
        QTest::newRow("blanks only: the symptom alone") << 2 << "   " << path + "?symptom_id=7";
        // Blanks, "&" and "=" are percent-encoded, so the typed text stays one parameter.
        QTest::newRow("two words, encoded") << 0 << "joint pain&x=1" << path + "?search=joint%20pain%26x%3D1";
        // A symptom without a name is still searched by its id.
        QTest::newRow("a symptom without a name") << 3 << "" << path + "?symptom_id=9";
    }

    void theFilterBuildsItsQuery()
    {
        QFETCH(int, symptom);
        QFETCH(QString, typed);
        QFETCH(QString, target);
        DiagnoseScreen *page = openDiagnose();
        QTRY_VERIFY(Harness::shown(page->symptomPicker()));
        app->server.on("GET", "/doctor/cured-patients", TestServer::json(curedReply({})));
        page->symptomPicker()->setCurrentIndex(symptom);
        if (!typed.isEmpty())
            Harness::type(page->searchField(), typed);
        // Picking a symptom and typing send nothing; only the filter button searches.
        QCOMPARE(app->server.count("GET", "/doctor/cured-patients"), 0); // choosing does not search
        QCOMPARE(page->resultState(), DiagnoseScreen::ResultState::Initial);
        Harness::click(page->filterButton());
        QTRY_COMPARE(app->server.count("GET", "/doctor/cured-patients"), 1);
        // The recorded target carries the /api/app prefix that the route given to server.on leaves
        // out.
        QCOMPARE(app->server.last("GET", "/doctor/cured-patients")->target, target);
    }

    void enterSearchesAndTheStatesFollow()
    {
        DiagnoseScreen *page = openDiagnose();
        QTRY_VERIFY(Harness::shown(page->symptomPicker()));
        TestServer::Reply none = TestServer::json(curedReply({}));
        // A delayed reply keeps the search in progress long enough to see the Searching state.
        none.delayMs = 200;
        app->server.on("GET", "/doctor/cured-patients", none);
        Harness::type(page->searchField(), QStringLiteral("cough"));
        QTest::keyClick(page->searchField(), Qt::Key_Return);
        // Return starts the search at once, without waiting for a reply.
        QCOMPARE(page->resultState(), DiagnoseScreen::ResultState::Searching);
        QVERIFY(page->filterButton()->isEnabled()); // stays enabled while searching
        QTRY_COMPARE(page->resultState(), DiagnoseScreen::ResultState::NoCases);
        QCOMPARE(page->placeholder()->title(), QStringLiteral("No Cases Found"));
        QCOMPARE(page->placeholder()->text(), QStringLiteral("Try changing the chosen symptom or entering a different query."));

        // A failed search says so and offers another try; it is not "no cases".
        app->server.on("GET", "/doctor/cured-patients", TestServer::json(QJsonObject{{"status", "error"}, {"message", "down"}}, 500));
        Harness::click(page->filterButton());
        // A 500 reply is a failure, not an empty result.
        QTRY_COMPARE(page->resultState(), DiagnoseScreen::ResultState::Failed);
        QVERIFY(page->placeholder()->title() != QStringLiteral("No Cases Found"));
        QCOMPARE(page->placeholder()->title(), DiagnoseStore::searchFailed);
        QVERIFY(page->placeholder()->actionButton() && page->placeholder()->actionButton()->isVisible());
        app->shots("diagnose-failed");

        app->server.on("GET", "/doctor/cured-patients", TestServer::json(curedReply({ramesh()})));
        // The placeholder's action searches again with the same query.
        Harness::click(page->placeholder()->actionButton());
        QTRY_COMPARE(page->resultState(), DiagnoseScreen::ResultState::Results);
        // The retry reuses the typed query from the first search.
        QCOMPARE(app->server.last("GET", "/doctor/cured-patients")->target, QStringLiteral("/api/app/doctor/cured-patients?search=cough"));
        QCOMPARE(page->builtCards(), 1);
    }

    void theNewestSearchWins()
    {
        // Atomic, because the server handler polls it while the test thread sets it.
        std::atomic<bool> release{false};
        app->server.on("GET", "/doctor/cured-patients", [&release](const TestServer::Request &r) {
            if (r.query.queryItemValue("search") == QLatin1String("slow")) {
                // Answers only after the newer search has been shown.
                for (int i = 0; i < 500 && !release; ++i)
                    QThread::msleep(10);
                return TestServer::json(curedReply({QJsonObject{{"name", "Old Answer"}}}));
            }
            return TestServer::json(curedReply({QJsonObject{{"name", "New Answer"}}}));
        });
        DiagnoseStore store(nullptr);
        QSignalSpy changes(&store, &DiagnoseStore::changed);
        // Started first, but its reply is held back until after the newer search has finished.
        auto older = store.search(QStringLiteral("slow"), std::nullopt);
        auto newer = store.search(QStringLiteral("fast"), std::nullopt);
        // The newer search is awaited first, so its answer is in place before the older one
        // returns.
        QCoro::waitFor(std::move(newer));
        QVERIFY(store.results().isOk());
        QCOMPARE(store.results().value().first().name, QStringLiteral("New Answer"));
        // The number of change signals so far, to prove that the late reply adds none.
        const int seen = int(changes.size());
        release = true;
        QCoro::waitFor(std::move(older));
        QCOMPARE(store.results().value().first().name, QStringLiteral("New Answer"));
        QCOMPARE(int(changes.size()), seen); // the late reply changed nothing
    }

    // Two readings of the dictionary overlap: the one asked for last decides.
    void theNewestSymptomListWins()
    {
        // Counts requests, so only the first reading is held back.
        std::atomic<int> asked{0};
        std::atomic<bool> release{false};
        app->server.on("GET", "/admin/symptoms", [&](const TestServer::Request &) {
            if (++asked == 1) {
                for (int i = 0; i < 500 && !release; ++i)
                    QThread::msleep(10);
                return Json::ok("symptoms", QJsonArray{QJsonObject{{"id", 1}, {"name", "Old"}}});
            }
            return Json::ok("symptoms", QJsonArray{QJsonObject{{"id", 2}, {"name", "New"}}});
        });
        DiagnoseStore store(nullptr);
        auto older = store.loadSymptoms();
        // Waits until the first request has reached the server, so the second is certainly the
        // later one.
        QVERIFY(waitUntil([&] { return asked == 1; }));
        QCoro::waitFor(store.loadSymptoms());
        QCOMPARE(store.symptoms().value().first().name, QStringLiteral("New"));
        release = true;
        QCoro::waitFor(std::move(older));
        QVERIFY(store.symptoms().isOk());
        QCOMPARE(store.symptoms().value().size(), 1);
        QCOMPARE(store.symptoms().value().first().name, QStringLiteral("New"));
        // The numeric id 2 comes back from symptomIdOf as the string "2".
        QCOMPARE(DiagnoseStore::symptomIdOf(store.symptoms().value().first()), std::optional<QString>("2"));
    }

    void cardsShowThePatientAndTheirVisits()
    {
        DiagnoseScreen *page = openDiagnose();
        QTRY_VERIFY(Harness::shown(page->symptomPicker()));
        // The second patient has a blank name and only a uhid.
        app->server.on("GET", "/doctor/cured-patients", TestServer::json(curedReply({ramesh(), QJsonObject{{"name", ""}, {"uhid", "U-2"}}})));
        Harness::click(page->filterButton());
        QTRY_COMPARE(page->resultState(), DiagnoseScreen::ResultState::Results);
        // Missing fields get defaults: a bare "+91 " for no mobile, age 30, Female and 0 Case
        // Visits.
        QCOMPARE(Harness::texts(page, "patientSubtitle"),
                 (QStringList{"UHID: U-1 \u2022 +91 9876543210\nAge: 42 \u2022 Male \u2022 3 Case Visits",
                              "UHID: U-2 \u2022 +91 \nAge: 30 \u2022 Female \u2022 0 Case Visits"}));
        const QList<QWidget *> avatars = page->findChildren<QWidget *>("avatar");
        QCOMPARE(avatars.size(), 2);
        // The avatars carry initials as accessible names; a lower-case first letter comes out
        // upper-case.
        QCOMPARE(avatars.at(0)->accessibleName(), QStringLiteral("R"));
        QCOMPARE(avatars.at(1)->accessibleName(), QStringLiteral("P"));
        // Cards start folded, so no visit boxes exist until a header is clicked.
        QVERIFY(page->findChildren<QWidget *>("visitBox").isEmpty()); // collapsed

        const QList<QWidget *> headers = page->findChildren<QWidget *>("curedPatientHeader");
        QTRY_VERIFY(Harness::shown(headers.at(0)));
        Harness::click(headers.at(0));
        QTRY_COMPARE(page->findChildren<QWidget *>("visitBox").size(), 3);
        // The ISO date is formatted, an unparseable one is shown as sent, and a missing one is
        // blank.
        QCOMPARE(Harness::texts(page, "visitDate"), (QStringList{"01 May 2024, 10:30 AM", "next tuesday", ""}));
        // A visit without a branch shows "Main Branch".
        QCOMPARE(Harness::texts(page, "visitDoctor"), (QStringList{"Dr. Asha Verma | Fernwick", "Dr. Rao | Main Branch", "Main Branch"})); // no doctor: no "Dr. "
        QCOMPARE(Harness::texts(page, "sectionCaption"),
                 (QStringList{"DIAGNOSIS", "VISIT NOTES", "ADVICE", "SYMPTOMS", "PRESCRIBED MEDICINES", "REMEDIES / REMARKS"}));
        QStringList chips;
        for (Kit::Pill *chip : page->findChildren<Kit::Pill *>("symptomChip"))
            chips << chip->text();
        // Every symptom is a chip, the number included.
        QCOMPARE(chips, (QStringList{"Cough", "3"}));
        // Remarks appear in parentheses only when they are not blank.
        QCOMPARE(Harness::texts(page, "remedyLine"), (QStringList{"\u2605 Steam (twice daily)", "\u2605 Honey"}));
        auto *table = page->findChild<Kit::RowList *>("medicineTable");
        QVERIFY(table);
        QAbstractItemModel *m = table->model();
        QCOMPARE(m->rowCount(), 2);
        auto row = [m](int r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            return cells;
        };
        QCOMPARE(row(0), (QStringList{"Bryonia", "30C", "4 pills", "7d"}));
        // Missing medicine fields show "-", and days get a "d" suffix.
        QCOMPARE(row(1), (QStringList{"Rhus Tox", "-", "-", "-"}));
        QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("DAYS"));
        app->shots("diagnose-results");
        // Scrolls with a 200-pixel vertical margin, so the table is in view for the screenshot.
        page->scrollArea()->ensureWidgetVisible(table, 0, 200);
        app->shot("diagnose-visit-1280x800");

        page->scrollArea()->ensureWidgetVisible(headers.at(1));
        Harness::click(headers.at(1));
        // A patient without visits shows a line instead of visit boxes.
        QTRY_VERIFY(Harness::visibleTexts(page).contains("No prescription cases found for this patient."));
        // A second tap folds the card again (its header brought into view first: the second
        // card's opening may have scrolled it away).
        page->scrollArea()->ensureWidgetVisible(headers.at(0));
        Harness::click(headers.at(0));
        // Folding hides the boxes of the first card; they are hidden, not removed.
        QTRY_VERIFY(!Harness::shown(page->findChildren<QWidget *>("visitBox").first()));
    }

    // Numbers where texts belong read as the server wrote them: a whole number has no ".0".
    void numbersOnTheCardsReadAsWritten()
    {
        DiagnoseScreen *page = openDiagnose();
        QTRY_VERIFY(Harness::shown(page->symptomPicker()));
        // Numbers stand where texts belong: the doctor, the branch, the medicine name.
        const QJsonObject visit{{"doctorName", 7}, {"branchName", 12}, {"medicines", QJsonArray{QJsonObject{{"name", 5}, {"days", 10}}}}};
        // The mobile is sent as a double and the gender is left out.
        app->server.on("GET", "/doctor/cured-patients",
                       TestServer::json(curedReply({QJsonObject{{"name", "Nila"}, {"uhid", 1001}, {"mobile", 9876543210.0},
                                                                {"age", 42}, {"visits", QJsonArray{visit}}}})));
        Harness::click(page->filterButton());
        QTRY_COMPARE(page->resultState(), DiagnoseScreen::ResultState::Results);
        // The double mobile reads without ".0", and the missing gender falls back to Female.
        QCOMPARE(Harness::texts(page, "patientSubtitle"),
                 QStringList{"UHID: 1001 \u2022 +91 9876543210\nAge: 42 \u2022 Female \u2022 1 Case Visits"});
        const QList<QWidget *> headers = page->findChildren<QWidget *>("curedPatientHeader");
        QTRY_VERIFY(Harness::shown(headers.at(0)));
        Harness::click(headers.at(0));
        QTRY_COMPARE(page->findChildren<QWidget *>("visitBox").size(), 1);
        // Numeric doctor and branch read as written; "Dr. " is still added.
        QCOMPARE(Harness::texts(page, "visitDoctor"), QStringList{"Dr. 7 | 12"});
        auto *table = page->findChild<Kit::RowList *>("medicineTable");
        QVERIFY(table);
        QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("5"));
        // A numeric medicine name reads "5", and days 10 become "10d".
        QCOMPARE(table->model()->index(0, 3).data().toString(), QStringLiteral("10d"));
    }

    // A list of visits that is no list is a reply that did not read: a failure, not "0 Case Visits".
    void curedPatientsOfTheWrongShapeFail()
    {
        DiagnoseScreen *page = openDiagnose();
        QTRY_VERIFY(Harness::shown(page->symptomPicker()));
        // "visits" is a string, not an array.
        app->server.on("GET", "/doctor/cured-patients",
                       TestServer::json(curedReply({QJsonObject{{"name", "Nila"}, {"visits", "three"}}})));
        Harness::click(page->filterButton());
        // The whole reply is treated as failed, not as a patient with no visits.
        QTRY_COMPARE(page->resultState(), DiagnoseScreen::ResultState::Failed);
        QCOMPARE(page->placeholder()->title(), DiagnoseStore::searchFailed);
    }

    void longAnswersBuildTheirCardsAsTheyScroll()
    {
        DiagnoseScreen *page = openDiagnose();
        QTRY_VERIFY(Harness::shown(page->symptomPicker()));
        QJsonArray many;
        // 300 patients, none with visits, so every card is small and only the number matters.
        for (int i = 0; i < 300; ++i)
            many.append(QJsonObject{{"name", QStringLiteral("Patient %1").arg(i)}, {"uhid", QStringLiteral("U-%1").arg(i)}});
        app->server.on("GET", "/doctor/cured-patients", TestServer::json(curedReply(many)));
        Harness::click(page->filterButton());
        QTRY_COMPARE(page->resultState(), DiagnoseScreen::ResultState::Results);
        QCOMPARE(page->resultCount(), 300);
        const int first = page->builtCards();
        // Only part of the list is built at first; the count goes into the failure text.
        QVERIFY2(first > 0 && first < 100, qPrintable(QString::number(first)));
        QScrollBar *bar = page->scrollArea()->verticalScrollBar();
        // Scrolls to the bottom and processes events, up to 100 times, until all cards are built.
        for (int i = 0; i < 100 && page->builtCards() < 300; ++i) {
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
        }
        QCOMPARE(page->builtCards(), 300);
        // The last card built is the last patient, so the order was kept.
        QCOMPARE(Harness::texts(page, "patientName").last(), QStringLiteral("Patient 299"));
    }
};

// QTEST_MAIN supplies main and the application object that init and the tests use through qGuiApp.
QTEST_MAIN(VoiceAndDiagnoseTest)
#include "test_voice_and_diagnose.moc"
