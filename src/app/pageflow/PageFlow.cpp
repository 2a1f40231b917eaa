/*
 * Lays out a document of nested blocks on fixed-size pages and paints it, chiefly into a PDF.
 * Every block can report its natural and least widths and its height at a given width, and can
 * split at a given room into a head that fits and a tail for the next page. paginate() walks the
 * document's blocks using these answers and records each piece's page and y; paint() replays that
 * placement on a paged device. Text is measured in points against a 72 dpi image, and each
 * paragraph caches its layout per width, so height, split and paint at one width share the same
 * lines.
 */
#include "pageflow/PageFlow.h"

#include <QBuffer>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace PageFlow {

namespace {

// Tolerance in points for every fit test, so rounding in summed heights does not push a block that
// fits exactly onto the next page.
constexpr qreal eps = 0.01;

// Texts are measured against a 72 dpi device, so one layout unit is one point whatever
// the device painted on later.
const QPaintDevice *metricsDevice()
{
    // A 1×1 image is enough, because only its resolution matters to QTextLayout; it is made once
    // and shared.
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        // 72 dots per inch as dots per metre is 72 / 0.0254, about 2834.6, rounded to 2835.
        const int dpm = qRound(72 / 0.0254);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return &device;
}

// Clamped at zero, so margins wider than the width never give a negative width.
qreal contentWidthOf(const QMarginsF &m, qreal width) { return std::max<qreal>(0, width - m.left() - m.right()); }

// ---------------------------------------------------------------- Text

class Paragraph
{
public:
    // Runs are joined into one string with one format range per run, so a single layout draws
    // every font and colour change.
    Paragraph(QList<Run> runs, Align align) : align(align)
    {
        for (Run &r : runs) {
            QString piece = r.text;
            // A newline becomes a line separator, so QTextLayout breaks the line inside this one
            // paragraph.
            piece.replace(QLatin1Char('\n'), QChar::LineSeparator);
            QTextCharFormat f;
            f.setFont(r.style.font);
            f.setForeground(r.style.color);
            // An empty run gets no format range, since a zero-length range styles nothing.
            if (!piece.isEmpty())
                formats.append({int(text.size()), int(piece.size()), f});
            text += piece;
            // The first run's font becomes the base font even when that run is empty.
            if (!baseSet) {
                base = r.style.font;
                baseSet = true;
            }
        }
        // With no runs at all the base is 8-point Sans, built through font().
        if (!baseSet)
            base = font(QStringLiteral("Sans"), 8);
    }

    struct Lines
    {
        // A Lines value owns its layout uniquely, so it can only be moved, never copied.
        std::unique_ptr<QTextLayout> layout;
        QList<qreal> tops; // one more than lines: the last is the total height
    };

    // The text is laid out again only when the width changes, so height, split and paint at the
    // same width reuse one layout. A reference returned here refers to the cached lines, which the
    // next call at another width replaces.
    const Lines &at(qreal width) const
    {
        if (std::abs(width - laidWidth) > 1e-6 || !lines.layout) {
            lines = layoutAt(width);
            laidWidth = width;
        }
        return lines;
    }

    // Laid out once at 1e6 points, a width no line reaches, so only explicit line separators break
    // lines; the widest line is the natural width.
    qreal natural() const
    {
        if (!naturalWidth) {
            const Lines l = layoutAt(1e6);
            qreal w = 0;
            for (int i = 0; i < l.layout->lineCount(); ++i)
                w = std::max(w, l.layout->lineAt(i).naturalTextWidth());
            naturalWidth = w;
        }
        return *naturalWidth;
    }

    // The widest word: a run between blanks (a hyphenated word counts whole).
    qreal least() const
    {
        // Computed once: the text is laid out without wrapping, and each run of non-blank
        // characters is measured by the distance between the cursor positions at its two ends.
        // E.g. in "ab cd-ef" the words are "ab" and "cd-ef".
        if (!leastWidth) {
            QTextLayout layout(text, base, metricsDevice());
            layout.setFormats(formats);
            QTextOption opt;
            opt.setUseDesignMetrics(true);
            opt.setWrapMode(QTextOption::NoWrap);
            layout.setTextOption(opt);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
                line.setLineWidth(1e6);
            layout.endLayout();
            qreal w = 0;
            int start = 0;
            // The loop runs one past the end, so the last word is closed too; a blank right after
            // another gives an empty word, which is skipped.
            for (int i = 0; i <= text.size(); ++i) {
                if (i < text.size() && !text.at(i).isSpace())
                    continue;
                if (i > start) {
                    // A line separator counts as a blank, so no word spans two lines and the line
                    // found at its start holds all of it.
                    const QTextLine line = layout.lineForTextPosition(start);
                    w = std::max(w, line.cursorToX(i) - line.cursorToX(start));
                }
                start = i + 1;
            }
            leastWidth = w;
        }
        return *leastWidth;
    }

