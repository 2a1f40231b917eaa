#pragma once
#include <QObject>
#include <QString>

// Plays one sound file at a time.
class AudioPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void play(const QString &filePath) = 0;
    virtual void stop() = 0;
};

// The system's player, loaded with the media library at the first sound.
class LinuxAudioPlayer : public AudioPlayer
{
    Q_OBJECT
public:
    explicit LinuxAudioPlayer(QObject *parent = nullptr);
    void play(const QString &filePath) override;
    void stop() override;

private:
    AudioPlayer *player = nullptr; // a child, once made
    bool tried = false;
};
