/*
 * Loads picture files, preferring an "@2x" file on dense screens, and scales them to a logical
 * size for the screen density. pixmap builds on original, which relies on variant, and keeps each
 * scaled result in QPixmapCache.
 */
#include "Pictures.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmapCache>

namespace Pictures {

QString variant(const QString &path, qreal dpr)
{
    if (dpr <= 1.0)
        return path;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (dot <= slash + 1)
        return path;
    const QString doubled = path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
    return QFileInfo::exists(doubled) ? doubled : path;
}

QPixmap original(const QString &path, qreal dpr)
{
    return QPixmap(variant(path, dpr));
}

QPixmap pixmap(const QString &path, QSize size, qreal dpr, Qt::AspectRatioMode mode)
{
    // A non-positive dpr takes the application's density, or 1 when there is no application
    // object.
    if (dpr <= 0)
        dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    if (size.isEmpty())
        return {};
    // For example, 20×10 logical at dpr 2 is 40×20 device pixels.
    const QSize device = size * dpr;
    // The key holds the path, size, density and mode, so each combination is cached on its own.
    const QString key = QStringLiteral("picture:%1:%2x%3@%4:%5").arg(path).arg(size.width()).arg(size.height()).arg(dpr).arg(int(mode));
    QPixmap out;
    if (QPixmapCache::find(key, &out))
        return out;
    const QPixmap source = original(path, dpr);
    // A file that fails to load is not cached and is read again on the next call.
    if (source.isNull())
        return {};
    QImage scaled = source.toImage().scaled(device, mode, Qt::SmoothTransformation);
    // Expanding overshoots one side; the middle is cut out. For example, 100×50 to 40×40 scales to
    // 80×40 and copies from x = 20.
    if (mode == Qt::KeepAspectRatioByExpanding)
        scaled = scaled.copy((scaled.width() - device.width()) / 2, (scaled.height() - device.height()) / 2,
                             device.width(), device.height());
    out = QPixmap::fromImage(scaled);
    // Marked with its density so it draws at its logical size.
    out.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, out);
    return out;
}

} // namespace Pictures