    Align align;

private:
    // Lines are stacked top to bottom; tops receives each line's top and finally the total, e.g.
    // two lines of height h give tops 0, h and 2h.
    Lines layoutAt(qreal width) const
    {
        Lines l;
        l.layout = std::make_unique<QTextLayout>(text, base, metricsDevice());
        l.layout->setFormats(formats);
        QTextOption opt;
        opt.setUseDesignMetrics(true);
        // A word is broken inside only when it alone is wider than the line.
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        opt.setAlignment(align == Align::Left ? Qt::AlignLeft : align == Align::Center ? Qt::AlignHCenter : Qt::AlignRight);
        l.layout->setTextOption(opt);
        // Caching keeps the shaped layout, which paint draws again after height and split have
        // used it.
        l.layout->setCacheEnabled(true);
        qreal y = 0;
        l.layout->beginLayout();
        for (;;) {
            QTextLine line = l.layout->createLine();
            if (!line.isValid())
                break;
            // A width under 1 point is raised to 1, so a zero or negative width still gives every
            // line a positive width.
            line.setLineWidth(std::max<qreal>(width, 1));
            line.setPosition(QPointF(0, y));
            l.tops.append(y);
            // Lines sit directly under each other with no extra leading, so a line's top is the
            // sum of the heights above it.
            y += line.ascent() + line.descent();
        }
        l.layout->endLayout();
        l.tops.append(y);
        return l;
    }

    QString text;
    QFont base;
    bool baseSet = false;
    QList<QTextLayout::FormatRange> formats;
    // A width of -1 together with a null layout marks that nothing has been laid out yet.
    mutable qreal laidWidth = -1;
    // Caches that the const methods fill on demand.
    mutable Lines lines;
    mutable std::optional<qreal> naturalWidth;
    mutable std::optional<qreal> leastWidth;
};

class TextBlock : public Block
{
public:
    // A slice of a shared paragraph's lines, from first up to last (exclusive). Splitting makes
    // new slices over the same paragraph, so the pieces share its layout cache.
    TextBlock(std::shared_ptr<const Paragraph> p, int first = 0, int last = -1) : para(std::move(p)), first(first), last(last) {}

    qreal naturalWidth() const override { return para->natural(); }
    qreal leastWidth() const override { return para->least(); }
    qreal height(qreal width) const override
    {
        const auto &l = para->at(width);
        return l.tops[end(l)] - l.tops[first];
    }
    bool breaksAtPageEnd() const override { return true; }
    Split split(qreal width, qreal room, bool) const override
    {
        const auto &l = para->at(width);
        const int e = end(l);
        int k = first;
        while (k < e && l.tops[k + 1] - l.tops[first] <= room + eps)
            ++k;
        // Every line fits, so the block goes whole as the head.
        if (k == e)
            return {std::make_shared<TextBlock>(*this), nullptr};
        // Not even the first line fits; force is not used here, so a single line is never cut.
        if (k == first)
            return {nullptr, std::make_shared<TextBlock>(*this)};
        return {std::make_shared<TextBlock>(para, first, k), std::make_shared<TextBlock>(para, k, e)};
    }
    void paint(QPainter &p, const QPointF &topLeft, qreal width) const override
    {
        const auto &l = para->at(width);
        // Lines keep their positions within the whole paragraph, so the origin is moved up by the
        // slice's first top to draw that line at topLeft.
        const QPointF origin = topLeft - QPointF(0, l.tops[first]);
        for (int i = first; i < end(l); ++i)
            l.layout->lineAt(i).draw(&p, origin);
    }

private:
    // last < 0 means the slice runs to the paragraph's end, so an unsplit block follows the line
    // count of whatever width it is laid out at.
    int end(const Paragraph::Lines &l) const { return last < 0 ? l.layout->lineCount() : last; }

