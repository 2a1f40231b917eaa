#include "kit/Divider.h"

#include "theme/AppTheme.h"

#include <QPainter>

namespace Kit {

Divider::Divider(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(AppTheme::border));
}

} // namespace Kit
