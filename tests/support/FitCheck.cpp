/*
 * Finds visible text that a window shows cut, clipped or wrapped. For each case it works out how
 * much more width the text needs and how much free width the rows around it could give. collect
 * walks every visible descendant of a root: RowList tables go to checkTable, and other widgets go
 * to needOf, which asks each widget kind what its text needs. roomFor then sums the width no item
 * takes in each layout from the widget up to a capped box. cutsWithRoom keeps only what that room
 * could fix, plus hard clips; cuts keeps everything; describe turns the results into lines.
 */
#include "FitCheck.h"

#include "kit/Button.h"
#include "kit/RowList.h"
#include "kit/Text.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStackedLayout>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTextDocument>
#include <QTextLayout>

namespace FitCheck {

namespace {

// ---- the room a row could give ----

// The layouts from top down to the innermost one that holds child.
bool pathTo(QLayout *layout, QObject *child, QList<QLayout *> &path)
{
    // The path is built depth first: a layout is pushed on entry and popped again when child is
    // not under it. On true the path runs from the outer layout down to the one holding child
    // directly; on false it ends as it began.
    path.append(layout);
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == child)
            return true;
        if (QLayout *inner = item->layout(); inner && pathTo(inner, child, path))
            return true;
    }
    path.removeLast();
    return false;
}

int spacingOf(QLayout *layout)
{
    // A grid's horizontal spacing is what separates items on one row; a negative answer counts as
    // 0.
    if (auto *grid = qobject_cast<QGridLayout *>(layout))
        return qMax(0, grid->horizontalSpacing());
    return qMax(0, layout->spacing());
}

// The width of layout's line around the item at itemRect that no item takes (stretches,
// alignment slack and empty ends count as free).
int freeBeside(QLayout *layout, const QRect &itemRect)
{
    // Only items that overlap itemRect vertically count, so in a grid only the same line is
    // summed. Example: area 400 with items of 150 and 100 and spacing 6 leaves 400 − 250 − 6 =
    // 144.
    const QRect area = layout->contentsRect();
    int used = 0;
    int items = 0;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->spacerItem() || item->isEmpty())
            continue;
        QRect r = item->geometry();
        // Hidden widgets take no width, and a widget's own geometry stands in for its item's.
        if (QWidget *w = item->widget()) {
            if (w->isHidden())
                continue;
            r = w->geometry();
        }
        if (r.bottom() < itemRect.top() || r.top() > itemRect.bottom())
            continue; // another line
        used += r.width();
        ++items;
    }
    return qMax(0, area.width() - used - spacingOf(layout) * qMax(0, items - 1));
}

// A box whose width its layout may not raise: a capped column, a fixed card.
bool capped(QWidget *w)
{
    // A box already at its maximum width, or a Fixed or Maximum box at or past its hint, cannot be
    // widened by its layout.
    if (w->maximumWidth() < QWIDGETSIZE_MAX && w->width() >= w->maximumWidth())
        return true;
    const auto policy = w->sizePolicy().horizontalPolicy();
    return (policy == QSizePolicy::Fixed || policy == QSizePolicy::Maximum) && w->width() >= w->sizeHint().width();
}

int roomFor(QWidget *w)
{
    // Climbs from w towards its window. At each level it adds the free width of every layout on
    // the path to child, then stops at a capped ancestor, at a widget no layout places, or at the
    // window. w itself may be capped and is still measured.
    int room = 0;
    for (QWidget *child = w; child && !child->isWindow(); child = child->parentWidget()) {
        if (child != w && capped(child))
            break;
        QWidget *parent = child->parentWidget();
        QList<QLayout *> path;
        if (!parent || !parent->layout() || !pathTo(parent->layout(), child, path))
            break; // placed by hand (a scroll area's content, an overlay's card)
        QRect rect = child->geometry();
        // Innermost layout first. rect then becomes that layout's geometry, so the next outer
        // layout measures the line that holds it.
        for (qsizetype i = path.size() - 1; i >= 0; --i) {
            room += freeBeside(path.at(i), rect);
            rect = path.at(i)->geometry();
        }
    }
    return room;
}