    std::shared_ptr<const Paragraph> para;
    int first;
    int last;
};

// ---------------------------------------------------------------- Gap, Rule

class GapBlock : public Block
{
public:
    // Vertical space only; it paints nothing.
    explicit GapBlock(qreal h) : h(h) {}
    qreal naturalWidth() const override { return 0; }
    qreal height(qreal) const override { return h; }
    bool breaksAtPageEnd() const override { return true; }
    // A gap that reaches past the page end is simply cut off there.
    Split split(qreal, qreal room, bool) const override { return {std::make_shared<GapBlock>(std::max<qreal>(0, room)), nullptr}; }
    void paint(QPainter &, const QPointF &, qreal) const override {}

private:
    qreal h;
};

class RuleBlock : public Block
{
public:
    // The strip is never thinner than the line, and the line is centred in it, e.g. thickness 1 in
    // a strip of 5 starts 2 points down.
    RuleBlock(qreal thickness, QColor color, qreal strip) : thickness(thickness), color(color), strip(std::max(strip, thickness)) {}
    qreal naturalWidth() const override { return 0; }
    qreal height(qreal) const override { return strip; }
    void paint(QPainter &p, const QPointF &topLeft, qreal width) const override
    {
        // The line spans the full width given to the block.
        p.fillRect(QRectF(topLeft.x(), topLeft.y() + (strip - thickness) / 2, width, thickness), color);
    }

private:
    qreal thickness;
    QColor color;
    qreal strip;
};

// ---------------------------------------------------------------- Column, Box

// Children one under the other; splits between them and inside the one at the cut.
void splitChildren(const QList<BlockPtr> &children, qreal width, qreal room, bool force, QList<BlockPtr> &head,
                   QList<BlockPtr> &tail)
{
    // Children that fit whole go to the head until the first one that does not. used holds the
    // heights taken so far, so room - used is the space left for that child.
    qreal used = 0;
    for (int i = 0; i < children.size(); ++i) {
        const BlockPtr &c = children[i];
        const qreal h = c->height(width);
        if (used + h <= room + eps) {
            head.append(c);
            used += h;
            continue;
        }
        // The child at the cut may put a head here, a tail on the next page, or both.
        const Split s = c->split(width, room - used, force);
        if (s.head)
            head.append(s.head);
        if (s.tail)
            tail.append(s.tail);
        // Every child after the cut goes to the tail unchanged.
        for (int j = i + 1; j < children.size(); ++j)
            tail.append(children[j]);
        break;
    }
}

qreal stackHeight(const QList<BlockPtr> &children, qreal width)
{
    qreal h = 0;
    for (const BlockPtr &c : children)
        h += c->height(width);
    return h;
}

qreal stackNatural(const QList<BlockPtr> &children)
{
    // The widest child decides a stack's width; natural and least widths are both taken this way.
    qreal w = 0;
    for (const BlockPtr &c : children)
        w = std::max(w, c->naturalWidth());
    return w;
}

qreal stackLeast(const QList<BlockPtr> &children)
{
    qreal w = 0;
    for (const BlockPtr &c : children)
        w = std::max(w, c->leastWidth());
    return w;
}

// Each child gets the full width and starts where the previous child's height ends, matching the
// heights that stackHeight sums.
void paintStack(const QList<BlockPtr> &children, QPainter &p, QPointF at, qreal width)
{
    for (const BlockPtr &c : children) {
        c->paint(p, at, width);
        at.ry() += c->height(width);
    }
}

bool onlyGaps(const QList<BlockPtr> &blocks)
{
    // Also true for an empty list, because all_of holds over nothing.
    return std::all_of(blocks.begin(), blocks.end(), [](const BlockPtr &b) { return dynamic_cast<const GapBlock *>(b.get()); });
}

class ColumnBlock : public Block
{
public:
    explicit ColumnBlock(QList<BlockPtr> c) : children(std::move(c)) {}
    qreal naturalWidth() const override { return stackNatural(children); }
    qreal leastWidth() const override { return stackLeast(children); }
    qreal height(qreal width) const override { return stackHeight(children, width); }
    Split split(qreal width, qreal room, bool force) const override
    {
        QList<BlockPtr> head, tail;
        splitChildren(children, width, room, force, head, tail);
        // A head made only of gaps would leave nothing but blank space on this page, so the column
        // moves whole instead.
        if (head.isEmpty() || onlyGaps(head))
            return {nullptr, std::make_shared<ColumnBlock>(*this)};
        // An empty tail means every child fit, so the column itself is the head.
        if (tail.isEmpty())
            return {std::make_shared<ColumnBlock>(*this), nullptr};
        return {std::make_shared<ColumnBlock>(head), std::make_shared<ColumnBlock>(tail)};
    }
    void paint(QPainter &p, const QPointF &topLeft, qreal width) const override { paintStack(children, p, topLeft, width); }

private:
    QList<BlockPtr> children;
};

class BoxBlock : public Block
{
public:
    BoxBlock(QList<BlockPtr> c, BoxStyle s) : children(std::move(c)), style(s) {}

    qreal naturalWidth() const override
    {
        // A fixed width replaces the children's widths for both natural and least width.
        if (style.fixedWidth > 0)
            return style.fixedWidth;
        return stackNatural(children) + style.padding.left() + style.padding.right();
    }
    qreal leastWidth() const override
    {
        if (style.fixedWidth > 0)
            return style.fixedWidth;
        return stackLeast(children) + style.padding.left() + style.padding.right();
    }
    qreal height(qreal width) const override
    {
        // Children are measured at the inner width, the box width less its padding, so their
        // heights match what paint() draws.
        return style.padding.top() + stackHeight(children, innerWidth(width)) + style.padding.bottom();
    }
    Split split(qreal width, qreal room, bool force) const override
    {
        const qreal inner = innerWidth(width);
        // The room left for children once top and bottom padding are taken; each piece repeats
        // that padding.
        const qreal innerRoom = room - style.padding.top() - style.padding.bottom();
        if (innerRoom <= 0)
            return {nullptr, std::make_shared<BoxBlock>(*this)};
        QList<BlockPtr> head, tail;
        splitChildren(children, inner, innerRoom, force, head, tail);
        if (head.isEmpty() || onlyGaps(head))
            return {nullptr, std::make_shared<BoxBlock>(*this)};
        if (tail.isEmpty())
            return {std::make_shared<BoxBlock>(*this), nullptr};
        // Both pieces keep the style, so each has its own padding, fill, border and rounded
        // corners.
        return {std::make_shared<BoxBlock>(head, style), std::make_shared<BoxBlock>(tail, style)};
    }
    void paint(QPainter &p, const QPointF &topLeft, qreal width) const override
    {
        // A box narrower than the width it is given is placed by its align, e.g. width 100, box 60
        // and Center give dx 20.
        const qreal w = boxWidth(width);
        qreal dx = 0;
        if (style.align == Align::Center)
            dx = (width - w) / 2;
        else if (style.align == Align::Right)
            dx = width - w;
        const QRectF r(topLeft + QPointF(dx, 0), QSizeF(w, height(width)));
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        if (style.fill.isValid()) {
            p.setPen(Qt::NoPen);
            p.setBrush(style.fill);
            p.drawRoundedRect(r, style.radius, style.radius);
        }
        if (style.border.isValid() && style.borderWidth > 0) {
            // A bottom-only border is a filled strip along the rect's lower edge. A full border is
            // stroked half a pen width inside the rect so it stays within it, and the corner
            // radius shrinks by the same half.
            if (style.borderBottomOnly) {
                p.fillRect(QRectF(r.left(), r.bottom() - style.borderWidth, r.width(), style.borderWidth), style.border);
            } else {
                const qreal half = style.borderWidth / 2;
                p.setPen(QPen(style.border, style.borderWidth));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(r.adjusted(half, half, -half, -half), std::max<qreal>(0, style.radius - half),
                                  std::max<qreal>(0, style.radius - half));
            }
        }
        // The painter is restored before the children are drawn, so the pen, brush and
        // antialiasing set for the box do not carry over to them.
        p.restore();
        paintStack(children, p, r.topLeft() + QPointF(style.padding.left(), style.padding.top()), innerWidth(width));
    }

private:
    qreal boxWidth(qreal width) const
    {
        if (style.fixedWidth > 0)
            return std::min(width, style.fixedWidth);
        // fitContent uses the natural width, which includes the padding, capped by the width
        // given.
        if (style.fitContent)
            return std::min(width, naturalWidth());
        return width;
    }
    qreal innerWidth(qreal width) const { return contentWidthOf(style.padding, boxWidth(width)); }

