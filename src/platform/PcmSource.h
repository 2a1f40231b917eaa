#pragma once
#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;
class QTimer;

// Audio for the recogniser: 16 kHz mono signed 16-bit samples in machine order. A source
// is made, started and deleted on the decoding thread; deleting it ends the audio.
class PcmSource : public QObject
{
    Q_OBJECT
public:
    static constexpr int sampleRate = 16000;
    using QObject::QObject;

    // Starts delivering samples; false with a reason when it cannot.
    virtual bool start(QString *error) = 0;

signals:
    // Whole samples only.
    void samples(const QByteArray &pcm);
    // The audio ended (a file's end); nothing follows.
    void finished();
    // The input broke off; nothing follows.
    void failed(const QString &reason);
};

using PcmSourceFactory = std::function<std::unique_ptr<PcmSource>()>;

// A 16 kHz mono 16-bit PCM WAV file, delivered in 100 ms pieces as fast as the decoder
// takes them, so tests and benchmarks need not wait for the audio to play.
class WavFileSource : public PcmSource
{
    Q_OBJECT
public:
    explicit WavFileSource(QString path, QObject *parent = nullptr);
    bool start(QString *error) override;

    // Reads the header up to the sample data; false with a reason for anything but
    // 16 kHz mono 16-bit PCM. Leaves the file at the first sample, `dataBytes` set.
    static bool readHeader(QIODevice &file, qint64 *dataBytes, QString *error);

private:
    void deliverNext();

    QString path;
    QFile file;
    qint64 remaining = 0;
    QTimer *pump = nullptr;
};
