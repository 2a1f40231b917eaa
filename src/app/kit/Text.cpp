#include "kit/Text.h"

#include <QPainter>
#include <QTextLayout>
#include <QResizeEvent>

namespace Kit {

Text::Text(const QString &text, const AppTheme::TextStyle &s, Tone tone, QWidget *parent)
    : QLabel(parent), style(s), toneValue(tone)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setTextStyle(s);
    setProperty("tone", toneName(tone));
    applyColor();
}

Text *Text::wrapped(const QString &text, const AppTheme::TextStyle &style, Tone tone, QWidget *parent)
{
    auto *t = new Text(text, style, tone, parent);
    t->setWordWrap(true);
    return t;
}

Text *Text::emptyLine(const QString &text, QWidget *parent, int minHeight)
{
    auto *t = new Text(text, AppTheme::smallBody, Tone::Muted, parent);
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    t->setMinimumHeight(minHeight);
    return t;
}

void Text::setTextStyle(const AppTheme::TextStyle &s)
{
    style = s;
    setFont(s.font());
    setProperty("textStyle", QString::fromLatin1(s.name));
    applyColor();
}

void Text::setTone(Tone tone)
{
    toneValue = tone;
    setProperty("tone", toneName(tone));
    applyColor();
}

void Text::setColor(const QColor &color)
{
    own = color;
    applyColor();
}

QColor Text::color() const
{
    if (own.isValid())
        return own;
    const QColor t = toneColor(toneValue);
    return t.isValid() ? t : QColor::fromRgba(style.color);
}

void Text::setWeight(int weight)
{
    QFont f = font();
    f.setWeight(static_cast<QFont::Weight>(qBound(100, weight, 900)));
    setFont(f);
}

void Text::setWrapsOnlyWhenNarrow(bool on)
{
    wrapsWhenNarrow = on;
    setWordWrap(on);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(on);
    setSizePolicy(policy);
    updateGeometry();
}

QSize Text::sizeHint() const
{
    if (!wrapsWhenNarrow)
        return QLabel::sizeHint();
    const QMargins m = contentsMargins();
    const int oneLine = fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2;
    return {oneLine, heightForWidth(oneLine)};
}

QSize Text::minimumSizeHint() const
{
    if (!wrapsWhenNarrow)
        return QLabel::minimumSizeHint();
    int widest = 0;
    for (const QString &word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = qMax(widest, fontMetrics().horizontalAdvance(word));
    const QMargins m = contentsMargins();
    return {widest + m.left() + m.right() + 2, fontMetrics().height()};
}

void Text::applyColor()
{
    QPalette p = palette();
    const QColor c = color();
    for (auto group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::WindowText, c);
    QColor dim = c;
    dim.setAlpha(150);
    p.setColor(QPalette::Disabled, QPalette::WindowText, dim);
    setPalette(p);
}

ElidedLabel::ElidedLabel(const QString &text, const AppTheme::TextStyle &style, Tone tone, QWidget *parent)
    : Text(text, style, tone, parent)
{
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateElision();
}

void ElidedLabel::setText(const QString &text)
{
    QLabel::setText(text);
    updateElision();
}

QString ElidedLabel::shownText() const
{
    const int width = contentsRect().width();
    if (lineLimit <= 1)
        return fontMetrics().elidedText(text(), Qt::ElideRight, width);
    QStringList lines;
    const QString all = text().simplified();
    QTextLayout layout(all, font());
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(1, width));
        if (lines.size() == lineLimit - 1) {
            lines << fontMetrics().elidedText(all.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << all.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

void ElidedLabel::setMaxLines(int lines)
{
    lineLimit = qMax(1, lines);
    updateGeometry();
    updateElision();
    update();
}

QSize ElidedLabel::sizeHint() const
{
    const QSize one = Text::sizeHint();
    if (lineLimit <= 1)
        return one;
    const QMargins m = contentsMargins();
    return QSize(one.width(), fontMetrics().lineSpacing() * lineLimit + m.top() + m.bottom());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(0, lineLimit <= 1 ? QLabel::minimumSizeHint().height() : sizeHint().height());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    if (lineLimit <= 1) {
        p.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, shownText());
        return;
    }
    const QStringList lines = shownText().split(QLatin1Char('\n'));
    const int step = fontMetrics().lineSpacing();
    const QRect r = contentsRect();
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QRect(r.left(), r.top() + i * step, r.width(), step), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   lines.at(i));
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    Text::resizeEvent(event);
    updateElision();
}

void ElidedLabel::updateElision()
{
    // Measured against the room it has now; a label never laid out counts as having room.
    const bool laidOut = testAttribute(Qt::WA_Resized) || isVisible();
    const QString shown = shownText();
    const bool cut = laidOut && !text().isEmpty()
                     && (lineLimit <= 1 ? shown != text() : shown.contains(QChar(0x2026)) && !text().contains(QChar(0x2026)));
    if (cut == elided && (!cut || toolTip() == text()))
        return;
    elided = cut;
    setToolTip(cut ? text() : QString());
}

} // namespace Kit
