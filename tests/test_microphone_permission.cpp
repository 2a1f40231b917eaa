/*
 * Drives MicrophonePermissionService against a scripted host: a MethodChannel on the same
 * BinaryMessenger under the service's channel name, so every call the service sends arrives at the
 * test's handler. Each row scripts a HostAnswer, builds a fresh service and blocks on its
 * coroutine with QCoro::waitFor. It then compares the resolved value, the methods the host
 * received, and the debug lines the service wrote. A message handler and category filter installed
 * for the whole run collect the service's log lines into serviceLines, and init clears both
 * captures before each row. The last tests hold MethodResult objects so they can answer calls out
 * of order or after the service is gone.
 */
#include "engine/BinaryMessenger.h"
#include "engine/MethodChannel.h"
#include "services/MicrophonePermissionService.h"

#include <QLoggingCategory>
#include <QtTest>

#include <QCoroTask>

namespace {

// Compared byte for byte with qstrcmp against each message's category, so it must match the
// category the service logs under exactly; messages of every other category pass through
// untouched.
const char *const category = "halvenor.services.microphone";

// The service's debug lines, captured whatever the logging rules of the run say.
QStringList serviceLines;
// Kept so foreign messages still reach the previous output and so cleanupTestCase can put the
// handler back.
QtMessageHandler previousHandler = nullptr;
// Chained rather than replaced, so the decisions of any earlier filter still hold for every other
// category.
QLoggingCategory::CategoryFilter previousFilter = nullptr;

// Returning right after appending keeps the service's lines out of the previous handler's output.
// Messages without a category, or of another category, are handed on unchanged.
void captureLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // context.category can be null for messages logged outside any category, so it is tested
    // before the comparison.
    if (context.category && qstrcmp(context.category, category) == 0) {
        serviceLines << message;
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

// Qt calls the installed filter for each category, so enabling debug output after the previous
// filter ran overrides whatever the logging rules decided, but only for the service's category.
void enableServiceLines(QLoggingCategory *c)
{
    if (previousFilter)
        previousFilter(c);
    if (qstrcmp(c->categoryName(), category) == 0)
        c->setEnabled(QtDebugMsg, true);
}

// How the scripted host answers.
struct HostAnswer
{
    // Value answers with value, Error with a fixed platform error, NotImplemented with
    // notImplemented(), and NoHandler removes the handler so the messenger finds nobody to deliver
    // to.
    enum Kind { Value, Error, NotImplemented, NoHandler } kind = Value;
    QVariant value;
};

// Wraps a task so its result lands in an optional that the test can poll; out stays empty until
// the awaited task completes, which is how the in-flight tests tell a pending call from a finished
// one. out is held by reference and must outlive the task.
template <typename T>
QCoro::Task<> storeInto(QCoro::Task<T> task, std::optional<T> &out)
{
    out = co_await std::move(task);
}

// Every expected log line begins with this prefix, so rows only spell out the rest.
QString line(const QString &text) { return QStringLiteral("[MicrophonePermissionService] ") + text; }

// Builds the four-key map the service resolves to; the raw statuses are QVariants so rows can pass
// plain 0 as well as a 64-bit value.
QVariantMap details(bool m, bool s, const QVariant &mr, const QVariant &sr)
{
    return QVariantMap{{"microphone", m}, {"speech", s}, {"microphoneRaw", mr}, {"speechRaw", sr}};
}

} // namespace

// Registers HostAnswer with the meta-type system so it can be used as a QTest data column.
Q_DECLARE_METATYPE(HostAnswer)

class MicrophonePermissionTest : public QObject
{
    Q_OBJECT

    BinaryMessenger messenger;
    // host is a member that lives across all rows, so each row must script it again; a handler
    // left from an earlier row stays installed otherwise.
    MethodChannel host{&messenger, MicrophonePermissionService::channelName};
    // What the host received, in order: method name and whether an argument came along.
    QStringList received;