// ---- what a text needs ----

int advance(const QFontMetrics &fm, const QString &text)
{
    // Widest line wins, since an explicit newline always breaks.
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

// Lines the text takes at width, wrapping as the kit does.
int linesAt(const QString &text, const QFont &font, int width)
{
    int lines = 0;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        // Each paragraph is laid out alone, and an empty one still counts as one line.
        QTextLayout layout(paragraph, font);
        QTextOption option;
        // Breaking anywhere splits a word longer than the width, so each width of 1 or more ends
        // with finitely many lines.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int here = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(qMax(1, width));
            ++here;
        }
        layout.endLayout();
        lines += qMax(1, here);
    }
    return lines;
}

// The least width at which the text takes at most maxLines lines.
int widthForLines(const QString &text, const QFont &font, int maxLines)
{
    // Binary search for the least width keeping the text within maxLines lines. hi is wide enough
    // for each paragraph to take one line, so the answer never goes past it. When maxLines is
    // below the paragraph count no width is enough, and hi comes back.
    int lo = 1, hi = advance(QFontMetrics(font), text) + 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (linesAt(text, font, mid) > maxLines)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

bool plainText(const QLabel *l)
{
    // AutoText counts as plain unless Qt guesses the text is rich.
    return l->textFormat() == Qt::PlainText || (l->textFormat() == Qt::AutoText && !Qt::mightBeRichText(l->text()));
}

QString readable(const QLabel *l)
{
    if (plainText(l))
        return l->text();
    // Rich text is measured by its plain text, so tags add no width.
    QTextDocument doc;
    doc.setHtml(l->text());
    return doc.toPlainText();
}

QString whereOf(const QWidget *w)
{
    // Example: a QLabel named "total" in "card" in "page" gives "QLabel#total < card < page". Only
    // named ancestors count, names starting with "qt_" are skipped, and at most three are added.
    QStringList names{QString::fromLatin1(w->metaObject()->className())
                      + (w->objectName().isEmpty() ? QString() : QLatin1Char('#') + w->objectName())};
    for (const QWidget *p = w->parentWidget(); p && names.size() < 4; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            names << p->objectName();
    return names.join(QStringLiteral(" < "));
}

struct Need
{
    // May come out negative or zero when the text fits; collect drops those.
    int pixels = 0; // more width it needs; 0: it shows whole
    QString shown;
    // Cut without "…" or tooltip: a fault whatever the room.
    bool clipped = false;
};

Need needOf(QWidget *w)
{
    // A single-line elided label needs its full text's width less its contents width.
    if (auto *e = qobject_cast<Kit::ElidedLabel *>(w)) {
        if (e->text().isEmpty())
            return {};
        const int room = e->contentsRect().width();
        if (e->maxLines() <= 1)
            return {advance(e->fontMetrics(), e->text()) - room, e->shownText()};
        const QString shown = e->shownText();
        // Its lines taller than the box it was given: the last ones are not seen at all.
        if ((shown.count(QLatin1Char('\n')) + 1) * e->fontMetrics().lineSpacing() - e->contentsRect().height()
            >= e->fontMetrics().lineSpacing() / 2)
            return {1, shown + QStringLiteral(" (lines clipped)"), true};
        // A multi-line label is taken as whole when it shows no ellipsis, or when its own text
        // already has one.
        if (!shown.contains(QChar(0x2026)) || e->text().contains(QChar(0x2026)))
            return {};
        // Otherwise it needs the width at which its simplified text fits in maxLines lines, less
        // the room it has.
        return {widthForLines(e->text().simplified(), e->font(), e->maxLines()) - room, shown};
    }
    if (auto *t = qobject_cast<Kit::Text *>(w)) {
        // Pictures and rich text are not measured.
        if (t->text().isEmpty() || !t->pixmap().isNull() || !plainText(t))
            return {};
        const int room = t->contentsRect().width();
        // With a line cap, a cut text needs the width at which it fits in that many lines.
        if (t->maximumLines() > 0)
            return t->isCut() ? Need{widthForLines(t->text(), t->font(), t->maximumLines()) - room, QStringLiteral("(cut after %1 lines)").arg(t->maximumLines())}
                              : Need{};
        if (!t->wordWrap())
            return t->isCut() ? Need{advance(t->fontMetrics(), t->text()) - room, QStringLiteral("(cut)")} : Need{};
        // Half a line or more not seen (a box a few pixels short only trims the leading).
        // (A box of no height is one a layout has not placed yet.)
        if (t->height() > 0 && t->heightForWidth(t->width()) - t->height() >= t->fontMetrics().lineSpacing() / 2)
            return {1, QStringLiteral("(lines clipped: %1 of %2 px)").arg(t->height()).arg(t->heightForWidth(t->width())), true};
        // A wrapped text with no more lines than paragraphs is whole. Otherwise it needs its
        // widest paragraph on one line: room 200 and advance 350 give 151.
        const int paragraphs = int(t->text().count(QLatin1Char('\n'))) + 1;
        const int lines = linesAt(t->text(), t->font(), room);
        if (lines <= paragraphs)
            return {};
        return {advance(t->fontMetrics(), t->text()) + 1 - room, QStringLiteral("(wraps onto %1 lines)").arg(lines)};
    }
    if (auto *l = qobject_cast<QLabel *>(w)) {
        // Kit::Glyph labels are skipped by class name.
        if (l->text().isEmpty() || !l->pixmap().isNull() || w->inherits("Kit::Glyph"))
            return {};
        // A label without wrapping neither elides nor carries a tooltip, so anything past its
        // width is a hard clip.
        if (!l->wordWrap())
            return {l->sizeHint().width() - l->width(), QStringLiteral("(clipped)"), true};
        const QString text = readable(l);
        // one is the width at which the readable text takes one line per paragraph, with both
        // margin kinds and 2 px spare.
        const int one = advance(l->fontMetrics(), text) + l->contentsMargins().left() + l->contentsMargins().right() + 2 * l->margin() + 2;
        // A label no taller at its width than at one takes no extra lines.
        if (l->heightForWidth(l->width()) <= l->heightForWidth(one))
            return {};
        return {one - l->width(), QStringLiteral("(wraps)")};
    }
    if (auto *b = qobject_cast<Kit::Button *>(w)) {
        // It cuts its label with "…" and carries it whole in the tooltip.
        if (!b->isCut())
            return {};
        // qMax(1, …) keeps a cut button reported even when its hint is no wider than the button
        // itself.
        return {qMax(1, b->sizeHint().width() - b->width()), QStringLiteral("(cut)")};
    }
    if (auto *b = qobject_cast<QPushButton *>(w)) {
        if (b->text().isEmpty())
            return {};
        // What the button shows of its label: "&&" is one "&", a lone "&" marks a shortcut.
        QString label = b->text();
        // Example: "Save && &Close" shows as "Save & Close"; \x01 holds the doubled ampersand
        // while the lone ones are removed.
        label.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QLatin1Char('\x01'), QLatin1Char('&'));
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        option.icon = b->icon();
        option.iconSize = b->iconSize();
        // The style's contents rectangle is the width the label and icon get; an icon adds its
        // width plus 4.
        const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        // Marked as clipped whatever the room, since a plain push button shows no ellipsis or
        // tooltip; collect drops answers of 0 or less.
        return {b->fontMetrics().horizontalAdvance(label) + icon - contents.width(), QStringLiteral("(clipped)"), true};
    }
    if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        // A painted button says it is cut by carrying its text as its tooltip.
        if (b->text().isEmpty() || b->toolTip() != b->text())
            return {};
        return {qMax(1, b->sizeHint().width() - b->width()), QStringLiteral("(cut)")};
    }
    if (auto *c = qobject_cast<QComboBox *>(w)) {
        if (c->currentText().isEmpty() || c->isEditable())
            return {};
        QStyleOptionComboBox option;
        option.initFrom(c);
        option.frame = c->hasFrame();
        option.currentText = c->currentText();
        option.currentIcon = c->itemIcon(c->currentIndex());
        option.iconSize = c->iconSize();
        option.subControls = QStyle::SC_All;
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c);
        const int icon = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
        // A box that paints itself says in its size hint what its current text needs.
        const int inField = c->fontMetrics().horizontalAdvance(c->currentText()) + icon + 2 - field.width();
        // The smaller of the two estimates is taken, so a box is reported only when both the
        // edit-field measure and the size hint say it is short.
        return {qMin(inField, c->sizeHint().width() - c->width()), QStringLiteral("(cut)")};
    }
    return {};
}

