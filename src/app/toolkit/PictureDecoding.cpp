#include "toolkit/PictureDecoding.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace PictureDecoding {

QImage attachment(const QByteArray &bytes)
{
    return QImage::fromData(bytes);
}

QImage qrCode(const QByteArray &bytes, int maxEdge)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size from the header, before anything is decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxEdge || size.height() > maxEdge)
        return {};
    return reader.read();
}

QImage roundedThumbnail(const QString &path, int edge, qreal radius)
{
    if (edge <= 0)
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Only the middle square is read, at the thumbnail's size: scaling the whole picture to cover
    // the square would make a long, thin one (1 x 60000 px) tens of thousands of pixels tall.
    if (full.isValid() && full.width() > 0 && full.height() > 0) {
        const int side = qMin(full.width(), full.height());
        reader.setClipRect(QRect((full.width() - side) / 2, (full.height() - side) / 2, side, side));
        reader.setScaledSize(QSize(edge, edge));
    }
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    QImage out(edge, edge, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, edge, edge), radius, radius);
    p.setClipPath(clip);
    // A picture whose size was not known ahead comes whole: its middle square covers the thumbnail.
    const int side = qMin(image.width(), image.height());
    const QRect source((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    p.drawImage(QRect(0, 0, edge, edge), image, source);
    p.end();
    return out;
}

} // namespace PictureDecoding
