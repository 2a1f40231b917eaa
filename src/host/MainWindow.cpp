#include "MainWindow.h"

#include "LinuxPermissionsBackend.h"
#include "engine/EngineViewController.h"
#include "platform/Dictation.h"
#include "platform/PlatformPlugins.h"
#include "platform/SpeechRecognition.h"
#include "platform/WindowManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

#include <atomic>
#include <syslog.h>

namespace {

constexpr char canUseLine[] = "[Halvenor TCC] canUseSpeechRecognizer: mic=%ld, speech=%ld";
constexpr char detailedLine[] = "[Halvenor TCC] checkDetailedPermissions: mic=%ld, speech=%ld";

// To the system log, and to the console for whoever started the program there.
void logStatuses(const char *format, long mic, long speech)
{
    syslog(LOG_NOTICE, format, mic, speech);
    qInfo().noquote() << QString::asprintf(format, mic, speech);
}

constexpr long authorised = PermissionsBackend::authorised;
const QString defaultSettingsAnchor = QStringLiteral("Privacy_SpeechRecognition");

} // namespace

MainWindow::MainWindow(const QString &appLibraryPath, std::shared_ptr<PermissionsBackend> backend, QWidget *parent)
    : QMainWindow(parent), permissions(backend ? std::move(backend) : std::make_shared<LinuxPermissionsBackend>())
{
    setGeometry(fittedFrame());
    controller = new EngineViewController(appLibraryPath);
}

// The default frame, moved and shrunk as needed to lie inside the screen's free area, so a
// 1280x800 screen still shows the whole window.
QRect MainWindow::fittedFrame()
{
    QRect frame = defaultFrame();
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return frame;
    const QRect free = screen->availableGeometry();
    if (free.isEmpty())
        return frame;
    frame.setSize(frame.size().boundedTo(free.size()));
    if (!free.contains(frame))
        frame.moveTopLeft(QPoint(qBound(free.left(), frame.left(), free.right() - frame.width() + 1),
                                 qBound(free.top(), frame.top(), free.bottom() - frame.height() + 1)));
    return frame;
}

MainWindow::~MainWindow()
{
    // The messenger (in the controller) outlives this object's members: take the handler back.
    permissionsChannel.setMethodCallHandler({});
    // A window that was never set up has not taken the controller as its child yet.
    if (controller && !controller->parent())
        delete controller;
}

bool MainWindow::awakeFromNib()
{
    const QRect frame = geometry();
    setCentralWidget(controller);
    // Keep the frame the window was made with, not the size of the controller's view.
    setGeometry(frame);
    update();

    registerGeneratedPlugins(controller->pluginRegistry());
    if (auto *wm = controller->pluginRegistry()->get<WindowManager>(PluginNames::windowManager))
        wm->setWindow(this);
    // Dictation on Linux is the recogniser typing into the focused field.
    if (auto *speech = controller->pluginRegistry()->get<SpeechRecognition>(PluginNames::speechRecognition))
        new Dictation(speech, Dictation::defaultOptions(), this);

    permissionsChannel = MethodChannel(controller->messenger(), permissionsChannelName);
    permissionsChannel.setMethodCallHandler(
        [this](const MethodCall &call, const MethodResult &result) { handlePermissionsCall(call, result); });

    // The library's entry runs once the plug-ins and the channel are there to be used.
    return controller->start();
}

QString MainWindow::errorString() const { return controller->errorString(); }

void MainWindow::handlePermissionsCall(const MethodCall &call, const MethodResult &result)
{
    const QString &method = call.method;
    if (method == QLatin1String("canUseSpeechRecognizer")) {
        const long mic = permissions->microphoneStatus();
        const long speech = permissions->speechStatus();
        logStatuses(canUseLine, mic, speech);
        result.success(mic == authorised && speech == authorised);
    } else if (method == QLatin1String("requestMicrophoneAccess")) {
        requestMicrophone(result, [](bool granted, PermissionsBackend &) { return granted; });
    } else if (method == QLatin1String("requestMicrophonePermission")) {
        requestMicrophone(result, [](bool granted, PermissionsBackend &backend) {
            return backend.speechStatus() == authorised && (granted || backend.microphoneStatus() == authorised);
        });
    } else if (method == QLatin1String("checkMicrophonePermission")) {
        const long mic = permissions->microphoneStatus();
        const long speech = permissions->speechStatus();
        result.success(mic == authorised && speech == authorised);
    } else if (method == QLatin1String("checkDetailedPermissions")) {
        const long mic = permissions->microphoneStatus();
        const long speech = permissions->speechStatus();
        logStatuses(detailedLine, mic, speech);
        QVariantMap details;
        details.insert(QStringLiteral("microphone"), mic == authorised);
        details.insert(QStringLiteral("speech"), speech == authorised);
        details.insert(QStringLiteral("microphoneRaw"), qlonglong(mic));
        details.insert(QStringLiteral("speechRaw"), qlonglong(speech));
        result.success(details);
    } else if (method == QLatin1String("startDictation")) {
        result.success(true);
        queueDictationAction(DictationEvent::Action::Start);
    } else if (method == QLatin1String("stopDictation")) {
        result.success(true);
        queueDictationAction(DictationEvent::Action::Stop);
    } else if (method == QLatin1String("openSettings")) {
        const QString anchor = call.arguments.typeId() == QMetaType::QString ? call.arguments.toString() : defaultSettingsAnchor;
        const QUrl atAnchor = permissions->privacyPaneUrl(anchor);
        if (atAnchor.isValid() && !permissions->openUrl(atAnchor)) {
            const QUrl pane = permissions->privacyPaneUrl(std::nullopt);
            if (pane.isValid())
                permissions->openUrl(pane);
        }
        result.success(true);
    } else {
        result.notImplemented();
    }
}

void MainWindow::requestMicrophone(const MethodResult &result, std::function<bool(bool, PermissionsBackend &)> answer)
{
    // The platform may call back on any thread, and more than once: the first call wins and
    // the answer is sent from the main thread. Weak, so a held request does not keep the
    // backend alive through itself.
    auto once = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<PermissionsBackend> backend = permissions;
    permissions->requestMicrophoneAccess([once, backend, result, answer = std::move(answer)](bool granted) {
        if (once->exchange(true))
            return;
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [backend, result, answer, granted] {
                const std::shared_ptr<PermissionsBackend> alive = backend.lock();
                result.success(alive ? answer(granted, *alive) : false);
            },
            Qt::QueuedConnection);
    });
}

void MainWindow::queueDictationAction(DictationEvent::Action action)
{
    // Queued behind the answer just sent, so the app has it before the action runs.
    std::weak_ptr<PermissionsBackend> backend = permissions;
    QMetaObject::invokeMethod(
        this,
        [backend, action] {
            if (const std::shared_ptr<PermissionsBackend> alive = backend.lock())
                alive->sendDictationAction(action);
        },
        Qt::QueuedConnection);
}
