/*
 * Paints a rounded card with a radius for each corner, an inset border and a blurred drop shadow,
 * all by hand in paintEvent. The setters store the style and request a repaint. setShadow also
 * reserves contents margins so the shadow fits inside the widget, and cardRect is the area left
 * inside them. The shadow is drawn once for each card size by filling the rounded outline and
 * box-blurring it. That image is then cached until the size, the radii or the shadow change.
 */
#include "CardFrame.h"

#include <QPainter>
#include <QPainterPath>

CardFrame::CardFrame(QWidget *parent) : QWidget(parent)
{
    // A translucent background lets whatever lies beneath show through the shadow margins and past
    // the rounded corners.
    setAttribute(Qt::WA_TranslucentBackground);
}

void CardFrame::setBackground(const QColor &color)
{
    bg = color;
    update();
}

void CardFrame::setBorder(const QColor &color, qreal width)
{
    borderC = color;
    borderW = width;
    update();
}

void CardFrame::setRadius(qreal radius) { setRadii(radius, radius, radius, radius); }

void CardFrame::setRadii(qreal topLeft, qreal topRight, qreal bottomRight, qreal bottomLeft)
{
    radii[0] = topLeft;
    radii[1] = topRight;
    radii[2] = bottomRight;
    radii[3] = bottomLeft;
    // The cached shadow was drawn with the old corners, so clearing its size forces shadowImage to
    // draw it again.
    shadowCacheSize = {};
    update();
}

void CardFrame::setShadow(const QColor &color, int blur, const QPoint &offset)
{
    shadowC = color;
    shadowBlur = qMax(0, blur);
    shadowOffset = offset;
    // Each side's margin is the blur's reach shifted by the offset; for example, blur 16 with
    // offset (0, 6) gives left 16, top 10, right 16 and bottom 22.
    shadowM = shadowBlur == 0 ? QMargins()
                              : QMargins(qMax(0, shadowBlur - offset.x()), qMax(0, shadowBlur - offset.y()),
                                         qMax(0, shadowBlur + offset.x()), qMax(0, shadowBlur + offset.y()));
    setContentsMargins(shadowM);
    shadowCacheSize = {};
    update();
}

QPainterPath CardFrame::roundedPath(const QRectF &r, qreal tl, qreal tr, qreal br, qreal bl)
{
    // Radii are clamped to half the shorter side, so opposite corners never overlap, and a
    // negative radius becomes a square corner.
    const qreal maxR = qMin(r.width(), r.height()) / 2;
    tl = qBound<qreal>(0, tl, maxR);
    tr = qBound<qreal>(0, tr, maxR);
    br = qBound<qreal>(0, br, maxR);
    bl = qBound<qreal>(0, bl, maxR);
    QPainterPath path;
    // The outline runs clockwise from the end of the top-left corner; each arcTo sweeps -90
    // degrees, which is clockwise on screen.
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    if (tr > 0)
        path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0)
        path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

namespace {

// One box pass along rows (horizontal) or columns over premultiplied ARGB.
void boxPass(QImage &img, int radius, bool horizontal)
{
    const int w = img.width();
    const int h = img.height();
    const int lines = horizontal ? h : w;
    const int len = horizontal ? w : h;
    // The window averages 2 * radius + 1 pixels; pixels past either end add nothing but still
    // count in the divisor, so the edges fade toward transparent.
    const int window = 2 * radius + 1;
    QList<quint32> line(len);
    for (int l = 0; l < lines; ++l) {
        auto px = [&](int i) -> quint32 & {
            return horizontal ? reinterpret_cast<quint32 *>(img.scanLine(l))[i]
                              : reinterpret_cast<quint32 *>(img.scanLine(i))[l];
        };
        // The line is copied first because the results are written back into the same pixels while
        // the sum still needs the unblurred values.
        for (int i = 0; i < len; ++i)
            line[i] = px(i);
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            if (i < 0 || i >= len)
                return;
            const quint32 v = line[i];
            for (int c = 0; c < 4; ++c)
                sum[c] += sign * int((v >> (8 * c)) & 0xFF);
        };
        // Primes the sum with the window centred on index 0.
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        for (int i = 0; i < len; ++i) {
            quint32 out = 0;
            for (int c = 0; c < 4; ++c)
                out |= quint32(qBound(0, sum[c] / window, 255)) << (8 * c);
            px(i) = out;
            // Slides the window one step: the pixel leaving on the left is taken out and the one
            // entering on the right is added.
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

} // namespace

QImage CardFrame::shadowImage(const QSize &cardSize)
{
    // The cache is keyed only by size; setRadii and setShadow clear shadowCacheSize so that a
    // change of style draws the shadow again.
    if (shadowCacheSize == cardSize && !shadowCache.isNull())
        return shadowCache;
    const int pad = shadowBlur;
    // The image is padded by the blur on every side so the blur can spread past the card's
    // outline.
    QImage img(cardSize + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(shadowC);
        p.drawPath(roundedPath(QRectF(QPointF(pad, pad), QSizeF(cardSize)), radii[0], radii[1], radii[2], radii[3]));
    }
    // Three box passes come close to a gaussian of the blur's width.
    const int r = qMax(1, shadowBlur / 3);
    // For example, blur 16 gives a radius of 5, an 11-pixel window in each pass; a blur under 3
    // still uses radius 1.
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(img, r, true);
        boxPass(img, r, false);
    }
    shadowCache = img;
    shadowCacheSize = cardSize;
    return img;
}

void CardFrame::paintEvent(QPaintEvent *)
{
    const QRect card = cardRect();
    if (card.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The shadow image is padded by shadowBlur, so it is placed that far up and left of the card
    // and then moved by the offset.
    if (shadowBlur > 0 && shadowC.alpha() > 0)
        p.drawImage(card.topLeft() + shadowOffset - QPoint(shadowBlur, shadowBlur), shadowImage(card.size()));

    // The border is drawn inside the card's edge.
    const qreal inset = borderW / 2;
    // Insetting by half the pen width keeps the whole stroke inside cardRect, and shrinking the
    // radii by the same amount keeps the curves concentric.
    const QRectF r = QRectF(card).adjusted(inset, inset, -inset, -inset);
    const QPainterPath path = roundedPath(r, radii[0] - inset, radii[1] - inset, radii[2] - inset, radii[3] - inset);
    p.setPen(borderW > 0 && borderC.alpha() > 0 ? QPen(borderC, borderW) : QPen(Qt::NoPen));
    p.setBrush(bg);
    p.drawPath(path);
}
