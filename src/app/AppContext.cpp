/*
 * Holds the window's shared objects and builds the costly ones on first use. The clinic provider
 * and its plug-in host are made on the first clinic() call. The store registry is made on the
 * first stores() call, which forces the clinic into being. The microphone service is made from
 * whatever messenger is set at that moment. The provider and store registry are raw pointers owned
 * here and freed in the destructor, while the window hosts are held as QPointer and read null once
 * their objects are gone.
 */
#include "AppContext.h"

#include "PluginClinicHost.h"
#include "providers/ClinicProvider.h"
#include "services/MicrophonePermissionService.h"
#include "toolkit/Navigator.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/SnackBarHost.h"

AppContext::AppContext(PluginRegistry *plugins, QObject *parent) : QObject(parent), registry(plugins) {}

// clinicHost is a member, so it is destroyed only after this body returns, after the provider that
// points to it has already been disposed and deleted.
AppContext::~AppContext()
{
    // The stores lean on the clinic state: they go first.
    delete storeRegistry;
    storeRegistry = nullptr;
    if (provider) {
        provider->dispose();
        delete provider;
    }
}

ClinicProvider *AppContext::clinic()
{
    // clinicCreated fires only on this first creation, so anything connected afterwards never
    // hears it. The host is made first because the provider is given its pointer.
    if (!provider) {
        clinicHost = std::make_unique<PluginClinicHost>(registry);
        provider = new ClinicProvider(clinicHost.get());
        emit clinicCreated(provider);
    }
    return provider;
}

Navigator *AppContext::navigator() const { return nav; }
void AppContext::setNavigator(Navigator *n) { nav = n; }
OverlayHost *AppContext::overlays() const { return overlayHost; }
void AppContext::setOverlays(OverlayHost *h) { overlayHost = h; }
SnackBarHost *AppContext::snackBars() const { return snackBarHost; }
void AppContext::setSnackBars(SnackBarHost *h) { snackBarHost = h; }

StoreRegistry *AppContext::stores()
{
    // This can create the clinic as a side effect, and clinicCreated is emitted before the
    // registry exists.
    if (!storeRegistry)
        storeRegistry = new StoreRegistry(clinic());
    return storeRegistry;
}

void AppContext::setMessenger(BinaryMessenger *m)
{
    engineMessenger = m;
    // Dropping the service here makes the next microphonePermissions() build a new one over the
    // new messenger.
    micPermissions.reset();
}

MicrophonePermissionService *AppContext::microphonePermissions()
{
    // Built with whatever messenger is current, null included.
    if (!micPermissions)
        micPermissions = std::make_unique<MicrophonePermissionService>(engineMessenger);
    return micPermissions.get();
}
