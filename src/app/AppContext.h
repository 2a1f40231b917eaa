#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "providers/StoreRegistry.h"

class BinaryMessenger;
class ClinicProvider;
class MicrophonePermissionService;
class Navigator;
class OverlayHost;
class PluginClinicHost;
class PluginRegistry;
class Shell;
class SnackBarHost;

namespace Kit {
class PageHost;
}

// What a screen is given when it is created: the shared state and the hosts
// of the window it lives in. The root view owns one; each test builds its own.
class AppContext : public QObject
{
    Q_OBJECT
public:
    explicit AppContext(PluginRegistry *plugins, QObject *parent = nullptr);
    ~AppContext() override;

    // The one clinic state, created the first time a screen asks for it.
    ClinicProvider *clinic();
    bool hasClinic() const { return provider != nullptr; }
    // A family's store (CourierStore, ClosingStore, MastersStore, ...), created on first use
    // and deleted with the context.
    template <class S>
    S *store()
    {
        return stores()->get<S>();
    }
    StoreRegistry *stores();

    // Opens pages by route, goes home, signs out: what bars, panels and screens ask for.
    // The app's composition root sets it (and the page host) before the first page is made.
    Shell *shell() const { return shellObject; }
    void setShell(Shell *s) { shellObject = s; }
    // What every kit page of the window is given: its bar, its navigator, its notices.
    Kit::PageHost *pageHost() const { return host; }
    void setPageHost(Kit::PageHost *h) { host = h; }

    PluginRegistry *plugins() const { return registry; }
    Navigator *navigator() const;
    void setNavigator(Navigator *n);
    // The widget overlays and snack bars are placed over.
    QWidget *window() const { return windowWidget; }
    void setWindow(QWidget *w) { windowWidget = w; }
    // Dialogs, the side panel and bottom sheets of the window.
    OverlayHost *overlays() const;
    void setOverlays(OverlayHost *h);
    // The window's snack bars and toasts.
    SnackBarHost *snackBars() const;
    void setSnackBars(SnackBarHost *h);
    // The engine's messenger to the host (null in tests that have no host).
    BinaryMessenger *messenger() const { return engineMessenger; }
    void setMessenger(BinaryMessenger *m);
    // Asks the host about microphone and speech-recognition rights.
    MicrophonePermissionService *microphonePermissions();

signals:
    // The clinic state was just made, the first time something asked for it.
    void clinicCreated(ClinicProvider *clinic);

private:
    PluginRegistry *registry = nullptr;
    std::unique_ptr<PluginClinicHost> clinicHost; // outlives the provider
    ClinicProvider *provider = nullptr;
    StoreRegistry *storeRegistry = nullptr;
    Shell *shellObject = nullptr;
    Kit::PageHost *host = nullptr;
    QPointer<Navigator> nav;
    QPointer<QWidget> windowWidget;
    QPointer<OverlayHost> overlayHost;
    QPointer<SnackBarHost> snackBarHost;
    BinaryMessenger *engineMessenger = nullptr;
    std::unique_ptr<MicrophonePermissionService> micPermissions;
};
