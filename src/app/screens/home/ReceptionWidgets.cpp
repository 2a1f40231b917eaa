/*
 * Implements small custom widgets for the reception cards. It holds a frame that emits clicked
 * after a left press and release inside it, or on Space, Return or Enter; a hand-painted on/off
 * switch; and a label that elides its stored full text. It also holds a combo box that paints its
 * own chevron over the styled box, and a push button that swaps its label for a centred Spinner
 * while busy. Each class overrides only the painting or events it needs and passes everything else
 * to its Qt base class.
 */
#include "screens/home/ReceptionWidgets.h"

#include "toolkit/Icons.h"
#include "toolkit/Spinner.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

ReceptionTapFrame::ReceptionTapFrame(QWidget *parent) : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Tab focus lets keyboard users reach the frame, which keyPressEvent needs in order to receive
    // Space or Enter.
    setFocusPolicy(Qt::TabFocus);
}

void ReceptionTapFrame::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Remembers the left press so that a release is only a click when the press also began on
        // this frame.
        pressed = true;
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void ReceptionTapFrame::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && pressed) {
        pressed = false;
        event->accept();
        // A release dragged outside the frame cancels the click, as with a standard button.
        if (rect().contains(event->position().toPoint()))
            emit clicked();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void ReceptionTapFrame::keyPressEvent(QKeyEvent *event)
{
    // Keys emit on press, with no press and release pairing as the mouse path has.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}

ReceptionSwitch::ReceptionSwitch(const QColor &on, QWidget *parent) : QAbstractButton(parent), onColor(on)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Fixed to the 44×24 sizeHint, so the painting math below can rely on that size.
    setFixedSize(sizeHint());
}

void ReceptionSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The track is inset 2 px left and right and 3 px top and bottom: at 44×24 it is 40×18, with a
    // radius of 9 that makes the ends round.
    const QRectF track = QRectF(rect()).adjusted(2, 3, -2, -3);
    QColor trackColor = isChecked() ? onColor : QColor(0xCB, 0xD5, 0xE1);
    // When checked, the track is the on colour at alpha 110 so the solid thumb of the same colour
    // stands out on it.
    if (isChecked())
        trackColor.setAlpha(110);
    p.setPen(Qt::NoPen);
    p.setBrush(trackColor);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal d = height() - 4;
    // The thumb diameter is height minus 4, which is 20 at 24 px. It sits at x = 2 when off and at
    // 44 − 20 − 2 = 22 when on.
    const QRectF thumb(isChecked() ? width() - d - 2 : 2, 2, d, d);
    p.setBrush(isChecked() ? onColor : QColor(Qt::white));
    p.setPen(isChecked() ? Qt::NoPen : QPen(QColor(0x94, 0xA3, 0xB8), 1));
    // The half-pixel inset keeps the 1 px outline of the off thumb inside its circle.
    p.drawEllipse(thumb.adjusted(0.5, 0.5, -0.5, -0.5));
}

ReceptionElidedLabel::ReceptionElidedLabel(const QString &text, QWidget *parent) : QLabel(text, parent), full(text)
{
    setTextFormat(Qt::PlainText);
}

void ReceptionElidedLabel::setFullText(const QString &text)
{
    full = text;
    // QLabel's own text is set too, so its size hints follow the full text; painting uses only the
    // stored copy.
    setText(text);
}

QSize ReceptionElidedLabel::minimumSizeHint() const
{
    // A width of 0 lets layouts squeeze the label below its text width, and the elided painting
    // covers the gap.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void ReceptionElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(foregroundRole()));
    const QRect r = contentsRect();
    // QLabel's own drawing is skipped entirely: only the full text is drawn, on one line and cut
    // with "…" to the contents width, so word wrap and rich text have no effect.
    p.drawText(r, int(alignment()) | Qt::TextSingleLine, fontMetrics().elidedText(full, Qt::ElideRight, r.width()));
}

ReceptionComboBox::ReceptionComboBox(QWidget *parent) : QComboBox(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ReceptionComboBox::paintEvent(QPaintEvent *event)
{
    // The base class paints the styled box first, then the chevron goes on top: a 20 px icon 28 px
    // from the right edge, inside comboCss's 30 px drop-down area, greyed when disabled.
    QComboBox::paintEvent(event);
    QPainter p(this);
    const QColor color = isEnabled() ? QColor(0x47, 0x55, 0x69) : QColor(0xCB, 0xD5, 0xE1);
    const QPixmap chevron = Icons::pixmap(QStringLiteral("expand_more"), color, 20);
    p.drawPixmap(width() - 28, (height() - 20) / 2, chevron);
}

namespace {
// A push button reads "&" as a shortcut mark; the label shows it as it is.
QString shownText(QString label) { return label.replace(QLatin1Char('&'), QStringLiteral("&&")); }
} // namespace

// The button shows the escaped label, while labelText keeps the raw text for label() and for the
// width in sizeHint.
ReceptionBusyButton::ReceptionBusyButton(const QString &label, QWidget *parent)
    : QPushButton(shownText(label), parent), labelText(label)
{
    setCursor(Qt::PointingHandCursor);
    // The spinner is a child of the button, so it is freed with it; it stays hidden until
    // setBusy(true).
    spinner = new Spinner(Qt::white, 16, 2, this);
    spinner->hide();
}

void ReceptionBusyButton::setBusy(bool on)
{
    // A repeated call with the same state does nothing, so the text is not reset and the spinner
    // is not moved again.
    if (busy == on)
        return;
    busy = on;
    // Busy clears the text so only the spinner shows; leaving busy restores the escaped label.
    setText(on ? QString() : shownText(labelText));
    spinner->setVisible(on);
    placeSpinner();
}

QSize ReceptionBusyButton::sizeHint() const
{
    // As wide as with its label, so the spinner does not shrink the button.
    QSize s = QPushButton::sizeHint();
    if (busy) {
        const QFontMetrics fm(font());
        // While busy the text is empty, so the base hint has lost the label width; adding it back
        // keeps the button from shrinking. For example, a label 60 px wide adds 60 px back.
        s.setWidth(s.width() + fm.horizontalAdvance(labelText));
    }
    return s;
}

void ReceptionBusyButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    // The spinner is not in a layout, so it has to be re-centred by hand after each resize.
    placeSpinner();
}

void ReceptionBusyButton::placeSpinner()
{
    spinner->move((width() - spinner->width()) / 2, (height() - spinner->height()) / 2);
}
