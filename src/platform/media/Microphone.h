#pragma once
#include "platform/PcmSource.h"

#include <QAudioFormat>
#include <QByteArray>

#include <memory>

class QAudioSource;
class QIODevice;

// Turns any capture format into the recogniser's: mixes the channels down and resamples
// linearly, carrying the position across pieces.
class PcmConverter
{
public:
    explicit PcmConverter(const QAudioFormat &from);
    bool isSupported() const;
    QByteArray convert(const QByteArray &input);

private:
    float sampleAt(const char *frame, int channel) const;

    QAudioFormat format;
    int bytesPerFrame = 0;
    double step = 1.0;     // input frames per output sample
    double position = 0.0; // of the next output sample, relative to `previous`
    float previous = 0.0f; // the last input frame of the previous piece, mixed down
    QByteArray partial;    // bytes of an incomplete frame
};

// The default audio input device.
class MicrophoneSource : public PcmSource
{
    Q_OBJECT
public:
    using PcmSource::PcmSource;
    ~MicrophoneSource() override;
    bool start(QString *error) override;

    // Whether the system has any audio input device.
    static bool inputPresent();

private:
    void readAvailable();

    QAudioSource *audio = nullptr;
    QIODevice *device = nullptr;
    std::unique_ptr<PcmConverter> converter;
    QByteArray carry; // half a sample left over
};
