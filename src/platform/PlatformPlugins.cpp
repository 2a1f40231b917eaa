/*
 * Fills the plugin registry with one newly made Linux implementation of each platform service,
 * keyed by the names declared in PlatformPlugins.h.
 */
#include "PlatformPlugins.h"

#include "AudioPlayer.h"
#include "DirectoryService.h"
#include "FilePicker.h"
#include "FileSelector.h"
#include "PreferencesStore.h"
#include "PrintingService.h"
#include "ScreenRetriever.h"
#include "ShareSheet.h"
#include "PocketSphinxRecognition.h"
#include "UrlLauncher.h"
#include "WindowManager.h"
#include "engine/PluginRegistry.h"

#include <memory>

void registerGeneratedPlugins(PluginRegistry *registry)
{
    // Each call hands a freshly made service to the registry through a shared_ptr.
    registry->registerPlugin(PluginNames::audioPlayer, std::make_shared<LinuxAudioPlayer>());
    registry->registerPlugin(PluginNames::filePicker, std::make_shared<LinuxFilePicker>());
    registry->registerPlugin(PluginNames::fileSelector, std::make_shared<LinuxFileSelector>());
    registry->registerPlugin(PluginNames::directoryService, std::make_shared<LinuxDirectoryService>());
    registry->registerPlugin(PluginNames::printing, std::make_shared<LinuxPrintingService>());
    registry->registerPlugin(PluginNames::screenRetriever, std::make_shared<LinuxScreenRetriever>());
    registry->registerPlugin(PluginNames::shareSheet, std::make_shared<LinuxShareSheet>());
    // The default-constructed store takes its path from defaultPath(), so
    // HALVENOR_PREFERENCES_FILE can redirect it.
    registry->registerPlugin(PluginNames::preferences, std::make_shared<JsonFilePreferencesStore>());
    // Uses the default Setup (microphone and installed model); its decoding thread is not started
    // until a model load begins.
    registry->registerPlugin(PluginNames::speechRecognition, std::make_shared<PocketSphinxRecognition>());
    registry->registerPlugin(PluginNames::urlLauncher, std::make_shared<LinuxUrlLauncher>());
    registry->registerPlugin(PluginNames::windowManager, std::make_shared<LinuxWindowManager>());
}
