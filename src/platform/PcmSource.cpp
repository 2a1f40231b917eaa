#include "PcmSource.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>
#include <QTimer>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

constexpr qint64 pieceBytes = PcmSource::sampleRate / 10 * 2; // 100 ms

quint16 le16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 le32(const char *p) { return qFromLittleEndian<quint32>(p); }

} // namespace

WavFileSource::WavFileSource(QString path, QObject *parent) : PcmSource(parent), path(std::move(path)) {}

bool WavFileSource::readHeader(QIODevice &file, qint64 *dataBytes, QString *error)
{
    const QByteArray riff = file.read(12);
    if (riff.size() != 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") {
        *error = QStringLiteral("not a WAV file");
        return false;
    }
    bool formatSeen = false;
    for (;;) {
        const QByteArray head = file.read(8);
        if (head.size() != 8) {
            *error = QStringLiteral("no sample data");
            return false;
        }
        const QByteArray id = head.left(4);
        const qint64 size = le32(head.constData() + 4);
        if (id == "fmt ") {
            const QByteArray fmt = file.read(size);
            if (fmt.size() < 16) {
                *error = QStringLiteral("short format chunk");
                return false;
            }
            const quint16 tag = le16(fmt.constData());
            const quint16 channels = le16(fmt.constData() + 2);
            const quint32 rate = le32(fmt.constData() + 4);
            const quint16 bits = le16(fmt.constData() + 14);
            // 0xFFFE is the extensible header that some tools write for plain PCM too.
            if ((tag != 1 && tag != 0xFFFE) || channels != 1 || rate != quint32(PcmSource::sampleRate) || bits != 16) {
                *error = QStringLiteral("expected 16 kHz mono 16-bit PCM, got format %1, %2 channels, %3 Hz, %4 bits")
                             .arg(tag).arg(channels).arg(rate).arg(bits);
                return false;
            }
            formatSeen = true;
            if (size % 2)
                file.read(1);
        } else if (id == "data") {
            if (!formatSeen) {
                *error = QStringLiteral("sample data before the format");
                return false;
            }
            // A size left unset by a streaming writer means "to the end of the file".
            const qint64 left = file.size() - file.pos();
            *dataBytes = (size == 0 || size == 0xFFFFFFFF || size > left) ? left : size;
            *dataBytes -= *dataBytes % 2;
            return true;
        } else {
            if (!file.seek(file.pos() + size + (size % 2))) {
                *error = QStringLiteral("truncated chunk");
                return false;
            }
        }
    }
}

bool WavFileSource::start(QString *error)
{
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    if (!readHeader(file, &remaining, error))
        return false;
    pump = new QTimer(this);
    pump->setInterval(0);
    connect(pump, &QTimer::timeout, this, &WavFileSource::deliverNext);
    pump->start();
    return true;
}

void WavFileSource::deliverNext()
{
    if (remaining <= 0) {
        pump->stop();
        emit finished();
        return;
    }
    QByteArray piece = file.read(qMin(remaining, pieceBytes));
    if (piece.isEmpty()) {
        pump->stop();
        emit failed(file.errorString());
        return;
    }
    remaining -= piece.size();
    if (piece.size() % 2)
        piece.chop(1);
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
        auto *s = reinterpret_cast<quint16 *>(piece.data());
        for (qsizetype i = 0; i < piece.size() / 2; ++i)
            s[i] = qFromLittleEndian(s[i]);
    }
    emit samples(piece);
}

PcmConverter::PcmConverter(const QAudioFormat &from) : format(from)
{
    bytesPerFrame = from.bytesPerFrame();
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
        return (float(quint8(*p)) - 128.0f) / 128.0f;
    case QAudioFormat::Int16: {
        qint16 v;
        std::memcpy(&v, p, sizeof v);
        return v / 32768.0f;
    }
    case QAudioFormat::Int32: {
        qint32 v;
        std::memcpy(&v, p, sizeof v);
        return float(v / 2147483648.0);
    }
    case QAudioFormat::Float: {
        float v;
        std::memcpy(&v, p, sizeof v);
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
    while (position < double(frames)) {
        const auto i = qsizetype(position);
        const double frac = position - double(i);
        const float value = float(mixed(i) * (1.0 - frac) + mixed(i + 1) * frac);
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
    if (format != wanted) {
        converter = std::make_unique<PcmConverter>(format);
        if (!converter->isSupported()) {
            *error = QStringLiteral("the input device's format cannot be read");
            return false;
        }
    }
    audio = new QAudioSource(input, format, this);
    connect(audio, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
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
        data.prepend(carry);
        carry = data.right(data.size() % 2);
        data.chop(carry.size());
    }
    if (!data.isEmpty())
        emit samples(data);
}
