#pragma once

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPoint>
#include <QWidget>

// A card painted by hand: background, rounded corners (each its own radius), a border
// and an optional soft shadow. The shadow is painted inside the widget, so the widget
// keeps contents margins around the card for it (shadowMargins); give padding to the
// card's layout. Painting it here leaves the widget's one graphics-effect slot free
// (for a fade, say).
class CardFrame : public QWidget
{
    Q_OBJECT
public:
    explicit CardFrame(QWidget *parent = nullptr);

    void setBackground(const QColor &color);
    QColor background() const { return bg; }
    void setBorder(const QColor &color, qreal width = 1.0);
    QColor borderColor() const { return borderC; }
    qreal borderWidth() const { return borderW; }
    void setRadius(qreal radius);
    void setRadii(qreal topLeft, qreal topRight, qreal bottomRight, qreal bottomLeft);
    qreal radius() const { return radii[0]; } // the top-left one
    // blur 0 removes the shadow.
    void setShadow(const QColor &color, int blur, const QPoint &offset = QPoint(0, 2));
    // The usual light shadow of cards and toasts.
    void setSoftShadow() { setShadow(QColor(0, 0, 0, 28), 12, QPoint(0, 4)); }

    QMargins shadowMargins() const { return shadowM; }
    // Where the card itself lies inside the widget.
    QRect cardRect() const { return rect().marginsRemoved(shadowM); }

    // The rounded outline of r with these radii.
    static QPainterPath roundedPath(const QRectF &r, qreal tl, qreal tr, qreal br, qreal bl);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage shadowImage(const QSize &cardSize);

    QColor bg = Qt::white;
    QColor borderC = Qt::transparent;
    qreal borderW = 0;
    qreal radii[4] = {16, 16, 16, 16};
    QColor shadowC;
    int shadowBlur = 0;
    QPoint shadowOffset;
    QMargins shadowM;
    QImage shadowCache;
    QSize shadowCacheSize;
};