    QList<BlockPtr> children;
    BoxStyle style;
};

// ---------------------------------------------------------------- Row

class RowBlock : public Block
{
public:
    RowBlock(QList<RowItem> items, RowStyle style) : items(std::move(items)), style(style) {}

    qreal naturalWidth() const override
    {
        qreal w = style.padding.left() + style.padding.right();
        for (const RowItem &i : items)
            w += i.block->naturalWidth();
        // Spacing is counted only between items: three items add two spacings, and one or none add
        // nothing.
        return w + style.spacing * std::max<qsizetype>(0, items.size() - 1);
    }
    qreal leastWidth() const override
    {
        qreal w = style.padding.left() + style.padding.right();
        for (const RowItem &i : items)
            w += i.block->leastWidth();
        return w + style.spacing * std::max<qsizetype>(0, items.size() - 1);
    }
    qreal height(qreal width) const override
    {
        // The row is as tall as its tallest item at that item's own width, plus the padding.
        const QList<qreal> ws = widths(width);
        qreal h = 0;
        for (int i = 0; i < items.size(); ++i)
            h = std::max(h, items[i].block->height(ws[i]));
        return h + style.padding.top() + style.padding.bottom();
    }
    void paint(QPainter &p, const QPointF &topLeft, qreal width) const override
    {
        const qreal total = height(width);
        if (style.fill.isValid())
            p.fillRect(QRectF(topLeft, QSizeF(width, total)), style.fill);
        const qreal inner = contentWidthOf(style.padding, width);
        const qreal innerH = total - style.padding.top() - style.padding.bottom();
        const QList<qreal> ws = widths(width);
        const qreal used = std::accumulate(ws.begin(), ws.end(), qreal(0));
        qreal between = style.spacing;
        // SpaceBetween spreads what the widths leave between the items, e.g. inner 200, widths 40
        // and 60 over three items give 50 between.
        if (style.justify == Justify::SpaceBetween && items.size() > 1)
            between = std::max<qreal>(0, (inner - used) / (items.size() - 1));
        qreal x = topLeft.x() + style.padding.left();
        for (int i = 0; i < items.size(); ++i) {
            const qreal h = items[i].block->height(ws[i]);
            qreal y = topLeft.y() + style.padding.top();
            // Each item is placed vertically within the inner height by valign, measured at its
            // own width.
            if (style.valign == VAlign::Center)
                y += (innerH - h) / 2;
            else if (style.valign == VAlign::Bottom)
                y += innerH - h;
            items[i].block->paint(p, QPointF(x, y), ws[i]);
            x += ws[i] + between;
        }
    }

private:
    // Natural widths; fill items share what is left; when the others alone do not fit
    // they shrink in proportion (their texts wrap).
    QList<qreal> widths(qreal width) const
    {
        const qreal inner = contentWidthOf(style.padding, width);
        // Only Justify::Start reserves the spacing before sharing; other justifications reserve
        // none, as their gaps come from what the items leave.
        const qreal spacing = style.justify == Justify::Start ? style.spacing * std::max<qsizetype>(0, items.size() - 1) : 0;
        const qreal avail = std::max<qreal>(0, inner - spacing);
        QList<qreal> ws;
        qreal fixed = 0;
        int fills = 0;
        for (const RowItem &i : items) {
            // A non-fill item takes its natural width, capped at the available width; a fill item
            // takes nothing yet.
            const qreal w = i.fill ? 0 : std::min(i.block->naturalWidth(), avail);
            ws.append(w);
            fixed += w;
            fills += i.fill ? 1 : 0;
        }
        // E.g. avail 100 with non-fill items of 60 and 90: scale 2/3 gives 40 and 60, and the fill
        // items are then left with nothing.
        if (fixed > avail && fixed > 0) {
            const qreal scale = avail / fixed;
            for (qreal &w : ws)
                w *= scale;
            fixed = avail;
        }
        if (fills > 0) {
            // Fill items split the remainder equally, e.g. avail 300 and fixed 100 give two fills
            // 100 each.
            const qreal each = (avail - fixed) / fills;
            for (int i = 0; i < items.size(); ++i)
                if (items[i].fill)
                    ws[i] = std::max<qreal>(0, each);
        }
        return ws;
    }

