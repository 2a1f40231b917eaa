/*
 * A QLabel that keeps a text style and a tone, colours itself through its palette, and takes over
 * wrapping, measuring and painting of plain, non-selectable text. While ownsLayout holds,
 * sizeHint, heightForWidth, isCut and paintEvent measure through the same QTextLayout pass
 * (wrapOption and layOut), so the height asked for matches what is drawn; wrappedLines adds a line
 * limit with an ellipsis on the last line. In every other case the calls fall back to QLabel.
 * ElidedLabel elides on one line or a few instead of wrapping, keeps its full text as a tooltip
 * while cut, and rechecks that on text changes and resizes.
 */
#include "kit/Text.h"

#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QResizeEvent>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>
#include <QToolTip>

namespace Kit {

Text::Text(const QString &text, const AppTheme::TextStyle &s, Tone tone, QWidget *parent)
    : QLabel(parent), style(s), toneValue(tone)
{
    // Plain format is one of the conditions ownsLayout checks before this class lays the text out
    // itself.
    setTextFormat(Qt::PlainText);
    setText(text);
    setTextStyle(s);
    // The tone and the style name are also exposed as dynamic properties that style sheets can
    // select on.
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
    // Colour is reapplied because the style's colour is the last fallback of color().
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
    // Order of precedence: a colour from setColor, then the tone's colour when valid, then the
    // style's colour.
    if (own.isValid())
        return own;
    const QColor t = toneColor(toneValue);
    return t.isValid() ? t : QColor::fromRgba(style.color);
}

void Text::setWeight(int weight)
{
    QFont f = font();
    // Weights are clamped to 100–900, e.g. 1000 becomes 900; a later setTextStyle replaces the
    // font and drops this weight.
    f.setWeight(static_cast<QFont::Weight>(qBound(100, weight, 900)));
    setFont(f);
}

void Text::setMaximumLines(int lines)
{
    // Negative counts become 0, meaning no limit; a positive count also turns word wrap on.
    maxLines = qMax(0, lines);
    if (maxLines)
        setWordWrap(true);
    updateGeometry();
    update();
}

void Text::setWrapsOnlyWhenNarrow(bool on)
{
    wrapsWhenNarrow = on;
    setWordWrap(on);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width is on only in this mode, so layouts ask for the wrapped height at the width
    // they give.
    policy.setHeightForWidth(on);
    setSizePolicy(policy);
    updateGeometry();
}

bool Text::ownsLayout() const
{
    // Pixmaps, empty text, selectable or editable text and rich text stay with QLabel; with
    // AutoText the rich-text guess decides.
    if (!pixmap().isNull() || text().isEmpty())
        return false;
    if (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable))
        return false;
    return textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
}

