#include "AudioPlayer.h"

#include "MediaLibrary.h"

LinuxAudioPlayer::LinuxAudioPlayer(QObject *parent) : AudioPlayer(parent) {}

void LinuxAudioPlayer::play(const QString &filePath)
{
    // Made on first use: a machine without sound should not pay for it at start-up.
    if (!tried) {
        tried = true;
        player = MediaLibrary::player(this);
    }
    if (player)
        player->play(filePath);
}

void LinuxAudioPlayer::stop()
{
    if (player)
        player->stop();
}