    QList<RowItem> items;
    RowStyle style;
};

// ---------------------------------------------------------------- Table

class TableBlock : public Block
{
public:
    // Column naturals and leasts are computed once for the whole table, so every piece of a split
    // lays out its columns the same way. fixed means the widths are shared strictly in proportion
    // to naturals.
    TableBlock(std::optional<TableRow> header, QList<TableRow> rows, TableStyle style, QList<qreal> naturals,
               QList<qreal> leasts, bool fixed, bool showHeader)
        : header(std::move(header)), rows(std::move(rows)), style(style), naturals(std::move(naturals)),
          leasts(std::move(leasts)), fixed(fixed), showHeader(showHeader)
    {
    }

    // Each column's widest natural cell, or the factors given.
    static QList<qreal> naturalsFor(const std::optional<TableRow> &header, const QList<TableRow> &rows, const TableStyle &style,
                                    const QList<qreal> &factors)
    {
        // The column count is the longest of the header and the rows; shorter rows leave their
        // trailing columns empty.
        qsizetype n = header ? header->cells.size() : 0;
        for (const TableRow &r : rows)
            n = std::max(n, r.cells.size());
        QList<qreal> w(n, 0);
        // Factors replace the measured widths only when their count equals the column count.
        if (factors.size() == n) {
            w = factors;
        } else {
            const qreal pad = style.cellPadding.left() + style.cellPadding.right();
            // A cell's width includes its horizontal padding; a null cell leaves its column's
            // width as it is.
            auto widen = [&](const TableRow &r) {
                for (int i = 0; i < r.cells.size(); ++i)
                    if (r.cells[i])
                        w[i] = std::max(w[i], r.cells[i]->naturalWidth() + pad);
            };
            if (header)
                widen(*header);
            for (const TableRow &r : rows)
                widen(r);
        }
        return w;
    }

    // Each column's widest word, padding included.
    static QList<qreal> leastsFor(const std::optional<TableRow> &header, const QList<TableRow> &rows, const TableStyle &style,
                                  qsizetype columns)
    {
        QList<qreal> w(columns, 0);
        const qreal pad = style.cellPadding.left() + style.cellPadding.right();
        // Every column's least width includes the padding plus wordSlack.
        auto widen = [&](const TableRow &r) {
            for (int i = 0; i < r.cells.size() && i < columns; ++i)
                if (r.cells[i])
                    w[i] = std::max(w[i], r.cells[i]->leastWidth() + pad + wordSlack);
        };
        if (header)
            widen(*header);
        for (const TableRow &r : rows)
            widen(r);
        return w;
    }
    // A word laid on a line exactly its width may still wrap (the last glyph's bearing).
    static constexpr qreal wordSlack = 1;

    qreal naturalWidth() const override { return 0; } // tables take the whole width
    qreal height(qreal width) const override
    {
        // The header's height counts only for a piece that shows it.
        qreal h = showHeader && header ? rowHeight(*header, width) : 0;
        for (const TableRow &r : rows)
            h += rowHeight(r, width);
        return h;
    }
    bool breaksAtPageEnd() const override { return true; }

    Split split(qreal width, qreal room, bool force) const override
    {
        const qreal head = showHeader && header ? rowHeight(*header, width) : 0;
        qreal used = head;
        int k = 0;
        // Takes whole rows while they fit below the header, whose height is charged first.
        while (k < rows.size() && used + rowHeight(rows[k], width) <= room + eps)
            used += rowHeight(rows[k++], width);
        if (k == rows.size())
            return {std::make_shared<TableBlock>(*this), nullptr};
        // The tail repeats the header only when the style asks for it; the head keeps this piece's
        // own setting.
        const bool nextShowsHeader = style.repeatHeader && header.has_value();
        QList<TableRow> first = rows.mid(0, k);
        QList<TableRow> rest = rows.mid(k);
        // A row that does not fit even at the top of a page is cut between its lines.
        if (k == 0 && force) {
            // The header takes its share of the room first, so the row is cut in the space below
            // it.
            const auto parts = splitRow(rows[0], width, room - head);
            if (!parts)
                return {nullptr, std::make_shared<TableBlock>(*this)};
            first = {parts->first};
            rest[0] = parts->second;
        } else if (k == 0) {
            // Without force, a first row that does not fit sends the whole table on, so the next
            // page can try with its full room.
            return {nullptr, std::make_shared<TableBlock>(*this)};
        }
        // Both pieces get the same naturals and leasts, so their columns line up across pages.
        return {std::make_shared<TableBlock>(header, first, style, naturals, leasts, fixed, showHeader),
                std::make_shared<TableBlock>(header, rest, style, naturals, leasts, fixed, nextShowsHeader)};
    }