namespace {

// Breaks at spaces, and inside a word only when the word alone is wider than the line.
QTextOption wrapOption(Qt::Alignment alignment)
{
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Gives every line the same width, stacks the lines from y = 0 and answers the total height,
// unrounded.
qreal layOut(QTextLayout &layout, qreal width)
{
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

int widestWord(const QFontMetrics &fm, const QString &text)
{
    int widest = 0;
    // Splits on any run of whitespace; blank text answers 0.
    for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        widest = qMax(widest, fm.horizontalAdvance(word));
    return widest;
}

} // namespace

// The lines the text wraps to at width, at most maxLines (the last then cut with "…").
static QStringList wrappedLines(const QString &text, const QFont &font, Qt::Alignment alignment, int width, int maxLines,
                                bool *cut = nullptr)
{
    QStringList out;
    const QFontMetrics fm(font);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (int p = 0; p < paragraphs.size(); ++p) {
        const QString &paragraph = paragraphs.at(p);
        QTextLayout layout(paragraph, font);
        layout.setTextOption(wrapOption(alignment));
        // Width is floored at 1 so a zero or negative room still gives a layout.
        layOut(layout, qMax(1, width));
        // An empty paragraph still counts as one blank line.
        const int count = paragraph.isEmpty() ? 1 : layout.lineCount();
        for (int i = 0; i < count; ++i) {
            // On the last allowed line the rest of this paragraph is elided into it and later
            // lines are dropped; e.g. with maxLines 2 and a paragraph wrapping to three lines,
            // line two holds lines two and three cut to width.
            if (maxLines && out.size() == maxLines - 1) {
                const bool more = i < count - 1 || p < paragraphs.size() - 1;
                const QTextLine line = paragraph.isEmpty() ? QTextLine() : layout.lineAt(i);
                const QString rest = paragraph.isEmpty() ? QString() : paragraph.mid(line.textStart());
                QString last = fm.elidedText(rest, Qt::ElideRight, width);
                if (more && last == rest) // the cut is at a paragraph's end: still say there is more
                    last = fm.elidedText(rest + QStringLiteral(" …"), Qt::ElideRight, width);
                // cut is true when lines were dropped or the last line lost characters.
                if (cut)
                    *cut = more || last != rest;
                out << last;
                return out;
            }
            if (paragraph.isEmpty()) {
                out << QString();
                continue;
            }
            const QTextLine line = layout.lineAt(i);
            out << paragraph.mid(line.textStart(), line.textLength());
        }
    }
    // Reaching here means every line fit within the limit.
    if (cut)
        *cut = false;
    return out;
}

int Text::wrappedHeight(int width) const
{
    // With a limit the height is line count times lineSpacing, the step paintEvent uses for
    // limited text.
    if (maxLines) {
        const int lines = int(wrappedLines(text(), font(), alignment(), width, maxLines).size());
        return lines * fontMetrics().lineSpacing();
    }
    int height = 0;
    for (const QString &paragraph : text().split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font());
        layout.setTextOption(wrapOption(alignment()));
        // Blank paragraphs take the font height; others take their laid-out height rounded up so a
        // fractional last line is not clipped.
        height += paragraph.isEmpty() ? fontMetrics().height() : qCeil(layOut(layout, qMax(1, width)));
    }
    return height;
}

int Text::heightForWidth(int width) const
{
    // Margins come off the width before measuring and go back onto the height after.
    if (!wordWrap() || !ownsLayout())
        return QLabel::heightForWidth(width);
    const QMargins m = contentsMargins();
    return wrappedHeight(width - m.left() - m.right()) + m.top() + m.bottom();
}

QSize Text::sizeHint() const
{
    if (!ownsLayout())
        return QLabel::sizeHint();
    const QMargins m = contentsMargins();
    const int oneLine = fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2;
    if (wrapsWhenNarrow)
        return {oneLine, heightForWidth(oneLine)};
    if (wordWrap()) {
        // A paragraph asks for about eighty characters a line, as a label does.
        const int w = qMin(oneLine, fontMetrics().averageCharWidth() * 80 + m.left() + m.right());
        // E.g. with a 7 px average character and no margins, a text 900 px long asks for 560 px
        // and the height it wraps to there.
        return {w, heightForWidth(w)};
    }
    return QLabel::sizeHint();
}

QSize Text::minimumSizeHint() const
{
    if (!ownsLayout())
        return QLabel::minimumSizeHint();
    const QMargins m = contentsMargins();
    const int pad = m.left() + m.right();
    if (wrapsWhenNarrow || wordWrap()) {
        // The least width is the widest word plus 2 px, capped at longTextLeast, with one line of
        // height, so one long word cannot widen the window past that cap.
        const int widest = qMin(widestWord(fontMetrics(), text()) + 2, longTextLeast);
        return {widest + pad, fontMetrics().height() + m.top() + m.bottom()};
    }
    QSize least = QLabel::minimumSizeHint();
    // Unwrapped, QLabel's minimum is kept but capped at longTextLeast plus margins; paintEvent
    // elides whatever does not fit.
    least.setWidth(qMin(least.width(), longTextLeast + pad));
    return least;
}

bool Text::isCut() const
{
    if (!ownsLayout())
        return false;
    if (maxLines) {
        bool cut = false;
        wrappedLines(text(), font(), alignment(), contentsRect().width(), maxLines, &cut);
        return cut;
    }
    // Wrapped text without a limit is never reported as cut.
    if (wordWrap())
        return false;
    const int room = contentsRect().width();
    // Unwrapped, any paragraph wider than the content width counts as cut.
    for (const QString &line : text().split(QLatin1Char('\n'))) {
        if (fontMetrics().horizontalAdvance(line) > room)
            return true;
    }
    return false;
}

void Text::paintEvent(QPaintEvent *event)
{
    // QLabel paints whatever this class does not lay out, and unwrapped text that fits; everything
    // else is painted here.
    if (!ownsLayout() || (!wordWrap() && !isCut())) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setFont(font());
    // The pen comes from the palette applyColor fills, dimmed when disabled.
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QRect room = contentsRect();
    if (!wordWrap()) {
        QStringList lines = text().split(QLatin1Char('\n'));
        for (QString &line : lines)
            line = fontMetrics().elidedText(line, Qt::ElideRight, room.width());
        p.drawText(room, int(alignment()), lines.join(QLatin1Char('\n')));
        return;
    }
    const int height = wrappedHeight(room.width());
    qreal y = room.top();
    if (maxLines) {
        // The vertical offset is the spare room, never negative: text taller than the room starts
        // at the top and runs past the bottom.
        if (alignment() & Qt::AlignVCenter)
            y += qMax(0, (room.height() - height) / 2);
        else if (alignment() & Qt::AlignBottom)
            y += qMax(0, room.height() - height);
        const int step = fontMetrics().lineSpacing();
        for (const QString &line : wrappedLines(text(), font(), alignment(), room.width(), maxLines)) {
            // Each limited line gets its own row of lineSpacing height, matching the height
            // wrappedHeight reports.
            p.drawText(QRect(room.left(), int(y), room.width(), step), int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                       line);
            y += step;
        }
        return;
    }
    if (alignment() & Qt::AlignVCenter)
        y += qMax(0, (room.height() - height) / 2);
    else if (alignment() & Qt::AlignBottom)
        y += qMax(0, room.height() - height);
    for (const QString &paragraph : text().split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty()) {
            y += fontMetrics().height();
            continue;
        }
        QTextLayout layout(paragraph, font());
        layout.setTextOption(wrapOption(alignment()));
        // Paragraphs are laid out again at paint time with the same option and width as in
        // wrappedHeight, so the drawn height matches the reported one.
        const qreal h = layOut(layout, room.width());
        layout.draw(&p, QPointF(room.left(), y));
        y += h;
    }
}