    // For NoHandler an empty handler is installed, which also clears whatever the previous row had
    // set. Otherwise the lambda captures answer by value, so the row's answer stays valid after
    // script returns.
    void script(const HostAnswer &answer)
    {
        if (answer.kind == HostAnswer::NoHandler) {
            host.setMethodCallHandler({});
            return;
        }
        host.setMethodCallHandler([this, answer](const MethodCall &call, const MethodResult &result) {
            // Records, for example, "checkDetailedPermissions" or "stopDictation with argument";
            // since the tests compare against bare method names, they also assert that no argument
            // was sent.
            received << call.method + (call.arguments.isValid() ? QStringLiteral(" with argument") : QString());
            switch (answer.kind) {
            case HostAnswer::Value: result.success(answer.value); break;
            // The expected log renders this as PlatformError(E_TCC, denied by policy, null), with
            // null in the third place because no details are passed here.
            case HostAnswer::Error: result.error("E_TCC", "denied by policy"); break;
            // Covers NotImplemented; NoHandler never reaches this switch because script returned
            // before installing a handler.
            default: result.notImplemented(); break;
            }
        });
    }

    // Short factories so data rows read as value(true), error() and so on; only value carries a
    // payload.
    static HostAnswer value(const QVariant &v) { return {HostAnswer::Value, v}; }
    static HostAnswer error() { return {HostAnswer::Error, {}}; }
    static HostAnswer notImplemented() { return {HostAnswer::NotImplemented, {}}; }
    static HostAnswer noHandler() { return {HostAnswer::NoHandler, {}}; }

private slots:
    void initTestCase()
    {
        // Installed once for the whole run; both calls return what was there before, which
        // captureLines and enableServiceLines chain to.
        previousHandler = qInstallMessageHandler(captureLines);
        previousFilter = QLoggingCategory::installFilter(enableServiceLines);
    }
    void cleanupTestCase()
    {
        // Restored in the reverse order of installation.
        QLoggingCategory::installFilter(previousFilter);
        qInstallMessageHandler(previousHandler);
    }
    // Runs before every row, so each row compares only the lines and calls it caused itself.
    void init()
    {
        serviceLines.clear();
        received.clear();
    }

