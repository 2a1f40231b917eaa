/*
 * Builds and drives a paging row: a summary line of text, then a box of arrow buttons with
 * optional page-number buttons between them. build() makes every widget once from the Options, and
 * setPage() clamps the page and count, enables the arrows, refreshes the summary and rebuilds the
 * numbers. A press goes through request(), which clamps the page and emits pageRequested only for
 * a page other than the one shown; the shown page changes only when the caller answers with
 * setPage(). applyWidth() runs on build, on resize and on setNarrowBelow(), and switches between
 * one line and two, dropping the arrow labels while narrow.
 */
#include "kit/Pager.h"

#include "kit/Button.h"
#include "kit/Text.h"
#include "toolkit/FlowLayout.h"

#include <QBoxLayout>
#include <QResizeEvent>

namespace Kit {

namespace {
// Arrows and numbers alike, so the row stands level.
constexpr int buttonHeight = 32;

// Makes an icon-only outlined arrow at the row's common height; the label starts empty, and only
// previous and next are ever given one later, by applyWidth().
Button *arrow(const QString &icon, const QString &tip, const QString &name, QWidget *parent)
{
    auto *b = new Button(QString(), Button::Variant::Outlined, Button::ButtonTone::Neutral, parent);
    b->setObjectName(name);
    b->setIconName(icon);
    b->setToolTip(tip);
    b->setSize(Button::Size::Small);
    b->setFixedHeight(buttonHeight);
    return b;
}
} // namespace

// Default Options give first/last arrows, no number buttons and arrows without labels.
Pager::Pager(QWidget *parent) : Pager(Options{}, parent) { }

Pager::Pager(const Options &options, QWidget *parent) : QWidget(parent), opts(options)
{
    setObjectName(QStringLiteral("pager"));
    build();
    // Starts as page 1 of 1, so every arrow begins disabled and the summary reads "Page 1 of 1".
    setPage(1, 1);
}

void Pager::build()
{
    // A QBoxLayout rather than a QHBoxLayout, so that applyWidth() can turn it from left-to-right
    // into top-to-bottom.
    outer = new QBoxLayout(QBoxLayout::LeftToRight, this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);
    line = new Text(QString(), AppTheme::smallBody, Tone::Muted, this);
    line->setObjectName(QStringLiteral("pagerText"));
    outer->addWidget(line);

    auto *buttons = new QWidget(this);
    buttonBox = buttons;
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The leading stretch pushes the buttons against the right end of their box.
    row->addStretch(1);
    if (opts.firstLast) {
        first = arrow(QStringLiteral("first_page"), QStringLiteral("First page"), QStringLiteral("pagerFirst"), buttons);
        row->addWidget(first);
        // The lambdas read current and count when pressed, so they follow every later setPage()
        // without being reconnected.
        connect(first, &QPushButton::clicked, this, [this] { request(1); });
    }
    previous = arrow(QStringLiteral("chevron_left"), QStringLiteral("Previous page"), QStringLiteral("pagerPrevious"), buttons);
    row->addWidget(previous);
    connect(previous, &QPushButton::clicked, this, [this] { request(current - 1); });
    // numbersBox exists only when numbers are wanted; rebuildNumbers() returns before touching it
    // for Numbers::None, where it stays null.
    if (opts.numbers != Numbers::None) {
        numbersBox = new QWidget(buttons);
        numbersBox->setObjectName(QStringLiteral("pagerNumbers"));
        // Many pages wrap onto more rows instead of widening the page.
        auto *flow = new FlowLayout(numbersBox, 4, 4);
        flow->setContentsMargins(0, 0, 0, 0);
        flow->setCenterItemsVertically(true);
        row->addWidget(numbersBox, 0);
    }
    next = arrow(QStringLiteral("chevron_right"), QStringLiteral("Next page"), QStringLiteral("pagerNext"), buttons);
    row->addWidget(next);
    connect(next, &QPushButton::clicked, this, [this] { request(current + 1); });
    if (opts.firstLast) {
        last = arrow(QStringLiteral("last_page"), QStringLiteral("Last page"), QStringLiteral("pagerLast"), buttons);
        row->addWidget(last);
        connect(last, &QPushButton::clicked, this, [this] { request(count); });
    }
    // The buttons' box takes all the width the summary leaves.
    outer->addWidget(buttons, 1);
    // Runs before the widget has any size: WA_Resized is still unset, so it stays on one line, but
    // the labels from the Options are put on the arrows here.
    applyWidth();
}

void Pager::setPage(int page, int pages)
{
    // A count of zero or less becomes 1, and the page is clamped into it: setPage(7, 5) shows page
    // 5 of 5, and setPage(0, 0) shows 1 of 1.
    count = qMax(1, pages);
    current = qBound(1, page, count);
    if (first)
        first->setEnabled(current > 1);
    previous->setEnabled(current > 1);
    next->setEnabled(current < count);
    if (last)
        last->setEnabled(current < count);
    // summary() reads current and count, so it is refreshed only after both are set.
    line->setText(summary());
    // Rebuilt last because the highlighted number depends on the new current.
    rebuildNumbers();
}

void Pager::setSummary(const QString &text)
{
    // An empty text makes summary() fall back to "Page x of y".
    own = text;
    line->setText(summary());
}

QString Pager::summary() const { return own.isEmpty() ? QStringLiteral("Page %1 of %2").arg(current).arg(count) : own; }

// Keeps the first and last pages, the current page and its two neighbours, and puts a 0 exactly
// two away on each side. For p = 5, n = 10 the result is 1, 0, 4, 5, 6, 0, 10; for p = 3 it is 1,
// 2, 3, 4, 0, 10, as page 1 is also p - 2 and the first test wins. For p = 4 the 0 stands for the
// single page 2.
QList<int> Pager::nearNumbers(int p, int n)
{
    QList<int> out;
    for (int i = 1; i <= n; ++i) {
        if (i == 1 || i == n || (i >= p - 1 && i <= p + 1))
            out << i;
        else if (i == p - 2 || i == p + 2)
            out << 0;
    }
    return out;
}

// Clamping keeps a press inside 1..count, and a press on the page already shown emits nothing, so
// pageRequested never repeats the current page.
void Pager::request(int page)
{
    page = qBound(1, page, count);
    if (page != current)
        emit pageRequested(page);
}

void Pager::rebuildNumbers()
{
    // With no numbers the box was never made and there is nothing to rebuild.
    if (opts.numbers == Numbers::None)
        return;
    QWidget *box = numbersBox;
    auto *flow = static_cast<FlowLayout *>(box->layout());
    QList<int> wanted;
    // All, or a count within allUpTo, shows every page; allUpTo defaults to 0, so Near otherwise
    // always abbreviates.
    if (opts.numbers == Numbers::All || count <= opts.allUpTo) {
        for (int i = 1; i <= count; ++i)
            wanted << i;
    } else {
        wanted = nearNumbers(current, count);
    }
    // The buttons are kept while the numbers stay, so a press does not lose its focus.
    QList<int> held;
    // Reads back the numbers now shown from each widget's "pagerNumber" property (0 for a "..."
    // text), so the widgets are replaced only when the wanted list differs.
    for (QWidget *w : std::as_const(numberWidgets))
        held << w->property("pagerNumber").toInt();
    if (held != wanted) {
        for (QWidget *w : std::as_const(numberWidgets)) {
            flow->removeWidget(w);
            // Deleted later rather than at once: a rebuild can run inside a number button's own
            // clicked handler when pageRequested is answered straight away with setPage().
            w->deleteLater();
        }
        numberWidgets.clear();
        for (int n : std::as_const(wanted)) {
            QWidget *w;
            if (n == 0) {
                // A 0 in the list becomes a plain "..." text rather than a button, so it takes no
                // press.
                w = new Text(QStringLiteral("..."), AppTheme::smallStrong, Tone::Muted, box);
            } else {
                auto *b = new Button(QString::number(n), Button::Variant::Outlined, Button::ButtonTone::Neutral, box);
                b->setObjectName(QStringLiteral("pagerNumber"));
                b->setSize(Button::Size::Small);
                b->setMinimumWidth(34);
                b->setFixedHeight(buttonHeight);
                // n is captured by value, so each button asks for its own page.
                connect(b, &QPushButton::clicked, this, [this, n] { request(n); });
                w = b;
            }
            // Tags each widget with its page, 0 for the gap, for the next rebuild's comparison and
            // for numberButton().
            w->setProperty("pagerNumber", n);
            flow->addWidget(w);
            // A widget added to a box that is already on screen stays hidden until shown.
            w->show();
            numberWidgets << w;
        }
    }
    // The highlight is refreshed even when the widgets were kept, since current can change without
    // the list of numbers changing, as in All mode going from page 1 to 2.
    for (QWidget *w : std::as_const(numberWidgets)) {
        if (auto *b = qobject_cast<Button *>(w)) {
            const bool on = w->property("pagerNumber").toInt() == current;
            b->setVariant(on ? Button::Variant::Filled : Button::Variant::Outlined);
            b->setButtonTone(on ? Button::ButtonTone::Primary : Button::ButtonTone::Neutral);
        }
    }
}

QList<Button *> Pager::numberButtons() const
{
    QList<Button *> out;
    for (QWidget *w : numberWidgets)
        if (auto *b = qobject_cast<Button *>(w))
            out << b;
    return out;
}

Button *Pager::numberButton(int page) const
{
    for (Button *b : numberButtons())
        if (b->property("pagerNumber").toInt() == page)
            return b;
    return nullptr;
}

// The "..." texts are included, so the result matches what stands between the arrows.
QStringList Pager::numberTexts() const
{
    QStringList out;
    for (QWidget *w : numberWidgets) {
        if (auto *b = qobject_cast<Button *>(w))
            out << b->label();
        else if (auto *t = qobject_cast<Text *>(w))
            out << t->text();
    }
    return out;
}

void Pager::setNarrowBelow(int px)
{
    narrowAt = px;
    applyWidth();
}

void Pager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

// The wider of the summary and the button box, so the pager can shrink to its two-line form
// instead of forcing its parent wider.
QSize Pager::minimumSizeHint() const
{
    return {qMax(line->minimumSizeHint().width(), buttonBox->minimumSizeHint().width()), QWidget::minimumSizeHint().height()};
}

void Pager::applyWidth()
{
    // Two lines below its breakpoint, or where the one line would not fit.
    const int oneLine = line->minimumSizeHint().width() + outer->spacing() + buttonBox->minimumSizeHint().width();
    // Narrow below the set breakpoint, or when summary, spacing and buttons do not fit side by
    // side. With the default breakpoint a width of 500 is narrow. Until the widget has been
    // resized once, width() means nothing yet, so it stays on one line.
    const bool now = (width() < narrowAt || width() < oneLine) && testAttribute(Qt::WA_Resized);
    // Nothing to do when the direction already matches and the labels are already the ones this
    // mode wants.
    if (now == narrow && previous->label() == (narrow ? QString() : opts.previousLabel))
        return;
    narrow = now;
    outer->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // While narrow the arrows show only their icons, so the buttons take less width.
    previous->setLabel(narrow ? QString() : opts.previousLabel);
    next->setLabel(narrow ? QString() : opts.nextLabel);
}

} // namespace Kit