bool Text::event(QEvent *event)
{
    // A cut line carries its whole text in the tooltip, unless the label has one of its own.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && isCut()) {
        // Returning true marks the tooltip event handled, so QLabel does not process it.
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

void Text::applyColor()
{
    QPalette p = palette();
    const QColor c = color();
    // Active and Inactive get the colour, so it does not fade when the window loses focus;
    // Disabled gets it at alpha 150 of 255.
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
    // Word wrap off and a fixed height make a single elided line the default.
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateElision();
}

void ElidedLabel::setText(const QString &text)
{
    // The text is set through QLabel, then elision is rechecked so the tooltip follows the new
    // text.
    QLabel::setText(text);
    updateElision();
}

QStringList ElidedLabel::linesAt(int width) const
{
    if (lineLimit <= 1)
        return {fontMetrics().elidedText(text(), Qt::ElideRight, width)};
    QStringList lines;
    // simplified folds newlines and runs of spaces into single spaces, so the multi-line form
    // wraps the whole text as one paragraph.
    const QString all = text().simplified();
    QTextLayout layout(all, font());
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(1, width));
        // The last allowed line takes the rest of the text, elided; e.g. with lineLimit 2 and text
        // that wraps to three lines, line two holds lines two and three cut with an ellipsis.
        if (lines.size() == lineLimit - 1) {
            lines << fontMetrics().elidedText(all.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << all.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // Blank text still answers one empty line, so the height stays one line.
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

QString ElidedLabel::shownText() const { return linesAt(contentsRect().width()).join(QLatin1Char('\n')); }

void ElidedLabel::setMaxLines(int lines)
{
    lineLimit = qMax(1, lines);
    // One line keeps a fixed height; more lines let the height follow the width through
    // heightForWidth.
    QSizePolicy policy(QSizePolicy::Preferred, lineLimit > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(lineLimit > 1);
    setSizePolicy(policy);
    updateGeometry();
    updateElision();
    update();
}

QSize ElidedLabel::sizeHint() const
{
    // One line holds it whole at this width.
    const QSize one = Text::sizeHint();
    if (lineLimit <= 1)
        return one;
    const QMargins m = contentsMargins();
    // Multi-line, the hint asks for only one line of height; heightForWidth gives the real height
    // at the width the layout picks.
    return QSize(one.width(), fontMetrics().lineSpacing() + m.top() + m.bottom());
}

QSize ElidedLabel::minimumSizeHint() const
{
    if (lineLimit <= 1)
        return QSize(0, QLabel::minimumSizeHint().height());
    // Wrapping, it keeps its longest word whole where the row has room for it, but holds no
    // window wider than a long text may.
    int widest = 0;
    // Words split on spaces only, each counted 1 px wider; e.g. words of 40 and 90 px with no
    // margins give min(91, longTextLeast).
    for (const QString &word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = qMax(widest, fontMetrics().horizontalAdvance(word) + 1);
    const QMargins m = contentsMargins();
    return QSize(qMin(widest + m.left() + m.right(), longTextLeast), sizeHint().height());
}

int ElidedLabel::heightForWidth(int width) const
{
    if (lineLimit <= 1)
        return Text::heightForWidth(width);
    const QMargins m = contentsMargins();
    const int lines = int(linesAt(width - m.left() - m.right()).size());
    return fontMetrics().lineSpacing() * lines + m.top() + m.bottom();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    if (lineLimit <= 1) {
        // TextSingleLine keeps a newline in the text from breaking the single line.
        p.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, shownText());
        return;
    }
    const QStringList lines = shownText().split(QLatin1Char('\n'));
    const int step = fontMetrics().lineSpacing();
    const QRect r = contentsRect();
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QRect(r.left(), r.top() + i * step, r.width(), step),
                   int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine, lines.at(i));
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    Text::resizeEvent(event);
    // A width change can cut or uncut the text, so elision is rechecked on every resize.
    updateElision();
}

void ElidedLabel::updateElision()
{
    // Measured against the room it has now; a label never laid out counts as having room.
    const bool laidOut = testAttribute(Qt::WA_Resized) || isVisible();
    const QString shown = shownText();
    // Single-line, cut means the shown text differs; multi-line, it means an ellipsis appears that
    // the text did not have, so the spacing simplified removes does not count.
    const bool cut = laidOut && !text().isEmpty()
                     && (lineLimit <= 1 ? shown != text() : shown.contains(QChar(0x2026)) && !text().contains(QChar(0x2026)));
    // Returns early when the cut state is unchanged and, when cut, the tooltip already holds the
    // text; otherwise the tooltip becomes the full text or is cleared.
    if (cut == elided && (!cut || toolTip() == text()))
        return;
    elided = cut;
    setToolTip(cut ? text() : QString());
}

} // namespace Kit
