#pragma once
// Pictures that come from outside (a server's attachment or QR code, a file the user picked)
// made into images the screens show. Each answers a null image for anything it cannot read;
// none needs a widget, so they run on any thread.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace PictureDecoding {

// An attachment's file as it came.
QImage attachment(const QByteArray &bytes);
// A QR code's picture; refused unheard-of large (either side above maxEdge by its header),
// before anything is decoded.
QImage qrCode(const QByteArray &bytes, int maxEdge);
// A square thumbnail of the picture file at `path`, `edge` px, covering the square (cropped
// to its middle) with rounded corners of `radius` px; transparent outside them.
QImage roundedThumbnail(const QString &path, int edge, qreal radius);

} // namespace PictureDecoding
