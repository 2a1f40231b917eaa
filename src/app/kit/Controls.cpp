/*
 * Paints the kit's small controls and wires up the row of choice chips. Glyph shows an Icons
 * pixmap in a fixed square. Switch and Pill paint themselves with QPainter, and Pill's static
 * measure and paint let other painters draw the same capsule without a widget. HoverButton keeps a
 * hover flag for its repaints. Chips keeps one checkable QPushButton per option in an exclusive
 * QButtonGroup inside a FlowLayout, and tracks the chosen option by name in chosenName, which is
 * what current() returns.
 */
#include "kit/Controls.h"

#include "theme/AppTheme.h"
#include "toolkit/FlowLayout.h"
#include "toolkit/Icons.h"

#include <QButtonGroup>
#include <QPainter>
#include <QPushButton>

namespace Kit {

Glyph::Glyph(const QString &name, const QColor &color, int size, QWidget *parent) : QLabel(parent), edge(size)
{
    // edge is fixed at construction; every later setGlyph renders at this size.
    setFixedSize(size, size);
    setGlyph(name, color);
}

void Glyph::setGlyph(const QString &name, const QColor &color)
{
    glyphName = name;
    glyphColor = color;
    // An empty name clears the pixmap and leaves an empty square of the fixed size.
    setPixmap(name.isEmpty() ? QPixmap() : Icons::pixmap(name, color, edge));
}

HoverButton::HoverButton(const QString &text, int height, QWidget *parent) : QAbstractButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(height);
    // Expanding width with a fixed height lets the entry fill its row at the height it was given.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HoverButton::enterEvent(QEnterEvent *event)
{
    hovered = true;
    QAbstractButton::enterEvent(event);
    // update() after the base call repaints with the new hover state.
    update();
}

void HoverButton::leaveEvent(QEvent *event)
{
    hovered = false;
    QAbstractButton::leaveEvent(event);
    update();
}

Switch::Switch(QWidget *parent) : QAbstractButton(parent), on(QColor::fromRgba(AppTheme::primary))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Fixes the widget at sizeHint's 44 x 24, which the painting below is laid out for.
    setFixedSize(sizeHint());
}

void Switch::setOnColor(const QColor &color)
{
    on = color;
    update();
}

void Switch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // For 44 x 24 the track is 38 x 16 with radius 8, a full capsule.
    const QRectF track = QRectF(rect()).adjusted(3, 4, -3, -4);
    QColor trackColor = isChecked() ? on : QColor::fromRgba(AppTheme::neutralTrack);
    // When on, the track is the on colour at alpha 110, lighter than the thumb drawn in the same
    // colour.
    if (isChecked())
        trackColor.setAlpha(110);
    // Disabled halves whatever alpha the track has, e.g. 110 becomes 55 when on.
    if (!isEnabled())
        trackColor.setAlpha(trackColor.alpha() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(trackColor);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal d = height() - 6;
    // d = 24 − 6 = 18, so the thumb sits 3 px from the left when off and at 44 − 18 − 3 = 23 when
    // on.
    const QRectF thumb(isChecked() ? width() - d - 3 : 3, 3, d, d);
    p.setBrush(isChecked() ? on : QColor(Qt::white));
    // When off, the white thumb gets a 1 px muted outline so it stands out against the light
    // track.
    p.setPen(isChecked() ? Qt::NoPen : QPen(QColor::fromRgba(AppTheme::textMuted), 1));
    p.drawEllipse(thumb.adjusted(0.5, 0.5, -0.5, -0.5));
    if (hasFocus())
        paintFocusRing(&p, QRectF(rect()), height() / 2.0);
}

namespace {
QFont pillFont()
{
    QFont f = AppTheme::font(10, 600);
    // measure and paint both use this font, so the measured size matches what is drawn.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return f;
}
} // namespace

Pill::Pill(const PillFace &face, QWidget *parent) : QWidget(parent), value(face)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Pill::setFace(const PillFace &face)
{
    value = face;
    updateGeometry();
    update();
}

QSize Pill::measure(const PillFace &face)
{
    const QFontMetrics fm(pillFont());
    // Adds 20 px across (10 on each side) and 8 px in height around the text.
    return QSize(fm.horizontalAdvance(face.text) + 20, fm.height() + 8);
}

void Pill::paint(QPainter *p, const QRectF &r, const PillFace &face)
{
    // save/restore leave the caller's painter as it was, since the list's painter is shared.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QColor edge = face.color;
    // The outline is the text colour at 20% opacity.
    edge.setAlphaF(0.2f);
    p->setPen(QPen(edge, 0.5));
    p->setBrush(face.background);
    // Insetting by a quarter pixel, half the pen width, keeps the 0.5 px stroke inside r; a radius
    // of half the height gives round ends.
    p->drawRoundedRect(r.adjusted(0.25, 0.25, -0.25, -0.25), r.height() / 2, r.height() / 2);
    p->setFont(pillFont());
    p->setPen(face.color);
    p->drawText(r, Qt::AlignCenter, face.text);
    p->restore();
}

void Pill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QSize s = measure(value);
    // The capsule keeps its measured size, centred vertically and cut to the widget's width if
    // that is narrower.
    const QRectF r(0, (height() - s.height()) / 2.0, qMin(width(), s.width()), s.height());
    paint(&p, r, value);
}

Chips::Chips(const QStringList &options, QWidget *parent) : QWidget(parent)
{
    flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    group = new QButtonGroup(this);
    group->setExclusive(true);
    // buttonClicked comes only from user clicks; setCurrent checks buttons without going through
    // here.
    connect(group, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *b) {
        const QString name = b->property("option").toString();
        // Clicking the chip that is already chosen leaves chosenName alone and emits nothing.
        if (name != chosenName) {
            chosenName = name;
            emit chosen(name);
        }
    });
    setOptions(options);
}

void Chips::setOptions(const QStringList &options)
{
    // The choice is kept by name. If the new list still holds it, it stays chosen; otherwise
    // setCurrent below clears it without emitting chosen().
    const QString keep = current();
    for (QPushButton *b : std::as_const(buttons)) {
        group->removeButton(b);
        delete b;
    }
    buttons.clear();
    names = options;
    for (const QString &name : options) {
        // Doubling "&" shows it as a plain character instead of a shortcut mark.
        auto *b = new QPushButton(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")), this);
        b->setProperty("kitChip", true);
        b->setProperty("option", name);
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::TabFocus);
        // Keeps a focused chip from becoming a dialog's default button, so Enter does not press
        // it.
        b->setAutoDefault(false);
        group->addButton(b);
        flow->addWidget(b);
        buttons.append(b);
    }
    setCurrent(keep);
}

void Chips::setCurrent(const QString &option)
{
    // An exclusive group cannot uncheck its last button; lift it for a moment.
    group->setExclusive(false);
    for (QPushButton *b : std::as_const(buttons))
        b->setChecked(b->property("option").toString() == option);
    group->setExclusive(true);
    // An unknown or empty option leaves every chip unchecked and current() empty.
    chosenName = names.contains(option) ? option : QString();
}

QString Chips::current() const { return chosenName; }

QPushButton *Chips::chip(const QString &option) const
{
    for (QPushButton *b : buttons)
        if (b->property("option").toString() == option)
            return b;
    // An option with no chip gives nullptr.
    return nullptr;
}

} // namespace Kit