    void paint(QPainter &p, const QPointF &topLeft, qreal width) const override
    {
        const QList<qreal> cols = columnWidths(width);
        qreal y = topLeft.y();
        // edges starts at the table's top and gets the bottom of each painted row, giving every
        // horizontal grid line.
        QList<qreal> edges{y};
        auto paintRow = [&](const TableRow &r, const QColor &fill) {
            const qreal h = rowHeight(r, width);
            if (fill.isValid())
                p.fillRect(QRectF(topLeft.x(), y, width, h), fill);
            qreal x = topLeft.x();
            for (int i = 0; i < cols.size(); ++i) {
                // A missing or null cell leaves its column blank, but x still moves by the
                // column's width.
                if (i < r.cells.size() && r.cells[i]) {
                    const qreal cw = cellWidth(cols[i]);
                    const qreal ch = r.cells[i]->height(cw);
                    const qreal innerH = h - style.cellPadding.top() - style.cellPadding.bottom();
                    qreal cy = y + style.cellPadding.top();
                    if (style.cellAlign == VAlign::Center)
                        cy += (innerH - ch) / 2;
                    else if (style.cellAlign == VAlign::Bottom)
                        cy += innerH - ch;
                    r.cells[i]->paint(p, QPointF(x + style.cellPadding.left(), cy), cw);
                }
                x += cols[i];
            }
            y += h;
            edges.append(y);
        };
        if (showHeader && header)
            paintRow(*header, header->fill.isValid() ? header->fill : style.headerFill);
        for (const TableRow &r : rows)
            paintRow(r, r.fill);
        // Grid lines are drawn after all the fills, so no fill covers them; a line width of zero
        // or less draws none.
        if (style.lineWidth <= 0)
            return;
        p.save();
        QPen pen(style.lineColor, style.lineWidth);
        // Square caps extend each line by half its width, so the horizontal and vertical lines
        // meet at the corners without notches.
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        for (qreal e : edges)
            p.drawLine(QPointF(topLeft.x(), e), QPointF(topLeft.x() + width, e));
        qreal x = topLeft.x();
        // Vertical lines run from the first edge to the last: one at the left edge and one after
        // each column.
        p.drawLine(QPointF(x, edges.first()), QPointF(x, edges.last()));
        for (qreal c : cols) {
            x += c;
            p.drawLine(QPointF(x, edges.first()), QPointF(x, edges.last()));
        }
        p.restore();
    }

private:
    // One very wide cell must not squeeze the other columns to nothing: a column's share
    // counts at most the table's width, and a column whose share would break one of its
    // words keeps its widest word while the others share what is left.
    QList<qreal> columnWidths(qreal width) const
    {
        // Natural widths are first capped at the table width, except for fixed tables.
        QList<qreal> w = naturals;
        if (!fixed)
            for (qreal &x : w)
                x = std::min(x, width);
        // All zero, e.g. a table whose cells are all empty, becomes equal shares.
        if (std::accumulate(w.begin(), w.end(), qreal(0)) <= 0)
            w.fill(1);
        if (fixed)
            return shared(w, QList<int>(), width);
        const qreal leastSum = std::accumulate(leasts.begin(), leasts.end(), qreal(0));
        // When even the widest words cannot all fit, the columns are served narrowest first
        // instead.
        if (leastSum > width + eps)
            return narrowest(width);
        QList<qreal> out(w.size(), 0);
        QList<int> open(w.size());
        std::iota(open.begin(), open.end(), 0);
        qreal free = width;
        // The free width is shared in proportion to w among the open columns. The first column
        // whose share falls below its least width gets exactly that least width and leaves the
        // open set, and the shares are recomputed until none falls short. E.g. width 100, w 90 and
        // 10, leasts 20 and 20: the second takes 20 and the first gets the other 80.
        for (bool settled = false; !settled;) {
            settled = true;
            const qreal sum = std::accumulate(open.begin(), open.end(), qreal(0), [&](qreal a, int i) { return a + w[i]; });
            for (int k = 0; k < open.size(); ++k) {
                const int i = open[k];
                if (sum > 0 && w[i] / sum * free < leasts[i] - eps) {
                    out[i] = leasts[i];
                    free -= leasts[i];
                    open.removeAt(k);
                    settled = false;
                    break;
                }
            }
        }
        // Only the columns still open share what is left, in proportion to their natural widths.
        const QList<qreal> rest = shared(w, open, free);
        for (int i : open)
            out[i] = rest[i];
        return out;
    }
    // The columns given (all when none are), in proportion to w, filling width.
    static QList<qreal> shared(const QList<qreal> &w, const QList<int> &only, qreal width)
    {
        // An empty only means every column, which is how fixed tables call this.
        QList<qreal> out(w.size(), 0);
        qreal sum = 0;
        for (int i = 0; i < w.size(); ++i)
            if (only.isEmpty() || only.contains(i))
                sum += w[i];
        for (int i = 0; i < w.size(); ++i)
            if (only.isEmpty() || only.contains(i))
                out[i] = sum > 0 ? w[i] / sum * width : 0;
        return out;
    }
    // When the widest words alone do not fit: the narrow columns keep theirs and the
    // widest give way, so one long word breaks rather than every heading.
    QList<qreal> narrowest(qreal width) const
    {
        // Columns are served from the smallest least width up.
        QList<int> order(leasts.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int a, int b) { return leasts[a] < leasts[b]; });
        QList<qreal> out(leasts.size(), 0);
        qreal free = width;
        for (int k = 0; k < order.size(); ++k) {
            const int i = order[k];
            // Each column gets its least width or an equal share of what is left, whichever is
            // smaller, e.g. width 90 and leasts 10, 20, 100 give 10, 20 and min(100, 60) = 60.
            out[i] = std::min(leasts[i], free / qreal(order.size() - k));
            free -= out[i];
        }
        // Whatever is left (rounding) goes to the widest.
        if (!order.isEmpty())
            out[order.last()] += std::max<qreal>(0, free);
        return out;
    }
    qreal cellWidth(qreal column) const { return contentWidthOf(style.cellPadding, column); }
    qreal rowHeight(const TableRow &r, qreal width) const
    {
        // Column widths are computed again on each call; the row's height is its tallest cell at
        // its column's inner width, plus the vertical padding.
        const QList<qreal> cols = columnWidths(width);
        qreal h = 0;
        for (int i = 0; i < r.cells.size() && i < cols.size(); ++i)
            if (r.cells[i])
                h = std::max(h, r.cells[i]->height(cellWidth(cols[i])));
        return h + style.cellPadding.top() + style.cellPadding.bottom();
    }
    std::optional<std::pair<TableRow, TableRow>> splitRow(const TableRow &r, qreal width, qreal room) const
    {
        const QList<qreal> cols = columnWidths(width);
        // The room the cells have below the top and bottom cell padding.
        const qreal inner = room - style.cellPadding.top() - style.cellPadding.bottom();
        // Both parts keep the row's fill, so its background continues on the next page.
        TableRow a{{}, r.fill}, b{{}, r.fill};
        bool any = false;
        for (int i = 0; i < r.cells.size() && i < cols.size(); ++i) {
            const BlockPtr &c = r.cells[i];
            if (!c) {
                a.cells.append(nullptr);
                b.cells.append(nullptr);
                continue;
            }
            // A cell that fits stays whole in the first part and leaves a null in the second; only
            // taller cells are forced to split.
            const Split s = c->height(cellWidth(cols[i])) <= inner + eps ? Split{c, nullptr}
                                                                         : c->split(cellWidth(cols[i]), inner, true);
            any = any || s.head;
            a.cells.append(s.head);
            b.cells.append(s.tail);
        }
        // Fails when no cell put anything in the first part; the caller then moves the whole
        // table.
        if (!any)
            return std::nullopt;
        return std::make_pair(a, b);
    }

