/*
 * Paints a fixed-size round badge: a circle filled with the background colour, then the text, or
 * an icon only when the text is empty, both in the foreground colour.
 */
#include "kit/Avatar.h"

#include "theme/AppTheme.h"
#include "toolkit/Icons.h"

#include <QPainter>

namespace Kit {

Avatar::Avatar(int diameter, QWidget *parent) : QWidget(parent), edge(diameter)
{
    setFixedSize(diameter, diameter);
    // The Info tone is set in the constructor so both colours are valid before the first paint.
    setTone(Tone::Info);
}

void Avatar::setText(const QString &text)
{
    shown = text;
    setAccessibleName(text);
    update();
}

void Avatar::setIcon(const QString &name)
{
    iconName = name;
    update();
}

void Avatar::setTone(Tone tone)
{
    fg = toneColor(tone);
    // A tone without its own colour falls back to the primary text colour.
    if (!fg.isValid())
        fg = QColor::fromRgba(AppTheme::textPrimary);
    bg = toneSoft(tone);
    update();
}

void Avatar::setColors(const QColor &color, const QColor &background)
{
    fg = color;
    bg = background;
    if (!bg.isValid()) {
        bg = color;
        // An alpha of 38 out of 255 leaves roughly a 15% tint of the foreground colour.
        bg.setAlpha(38);
    }
    update();
}

void Avatar::setTextStyle(const AppTheme::TextStyle &style)
{
    letterFont = style.font();
    update();
}

void Avatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    // The half-pixel inset keeps the antialiased edge inside the widget.
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    if (!shown.isEmpty()) {
        p.setPen(fg);
        // Without a set style the letters are bold at two fifths of the diameter, but never below
        // 11: a diameter of 40 gives 16, and 20 gives 11.
        p.setFont(letterFont.value_or(AppTheme::font(qMax(11, edge * 2 / 5), 700)));
        p.drawText(rect(), Qt::AlignCenter, shown);
    } else if (!iconName.isEmpty()) {
        // The icon is half the diameter and centred, so a 40-pixel badge draws a 20-pixel icon at
        // (10, 10).
        const qreal icon = edge * 0.5;
        Icons::paint(&p, iconName, QRectF((edge - icon) / 2, (edge - icon) / 2, icon, icon), fg);
    }
}

} // namespace Kit
