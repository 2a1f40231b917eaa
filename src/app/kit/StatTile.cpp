/*
 * A tappable figure card whose visual, a picture or an icon, is rendered into a pixmap held by a
 * QLabel instead of being painted each frame. The constructor places visual, label and value in a
 * row or a column by the arrangement; every setter that affects the visual stores its state and
 * calls paintVisual again. A picture path wins over an icon name, setting one clears the other,
 * and with neither the visual is hidden. paintEvent adds only the optional accent strip on top of
 * the card TapArea paints.
 */
#include "kit/StatTile.h"

#include "kit/Text.h"
#include "theme/AppTheme.h"
#include "toolkit/Icons.h"
#include "toolkit/Pictures.h"
#include "toolkit/Pictures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace Kit {

StatTile::StatTile(const QString &label, const QString &value, Arrangement a, QWidget *parent)
    : TapArea(parent, 14), arrangement(a), accent(QColor::fromRgba(AppTheme::primary))
{
    visual = new QLabel(this);
    visual->setObjectName(QStringLiteral("statVisual"));
    visual->hide();
    labelText = new ElidedLabel(label, AppTheme::smallStrong, Tone::Muted, this);
    labelText->setObjectName(QStringLiteral("statLabel"));
    // A narrow tile wraps its label rather than cutting it.
    labelText->setMaxLines(2);
    valueText = new Text(value, AppTheme::figure, Tone::Normal, this);
    valueText->setObjectName(QStringLiteral("statValue"));

    // Row keeps the visual at the left and centres the label-over-value stack vertically with
    // stretches above and below; Column stacks visual, value and label.
    if (a == Arrangement::Row) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(visual, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addStretch(1);
        texts->addWidget(labelText);
        texts->addWidget(valueText);
        texts->addStretch(1);
        row->addLayout(texts, 1);
        column()->addLayout(row);
    } else {
        column()->setSpacing(6);
        column()->addWidget(visual, 0, Qt::AlignLeft);
        column()->addWidget(valueText);
        column()->addWidget(labelText);
    }
}

void StatTile::setLabel(const QString &label) { labelText->setText(label); }
void StatTile::setValue(const QString &value) { valueText->setText(value); }
QString StatTile::label() const { return labelText->text(); }
QString StatTile::value() const { return valueText->text(); }

void StatTile::setAccent(const QColor &c, bool colorLabel)
{
    accent = c;
    // The label colour is only set here and never reset, so a later call with colorLabel false
    // keeps an earlier tint.
    if (colorLabel)
        labelText->setColor(c);
    // The accent is baked into the visual's pixmap, so it has to be rendered again for the new
    // colour.
    paintVisual();
    update();
}

void StatTile::setIcon(const QString &name, int size, bool circle)
{
    iconName = name;
    iconSize = size;
    iconCircle = circle;
    // Clearing the picture path is what lets paintVisual reach its icon branch.
    picturePath.clear();
    paintVisual();
}

void StatTile::setPicture(const QString &path, int size, qreal radius)
{
    picturePath = path;
    pictureSize = size;
    pictureRadius = radius;
    iconName.clear();
    paintVisual();
}

void StatTile::setPictureFallback(const QString &icon, bool tinted)
{
    fallbackIcon = icon;
    fallbackTinted = tinted;
    paintVisual();
}

void StatTile::setAccentBar(bool on)
{
    bar = on;
    const QMargins m = column()->contentsMargins();
    // Each call shifts the current left margin by 4 px, floored at 0 when removing, so on then off
    // returns it: 12 becomes 16, then 12 again.
    column()->setContentsMargins(on ? m.left() + 4 : qMax(0, m.left() - 4), m.top(), m.right(), m.bottom());
    update();
}

void StatTile::setValueStyle(const AppTheme::TextStyle &style) { valueText->setTextStyle(style); }

void StatTile::paintVisual()
{
    // Pixmaps are built at the device pixel ratio and tagged with it, so a 38 px picture on a 2x
    // screen holds 76 device pixels yet lays out as 38.
    const qreal dpr = devicePixelRatioF();
    if (!picturePath.isEmpty()) {
        const QImage image = Pictures::original(picturePath, dpr).toImage();
        // missing is refreshed only while a picture path is set; the icon branch leaves it as it
        // was.
        missing = image.isNull();
        QPixmap pm(QSize(pictureSize, pictureSize) * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF r(0, 0, pictureSize, pictureSize);
        // Tinted fallback: a rounded square of the accent at 10 % alpha with the icon inset 20 %
        // on each side, e.g. a 38 px square holds a 22.8 px icon.
        if (missing && fallbackTinted) {
            QColor tint = accent;
            tint.setAlphaF(0.1f);
            QPainterPath square;
            square.addRoundedRect(r, pictureRadius, pictureRadius);
            p.fillPath(square, tint);
            const qreal inset = pictureSize * 0.2;
            Icons::paint(&p, fallbackIcon, r.adjusted(inset, inset, -inset, -inset), accent);
        } else if (missing) {
            Icons::paint(&p, fallbackIcon, r, accent);
        } else {
            // Filled and cut to the square (rounded when asked).
            QPainterPath clip;
            clip.addRoundedRect(r, pictureRadius, pictureRadius);
            p.setClipPath(clip);
            const QImage scaled =
                image.scaled(QSize(pictureSize, pictureSize) * dpr, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            const QSizeF shown = QSizeF(scaled.size()) / dpr;
            p.drawImage(QRectF(QPointF((pictureSize - shown.width()) / 2, (pictureSize - shown.height()) / 2), shown), scaled);
        }
        p.end();
        visual->setPixmap(pm);
        visual->setFixedSize(pictureSize, pictureSize);
        visual->show();
        return;
    }
    if (!iconName.isEmpty()) {
        // A circled icon gets 8 px of tinted disc on each side: a 22 px icon sits in a 38 px disc
        // at inset 8.
        const int edge = iconCircle ? iconSize + 16 : iconSize;
        QPixmap pm(QSize(edge, edge) * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        if (iconCircle) {
            QColor tint = accent;
            tint.setAlpha(28);
            p.setPen(Qt::NoPen);
            p.setBrush(tint);
            p.drawEllipse(QRectF(0, 0, edge, edge));
        }
        const qreal inset = (edge - iconSize) / 2.0;
        Icons::paint(&p, iconName, QRectF(inset, inset, iconSize, iconSize), accent);
        p.end();
        visual->setPixmap(pm);
        visual->setFixedSize(edge, edge);
        visual->show();
        return;
    }
    // With neither picture nor icon the visual label is hidden, and the layout gives it no room.
    visual->hide();
}

void StatTile::paintEvent(QPaintEvent *event)
{
    // The base card is painted first, so the strip lands on top of it.
    TapArea::paintEvent(event);
    if (!bar)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(cardRect());
    const qreal rad = radius();
    QPainterPath card = CardFrame::roundedPath(r, rad, rad, rad, rad);
    QPainterPath strip;
    strip.addRect(QRectF(r.left(), r.top(), 4, r.height()));
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    // Intersecting a 4 px rectangle with the card's rounded outline makes the strip follow the
    // left corners' curve instead of poking past them.
    p.drawPath(card.intersected(strip));
}

} // namespace Kit