void checkTable(Kit::RowList *list, bool roomOnly, QList<Cut> &out)
{
    // Only table views that have rows are checked; a failed list is skipped.
    auto *view = qobject_cast<QTableView *>(list->view());
    if (!view || list->isFailed() || !list->model() || list->model()->rowCount() == 0)
        return;
    QHeaderView *header = view->horizontalHeader();
    const int columns = list->model()->columnCount();
    QList<int> rows;
    // At most 40 rows are checked, only those that intersect the viewport.
    for (int r = 0; r < list->model()->rowCount() && rows.size() < 40; ++r)
        if (list->rowRect(r).intersects(view->viewport()->rect()))
            rows << r;
    auto headerWants = [&](int c) { return list->cellWants(-1, c); };
    QList<int> wants(columns, 0);
    // slack starts as the viewport width the header leaves unused plus the room around the list,
    // then gains each shown column's surplus. Example: viewport 900, header 860, room 0, and a
    // column of 200 that wants 150 give 40 + 50 = 90.
    int slack = qMax(0, view->viewport()->width() - header->length()) + roomFor(list);
    for (int c = 0; c < columns; ++c) {
        if (header->isSectionHidden(c))
            continue;
        wants[c] = headerWants(c);
        for (int r : rows)
            wants[c] = qMax(wants[c], list->cellWants(r, c));
        slack += qMax(0, header->sectionSize(c) - wants[c]);
    }
    for (int c = 0; c < columns; ++c) {
        if (header->isSectionHidden(c) || wants[c] <= header->sectionSize(c))
            continue;
        const int needs = wants[c] - header->sectionSize(c);
        // A table that scrolls sideways has room for a column as wide as the kit lets one grow.
        const int room = header->length() > view->viewport()->width()
                             ? qMax(slack, Kit::RowList::scrollingCellMost - header->sectionSize(c))
                             : slack;
        // With roomOnly, a column the slack cannot widen enough is left out.
        if (roomOnly && needs > room)
            continue;
        const QString title = list->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        for (int r : rows) {
            // One cut for each checked row whose cell wants more than the section, plus one for
            // the header when it does too.
            if (list->cellWants(r, c) <= header->sectionSize(c))
                continue;
            const QString whole = list->model()->index(r, c).data(Qt::DisplayRole).toString();
            out << Cut{whereOf(list) + QStringLiteral(" column \"%1\" row %2").arg(title).arg(r), whole,
                       list->cellLines(r, c).join(QStringLiteral(" / ")), list->cellWants(r, c) - header->sectionSize(c), room};
        }
        if (headerWants(c) > header->sectionSize(c))
            out << Cut{whereOf(list) + QStringLiteral(" header"), title, QStringLiteral("(cut)"), headerWants(c) - header->sectionSize(c),
                       room};
    }
}

