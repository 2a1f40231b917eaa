#pragma once
#include "AudioPlayer.h"
#include "PcmSource.h"

#include <memory>

class QObject;

// The sound half of the platform (Qt Multimedia and the sound system's libraries) is a library
// of its own, platform_media, loaded from this library's folder at the first sound or
// microphone use: linked in, loading it cost a sixth of the start-up before the sign-in window.
namespace MediaLibrary {

// A player, a child of `parent`; null when the library cannot be loaded.
AudioPlayer *player(QObject *parent);
// The default audio input; null when the library cannot be loaded.
std::unique_ptr<PcmSource> microphone();
// Whether the system has any audio input device (none without the library).
bool inputPresent();

} // namespace MediaLibrary
