#pragma once
// A small page-flow layout engine on QPainter: a document is a list of blocks laid top
// to bottom into pages of a fixed size, then painted onto any paged device (QPdfWriter,
// QPrinter). All lengths are points (1/72 inch); layout does not depend on the device,
// so the PDF and the printout break their pages at the same places.
//
// Blocks: Text (runs of styles, wrapping), Gap, Rule, Box (fill, border, corner radius,
// padding, a column of children), Column, Row (items side by side), Table (cells are
// blocks; column widths by content or by factors; a header row that can repeat on every
// page it continues on). Texts and tables split at the end of a page (between lines,
// between rows); a box, a column or a row moves whole to the next page unless it is
// taller than a page, in which case a box or a column is split between its children's
// lines (its border and fill drawn on each part) and a table row between its cells' lines.
// Knows no screen and no record: the documents are built elsewhere.

#include <QColor>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QPageSize>
#include <QString>

#include <memory>
#include <optional>

class QPainter;
class QPagedPaintDevice;

namespace PageFlow {

// A font in points and a colour. Make fonts with font() so their metrics do not depend
// on the device (no hinting, design metrics).
struct Style
{
    QFont font;
    QColor color = Qt::black;
};
QFont font(const QString &family, qreal points, bool bold = false, bool italic = false);

// One piece of text in one style; a paragraph is a list of runs.
struct Run
{
    QString text;
    Style style;
};

enum class Align { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

class Block;
using BlockPtr = std::shared_ptr<const Block>;

// The part of a block that fits in the room given, and what is left for the next page.
// A null head means nothing fits; a null tail means everything fitted.
struct Split
{
    BlockPtr head;
    BlockPtr tail;
};

class Block
{
public:
    virtual ~Block() = default;
    // The width it takes when nothing wraps (content-sized columns and rows use it).
    virtual qreal naturalWidth() const = 0;
    // The width below which it would have to break inside a word (its widest word).
    virtual qreal leastWidth() const { return 0; }
    virtual qreal height(qreal width) const = 0;
    virtual void paint(QPainter &painter, const QPointF &topLeft, qreal width) const = 0;
    // Whether it may be cut at the end of a page; otherwise it moves whole to the next
    // page, and is split only when it is taller than a page.
    virtual bool breaksAtPageEnd() const { return false; }
    // The base splits nothing. With force (the block stands at the top of a page and
    // still does not fit) a block may also cut what it otherwise keeps whole.
    virtual Split split(qreal width, qreal room, bool force = false) const;
    // Keep on one page with the first line of the next block (section titles).
    bool keepWithNext = false;
};

// ---- makers ----
// A paragraph; "\n" in a run breaks the line.
BlockPtr text(QList<Run> runs, Align align = Align::Left);
BlockPtr text(const QString &text, const Style &style, Align align = Align::Left);
// Empty vertical space; at the end of a page it is cut off.
BlockPtr gap(qreal height);
// A horizontal line across the width, centred in a strip of the given height (at least
// the thickness).
BlockPtr rule(qreal thickness, const QColor &color, qreal stripHeight = 0);

struct BoxStyle
{
    QColor fill;                 // invalid: none
    QColor border;               // invalid: none
    qreal borderWidth = 0;
    qreal radius = 0;
    QMarginsF padding;
    bool borderBottomOnly = false; // a rule under the content instead of a frame
    // Width: the whole width given (default), a fixed width, or as wide as the content.
    qreal fixedWidth = 0;
    bool fitContent = false;
    Align align = Align::Left; // where a narrower box stands in the width given
};
BlockPtr box(QList<BlockPtr> children, BoxStyle style);
// Children one under the other, each given the column's width.
BlockPtr column(QList<BlockPtr> children);

struct RowItem
{
    BlockPtr block;
    bool fill = false; // takes the width the others leave
};
enum class Justify { Start, SpaceBetween };
struct RowStyle
{
    Justify justify = Justify::Start;
    VAlign valign = VAlign::Top;
    qreal spacing = 0;  // between items (Start)
    QColor fill;        // invalid: none
    QMarginsF padding;
};
// Items side by side at their natural widths (shrunk in proportion when they do not fit).
BlockPtr row(QList<RowItem> items, RowStyle style = {});

struct TableStyle
{
    qreal lineWidth = 0;      // 0: no lines
    QColor lineColor = Qt::black;
    QMarginsF cellPadding;
    VAlign cellAlign = VAlign::Top;
    QColor headerFill;
    bool repeatHeader = true; // the header row on every page the table continues on
};
struct TableRow
{
    QList<BlockPtr> cells;
    QColor fill;
};
// Column widths: with no factors, in proportion to each column's widest natural cell
// (padding included, held to the table's width), scaled to fill the width, but no column
// narrower than its widest word while the others can give way (a long text in one cell
// wraps there instead of breaking the words of its neighbours); else in proportion to the
// factors.
BlockPtr table(std::optional<TableRow> header, QList<TableRow> rows, TableStyle style, QList<qreal> factors = {});

// ---- documents ----
struct Document
{
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QMarginsF margins{24, 24, 24, 24};
    QList<BlockPtr> blocks;
};

struct Placed
{
    BlockPtr block;
    qreal y = 0; // from the top of the content area
};
using Page = QList<Placed>;

struct Layout
{
    QList<Page> pages;
    QString error; // set when a block could not be placed; pages then hold what was placed
    bool ok() const { return error.isEmpty(); }
};

// The content area in points.
QSizeF contentSize(const Document &doc);
Layout paginate(const Document &doc);
// Paints the pages onto the painter's device, one device page each, at the document's
// own page size whatever paper the device has (scaled down to fit smaller paper).
void paint(const Document &doc, const Layout &layout, QPainter &painter, QPagedPaintDevice &device);
// The PDF of the document; nullopt with the reason in *error when it cannot be made.
std::optional<QByteArray> toPdf(const Document &doc, QString *error = nullptr);

} // namespace PageFlow