    void checkDetailedPermissions_data()
    {
        QTest::addColumn<HostAnswer>("answer");
        QTest::addColumn<QVariantMap>("expected");
        QTest::addColumn<QStringList>("log");
        // What every row whose answer cannot be read expects back.
        const QVariantMap defaults = MicrophonePermissionService::defaultDetails();
        // The messenger's text when the call is not handled; the not-implemented and the
        // no-handler rows expect the same line.
        const QString missing = "NotImplemented(No handler for method checkDetailedPermissions on channel com.halvenor.halvenorApp/permissions)";

        // Missing keys read as false and 0. The logged raw response lists keys in QVariantMap's
        // sorted order.
        QTest::newRow("only microphone true") << value(QVariantMap{{"microphone", true}}) << details(true, false, 0, 0)
                                              << QStringList{line("Raw permission response: {microphone: true}")};
        // Keys beyond the four are logged in the raw line but dropped from the result.
        QTest::newRow("all four, extra keys dropped")
            << value(QVariantMap{{"microphone", false}, {"speech", true}, {"microphoneRaw", 2}, {"speechRaw", 3}, {"extra", "x"}})
            << details(false, true, 2, 3)
            << QStringList{line("Raw permission response: {extra: x, microphone: false, microphoneRaw: 2, speech: true, speechRaw: 3}")};
        // A null value reads as if the key were absent, not as a type error.
        QTest::newRow("nulls read as absent")
            << value(QVariantMap{{"microphone", QVariant()}, {"speechRaw", QVariant()}, {"speech", true}}) << details(false, true, 0, 0)
            << QStringList{line("Raw permission response: {microphone: null, speech: true, speechRaw: null}")};
        // 1 << 40 is 1099511627776; it reaching the result intact shows raw statuses are not
        // narrowed to 32 bits.
        QTest::newRow("64-bit raw status") << value(QVariantMap{{"microphoneRaw", qlonglong(1) << 40}})
                                           << details(false, false, qlonglong(1) << 40, 0)
                                           << QStringList{line("Raw permission response: {microphoneRaw: 1099511627776}")};
        // One value of the wrong type discards the whole answer: the result is the defaults, not a
        // partly filled map, and the error is logged after the raw line.
        QTest::newRow("microphone as text") << value(QVariantMap{{"microphone", "true"}}) << defaults
                                            << QStringList{line("Raw permission response: {microphone: true}"),
                                                           line("Error: TypeError(\"microphone\" is text, expected a bool)")};
        // An integral real such as 3.0 is still rejected where an integer is expected.
        QTest::newRow("raw status as a real") << value(QVariantMap{{"speech", true}, {"speechRaw", 3.0}}) << defaults
                                              << QStringList{line("Raw permission response: {speech: true, speechRaw: 3.0}"),
                                                             line("Error: TypeError(\"speechRaw\" is a real number, expected an integer)")};
        QTest::newRow("speech as an integer") << value(QVariantMap{{"speech", 1}}) << defaults
                                              << QStringList{line("Raw permission response: {speech: 1}"),
                                                             line("Error: TypeError(\"speech\" is an integer, expected a bool)")};
        // A null answer yields the defaults and logs nothing at all, not even the raw line.
        QTest::newRow("null answer") << value(QVariant()) << defaults << QStringList{};
        // A non-map answer logs only the type error; the raw line is written only for maps.
        QTest::newRow("answer not a map") << value(true) << defaults
                                          << QStringList{line("Error: TypeError(the answer is a bool, expected a map)")};
        QTest::newRow("platform error") << error() << defaults
                                        << QStringList{line("Error: PlatformError(E_TCC, denied by policy, null)")};
        QTest::newRow("not implemented") << notImplemented() << defaults << QStringList{line("Error: " + missing)};
        QTest::newRow("no handler at all") << noHandler() << defaults << QStringList{line("Error: " + missing)};
    }

    void checkDetailedPermissions()
    {
        QFETCH(HostAnswer, answer);
        QFETCH(QVariantMap, expected);
        QFETCH(QStringList, log);
        script(answer);
        // A new service per row on the shared messenger; const shows the calls need no mutable
        // service.
        const MicrophonePermissionService service(&messenger);
        const QVariantMap details = QCoro::waitFor(service.checkDetailedPermissions());
        QCOMPARE(details, expected);
        // Whatever the host sent, the result always carries exactly these four keys, listed in
        // QVariantMap's sorted order.
        QCOMPARE(details.keys(), (QStringList{"microphone", "microphoneRaw", "speech", "speechRaw"}));
        QCOMPARE(serviceLines, log);
        // With no handler the host never sees the call, so received is checked only for the other
        // kinds.
        if (answer.kind != HostAnswer::NoHandler)
            QCOMPARE(received, QStringList{"checkDetailedPermissions"});
    }

