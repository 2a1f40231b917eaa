#pragma once
#include <QObject>
#include <QString>

// Turns speech from the microphone into text, with partial results.
class SpeechRecognition : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isAvailable() const = 0;
    virtual bool listen(const QString &localeId, int listenForMs, int pauseForMs) = 0;
    virtual void stop() = 0;

signals:
    void result(const QString &text, bool isFinal);
    void statusChanged(const QString &status);
    void error(const QString &message);
};

// Recognition arrives with voice search; until then it reports itself unavailable.
class LinuxSpeechRecognition : public SpeechRecognition
{
    Q_OBJECT
public:
    using SpeechRecognition::SpeechRecognition;
    bool isAvailable() const override { return false; }
    bool listen(const QString &, int, int) override
    {
        emit error(QStringLiteral("Speech recognition is unavailable"));
        return false;
    }
    void stop() override {}
};
