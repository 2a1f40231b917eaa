// Feeds arbitrary bytes as a picture from outside, by one of the roads one comes in: an
// attachment's file from the server (painted as its tile paints it), the base64 QR code of a
// WhatsApp account (through the account reader), a photo the user picked (recoded to the JPEG
// that is uploaded) and the pharmacy's thumbnail of a picked photo. Nothing may crash; what is
// recoded must read back as a JPEG, a thumbnail is its size.
#include "models/WhatsAppStatus.h"
#include "platform/FilePicker.h"
#include "toolkit/PictureDecoding.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// In memory where there is such a folder: saving syncs the file to disk, which would cost
// more than the rest of a run.
QTemporaryDir &folder()
{
    static QTemporaryDir dir(QDir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath())
                                 .filePath(QStringLiteral("halvenor-fuzz-XXXXXX")));
    return dir;
}

[[noreturn]] void failWith(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "fuzz_images: %s %s\n", what, qPrintable(detail));
    std::abort();
}

void attachment(const QByteArray &bytes)
{
    const QImage image = PictureDecoding::attachment(bytes);
    if (image.isNull())
        return;
    // As a tile paints it: scaled to cover its square, cropped by the painter.
    QImage tile(120, 120, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::white);
    QPainter p(&tile);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal s = std::max(120.0 / image.width(), 120.0 / image.height());
    const QSizeF drawn(image.width() * s, image.height() * s);
    p.drawImage(QRectF(60 - drawn.width() / 2, 60 - drawn.height() / 2, drawn.width(), drawn.height()), image);
}

void qrCode(const QByteArray &bytes)
{
    // The server's text as it sends it, and a data URL holding the bytes as the picture.
    for (const QString &text : {QString::fromLatin1(bytes), QStringLiteral("data:image/png;base64,")
                                                                + QString::fromLatin1(bytes.toBase64())}) {
        const SenderAccount account =
            WhatsAppStatus::accountFromJson(QJsonObject{{QStringLiteral("status"), QStringLiteral("qr")},
                                                        {QStringLiteral("qr"), text}});
        const std::optional<QByteArray> picture = account.qrPicture();
        if (!picture)
            continue;
        const QImage image = PictureDecoding::qrCode(*picture, 1024);
        if (image.isNull())
            continue;
        if (image.width() > 1024 || image.height() > 1024)
            failWith("a QR picture past the limit was decoded");
        (void)image.scaled(248, 248, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
}

// A picked photo as a file of the name the picker would hand over.
QString pickedFile(const QByteArray &bytes)
{
    static const char *const names[] = {"photo.jpg", "photo.png", "photo.gif", "photo.bmp", "photo.webp", "photo"};
    const QString path = QDir(folder().path())
                             .filePath(QLatin1String(names[bytes.isEmpty() ? 0 : uchar(bytes[0]) % std::size(names)]));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

void pickedPhoto(const QByteArray &bytes)
{
    const QString path = pickedFile(bytes);
    if (path.isEmpty())
        return;
    const QDir copies(QDir(folder().path()).filePath(QStringLiteral("copies")));
    if (!copies.exists())
        QDir().mkpath(copies.path());
    const QString made = FilePicker::compressedCopy(path, 80, copies.path());
    if (!made.isEmpty()) {
        QImageReader reader(made);
        if (reader.format() != "jpeg" || reader.read().isNull())
            failWith("a recoded photo is no JPEG");
        QFile::remove(made);
    }
    QFile::remove(path);
}

void thumbnail(const QByteArray &bytes)
{
    const QString path = pickedFile(bytes);
    if (path.isEmpty())
        return;
    const QImage thumb = PictureDecoding::roundedThumbnail(path, 80, 16);
    if (!thumb.isNull() && thumb.size() != QSize(80, 80))
        failWith("a thumbnail of another size");
    QFile::remove(path);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made once and never destroyed: its end at exit would come after Qt's own teardown.
    static auto *app = new QGuiApplication(*argc, *argv);
    (void)app;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One road per input, by its last byte: a picture that takes long to decode is decoded once.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    switch (bytes.isEmpty() ? 0 : uchar(bytes.back()) % 4) {
    case 0: attachment(bytes); break;
    case 1: qrCode(bytes); break;
    case 2: pickedPhoto(bytes); break;
    default: thumbnail(bytes); break;
    }
    return 0;
}
