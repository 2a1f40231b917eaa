#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

// Glyphs of the Material Icons font painted into pixmaps and icons.
// Names are the font's own ("home", "check_circle"); a one-character string is taken
// as the glyph itself. The font ships only the filled style: "_outlined", "_rounded"
// and "_sharp" names fall back to the filled glyph of the same base name.
namespace Icons {

inline const QString fontPath =
    QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
inline const QString codepointsPath =
    QStringLiteral("/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss");

// Whether the font could be loaded.
bool available();
// The icon font at a pixel size.
QFont font(int pixelSize);
// The codepoint of a name, or 0 when the font has no such icon.
char32_t codepoint(const QString &nameOrGlyph);

// size is the logical edge in pixels; dpr 0 takes the application's ratio.
// An unknown name gives a null pixmap / icon.
QPixmap pixmap(const QString &nameOrGlyph, const QColor &color, int size, qreal dpr = 0);
QPixmap pixmap(char32_t codepoint, const QColor &color, int size, qreal dpr = 0);
QIcon icon(const QString &nameOrGlyph, const QColor &color, int size);
QIcon icon(char32_t codepoint, const QColor &color, int size);
// Paints the glyph into r (its width is the edge) at the painter's device ratio.
void paint(QPainter *painter, const QString &nameOrGlyph, const QRectF &r, const QColor &color);

} // namespace Icons
