#pragma once
#include <QObject>
#include <QString>

class QMediaPlayer;
class QAudioOutput;

// Plays one sound file at a time.
class AudioPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void play(const QString &filePath) = 0;
    virtual void stop() = 0;
};

class LinuxAudioPlayer : public AudioPlayer
{
    Q_OBJECT
public:
    explicit LinuxAudioPlayer(QObject *parent = nullptr);
    void play(const QString &filePath) override;
    void stop() override;

private:
    QMediaPlayer *player = nullptr;
    QAudioOutput *output = nullptr;
};
