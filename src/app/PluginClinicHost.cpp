/*
 * Adapts the platform plug-ins to the clinic state's host interfaces through three small
 * forwarding objects, each holding a raw pointer to its plug-in. The host creates the three
 * adapters once and deletes them itself. Each accessor refreshes its adapter's pointer from the
 * registry, then returns the same adapter object only when the plug-in was found, and null
 * otherwise.
 */
#include "PluginClinicHost.h"

#include "engine/PluginRegistry.h"
#include "platform/AudioPlayer.h"
#include "platform/DirectoryService.h"
#include "platform/PlatformPlugins.h"
#include "platform/PreferencesStore.h"

class PluginClinicHost::Preferences : public PreferencesAccess
{
public:
    PreferencesStore *store = nullptr;
    // These forwards do no null check: they rely on preferences() returning this object only after
    // store was found.
    QVariant value(const QString &key) const override { return store->value(key); }
    bool setValue(const QString &key, const QVariant &value) override { return store->setValue(key, value); }
    bool remove(const QString &key) override { return store->remove(key); }
    bool clear() override { return store->clear(); }
};

class PluginClinicHost::Sound : public SoundPlayer
{
public:
    AudioPlayer *player = nullptr;
    void play(const QString &filePath) override { player->play(filePath); }
};

class PluginClinicHost::Folders : public FolderLocator
{
public:
    DirectoryService *service = nullptr;
    QString temporaryDirectory() const override { return service->temporaryDirectory(); }
};

// The adapters start with null pointers and stay unusable until their accessor fills them.
PluginClinicHost::PluginClinicHost(PluginRegistry *plugins)
    : registry(plugins), prefs(new Preferences), sound(new Sound), dirs(new Folders)
{
}

PluginClinicHost::~PluginClinicHost()
{
    delete prefs;
    delete sound;
    delete dirs;
}

PreferencesAccess *PluginClinicHost::preferences()
{
    // A null registry, or no plug-in under that name, yields null, so callers must treat the
    // service as absent.
    prefs->store = registry ? registry->get<PreferencesStore>(PluginNames::preferences) : nullptr;
    return prefs->store ? prefs : nullptr;
}

SoundPlayer *PluginClinicHost::soundPlayer()
{
    // Same rule as preferences(): the adapter is returned only while its player pointer is
    // non-null.
    sound->player = registry ? registry->get<AudioPlayer>(PluginNames::audioPlayer) : nullptr;
    return sound->player ? sound : nullptr;
}

FolderLocator *PluginClinicHost::folders()
{
    dirs->service = registry ? registry->get<DirectoryService>(PluginNames::directoryService) : nullptr;
    return dirs->service ? dirs : nullptr;
}