// The whole text put in the report next to what is shown.
QString textOf(QWidget *w)
{
    if (auto *l = qobject_cast<QLabel *>(w))
        return readable(l);
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    return {};
}

} // namespace

void resizeTo(QWidget *window, QSize size)
{
    // A window whose least width falls once it is narrower (a page that stacks its panes)
    // is narrowed again, as a user dragging its edge would.
    for (int tries = 0; tries < 4; ++tries) {
        // Each resize is settled before the size is compared; after four tries the window is left
        // at whatever size it reached.
        window->resize(size);
        settle(window);
        if (window->size() == size)
            return;
    }
}

void settle(QWidget *window)
{
    QList<QRect> before;
    // Posted layout requests are sent first so pending layouts run, then other events. It stops
    // once every child's geometry matches the previous round (hidden ones count as an empty rect),
    // or after 40 rounds.
    for (int round = 0; round < 40; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        QList<QRect> now;
        const QList<QWidget *> all = window->findChildren<QWidget *>();
        now.reserve(all.size());
        for (QWidget *w : all)
            now << (w->isVisible() ? w->geometry() : QRect());
        if (now == before)
            return;
        before = std::move(now);
    }
}

namespace {

QList<Cut> collect(QWidget *root, bool roomOnly)
{
    QList<Cut> out;
    const QList<QWidget *> all = root->findChildren<QWidget *>();
    for (QWidget *w : all) {
        // Hidden and zero-width widgets are skipped; a RowList's own check replaces needOf for it.
        if (!w->isVisible() || w->width() <= 0)
            continue;
        if (auto *list = qobject_cast<Kit::RowList *>(w)) {
            checkTable(list, roomOnly, out);
            continue;
        }
        const Need need = needOf(w);
        if (need.pixels <= 0)
            continue;
        const int room = roomFor(w);
        // Without roomOnly every need is kept. With it, a hard clip is kept whatever the room, and
        // a cut only when the room covers it.
        if (!roomOnly || need.clipped || need.pixels <= room)
            out << Cut{whereOf(w), textOf(w), need.shown, need.pixels, room};
    }
    return out;
}

} // namespace

