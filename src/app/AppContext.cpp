#include "AppContext.h"

#include "providers/ClinicProvider.h"
#include "toolkit/Navigator.h"

AppContext::AppContext(PluginRegistry *plugins, QObject *parent) : QObject(parent), registry(plugins) {}

AppContext::~AppContext()
{
    if (provider) {
        provider->dispose();
        delete provider;
    }
}

ClinicProvider *AppContext::clinic()
{
    if (!provider)
        provider = new ClinicProvider(registry);
    return provider;
}
