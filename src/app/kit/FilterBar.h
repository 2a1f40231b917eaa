#pragma once

#include "kit/Button.h"
#include "kit/Card.h"
#include "kit/DateRange.h"

#include <QDate>
#include <QStringList>

class OverlayHost;
class QComboBox;
class QLayout;

namespace Kit {

class Chips;
class DateField;
class Glyph;
class SearchField;
class Text;

// The card over a list or a report that holds its filters: a heading (icon, title, a line
// under it), then the controls in reading order on lines that wrap when narrow: a date or
// a date range, the branch and other drop-downs, status chips, a search box, Apply and
// Reset. Every box of a line has one height (controlHeight). A control may share the free
// width of its line by a stretch factor ("3 parts search, 2 parts status"); minWidth is the
// least it takes before the line wraps.
//
//   auto *bar = new Kit::FilterBar(content());
//   bar->setHeading(tr("Daily Closing Reports Verification"), tr("Verify submitted ..."));
//   branch = bar->addChoice(branchNames, 180);
//   day = bar->addDate(ctx->overlays(), QDate(), {}, 170);
//   bar->addApply(tr("Filter"));
//   connect(bar, &Kit::FilterBar::applyRequested, this, &Screen::reload);
class FilterBar : public Card
{
    Q_OBJECT
public:
    static constexpr int controlHeight = 40;

    explicit FilterBar(QWidget *parent = nullptr);

    void setHeading(const QString &title, const QString &line = {});
    void setHeadingIcon(const QString &name, const QColor &color, int size = 28);
    Text *titleLabel() const { return title; }
    Text *lineLabel() const { return line; }

    // A drop-down of texts.
    // icon: a Material icon before every item, so the box shows it whatever is chosen.
    QComboBox *addChoice(const QStringList &items, int minWidth = 160, int stretch = 0, const QString &icon = {});
    // A date box, after an optional label ("From ").
    DateField *addDate(OverlayHost *overlays, QDate date, const QString &label = {}, int minWidth = 170, int stretch = 0);
    DateRangeField *addDateRange(OverlayHost *overlays, DateRange range, int minWidth = 260, int stretch = 0);
    SearchField *addSearch(const QString &hint, int minWidth = 220, int stretch = 0);
    Chips *addChips(const QStringList &options, int stretch = 0);
    // Apply ("Filter", "Search") emits applyRequested(); Reset, outlined, resetRequested().
    Button *addApply(const QString &label = QStringLiteral("Apply"), const QString &icon = QStringLiteral("filter_list"),
                     Button::ButtonTone tone = Button::ButtonTone::Info);
    Button *addReset(const QString &label = QStringLiteral("Reset"));
    // Any other control; it gets the line's height (a label before it when given).
    void addControl(QWidget *control, int minWidth = 0, int stretch = 0, const QString &label = {});
    // What follows starts a new line.
    void addBreak();

    // The controls' lines (for a look at their geometry).
    QWidget *controls() const { return box; }
    Button *applyButton() const { return apply; }
    Button *resetButton() const { return reset; }

signals:
    void applyRequested();
    void resetRequested();

private:
    QWidget *labelled(QWidget *control, const QString &label);

    QWidget *head;
    Glyph *icon = nullptr;
    Text *title;
    Text *line;
    QWidget *box;
    QLayout *lines;
    Button *apply = nullptr;
    Button *reset = nullptr;
};

} // namespace Kit
