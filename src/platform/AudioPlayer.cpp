#include "AudioPlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

LinuxAudioPlayer::LinuxAudioPlayer(QObject *parent) : AudioPlayer(parent) {}

void LinuxAudioPlayer::play(const QString &filePath)
{
    // Created on first use: a machine without sound should not pay for it at start-up.
    if (!player) {
        player = new QMediaPlayer(this);
        output = new QAudioOutput(this);
        player->setAudioOutput(output);
    }
    player->stop();
    player->setSource(QUrl::fromLocalFile(filePath));
    player->play();
}

void LinuxAudioPlayer::stop()
{
    if (player)
        player->stop();
}
