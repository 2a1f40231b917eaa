#pragma once
#include <QString>

class PluginRegistry;

// The names under which the platform services are registered.
namespace PluginNames {
inline const QString audioPlayer = QStringLiteral("audio_player");
inline const QString filePicker = QStringLiteral("file_picker");
inline const QString fileSelector = QStringLiteral("file_selector");
inline const QString directoryService = QStringLiteral("path_provider");
inline const QString printing = QStringLiteral("printing");
inline const QString screenRetriever = QStringLiteral("screen_retriever");
inline const QString shareSheet = QStringLiteral("share_plus");
inline const QString preferences = QStringLiteral("shared_preferences");
inline const QString speechRecognition = QStringLiteral("speech_to_text");
inline const QString urlLauncher = QStringLiteral("url_launcher");
inline const QString windowManager = QStringLiteral("window_manager");
}

// Registers the Linux implementation of every platform service, in the host's order.
void registerGeneratedPlugins(PluginRegistry *registry);
