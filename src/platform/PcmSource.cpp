/*
 * Reads a RIFF/WAVE file, accepting only 16 kHz mono 16-bit PCM, and delivers its sample bytes
 * through the samples signal in 100 ms pieces. start() opens the file and runs readHeader(), which
 * leaves the file at the first sample and sets the byte count in remaining. A zero-interval timer
 * then drives deliverNext(), which sends one piece per turn of the event loop. finished is emitted
 * once remaining reaches zero, and failed is emitted if a read comes back empty before that.
 */
#include "PcmSource.h"

#include <QTimer>
#include <QtEndian>


namespace {

// 16000 / 10 * 2 = 3200 bytes, which is 1600 two-byte samples, a tenth of a second.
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
        // Chunk sizes are little-endian 32-bit values; held in a qint64, 0xFFFFFFFF stays
        // positive.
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
            // RIFF pads odd-sized chunks to an even length, so the pad byte is skipped to keep the
            // next chunk head aligned.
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
            // The byte count is trimmed to whole samples. For example, a data size of 3201 with
            // 5000 bytes left gives 3201, minus 1 = 3200.
            return true;
        } else {
            // Any other chunk is skipped together with its pad byte.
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
    // On success the file sits at the first sample and remaining holds the data byte count.
    if (!readHeader(file, &remaining, error))
        return false;
    pump = new QTimer(this);
    // With interval 0 the timer fires whenever the event loop is idle, so pieces go out as fast as
    // the receiver handles them.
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
    // The last read may be shorter than a piece. An empty read while remaining is still positive
    // means the file ended early or could not be read.
    QByteArray piece = file.read(qMin(remaining, pieceBytes));
    if (piece.isEmpty()) {
        pump->stop();
        emit failed(file.errorString());
        return;
    }
    remaining -= piece.size();
    // An odd-length read is cut to whole samples; remaining has already counted the dropped byte.
    if (piece.size() % 2)
        piece.chop(1);
    // WAV samples are little-endian, so on a big-endian machine each one is swapped in place to
    // machine order.
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
        auto *s = reinterpret_cast<quint16 *>(piece.data());
        for (qsizetype i = 0; i < piece.size() / 2; ++i)
            s[i] = qFromLittleEndian(s[i]);
    }
    emit samples(piece);
}
