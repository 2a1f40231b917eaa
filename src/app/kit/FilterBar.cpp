/*
 * A card with an optional heading row above a box of filter controls laid out by LineLayout, a
 * wrapping layout private to this file. Each add method creates its control as a child of the box,
 * may pair it with a label, fixes its height and appends it with a minimum width and a stretch
 * factor; addBreak forces the next control onto a new line. The layout packs controls left to
 * right, wraps when the next one would overflow and shares each line's free width among its
 * stretching items. Apply and Reset forward their clicks as the bar's own signals.
 */
#include "kit/FilterBar.h"

#include "kit/Controls.h"
#include "kit/DateTimeFields.h"
#include "kit/SearchField.h"
#include "kit/Text.h"
#include "theme/AppTheme.h"
#include "toolkit/Icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QVBoxLayout>
#include <QWidgetItem>

namespace Kit {

namespace {

// Items on lines that wrap, each at least its least width; what a line leaves free goes to
// its stretching items by their factors (to none: the line stands at the start). Items
// lower than their line are centred in it.
class LineLayout : public QLayout
{
public:
    // minWidth is a floor on the item's width; a stretch above zero makes the item grow with its
    // line and measures it from its minimum size rather than its hint.
    struct Entry
    {
        QLayoutItem *item = nullptr; // null: a line break
        int minWidth = 0;
        int stretch = 0;
    };