    std::optional<TableRow> header;
    QList<TableRow> rows;
    TableStyle style;
    QList<qreal> naturals;
    QList<qreal> leasts;
    bool fixed;
    bool showHeader;
};

} // namespace

// ---------------------------------------------------------------- public

QFont font(const QString &family, qreal points, bool bold, bool italic)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    // Hinting is turned off so glyph widths do not snap to one device's pixel grid, keeping the 72
    // dpi measurements valid on the device painted on.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

// The default for blocks that do not divide, such as rules and rows: neither a head nor a tail,
// which callers read as no cut here.
Split Block::split(qreal, qreal, bool) const
{
    return {nullptr, nullptr};
}

BlockPtr text(QList<Run> runs, Align align)
{
    // Each call makes its own paragraph; only the slices made by splitting it share that
    // paragraph.
    return std::make_shared<TextBlock>(std::make_shared<Paragraph>(std::move(runs), align));
}
BlockPtr text(const QString &t, const Style &style, Align align) { return text(QList<Run>{{t, style}}, align); }
BlockPtr gap(qreal height) { return std::make_shared<GapBlock>(height); }
BlockPtr rule(qreal thickness, const QColor &color, qreal stripHeight)
{
    return std::make_shared<RuleBlock>(thickness, color, stripHeight);
}
BlockPtr box(QList<BlockPtr> children, BoxStyle style) { return std::make_shared<BoxBlock>(std::move(children), style); }
BlockPtr column(QList<BlockPtr> children) { return std::make_shared<ColumnBlock>(std::move(children)); }
BlockPtr row(QList<RowItem> items, RowStyle style) { return std::make_shared<RowBlock>(std::move(items), style); }
BlockPtr table(std::optional<TableRow> header, QList<TableRow> rows, TableStyle style, QList<qreal> factors)
{
    // Any factors at all mark the table fixed.
    const bool fixed = !factors.isEmpty();
    QList<qreal> naturals = TableBlock::naturalsFor(header, rows, style, factors);
    // Naturals and leasts are measured here once over every row, before any split, and leasts
    // takes the column count from naturals.
    QList<qreal> leasts = TableBlock::leastsFor(header, rows, style, naturals.size());
    return std::make_shared<TableBlock>(std::move(header), std::move(rows), style, std::move(naturals), std::move(leasts), fixed,
                                        true);
}

QSizeF contentSize(const Document &doc)
{
    // The page size in points less the document's margins.
    const QSizeF page = doc.pageSize.size(QPageSize::Point);
    return {page.width() - doc.margins.left() - doc.margins.right(), page.height() - doc.margins.top() - doc.margins.bottom()};
}

namespace {

// Whether the block (or at least its first line) would be placed in the room; a block
// taller than a page is cut wherever it starts.
bool startsIn(const BlockPtr &b, qreal width, qreal room, qreal pageHeight)
{
    // Mirrors the cut rule of paginate without force: a block taller than the room starts here
    // only when it may be cut and its first piece fits.
    const qreal h = b->height(width);
    if (h <= room + eps)
        return true;
    // Only whether a head exists matters here; the split result is thrown away.
    return (b->breaksAtPageEnd() || h > pageHeight + eps) && b->split(width, room, false).head;
}

} // namespace