QList<Cut> cutsWithRoom(QWidget *root) { return collect(root, true); }
QList<Cut> cuts(QWidget *root) { return collect(root, false); }

// Walks down from the window, at each level following the child with the largest least width among
// those its layout places. This gives for example "QWidget#appRoot 900 > Page#main 880".
QString leastWidthChain(QWidget *window)
{
    QStringList chain;
    for (QWidget *w = window; w;) {
        // The least width is the larger of the set minimum and the minimum size hint.
        const int least = qMax(w->minimumWidth(), w->minimumSizeHint().width());
        chain << QStringLiteral("%1#%2 %3").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName()).arg(least);
        QWidget *widest = nullptr;
        int most = -1;
        for (QObject *o : w->children()) {
            // Only what a layout sizes counts towards the least width: a box layout leaves its
            // hidden widgets out, a stack counts all its pages.
            auto *child = qobject_cast<QWidget *>(o);
            QList<QLayout *> path;
            if (!child || child->isWindow() || !w->layout() || !pathTo(w->layout(), child, path))
                continue;
            // path.last() is the innermost layout holding child; only a stack keeps its hidden
            // pages.
            if (child->isHidden() && !qobject_cast<QStackedLayout *>(path.last()))
                continue;
            const int l = qMax(child->minimumWidth(), child->minimumSizeHint().width());
            if (l > most) {
                most = l;
                widest = child;
            }
        }
        // The walk ends when no child qualifies and widest stays null.
        w = widest;
    }
    return chain.join(QStringLiteral(" > "));
}

QString describe(const QList<Cut> &cuts)
{
    QStringList lines;
    // One line per cut, with the text and the shown form each cut to 80 characters.
    for (const Cut &c : cuts)
        lines << QStringLiteral("\"%1\" shows as \"%2\": needs %3 px more, its row has %4 px (%5)")
                     .arg(c.text.left(80), c.shown.left(80))
                     .arg(c.needs)
                     .arg(c.room)
                     .arg(c.where);
    return lines.join(QLatin1Char('\n'));
}

} // namespace FitCheck
