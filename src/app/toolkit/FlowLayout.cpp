/*
 * Lays items out left to right as a QLayout, starting a new row when the width runs out. arrange
 * is the one place where rows are computed: setGeometry calls it to place the items, and
 * heightForWidth calls it only to measure. Every setter and every change of items invalidates the
 * layout so that Qt asks for sizes again. The layout owns its items and deletes them when it is
 * destroyed.
 */
#include "FlowLayout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent, int hSpacing, int vSpacing)
    : QLayout(parent), hSpace(hSpacing), vSpace(vSpacing)
{
    // Margins start at 0 rather than at the style's default.
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt removes the item from the list, so index 0 holds the next item until none remain.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::setHorizontalSpacing(int px)
{
    hSpace = px;
    invalidate();
}

void FlowLayout::setVerticalSpacing(int px)
{
    vSpace = px;
    invalidate();
}

void FlowLayout::setRowAlignment(RowAlignment a)
{
    rowAlign = a;
    invalidate();
}

void FlowLayout::setCenterItemsVertically(bool on)
{
    centerVertically = on;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem *item)
{
    items.append(item);
    invalidate();
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < items.size() ? items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items.size())
        return nullptr;
    QLayoutItem *item = items.takeAt(index);
    invalidate();
    return item;
}

int FlowLayout::heightForWidth(int width) const
{
    // A rect of zero height with apply false only measures the wrapped height at this width.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as the widest item: everything else can wrap.
    QSize size;
    // Hidden items (isEmpty) are skipped here, in sizeHint and in arrange.
    for (QLayoutItem *item : items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One row of everything.
    int width = 0;
    int height = 0;
    int visible = 0;
    for (QLayoutItem *item : items) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        width += s.width();
        height = qMax(height, s.height());
        ++visible;
    }
    // Gaps sit only between visible items; for example, three items of 50 px with hSpace 8 give
    // 166.
    width += qMax(0, visible - 1) * hSpace;
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    // Clamped at 0, so margins wider than the rect never produce a negative limit.
    const int maxWidth = qMax(0, area.width());

    struct Row
    {
        QList<QLayoutItem *> items;
        int width = 0;
        int height = 0;
    };
    QList<Row> rows;
    Row row;
    for (QLayoutItem *item : items) {
        if (item->isEmpty())
            continue;
        // An item wider than the area is shrunk to it, so a single item never overflows its row.
        const QSize s = item->sizeHint().boundedTo(QSize(maxWidth, QWIDGETSIZE_MAX));
        const int needed = row.items.isEmpty() ? s.width() : row.width + hSpace + s.width();
        // A row always takes its first item; for example, at width 100 with hSpace 8, items of 60
        // and 40 need 60 + 8 + 40 = 108 > 100, so the 40 starts row two.
        if (!row.items.isEmpty() && needed > maxWidth) {
            rows.append(row);
            row = Row();
        }
        row.width = row.items.isEmpty() ? s.width() : row.width + hSpace + s.width();
        row.height = qMax(row.height, s.height());
        row.items.append(item);
    }
    if (!row.items.isEmpty())
        rows.append(row);

    int y = area.y();
    for (int r = 0; r < rows.size(); ++r) {
        const Row &current = rows.at(r);
        if (apply) {
            const int free = qMax(0, maxWidth - current.width);
            int x = area.x();
            int gap = hSpace;
            switch (rowAlign) {
            case RowAlignment::Start:
                break;
            case RowAlignment::Center:
                x += free / 2;
                break;
            case RowAlignment::End:
                x += free;
                break;
            case RowAlignment::SpaceBetween:
                // The free width is spread over the gaps, and what the integer division leaves
                // over stays at the right end; a row with one item keeps it at the start.
                if (current.items.size() > 1)
                    gap += free / int(current.items.size() - 1);
                break;
            }
            for (QLayoutItem *item : current.items) {
                const QSize s = item->sizeHint().boundedTo(QSize(maxWidth, QWIDGETSIZE_MAX));
                // Without vertical centring, items align to the row's top; with it, a 20-px item
                // in a 30-px row moves down 5.
                const int top = centerVertically ? y + (current.height - s.height()) / 2 : y;
                item->setGeometry(QRect(QPoint(x, top), s));
                x += s.width() + gap;
            }
        }
        y += current.height;
        if (r + 1 < rows.size())
            y += vSpace;
    }
    // The result runs from rect's top to the last row's bottom plus the bottom margin; with no
    // visible items it is just the two margins.
    return y - rect.y() + m.bottom();
}