    void boolOperations_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<HostAnswer>("answer");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QStringList>("log");
        // Both operations get the same nine rows; only the prefix of the logged error differs
        // between them.
        for (const QString op : {"requestMicrophoneAccess", "canUseSpeechRecognizer"}) {
            const QString prefix = op == "requestMicrophoneAccess" ? "Error requesting mic: " : "Error checking canUse: ";
            // Only a real bool true yields true; null, text "true", integer 1 and a map all read
            // as false and, unlike checkDetailedPermissions, log nothing.
            QTest::addRow("%s: true", qPrintable(op)) << op << value(true) << true << QStringList{};
            QTest::addRow("%s: false", qPrintable(op)) << op << value(false) << false << QStringList{};
            QTest::addRow("%s: null", qPrintable(op)) << op << value(QVariant()) << false << QStringList{};
            QTest::addRow("%s: text", qPrintable(op)) << op << value("true") << false << QStringList{};
            QTest::addRow("%s: integer 1", qPrintable(op)) << op << value(1) << false << QStringList{};
            QTest::addRow("%s: a map", qPrintable(op)) << op << value(QVariantMap{{"granted", true}}) << false << QStringList{};
            // For these two operations only a platform error is logged; the not-implemented and
            // no-handler rows below stay silent.
            QTest::addRow("%s: platform error", qPrintable(op))
                << op << error() << false << QStringList{line(prefix + "PlatformError(E_TCC, denied by policy, null)")};
            QTest::addRow("%s: not implemented", qPrintable(op)) << op << notImplemented() << false << QStringList{};
            QTest::addRow("%s: no handler", qPrintable(op)) << op << noHandler() << false << QStringList{};
        }
    }

    void boolOperations()
    {
        QFETCH(QString, operation);
        QFETCH(HostAnswer, answer);
        QFETCH(bool, expected);
        QFETCH(QStringList, log);
        script(answer);
        const MicrophonePermissionService service(&messenger);
        // Both operations resolve to bool, so one waitFor call covers either, chosen by the row's
        // operation name.
        const bool result = QCoro::waitFor(operation == "requestMicrophoneAccess" ? service.requestMicrophoneAccess()
                                                                                   : service.canUseSpeechRecognizer());
        QCOMPARE(result, expected);
        QCOMPARE(serviceLines, log);
        if (answer.kind != HostAnswer::NoHandler)
            QCOMPARE(received, QStringList{operation}); // sent without argument
    }

    void dictation_data()
    {
        QTest::addColumn<bool>("start");
        QTest::addColumn<HostAnswer>("answer");
        QTest::addColumn<QStringList>("log");
        // Builds the not-implemented text for a given method, since start and stop each name their
        // own method.
        auto missing = [](const char *m) {
            return QString("NotImplemented(No handler for method %1 on channel com.halvenor.halvenorApp/permissions)").arg(m);
        };
        QTest::newRow("start: true") << true << value(true) << QStringList{};
        // Whatever the host answers to startDictation is ignored: a non-bool answer logs nothing.
        QTest::newRow("start: answer ignored") << true << value("whatever") << QStringList{};
        QTest::newRow("start: platform error") << true << error()
                                               << QStringList{line("Error starting dictation: PlatformError(E_TCC, denied by policy, null)")};
        QTest::newRow("start: no handler") << true << noHandler() << QStringList{line("Error starting dictation: " + missing("startDictation"))};
        QTest::newRow("stop: true") << false << value(true) << QStringList{};
        QTest::newRow("stop: not implemented") << false << notImplemented()
                                               << QStringList{line("Error stopping dictation: " + missing("stopDictation"))};
        QTest::newRow("stop: platform error") << false << error()
                                              << QStringList{line("Error stopping dictation: PlatformError(E_TCC, denied by policy, null)")};
    }

    void dictation()
    {
        QFETCH(bool, start);
        QFETCH(HostAnswer, answer);
        QFETCH(QStringList, log);
        script(answer);
        const MicrophonePermissionService service(&messenger);
        // The resolved value is discarded; for dictation the row checks only what was logged.
        QCoro::waitFor(start ? service.startDictation() : service.stopDictation());
        QCOMPARE(serviceLines, log);
    }

    // Three stop calls in a row must each reach the host; nothing is coalesced or skipped when
    // dictation is already stopped.
    void stopDictationRepeatedlyIsSentEachTime()
    {
        script(value(true));
        const MicrophonePermissionService service(&messenger);
        for (int i = 0; i < 3; ++i)
            QCoro::waitFor(service.stopDictation());
        QCOMPARE(received, (QStringList{"stopDictation", "stopDictation", "stopDictation"}));
    }