    explicit LineLayout(QWidget *parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    // The layout owns the items in its entries and deletes them; break entries hold null, which
    // delete ignores.
    ~LineLayout() override
    {
        for (const Entry &e : std::as_const(entries))
            delete e.item;
    }

    void add(QWidget *w, int minWidth, int stretch)
    {
        // addChildWidget reparents the widget to the layout's widget, wherever it was created.
        addChildWidget(w);
        entries.append(Entry{new QWidgetItem(w), minWidth, stretch});
        invalidate();
    }
    void addBreak()
    {
        entries.append(Entry{});
        invalidate();
    }

    // Items that Qt adds directly get no floor and no stretch.
    void addItem(QLayoutItem *item) override { entries.append(Entry{item, 0, 0}); }
    // Breaks are not items: count, itemAt and takeAt number only real items, and entryOf maps them
    // to positions in entries; with [A, break, B], index 1 is B at entry 2.
    int count() const override
    {
        int n = 0;
        for (const Entry &e : entries)
            n += e.item ? 1 : 0;
        return n;
    }
    QLayoutItem *itemAt(int index) const override
    {
        const int i = entryOf(index);
        return i < 0 ? nullptr : entries.at(i).item;
    }
    QLayoutItem *takeAt(int index) override
    {
        const int i = entryOf(index);
        if (i < 0)
            return nullptr;
        QLayoutItem *item = entries.takeAt(i).item;
        invalidate();
        return item;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    // Height depends on width because items wrap; heightForWidth runs the same arrangement as
    // setGeometry but places nothing.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override
    {
        // The least width is that of the widest visible item, so each can still have a line of its
        // own; the height is what that width needs.
        int w = 0;
        for (const Entry &e : entries)
            if (e.item && !e.item->isEmpty())
                w = qMax(w, base(e));
        return QSize(w, heightForWidth(w));
    }
    QSize sizeHint() const override
    {
        // The preferred width keeps every visible item on one line with the spacing between them;
        // items of 200, 160 and 100 with spacing 12 give 484.
        int w = 0;
        int n = 0;
        for (const Entry &e : entries) {
            if (e.item && !e.item->isEmpty()) {
                w += base(e);
                ++n;
            }
        }
        w += qMax(0, n - 1) * spacing();
        return QSize(w, heightForWidth(w));
    }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    int entryOf(int index) const
    {
        for (int i = 0, n = 0; i < entries.size(); ++i) {
            if (!entries.at(i).item)
                continue;
            if (n++ == index)
                return i;
        }
        return -1;
    }
    static int base(const Entry &e)
    {
        // Stretching items are measured from minimumSize and fixed ones from sizeHint, and neither
        // goes below the entry's minWidth.
        const QSize hint = e.stretch > 0 ? e.item->minimumSize() : e.item->sizeHint();
        return qMax(e.minWidth, hint.width());
    }
    static int heightAt(const Entry &e, int width)
    {
        // Items with height-for-width are asked at the width they will get; the others keep their
        // hinted height.
        return e.item->hasHeightForWidth() ? e.item->heightForWidth(width) : e.item->sizeHint().height();
    }

    // Walks the entries once, gathering items into the current line and flushing it when the next
    // item would overflow, at a break and at the end; returns the total height. With apply false
    // it only measures.
    int arrange(const QRect &rect, bool apply) const
    {
        const int gapX = spacing();
        const int gapY = spacing();
        const int width = qMax(0, rect.width());
        int y = rect.y();
        bool anyLine = false;
        QList<const Entry *> lineItems;
        int used = 0;
        auto flush = [&] {
            if (lineItems.isEmpty())
                return;
            int stretchSum = 0;
            for (const Entry *e : std::as_const(lineItems))
                stretchSum += e->stretch;
            const int free = qMax(0, width - used);
            QList<int> widths;
            int given = 0;
            for (const Entry *e : std::as_const(lineItems)) {
                // No item gets more than the line width, so one wider than the line is squeezed to
                // fit rather than spilling over.
                int w = qMin(width, base(*e));
                if (stretchSum > 0 && e->stretch > 0) {
                    // Integer shares round down: 100 px free over stretches 1, 1 and 1 gives 33
                    // each, 99 in all, and the loop below hands the remaining pixel to the last
                    // stretching item so the line fills exactly.
                    const int share = free * e->stretch / stretchSum;
                    w += share;
                    given += share;
                }
                widths << w;
            }
            // Rounding leaves a pixel or two: the last stretching item takes them.
            if (stretchSum > 0) {
                for (int i = int(lineItems.size()) - 1; i >= 0; --i) {
                    if (lineItems.at(i)->stretch > 0) {
                        widths[i] += free - given;
                        break;
                    }
                }
            }
            int lineHeight = 0;
            for (int i = 0; i < lineItems.size(); ++i)
                lineHeight = qMax(lineHeight, heightAt(*lineItems.at(i), widths.at(i)));
            // The vertical gap goes only between lines, never above the first.
            if (anyLine)
                y += gapY;
            if (apply) {
                int x = rect.x();
                for (int i = 0; i < lineItems.size(); ++i) {
                    // Each item is at most the line's height and centred in it; a 32 px item in a
                    // 40 px line sits 4 px down.
                    const int h = qMin(lineHeight, heightAt(*lineItems.at(i), widths.at(i)));
                    lineItems.at(i)->item->setGeometry(QRect(x, y + (lineHeight - h) / 2, widths.at(i), h));
                    x += widths.at(i) + gapX;
                }
            }
            y += lineHeight;
            anyLine = true;
            lineItems.clear();
            used = 0;
        };
        for (const Entry &e : entries) {
            if (!e.item) {
                flush();
                continue;
            }
            // Hidden items take neither room nor a gap.
            if (e.item->isEmpty())
                continue;
            const int w = qMin(width, base(e));
            // The first item on a line is always taken, even when too wide, so a line is never
            // left empty; a later item that would push past the width starts a new line.
            const int need = lineItems.isEmpty() ? w : used + gapX + w;
            if (!lineItems.isEmpty() && need > width)
                flush();
            used = lineItems.isEmpty() ? w : used + gapX + w;
            lineItems << &e;
        }
        flush();
        return y - rect.y();
    }

    QList<Entry> entries;
};

} // namespace

FilterBar::FilterBar(QWidget *parent) : Card(parent, 20)
{
    setObjectName(QStringLiteral("filterBar"));
    setSpacing(14);
    head = new QWidget(this);
    head->setObjectName(QStringLiteral("filterHeading"));
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    title = new Text(QString(), AppTheme::mediumHeading, head);
    title->setObjectName(QStringLiteral("filterTitle"));
    title->setWrapsOnlyWhenNarrow();
    titles->addWidget(title);
    line = new Text(QString(), AppTheme::smallBody, Tone::Muted, head);
    line->setObjectName(QStringLiteral("filterLine"));
    line->setWordWrap(true);
    titles->addWidget(line);
    headRow->addLayout(titles, 1);
    // The heading stays hidden until setHeading gives it some text.
    head->hide();
    column()->addWidget(head);

    box = new QWidget(this);
    box->setObjectName(QStringLiteral("filterControls"));
    // The box owns the layout; lines keeps it as a plain layout pointer, and the add methods cast
    // it back to LineLayout.
    auto *layout = new LineLayout(box);
    layout->setSpacing(12);
    lines = layout;
    column()->addWidget(box);
}

void FilterBar::setHeading(const QString &t, const QString &l)
{
    title->setText(t);
    title->setVisible(!t.isEmpty());
    line->setText(l);
    line->setVisible(!l.isEmpty());
    head->setVisible(!t.isEmpty() || !l.isEmpty());
}

void FilterBar::setHeadingIcon(const QString &name, const QColor &color, int size)
{
    // The first call creates the glyph at the front of the heading row, aligned to the top; later
    // calls change only its name and colour, so the size given then has no effect.
    if (!icon) {
        icon = new Glyph(name, color, size, head);
        icon->setObjectName(QStringLiteral("filterIcon"));
        static_cast<QHBoxLayout *>(head->layout())->insertWidget(0, icon, 0, Qt::AlignTop);
    } else {
        icon->setGlyph(name, color);
    }
}

QWidget *FilterBar::labelled(QWidget *control, const QString &label)
{
    // With no label the control itself goes on the line; otherwise a row holding the label and the
    // control, which takes the spare width, is built, and the layout measures that row.
    if (label.isEmpty()) {
        control->setParent(box);
        return control;
    }
    auto *pair = new QWidget(box);
    auto *row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new Text(label, AppTheme::labelStrong, pair));
    control->setParent(pair);
    row->addWidget(control, 1);
    return pair;
}

void FilterBar::addControl(QWidget *control, int minWidth, int stretch, const QString &label)
{
    // Each control added here gets the same fixed height, so the boxes on a line match.
    control->setFixedHeight(controlHeight);
    QWidget *item = labelled(control, label);
    static_cast<LineLayout *>(lines)->add(item, minWidth, stretch);
    // Qt does not show widgets added to a parent that is already visible, so each one is shown
    // explicitly.
    item->show();
}

void FilterBar::addBreak() { static_cast<LineLayout *>(lines)->addBreak(); }

QComboBox *FilterBar::addChoice(const QStringList &items, int minWidth, int stretch, const QString &icon)
{
    auto *combo = new QComboBox(box);
    combo->setProperty("dense", true);
    combo->addItems(items);
    // The same icon goes on every item present now; items added to the combo later get none.
    if (!icon.isEmpty()) {
        const QIcon glyph = Icons::icon(icon, AppTheme::color(AppTheme::textMuted), 16);
        combo->setIconSize(QSize(16, 16));
        for (int i = 0; i < combo->count(); ++i)
            combo->setItemIcon(i, glyph);
    }
    combo->setMinimumWidth(minWidth);
    addControl(combo, minWidth, stretch);
    return combo;
}

DateField *FilterBar::addDate(OverlayHost *overlays, QDate date, const QString &label, int minWidth, int stretch)
{
    auto *field = new DateField(overlays, date, box);
    field->setMinimumWidth(minWidth);
    // With a label, the layout's floor is 0 and the pair's own measured size (label plus the
    // field's minimum width) decides; without one, minWidth also floors the entry.
    addControl(field, label.isEmpty() ? minWidth : 0, stretch, label);
    return field;
}

DateRangeField *FilterBar::addDateRange(OverlayHost *overlays, DateRange range, int minWidth, int stretch)
{
    auto *field = new DateRangeField(overlays, range, box);
    field->setMinimumWidth(minWidth);
    addControl(field, minWidth, stretch);
    return field;
}

SearchField *FilterBar::addSearch(const QString &hint, int minWidth, int stretch)
{
    auto *field = new SearchField(hint, box);
    field->setMinimumWidth(minWidth);
    addControl(field, minWidth, stretch);
    return field;
}

Chips *FilterBar::addChips(const QStringList &options, int stretch)
{
    auto *chips = new Chips(options, box);
    // Chips keep their own height; the line centres them beside the boxes.
    static_cast<LineLayout *>(lines)->add(chips, 0, stretch);
    chips->show();
    return chips;
}

Button *FilterBar::addApply(const QString &label, const QString &iconName, Button::ButtonTone tone)
{
    apply = new Button(label, Button::Variant::Filled, tone, box);
    apply->setObjectName(QStringLiteral("filterApply"));
    if (!iconName.isEmpty())
        apply->setIconName(iconName);
    addControl(apply);
    // Clicks are forwarded as the bar's applyRequested signal.
    connect(apply, &QPushButton::clicked, this, &FilterBar::applyRequested);
    return apply;
}

Button *FilterBar::addReset(const QString &label)
{
    reset = new Button(label, Button::Variant::Outlined, Button::ButtonTone::Neutral, box);
    reset->setObjectName(QStringLiteral("filterReset"));
    addControl(reset);
    // Clicks are forwarded as the bar's resetRequested signal.
    connect(reset, &QPushButton::clicked, this, &FilterBar::resetRequested);
    return reset;
}

} // namespace Kit