Layout paginate(const Document &doc)
{
    const QSizeF content = contentSize(doc);
    const qreal W = content.width();
    const qreal H = content.height();
    Layout out;
    // A first page exists even for a document with no blocks.
    out.pages.append(Page{});
    qreal y = 0;
    auto newPage = [&] {
        out.pages.append(Page{});
        y = 0;
    };
    for (int i = 0; i < doc.blocks.size(); ++i) {
        BlockPtr cur = doc.blocks[i];
        // keepWithNext: when this block fits here but the next one could not start in what would
        // be left, the block moves to a new page so the two stay together. Nothing moves at the
        // top of a page or for the last block.
        if (cur->keepWithNext && y > 0 && i + 1 < doc.blocks.size()) {
            const qreal h = cur->height(W);
            // H - y - h is the room that would remain below this block.
            if (h <= H - y + eps && !startsIn(doc.blocks[i + 1], W, H - y - h, H))
                newPage();
        }
        while (cur) {
            const qreal h = cur->height(W);
            const qreal room = H - y;
            if (h <= room + eps) {
                out.pages.last().append({cur, y});
                y += h;
                break;
            }
            // Cut here when it may break at a page end, or when it would not fit on a
            // page of its own anyway.
            Split s;
            // Blocks that may break at a page end, and blocks taller than a whole page, are first
            // offered the remaining room without force.
            if (cur->breaksAtPageEnd() || h > H + eps)
                s = cur->split(W, room, false);
            // At the top of a page a forced split is tried, e.g. a table row cut between its
            // lines.
            if (!s.head && y == 0)
                s = cur->split(W, room, true);
            // The head is placed here, and the tail is carried to a fresh page and tried again.
            if (s.head) {
                out.pages.last().append({s.head, y});
                cur = s.tail;
                newPage();
                continue;
            }
            // Nothing fits even on an empty page, so the layout stops with an error and the pages
            // laid out so far.
            if (y == 0) {
                out.error = QStringLiteral("A part of the document is taller than a page and cannot be divided.");
                return out;
            }
            // Otherwise the whole block moves to a new page and is tried again at its top.
            newPage();
        }
    }
    // A page holding only cut-off space is no page.
    while (out.pages.size() > 1 && onlyGaps([&] {
               QList<BlockPtr> b;
               for (const Placed &pl : out.pages.last())
                   b.append(pl.block);
               return b;
           }()))
        out.pages.removeLast();
    return out;
}

void paint(const Document &doc, const Layout &layout, QPainter &painter, QPagedPaintDevice &device)
{
    const qreal W = contentSize(doc).width();
    // The pages keep their own size; on smaller paper they are scaled down so that
    // nothing is cut off, never up.
    const QSizeF page = doc.pageSize.size(QPageSize::Point);
    const QSizeF paper = device.pageLayout().fullRectPoints().size();
    // E.g. an A4 page, 595 points wide, on paper 500 points wide scales by about 0.84; larger
    // paper keeps 1.
    const qreal fit = std::min<qreal>({1.0, paper.width() / page.width(), paper.height() / page.height()});
    // Device units per point, e.g. 300 dpi gives 300 / 72, about 4.17.
    const qreal scaleX = device.logicalDpiX() / 72.0;
    const qreal scaleY = device.logicalDpiY() / 72.0;
    // Placed from the paper's corner, whatever margins the device keeps.
    const QPointF paintOrigin = device.pageLayout().paintRectPoints().topLeft();
    for (int i = 0; i < layout.pages.size(); ++i) {
        // A new page is started between pages, never before the first one.
        if (i > 0)
            device.newPage();
        painter.save();
        // For a point these apply last to first: the margin offset, the fit scale, the shift to
        // the paper's corner, then points to device units.
        painter.scale(scaleX, scaleY);
        painter.translate(-paintOrigin);
        painter.scale(fit, fit);
        painter.translate(doc.margins.left(), doc.margins.top());
        for (const Placed &pl : layout.pages[i])
            pl.block->paint(painter, QPointF(0, pl.y), W);
        painter.restore();
    }
}

std::optional<QByteArray> toPdf(const Document &doc, QString *error)
{
    // Pagination runs first, so a document that cannot be divided returns its error before any PDF
    // is started.
    const Layout layout = paginate(doc);
    if (!layout.ok()) {
        if (error)
            *error = layout.error;
        return std::nullopt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // At 72 dpi one device unit is one point, so the scale factors in paint() come out as 1.
        writer.setResolution(72);
        writer.setCreator(QString());
        // Zero margins make the paint rect the whole page, so the document's own margins are the
        // only ones applied.
        writer.setPageLayout(QPageLayout(doc.pageSize, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = QStringLiteral("The PDF writer could not start.");
            return std::nullopt;
        }
        paint(doc, layout, painter, writer);
        if (!painter.end()) {
            if (error)
                *error = QStringLiteral("The PDF writer could not finish the document.");
            return std::nullopt;
        }
    }
    // The buffer has written into bytes, so the finished PDF is returned from there.
    return bytes;
}

} // namespace PageFlow
