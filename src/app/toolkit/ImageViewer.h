#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

// A picture that can be zoomed (wheel, pinch, double-click, + and -) and, once zoomed, panned by
// dragging. At zoom 1 the whole picture fits the widget; it never zooms out below that.
class ImageViewer : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal minZoom = 1.0;
    static constexpr qreal maxZoom = 5.0;

    explicit ImageViewer(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return picture; }

    qreal zoom() const { return scale; }
    // Zooms keeping the picture point under anchor (widget coordinates) where it is.
    void setZoom(qreal zoom, const QPointF &anchor);
    void setZoom(qreal zoom) { setZoom(zoom, rect().center()); }
    void resetView();
    // Where the picture is drawn now, in widget coordinates.
    QRectF imageRect() const;

signals:
    // A click (not a drag) that landed beside the picture.
    void clickedOutsideImage();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    qreal fitScale() const;
    void clampPan();

    QImage picture;
    qreal scale = 1.0;
    QPointF pan;          // offset of the picture's centre from the widget's centre
    QPointF pressAt;
    QPointF panAtPress;
    bool pressing = false;
    bool dragged = false;
};
