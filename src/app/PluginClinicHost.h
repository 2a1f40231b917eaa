#pragma once
// The clinic state's host services, served by the platform plug-ins registered by name. Each
// call looks its plug-in up afresh, so a plug-in registered later is found too.

#include "providers/ClinicHost.h"

class PluginRegistry;

class PluginClinicHost : public ClinicHost
{
public:
    explicit PluginClinicHost(PluginRegistry *plugins);
    ~PluginClinicHost() override;

    PreferencesAccess *preferences() override;
    SoundPlayer *soundPlayer() override;
    FolderLocator *folders() override;

private:
    class Preferences;
    class Sound;
    class Folders;
    PluginRegistry *registry;
    Preferences *prefs;
    Sound *sound;
    Folders *dirs;
};
