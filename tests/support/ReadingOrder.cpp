/*
 * Lays out the text a label paints with QTextLayout and checks that given pieces of it appear in
 * order and are drawn in reading order. shownText captures the text, font and wrap width.
 * readingOrderProblem first rejects control characters. It then runs readingOrderProblemIn twice,
 * once left to right and once by first strong letter, and returns the first failure. Inside a run,
 * each non-space character of each piece is mapped to a Place (paragraph, line, centre x of its
 * glyphs), and each must sort strictly after the one before.
 */
#include "ReadingOrder.h"

#include "kit/Text.h"

#include <QGlyphRun>
#include <QLabel>
#include <QTextLayout>

#include <memory>
#include <optional>
#include <vector>

namespace Harness {

// A null label gives an empty ShownText. An elided label keeps width 0, so each of its paragraphs
// is laid out as one line; any other label gets its contents width only when word wrap is on.
ShownText shownText(const QLabel *label)
{
    if (!label)
        return {};
    ShownText s;
    s.font = label->font();
    if (const auto *elided = qobject_cast<const Kit::ElidedLabel *>(label)) {
        s.text = elided->shownText();
        return s; // its lines are already cut to the room it has
    }
    s.text = label->text();
    if (label->wordWrap())
        s.width = label->contentsRect().width();
    return s;
}

// Scans UTF-16 code units: anything below 0x20 except '\n', plus 0x7f to 0x9f, counts. So "a\tb"
// gives 1 and "a\nb" gives -1.
qsizetype firstControl(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c != u'\n' && (c < 0x20 || (c >= 0x7f && c <= 0x9f)))
            return i;
    }
    return -1;
}

namespace {

// Where a character is drawn: its paragraph, its line and the middle of its glyphs.
struct Place
{
    int paragraph = -1;
    int line = -1;
    qreal x = 0;
    // Orders by paragraph, then line, then x. Two characters with the same centre on the same line
    // are not "less", so the order check fails for them.
    bool operator<(const Place &o) const
    {
        if (paragraph != o.paragraph)
            return paragraph < o.paragraph;
        if (line != o.line)
            return line < o.line;
        return x < o.x;
    }
};

QString spelled(const QString &text)
{
    QString out;
    for (const QChar c : text)
        out += c.unicode() < 0x20 || c.unicode() > 0x7e ? QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')) : QString(c);
    return out;
}

} // namespace

namespace {

// The check for one base direction of the paragraphs.
QString readingOrderProblemIn(const ShownText &shown, const QStringList &pieces, Qt::LayoutDirection direction)
{
    const QString &text = shown.text;
    // Each paragraph laid out as the label does it.
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    std::vector<qsizetype> starts;
    qsizetype start = 0;
    // Each paragraph gets its own layout, and starts records its offset in the whole text. The +1
    // steps over the '\n' that split removed, so "ab\ncd" gives starts 0 and 3.
    for (const QString &paragraph : paragraphs) {
        auto layout = std::make_unique<QTextLayout>(paragraph, shown.font);
        QTextOption option;
        option.setWrapMode(shown.width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        option.setTextDirection(direction);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine())
            line.setLineWidth(shown.width > 0 ? shown.width : 1e6);
        layout->endLayout();
        layouts.push_back(std::move(layout));
        starts.push_back(start);
        start += paragraph.size() + 1;
    }
    // Finds the paragraph holding pos by scanning from the last start down. Gives nullopt when the
    // position has no line or its glyphs have no box, such as a character drawn with no glyph.
    auto placeOf = [&](qsizetype pos) -> std::optional<Place> {
        for (int p = int(starts.size()) - 1; p >= 0; --p) {
            if (pos < starts[p])
                continue;
            const int local = int(pos - starts[p]);
            QTextLayout &layout = *layouts[p];
            const QTextLine line = layout.lineForTextPosition(local);
            if (!line.isValid())
                return std::nullopt;
            // The glyph runs of just this one character; their boxes are joined, and the centre x
            // stands for where it is drawn.
            const QList<QGlyphRun> runs = layout.glyphRuns(local, 1);
            QRectF box;
            for (const QGlyphRun &run : runs)
                box |= run.boundingRect();
            if (box.isNull())
                return std::nullopt;
            return Place{p, line.lineNumber(), box.center().x()};
        }
        return std::nullopt;
    };

    // Each search starts after the end of the previous piece, so pieces must occur in the given
    // order without overlapping.
    qsizetype from = 0;
    std::optional<Place> previous;
    QString previousChar;
    for (const QString &piece : pieces) {
        const qsizetype at = text.indexOf(piece, from);
        if (at < 0)
            return QStringLiteral("\"%1\" is not shown after its earlier pieces in \"%2\"").arg(piece, spelled(text));
        for (qsizetype i = at; i < at + piece.size(); ++i) {
            // Spaces are left out of the comparison, so a space between pieces cannot make the
            // check fail.
            if (text.at(i).isSpace())
                continue;
            const std::optional<Place> place = placeOf(i);
            if (!place)
                return QStringLiteral("\"%1\" of \"%2\" is not drawn in \"%3\"").arg(text.at(i)).arg(piece, spelled(text));
            // previous carries across pieces, so a piece's first character must also come after
            // the last character of the piece before it.
            if (previous && !(*previous < *place))
                return QStringLiteral("\"%1\" of \"%2\" stands before \"%3\" (line %4, x %5; line %6, x %7) in \"%8\"")
                    .arg(text.at(i))
                    .arg(piece, previousChar)
                    .arg(place->line)
                    .arg(place->x)
                    .arg(previous->line)
                    .arg(previous->x)
                    .arg(spelled(text));
            previous = place;
            previousChar = text.at(i);
        }
        from = at + piece.size();
    }
    return {};
}

} // namespace

QString readingOrderProblem(const ShownText &shown, const QStringList &pieces)
{
    // Control characters are reported before any layout, whatever the pieces.
    if (const qsizetype at = firstControl(shown.text); at >= 0)
        return QStringLiteral("a control character U+%1 is drawn in \"%2\"")
            .arg(shown.text.at(at).unicode(), 4, 16, QLatin1Char('0'))
            .arg(spelled(shown.text));
    // A label draws its lines left to right, or in the direction of their first strong letter:
    // either way the pieces must read in order.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::LayoutDirectionAuto})
        if (QString why = readingOrderProblemIn(shown, pieces, direction); !why.isEmpty())
            return why + (direction == Qt::LeftToRight ? QString() : QStringLiteral(" (laid out by its first strong letter)"));
    return {};
}

// A null label yields a non-empty message, so readsInOrder is false for it.
QString readingOrderProblem(const QLabel *label, const QStringList &pieces)
{
    if (!label)
        return QStringLiteral("no label");
    return readingOrderProblem(shownText(label), pieces);
}

} // namespace Harness
