// What the platform's MediaLibrary resolves from this library by name.
#include "Microphone.h"
#include "platform/AudioPlayer.h"

#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace {

// Plays local files through a QMediaPlayer wired to its own QAudioOutput; both are children of
// this object, so they are deleted with it.
class MultimediaPlayer : public AudioPlayer
{
public:
    explicit MultimediaPlayer(QObject *parent) : AudioPlayer(parent)
    {
        player->setAudioOutput(output);
    }

    void play(const QString &filePath) override
    {
        // Stopping first ends the current sound, so each call starts the given file from its
        // beginning.
        player->stop();
        player->setSource(QUrl::fromLocalFile(filePath));
        player->play();
    }

    void stop() override { player->stop(); }

private:
    QMediaPlayer *player = new QMediaPlayer(this);
    QAudioOutput *output = new QAudioOutput(this);
};

} // namespace

extern "C" {

// Plain C names, so each entry can be looked up without C++ name mangling; each call answers a new
// object (the player is also owned by the parent given).
Q_DECL_EXPORT AudioPlayer *halvenor_media_player(QObject *parent) { return new MultimediaPlayer(parent); }

Q_DECL_EXPORT PcmSource *halvenor_media_microphone() { return new MicrophoneSource; }

Q_DECL_EXPORT bool halvenor_media_input_present() { return MicrophoneSource::inputPresent(); }

}
