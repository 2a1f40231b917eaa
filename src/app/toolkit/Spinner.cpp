/*
 * Draws a turning arc whose length grows and shrinks. A looping animation writes a phase from 0 to
 * 1 and repaints, and it runs only while the widget is shown and animations are not instant.
 */
#include "Spinner.h"

#include "Animations.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QtMath>

Spinner::Spinner(const QColor &color, int size, qreal lineWidth, QWidget *parent)
    : QWidget(parent), ringColor(color), edge(size), line(lineWidth)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    cycle = new QVariantAnimation(this);
    cycle->setStartValue(0.0);
    cycle->setEndValue(1.0);
    // One cycle lasts 1333 ms, and a loop count of -1 repeats it until hideEvent stops it.
    cycle->setDuration(1333);
    cycle->setLoopCount(-1);
    connect(cycle, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        phase = v.toReal();
        update();
    });
}

void Spinner::setColor(const QColor &color)
{
    ringColor = color;
    update();
}

bool Spinner::isSpinning() const { return cycle->state() == QAbstractAnimation::Running; }

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!Animations::isInstant())
        cycle->start();
}

void Spinner::hideEvent(QHideEvent *event)
{
    cycle->stop();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(ringColor, line);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    // Inset by half the pen width so the stroke stays inside the widget.
    const qreal inset = line / 2 + 0.5;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // The arc grows from 10 to 270 degrees and back while the whole ring turns.
    const qreal breathe = (1 - qCos(phase * 2 * M_PI)) / 2;
    const qreal span = 10 + 260 * breathe;
    // Degrees, negative for clockwise turning, given to drawArc in sixteenths; at phase 0.5
    // breathe is 1, so span is 270 and start is -360 - 130 = -490.
    const qreal start = -phase * 720 - breathe * 130;
    p.drawArc(r, int(start * 16), int(-span * 16));
}
