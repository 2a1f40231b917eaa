#include "SorvaneHubApp.h"

#include "AppContext.h"

#include "engine/EngineViewController.h"
#include "models/LocalTime.h"
#include "providers/HeapTuning.h"
#include "platform/OwnerOnlyFiles.h"
#include "platform/PlatformPlugins.h"
#include "platform/PreferencesStore.h"
#include "services/ApiService.h"
#include "services/CredentialStore.h"
#include "platform/WindowManager.h"
#include "services/Logging.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QStyleFactory>
#include <QTimer>

#include <chrono>

// The library's entry, run once by the engine after the host registered the plug-ins.
extern "C" Q_DECL_EXPORT int halvenor_app_main(EngineViewController *engine)
{
    if (!engine || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return 1;
    LocalTime::pinSystemZone();
    HeapTuning::forRefreshes();
    AppLogging::applyDebugSwitch();
    OwnerOnlyFiles::closeOffToolkitSettings();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The installed launcher icon in all its sizes, else the one in the resources.
    QIcon icon = QIcon::fromTheme(QStringLiteral("halvenor_app"));
    if (icon.isNull()) {
        icon.addFile(QStringLiteral(":/assets/images/app+icon.png"));
        icon.addFile(QStringLiteral(":/assets/images/app+icon@2x.png"));
    }
    QApplication::setWindowIcon(icon);

    // An installed app is pointed at its server, and at the clinic's CA certificate, once in the
    // preferences file (a launcher entry sets no variable); the environment still wins.
    auto *prefs = engine->pluginRegistry()->get<PreferencesStore>(PluginNames::preferences);
    const auto preference = [prefs](const QString &key) { return prefs ? prefs->string(key).trimmed() : QString(); };
    if (qEnvironmentVariable("HALVENOR_API_BASE_URL").trimmed().isEmpty())
        if (const QString server = preference(ApiService::baseUrlPreferenceKey); !server.isEmpty())
            ApiService::setBaseUrl(server);
    const QString caFromEnvironment = qEnvironmentVariable("HALVENOR_CA_FILE").trimmed();
    ApiService::setCaFile(!caFromEnvironment.isEmpty() ? caFromEnvironment : preference(ApiService::caFilePreferenceKey));

    auto *root = new SorvaneHubApp(engine->pluginRegistry());
    // Closing the window quits once the credential store has written the session (it holds the
    // event loop open meanwhile), so the next start finds it whole; a store that never answers
    // holds the program no longer than this.
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, root, [root] {
        if (ApiService::credentialStore()->writesPending())
            QTimer::singleShot(std::chrono::seconds(3), Qt::PreciseTimer, root, [] { QCoreApplication::quit(); });
    });
    root->context()->setMessenger(engine->messenger());
    engine->setRootView(root);
    if (auto *wm = engine->pluginRegistry()->get<WindowManager>(PluginNames::windowManager))
        wm->setTitle(SorvaneHubApp::title);
    if (QWidget *window = engine->window(); window && window != engine)
        window->setWindowTitle(SorvaneHubApp::title);
    return 0;
}
