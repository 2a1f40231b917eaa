/*
 * A widget that shows one QImage, fitted to the widget and multiplied by a zoom factor, with its
 * centre shifted by a pan offset. imageRect() derives the drawn rectangle from these values, and
 * painting, hit tests and pan limits all use it. Every zoom change goes through setZoom(), which
 * keeps an anchor point still and then re-clamps the pan. Press, move and release implement
 * dragging with a small threshold; a release that was not a drag and lands outside the picture
 * emits clickedOutsideImage().
 */
#include "toolkit/ImageViewer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {
// Used by the wheel and by the + and - keys; two notches multiply the zoom by 1.25^2 = 1.5625.
constexpr qreal wheelStep = 1.25; // per notch
// The zoom a double-click jumps to from the fitted view; setZoom still clamps it to maxZoom.
constexpr qreal doubleClickZoom = 2.5;
// Manhattan distance in pixels that a press must move before it counts as a drag.
constexpr qreal dragSlop = 4;
} // namespace

ImageViewer::ImageViewer(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setCursor(Qt::OpenHandCursor);
}

void ImageViewer::setImage(const QImage &image)
{
    picture = image;
    // A new image always starts fitted and centred.
    resetView();
}

void ImageViewer::resetView()
{
    scale = minZoom;
    pan = {};
    update();
}

qreal ImageViewer::fitScale() const
{
    // Avoids dividing by a zero size; with no picture, or a widget with no area, the factor is
    // neutral.
    if (picture.isNull() || width() <= 0 || height() <= 0)
        return 1;
    // The smaller ratio makes the whole picture fit. A 1600x900 image in an 800x600 widget gives
    // min(0.5, 0.667) = 0.5, so it is drawn at 800x450. A smaller picture is scaled up: 400x300 in
    // the same widget gives 2.
    return std::min(qreal(width()) / picture.width(), qreal(height()) / picture.height());
}

QRectF ImageViewer::imageRect() const
{
    if (picture.isNull())
        return {};
    const qreal s = fitScale() * scale;
    const QSizeF size(picture.width() * s, picture.height() * s);
    const QPointF centre = QRectF(rect()).center() + pan;
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

void ImageViewer::clampPan()
{
    // The picture may move only as far as it overhangs the widget.
    const QRectF r = imageRect();
    // A picture 1600 wide in an 800-wide widget may shift 400 px either way. At zoom 1 the picture
    // fits, so both limits are 0 and dragging does nothing.
    const qreal maxX = std::max<qreal>(0, (r.width() - width()) / 2);
    const qreal maxY = std::max<qreal>(0, (r.height() - height()) / 2);
    pan.setX(std::clamp(pan.x(), -maxX, maxX));
    pan.setY(std::clamp(pan.y(), -maxY, maxY));
}

void ImageViewer::setZoom(qreal zoom, const QPointF &anchor)
{
    const qreal next = std::clamp(zoom, minZoom, maxZoom);
    // Nothing happens when the clamped zoom equals the current one, for example zooming in further
    // at maxZoom.
    if (picture.isNull() || qFuzzyCompare(next, scale))
        return;
    // The anchor's distance from the picture's centre grows with the zoom.
    const QPointF centre = QRectF(rect()).center() + pan;
    const QPointF fromCentre = anchor - centre;
    // The anchor keeps its place on the picture. With the anchor 100 px right of the centre and
    // zoom going from 1 to 2, the new centre lies 200 px left of the anchor. clampPan() afterwards
    // can pull the picture back, so near an edge the anchor may drift.
    const QPointF newCentre = anchor - fromCentre * (next / scale);
    scale = next;
    pan = newCentre - QRectF(rect()).center();
    // Has to follow the update of scale, because the limits come from imageRect(), which reads the
    // new scale.
    clampPan();
    update();
}

void ImageViewer::paintEvent(QPaintEvent *)
{
    if (picture.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(imageRect(), picture);
}

void ImageViewer::resizeEvent(QResizeEvent *)
{
    // A new size changes both the fit factor and how far the picture overhangs, so the old pan may
    // now be out of range.
    clampPan();
}

void ImageViewer::wheelEvent(QWheelEvent *e)
{
    // angleDelta is in eighths of a degree, 120 per standard notch, so touchpads give fractional
    // notches; horizontal scrolling is ignored. The event is accepted even when the zoom does not
    // change.
    const qreal notches = e->angleDelta().y() / 120.0;
    if (notches != 0)
        setZoom(scale * std::pow(wheelStep, notches), e->position());
    e->accept();
}

void ImageViewer::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    pressing = true;
    dragged = false;
    // The start point and the pan at press are stored, so each move sets the pan from the total
    // offset instead of adding up deltas.
    pressAt = e->position();
    panAtPress = pan;
    setCursor(Qt::ClosedHandCursor);
    e->accept();
}

void ImageViewer::mouseMoveEvent(QMouseEvent *e)
{
    if (!pressing)
        return QWidget::mouseMoveEvent(e);
    const QPointF moved = e->position() - pressAt;
    // Below the threshold nothing moves; once a drag has started it stays a drag until the next
    // press, even if the pointer comes back.
    if (!dragged && moved.manhattanLength() < dragSlop)
        return;
    dragged = true;
    pan = panAtPress + moved;
    clampPan();
    update();
    e->accept();
}

void ImageViewer::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !pressing)
        return QWidget::mouseReleaseEvent(e);
    pressing = false;
    setCursor(Qt::OpenHandCursor);
    e->accept();
    // Only a release without a drag counts as a click, and only its release point is tested
    // against the picture.
    if (!dragged && !imageRect().contains(e->position()))
        emit clickedOutsideImage();
}

void ImageViewer::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !imageRect().contains(e->position()))
        return QWidget::mouseDoubleClickEvent(e);
    // Toggles the view: from any zoom it goes back to fit, and from fit it zooms to 2.5 about the
    // click.
    if (scale > minZoom)
        resetView();
    else
        setZoom(doubleClickZoom, e->position());
    e->accept();
}

void ImageViewer::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Plus:
    // = is accepted as well as +. The one-argument setZoom anchors at the widget's centre.
    case Qt::Key_Equal: setZoom(scale * wheelStep); break;
    case Qt::Key_Minus: setZoom(scale / wheelStep); break;
    case Qt::Key_0: resetView(); break;
    default: return QWidget::keyPressEvent(e);
    }
    e->accept();
}

bool ImageViewer::event(QEvent *e)
{
    if (e->type() == QEvent::NativeGesture) {
        auto *g = static_cast<QNativeGestureEvent *>(e);
        if (g->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture's value is a change added to 1, so 0.1 multiplies the zoom by 1.1.
            // Returning true marks the event as handled.
            setZoom(scale * (1 + g->value()), g->position());
            return true;
        }
    }
    return QWidget::event(e);
}
