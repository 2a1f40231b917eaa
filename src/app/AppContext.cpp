#include "AppContext.h"

#include "kit/Notice.h"

#include "PluginClinicHost.h"
#include "providers/ClinicProvider.h"
#include "services/MicrophonePermissionService.h"
#include "services/WriteResult.h"
#include "shell/Shell.h"
#include "toolkit/Navigator.h"

AppContext::AppContext(PluginRegistry *plugins, QObject *parent) : QObject(parent), registry(plugins)
{
    // Made now: it installs the bar factory before the first page asks for a bar.
    shellObject = new Shell(this, this);
}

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
    if (!provider) {
        clinicHost = std::make_unique<PluginClinicHost>(registry);
        provider = new ClinicProvider(clinicHost.get());
        // Whichever screen sent it, the user reads at once that the outcome is being checked.
        QObject::connect(provider, &ClinicProvider::checkingWrite, this, [this] {
            if (snackBarHost)
                Kit::notify(snackBarHost, ApiText::checking, Kit::Tone::Info);
        });
        // The outcome the screen says next takes its place.
        QObject::connect(provider, &ClinicProvider::checkedWrite, this, [this] {
            if (snackBarHost && snackBarHost->currentText() == ApiText::checking)
                snackBarHost->hideCurrent();
        });
    }
    return provider;
}

StoreRegistry *AppContext::stores()
{
    if (!storeRegistry)
        storeRegistry = new StoreRegistry(clinic());
    return storeRegistry;
}

void AppContext::setMessenger(BinaryMessenger *m)
{
    engineMessenger = m;
    micPermissions.reset();
}

MicrophonePermissionService *AppContext::microphonePermissions()
{
    if (!micPermissions)
        micPermissions = std::make_unique<MicrophonePermissionService>(engineMessenger);
    return micPermissions.get();
}
