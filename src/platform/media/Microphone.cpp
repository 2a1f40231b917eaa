/*
 * Captures the default audio input as 16-bit mono at PcmSource::sampleRate. start() asks the
 * device for that format and, when it is refused, captures the device's preferred format and
 * passes each read through a PcmConverter, which mixes the channels down and resamples linearly,
 * carrying an incomplete frame, the fractional position and the last frame into the next call.
 * Without a converter, readAvailable only holds back an odd trailing byte. Errors after start
 * arrive as failed(), audio as samples().
 */
#include "Microphone.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>

#include <cmath>
#include <cstring>

PcmConverter::PcmConverter(const QAudioFormat &from) : format(from)
{
    bytesPerFrame = from.bytesPerFrame();
    // For a device at three times the output rate, step is 3: each output sample advances three
    // input frames. A rate of zero keeps 1.0, and isSupported() refuses the format anyway.
    if (from.sampleRate() > 0)
        step = double(from.sampleRate()) / PcmSource::sampleRate;
}

bool PcmConverter::isSupported() const
{
    return format.isValid() && bytesPerFrame > 0 && format.sampleRate() > 0 && format.channelCount() > 0;
}

float PcmConverter::sampleAt(const char *frame, int channel) const
{
    const char *p = frame + channel * format.bytesPerSample();
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        // Unsigned 8-bit audio is offset: 128 is silence.
        return (float(quint8(*p)) - 128.0f) / 128.0f;
    case QAudioFormat::Int16: {
        qint16 v;
        std::memcpy(&v, p, sizeof v);
        return v / 32768.0f;
    }
    case QAudioFormat::Int32: {
        qint32 v;
        std::memcpy(&v, p, sizeof v);
        // Divided in double, since a float cannot hold every 32-bit value; the result lies in [-1,
        // 1).
        return float(v / 2147483648.0);
    }
    case QAudioFormat::Float: {
        float v;
        std::memcpy(&v, p, sizeof v);
        // NaN or infinity would spread through the interpolation, so it reads as silence.
        return std::isfinite(v) ? v : 0.0f;
    }
    default:
        return 0.0f;
    }
}

QByteArray PcmConverter::convert(const QByteArray &input)
{
    if (!isSupported())
        return {};
    const QByteArray bytes = partial + input;
    const qsizetype frames = bytes.size() / bytesPerFrame;
    // Bytes of a frame cut between pieces wait in partial, so every piece is read from a frame
    // boundary.
    partial = bytes.mid(frames * bytesPerFrame);
    if (frames == 0)
        return {};

    const int channels = format.channelCount();
    auto mixed = [&](qsizetype i) {
        // Index 0 is the last frame of the previous piece.
        if (i == 0)
            return previous;
        const char *frame = bytes.constData() + (i - 1) * bytesPerFrame;
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c)
            sum += sampleAt(frame, c);
        return sum / channels;
    };

    QByteArray out;
    out.reserve(qsizetype(frames / step + 2) * 2);
    // Since position < frames, i + 1 is at most frames and never reads past the piece. With step 2
    // and 5 frames from position 0, samples come at 0, 2 and 4; position ends at 6, then 1, the
    // next piece's first frame.
    while (position < double(frames)) {
        const auto i = qsizetype(position);
        const double frac = position - double(i);
        const float value = float(mixed(i) * (1.0 - frac) + mixed(i + 1) * frac);
        // Full scale 1.0 becomes 32767; anything beyond is clamped to the 16-bit range.
        const auto sample = qint16(qBound(-32768.0f, std::round(value * 32767.0f), 32767.0f));
        out.append(reinterpret_cast<const char *>(&sample), sizeof sample);
        position += step;
    }
    previous = mixed(frames);
    position -= double(frames);
    return out;
}

MicrophoneSource::~MicrophoneSource()
{
    if (audio)
        audio->stop();
}

bool MicrophoneSource::inputPresent() { return !QMediaDevices::audioInputs().isEmpty(); }

// error must point to a string: every failure path writes its reason there.
bool MicrophoneSource::start(QString *error)
{
    const QAudioDevice input = QMediaDevices::defaultAudioInput();
    if (input.isNull()) {
        *error = QStringLiteral("no audio input device");
        return false;
    }
    QAudioFormat wanted;
    wanted.setSampleRate(sampleRate);
    wanted.setChannelCount(1);
    wanted.setSampleFormat(QAudioFormat::Int16);
    // Capture what the device offers when it cannot give the recogniser's format itself.
    const QAudioFormat format = input.isFormatSupported(wanted) ? wanted : input.preferredFormat();
    // An exact match needs no converter and takes readAvailable's pass-through path.
    if (format != wanted) {
        converter = std::make_unique<PcmConverter>(format);
        if (!converter->isSupported()) {
            *error = QStringLiteral("the input device's format cannot be read");
            return false;
        }
    }
    audio = new QAudioSource(input, format, this);
    connect(audio, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        // A stop without an error, such as the destructor's, stays silent.
        if (state == QAudio::StoppedState && audio->error() != QAudio::NoError)
            emit failed(QStringLiteral("audio input error %1").arg(int(audio->error())));
    });
    device = audio->start();
    if (!device || audio->error() != QAudio::NoError) {
        *error = QStringLiteral("the audio input could not be opened");
        return false;
    }
    connect(device, &QIODevice::readyRead, this, &MicrophoneSource::readAvailable);
    return true;
}

void MicrophoneSource::readAvailable()
{
    QByteArray data = device->readAll();
    if (converter) {
        data = converter->convert(data);
    } else {
        // Samples are two bytes, so an odd trailing byte waits in carry for the next read: of 5
        // bytes, 4 go out and 1 waits.
        data.prepend(carry);
        carry = data.right(data.size() % 2);
        data.chop(carry.size());
    }
    // A read too short for one whole sample or frame emits nothing.
    if (!data.isEmpty())
        emit samples(data);
}
