#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The pictures shipped in the resources, each as "name.ext" for a device pixel ratio of 1
// and "name@2x.ext" at twice the size.
namespace Pictures {

// The file to read for a ratio: the "@2x" variant above 1 when it exists, else the path.
QString variant(const QString &path, qreal dpr);
// The best variant, unscaled, read once through Qt's pixmap cache; null when the picture
// cannot be read.
QPixmap original(const QString &path, qreal dpr);
// The picture smoothly scaled to a logical size at a ratio (0: the application's), with
// that ratio set; null when it cannot be read. KeepAspectRatioByExpanding crops the centre.
QPixmap pixmap(const QString &path, QSize size, qreal dpr = 0,
               Qt::AspectRatioMode mode = Qt::KeepAspectRatio);

} // namespace Pictures
