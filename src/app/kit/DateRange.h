#pragma once

#include "kit/Card.h"

#include <QDate>
#include <QPointer>

#include <QCoroTask>

#include <optional>

class OverlayHost;
class QToolButton;

namespace Kit {

class Button;
class Text;

// A span of whole days; start <= end when both are set.
struct DateRange
{
    QDate start;
    QDate end;
    bool isComplete() const { return start.isValid() && end.isValid(); }
    bool contains(QDate day) const { return isComplete() && day >= start && day <= end; }
    bool operator==(const DateRange &) const = default;
};

// One or two months side by side; a range is picked with two clicks (or Enter), its first
// day and its last. A click before the first day starts the range again there, and a click
// on a finished range starts a new one. Days outside the bounds cannot be picked.
//
// Keyboard: the arrows move the marked day (a day, a week), Page Up / Page Down a month
// (with Shift a year), Home / End to the start / end of its week, Enter or Space picks it.
class RangeCalendar : public QWidget
{
    Q_OBJECT
public:
    explicit RangeCalendar(QWidget *parent = nullptr);

    void setBounds(QDate first, QDate last);
    QDate firstAllowed() const { return lowest; }
    QDate lastAllowed() const { return highest; }
    // Sets what is picked (either day may be invalid); the months follow its start.
    void setRange(const DateRange &range);
    DateRange range() const { return picked; }
    // 1 or 2 months.
    void setMonthCount(int months);
    int monthCount() const { return months; }
    // The first day of the first month shown.
    QDate firstMonth() const { return shownMonth; }
    void showMonth(QDate day);
    // The marked day the keyboard moves and picks.
    QDate markedDay() const { return marked; }
    void setMarkedDay(QDate day);
    // Picks a day as a click on it does (a day outside the bounds is ignored).
    void pick(QDate day);

    // Where a day is drawn (null when it is not shown), and the day at a point.
    QRect dayRect(QDate day) const;
    QDate dayAt(const QPoint &pos) const;
    int cellSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void rangeChanged(const Kit::DateRange &range);
    // The last day was picked: the range is complete.
    void rangeCompleted(const Kit::DateRange &range);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QDate clamp(QDate day) const;
    bool allowed(QDate day) const;
    QDate monthOf(int index) const { return shownMonth.addMonths(index); }
    int monthLeft(int index) const;
    void keepMarkedInView();
    void placeArrows();
    void updateArrows();

    DateRange picked;
    QDate lowest{1900, 1, 1};
    QDate highest{2100, 12, 31};
    QDate shownMonth;
    QDate marked;
    QDate hovered;
    int months = 2;
    QToolButton *prevButton;
    QToolButton *nextButton;
};

// Opens the range picker over the window: a card at most 480 x 620 with the headline of the
// range, the calendar (two months when the window has room, else one) and Cancel / OK. OK
// with only a first day picked gives that one day. Empty when cancelled or dismissed
// (Escape, the barrier).
QCoro::Task<std::optional<DateRange>> pickDateRange(OverlayHost *host, DateRange initial, QDate first, QDate last);

// The card of the picker, for tests and for a window that wants to place it itself.
class DateRangeDialog : public Card
{
    Q_OBJECT
public:
    static constexpr int maxWidth = 480;
    static constexpr int maxHeight = 620;

    DateRangeDialog(DateRange initial, QDate first, QDate last, int months, QWidget *parent = nullptr);
    RangeCalendar *calendar() const { return cal; }
    Button *okButton() const { return ok; }
    Button *cancelButton() const { return cancel; }
    QString headline() const;

private:
    void refresh();
    RangeCalendar *cal;
    Text *head;
    Button *ok;
    Button *cancel;
};

// A box that shows a range ("01 Mar 2026 - 14 Mar 2026" by default) after a calendar icon
// and opens the range picker when clicked.
class DateRangeField : public TapArea
{
    Q_OBJECT
public:
    explicit DateRangeField(OverlayHost *overlays, DateRange range = {}, QWidget *parent = nullptr);

    void setRange(const DateRange &range);
    DateRange range() const { return value; }
    void setBounds(QDate first, QDate last);
    // How each day is written and what stands between them.
    void setFormat(const QString &format, const QString &separator = QStringLiteral(" - "));
    QString shownText() const;

    QCoro::Task<> pick();

signals:
    // The user picked a range (a cancelled picker says nothing).
    void rangeChanged(const Kit::DateRange &range);

private:
    void refresh();
    QPointer<OverlayHost> host;
    DateRange value;
    QDate lowest{2020, 1, 1};
    QDate highest{2030, 1, 1};
    QString format = QStringLiteral("dd MMM yyyy");
    QString separator = QStringLiteral(" - ");
    Text *label;
};

} // namespace Kit