    void callsInFlightEachCompleteTheirOwn()
    {
        // The host answers later and in reverse order.
        QList<std::pair<QString, MethodResult>> held;
        // The handler keeps each MethodResult without answering, so all three calls stay pending
        // at once.
        host.setMethodCallHandler([&](const MethodCall &call, const MethodResult &result) { held.append({call.method, result}); });
        const MicrophonePermissionService service(&messenger);
        std::optional<bool> granted, canUse;
        std::optional<QVariantMap> detailed;
        // The three calls are issued before any answer exists; each result goes to its own
        // optional.
        auto a = storeInto(service.requestMicrophoneAccess(), granted);
        auto b = storeInto(service.canUseSpeechRecognizer(), canUse);
        auto c = storeInto(service.checkDetailedPermissions(), detailed);
        // Spins the event loop for up to 2000 ms until all three calls have reached the host.
        QVERIFY(QTest::qWaitFor([&] { return held.size() == 3; }, 2000));
        // None may resolve before the host answers.
        QVERIFY(!granted && !canUse && !detailed);
        // Answers in reverse order of sending: checkDetailedPermissions first, then
        // canUseSpeechRecognizer, then requestMicrophoneAccess.
        for (auto it = held.crbegin(); it != held.crend(); ++it) {
            if (it->first == "checkDetailedPermissions")
                it->second.success(QVariantMap{{"microphone", true}, {"microphoneRaw", 3}});
            else
                it->second.success(it->first == "requestMicrophoneAccess");
        }
        QVERIFY(QTest::qWaitFor([&] { return granted && canUse && detailed; }, 2000));
        QCOMPARE(*granted, true);
        QCOMPARE(*canUse, false);
        QCOMPARE(*detailed, details(true, false, 3, 0));
    }

    // The service is destroyed while its call is still pending, and the answer given afterwards
    // must still complete the caller's task.
    void serviceMayGoWhileACallIsInFlight()
    {
        std::optional<MethodResult> held;
        host.setMethodCallHandler([&](const MethodCall &, const MethodResult &result) { held = result; });
        std::optional<bool> granted;
        // Declared outside the scope so the coroutine keeps running after the service's
        // destructor.
        QCoro::Task<> waiting;
        {
            const MicrophonePermissionService service(&messenger);
            waiting = storeInto(service.requestMicrophoneAccess(), granted);
        }
        QVERIFY(QTest::qWaitFor([&] { return held.has_value(); }, 2000));
        // Answered only after the service is gone.
        held->success(true);
        QVERIFY(QTest::qWaitFor([&] { return granted.has_value(); }, 2000));
        QCOMPARE(*granted, true);
    }

    void withoutMessengerEverythingIsDefault()
    {
        // With a null messenger no host is reached, and every call falls back to its defaults.
        const MicrophonePermissionService service(nullptr);
        QCOMPARE(QCoro::waitFor(service.checkDetailedPermissions()), MicrophonePermissionService::defaultDetails());
        QCOMPARE(QCoro::waitFor(service.requestMicrophoneAccess()), false);
        QCOMPARE(QCoro::waitFor(service.canUseSpeechRecognizer()), false);
        QCoro::waitFor(service.startDictation());
        QCoro::waitFor(service.stopDictation());
        QCOMPARE(serviceLines.size(), 3); // details, start and stop log; the two bools stay silent
        // Only the start of each line is checked, since the rest of the not-implemented text is
        // not fixed for a null messenger.
        QVERIFY(serviceLines.at(0).startsWith(line("Error: NotImplemented(")));
        QVERIFY(serviceLines.at(1).startsWith(line("Error starting dictation: NotImplemented(")));
        QVERIFY(serviceLines.at(2).startsWith(line("Error stopping dictation: NotImplemented(")));
    }
};

QTEST_MAIN(MicrophonePermissionTest)
#include "test_microphone_permission.moc"
