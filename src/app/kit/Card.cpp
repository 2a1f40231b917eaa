/*
 * Builds the theme's card on CardFrame, plus a tappable version of it. A Card owns a vertical
 * column layout. It turns a Look or a Tone into a background and a border through setColors, which
 * passes them to CardFrame's setBackground and setBorder. TapArea adds hover, press and focus
 * state on top of that: its event handlers set the flags and ask for a repaint, and paintEvent
 * lays a wash and a focus ring over the card's own painting. clicked() comes from a left release
 * inside the area, or from Space, Return or Enter.
 */
#include "kit/Card.h"

#include "theme/AppTheme.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace Kit {

Card::Card(QWidget *parent, int padding) : CardFrame(parent)
{
    setProperty("kitCard", true);
    // The layout gets this card as its parent, so it becomes the card's own layout; column() hands
    // it out for content.
    columnLayout = new QVBoxLayout(this);
    columnLayout->setContentsMargins(padding, padding, padding, padding);
    columnLayout->setSpacing(12);
    // Applying Plain here gives a new card its colours before any setLook call and also sets
    // lookValue.
    setLook(Look::Plain);
}

void Card::setPadding(int padding) { setPadding(padding, padding); }

void Card::setPadding(int horizontal, int vertical)
{
    columnLayout->setContentsMargins(horizontal, vertical, horizontal, vertical);
}

void Card::setSpacing(int spacing) { columnLayout->setSpacing(spacing); }

void Card::setLook(Look look)
{
    // Stored so that setTone(Tone::Normal) can return to it. setTone stores nothing itself, so a
    // later setLook replaces any tint.
    lookValue = look;
    switch (look) {
    case Look::Plain:
        setColors(Qt::white, QColor::fromRgba(AppTheme::border));
        break;
    case Look::Accent:
        setColors(Qt::white, AppTheme::withAlpha(AppTheme::primary, 90));
        break;
    case Look::Inset:
        setColors(QColor::fromRgba(AppTheme::surface), QColor::fromRgba(AppTheme::border));
        break;
    case Look::Flat:
        // An invalid QColor means no border: setColors turns it into a transparent border of width
        // 0.
        setColors(Qt::white, QColor());
        break;
    case Look::Clear:
        setColors(Qt::transparent, QColor());
        break;
    }
}

void Card::setTone(Tone tone)
{
    if (tone == Tone::Normal) {
        // Normal is not a tint: it reapplies the stored look, e.g. Inset's surface fill with its
        // border.
        setLook(lookValue);
        return;
    }
    QColor border = toneColor(tone);
    // The border takes the tone's colour at alpha 70 of 255, so it shows as a faint outline around
    // the soft fill.
    border.setAlpha(70);
    setColors(toneSoft(tone), border);
}

void Card::setColors(const QColor &background, const QColor &border, qreal borderWidth)
{
    setBackground(background);
    // Both choices test the same validity, so an invalid border always gets width 0, whatever
    // borderWidth was passed.
    setBorder(border.isValid() ? border : QColor(Qt::transparent), border.isValid() ? borderWidth : 0);
}

TapArea::TapArea(QWidget *parent, int padding) : Card(parent, padding)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void TapArea::setInteractive(bool on)
{
    interactive = on;
    setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus);
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover, on);
    // Clearing both flags drops any wash left over from a hover or press that was under way when
    // the area was switched.
    hovered = pressed = false;
    update();
}

void TapArea::paintEvent(QPaintEvent *event)
{
    Card::paintEvent(event);
    // Unless it is hovered, pressed or focused, there is nothing to draw over the plain card.
    if (!hovered && !pressed && !hasFocus())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(cardRect());
    const qreal radius = CardFrame::radius();
    if (hovered || pressed) {
        // A faint dark wash over whatever the card's colours are.
        p.setPen(Qt::NoPen);
        // A press doubles the wash's alpha from 10 to 20, so pressing looks darker than hovering.
        p.setBrush(QColor(15, 23, 42, pressed ? 20 : 10));
        p.drawPath(CardFrame::roundedPath(r, radius, radius, radius, radius));
    }
    if (hasFocus())
        paintFocusRing(&p, r, radius);
}

void TapArea::enterEvent(QEnterEvent *event)
{
    // A non-interactive area never becomes hovered, so paintEvent draws no wash for it.
    hovered = interactive;
    update();
    Card::enterEvent(event);
}

void TapArea::leaveEvent(QEvent *event)
{
    hovered = false;
    pressed = false;
    update();
    Card::leaveEvent(event);
}

void TapArea::mousePressEvent(QMouseEvent *event)
{
    // Only an interactive left press arms the click; every other press goes on to the card.
    if (interactive && event->button() == Qt::LeftButton) {
        pressed = true;
        update();
        event->accept();
        return;
    }
    Card::mousePressEvent(event);
}

void TapArea::mouseReleaseEvent(QMouseEvent *event)
{
    // pressed can only be true after an interactive left press, so a non-interactive area never
    // emits clicked() from the mouse.
    if (event->button() == Qt::LeftButton && pressed) {
        pressed = false;
        update();
        event->accept();
        // Releasing outside the area cancels the click; the press state has already been cleared
        // above.
        if (rect().contains(event->position().toPoint()))
            emit clicked();
        return;
    }
    Card::mouseReleaseEvent(event);
}

void TapArea::keyPressEvent(QKeyEvent *event)
{
    // The click fires on the key press, not on its release.
    if (interactive && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        emit clicked();
        return;
    }
    Card::keyPressEvent(event);
}

void TapArea::focusInEvent(QFocusEvent *event)
{
    // Repaints so the focus ring appears; paintEvent reads hasFocus() directly.
    update();
    Card::focusInEvent(event);
}

void TapArea::focusOutEvent(QFocusEvent *event)
{
    // Repaints so the focus ring is removed.
    update();
    Card::focusOutEvent(event);
}

void TapArea::childEvent(QChildEvent *event)
{
    // What it shows lets the clicks through to the area itself.
    if (event->added() && event->child()->isWidgetType())
        static_cast<QWidget *>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
    Card::childEvent(event);
}

} // namespace Kit
