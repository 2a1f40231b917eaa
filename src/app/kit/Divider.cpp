/*
 * A 1 px line widget that lets mouse events pass through and fills its whole rect with the theme's
 * border colour.
 */
#include "kit/Divider.h"

#include "theme/AppTheme.h"

#include <QPainter>

namespace Kit {

Divider::Divider(Qt::Orientation orientation, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor::fromRgba(AppTheme::border));
}

} // namespace Kit
