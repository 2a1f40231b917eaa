/*
 * Provides a calendar of one or two months for picking a date range, a dialog around it, and a
 * field that opens the dialog. RangeCalendar keeps the bounds, the first shown month, a day marked
 * from the keyboard, the hovered day and the picked range. Clicks and Enter go through pick(),
 * which either starts a new range or completes it, and emits rangeChanged and, on completion,
 * rangeCompleted. DateRangeDialog shows the calendar in a Card with a headline refreshed on each
 * change, and closes through OverlayHost with the picked range. pickDateRange shows the dialog on
 * a host and awaits its result; DateRangeField calls it on a click and stores what comes back.
 */
#include "kit/DateRange.h"

#include "kit/Button.h"
#include "kit/Text.h"
#include "theme/AppTheme.h"
#include "toolkit/Icons.h"
#include "toolkit/OverlayHost.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace Kit {

namespace {

// Month names and dates are always formatted in US English, whatever the system locale.
const QLocale usLocale(QLocale::English, QLocale::UnitedStates);
constexpr int pad = 8;
constexpr int gap = 16;      // between two months
constexpr int titleRow = 36; // the month's name and the arrows
constexpr int weekRow = 24;  // the day letters
// Six week rows cover any month: a 31-day month starting on a Saturday needs all six.
constexpr int rows = 6;

QDate monthStart(QDate d) { return QDate(d.year(), d.month(), 1); }

// Sunday first, as the date picker.
int column(QDate d) { return d.dayOfWeek() % 7; }

} // namespace

RangeCalendar::RangeCalendar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rangeCalendar"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    const QColor arrowColor = QColor::fromRgba(AppTheme::textMuted);
    // Both arrows are built the same way; the lambda captures arrowColor by reference and is used
    // only while the constructor runs.
    auto arrowButton = [&](const QString &icon, const QString &tip, const QString &name) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setIcon(Icons::icon(icon, arrowColor, 22));
        b->setIconSize(QSize(22, 22));
        b->setFixedSize(30, 30);
        b->setAutoRaise(true);
        b->setToolTip(tip);
        b->setCursor(Qt::PointingHandCursor);
        // The keyboard turns the months with Page Up / Page Down from the days.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    prevButton = arrowButton(QStringLiteral("chevron_left"), QStringLiteral("Previous month (Page Up)"),
                             QStringLiteral("rangePrevMonth"));
    nextButton = arrowButton(QStringLiteral("chevron_right"), QStringLiteral("Next month (Page Down)"),
                             QStringLiteral("rangeNextMonth"));
    // Each arrow moves one month; showMonth then keeps the view inside the bounds.
    connect(prevButton, &QToolButton::clicked, this, [this] { showMonth(shownMonth.addMonths(-1)); });
    connect(nextButton, &QToolButton::clicked, this, [this] { showMonth(shownMonth.addMonths(1)); });
    // The keyboard mark starts on today, pulled into the bounds, and its month is the one shown.
    marked = clamp(QDate::currentDate());
    shownMonth = monthStart(marked);
    updateArrows();
}

void RangeCalendar::setBounds(QDate first, QDate last)
{
    // An invalid first bound means 1 Jan 1900. An invalid last bound, or one before the first,
    // means 31 Dec 2100, or the first bound if that is later.
    lowest = first.isValid() ? first : QDate(1900, 1, 1);
    highest = last.isValid() && last >= lowest ? last : qMax(lowest, QDate(2100, 12, 31));
    // Clamping the mark and reapplying the shown month keeps both inside the new bounds.
    marked = clamp(marked);
    showMonth(shownMonth);
}

void RangeCalendar::setRange(const DateRange &range)
{
    picked = range;
    // A reversed complete range is swapped, so start <= end from here on.
    if (picked.isComplete() && picked.end < picked.start)
        std::swap(picked.start, picked.end);
    // Only a range with a start moves the mark and the view; an empty range leaves both where they
    // were.
    if (picked.start.isValid()) {
        marked = clamp(picked.start);
        showMonth(marked);
    }
    update();
}

void RangeCalendar::setMonthCount(int n)
{
    // Only one or two months are supported, e.g. 3 becomes 2 and 0 becomes 1.
    months = qBound(1, n, 2);
    updateGeometry();
    showMonth(shownMonth);
}

void RangeCalendar::showMonth(QDate day)
{
    if (!day.isValid())
        return;
    QDate first = monthStart(day);
    // The last shown month may not lie past the bounds' month, nor the first before it.
    const QDate lastStart = monthStart(highest).addMonths(-(months - 1));
    if (first > lastStart)
        first = lastStart;
    // This is checked after the upper limit, so when the bounds span fewer months than are shown,
    // the lower bound wins.
    if (first < monthStart(lowest))
        first = monthStart(lowest);
    shownMonth = first;
    updateArrows();
    update();
}

void RangeCalendar::setMarkedDay(QDate day)
{
    if (!day.isValid())
        return;
    marked = clamp(day);
    keepMarkedInView();
    update();
}

QDate RangeCalendar::clamp(QDate day) const { return qBound(lowest, day, highest); }

bool RangeCalendar::allowed(QDate day) const { return day.isValid() && day >= lowest && day <= highest; }

void RangeCalendar::pick(QDate day)
{
    // Invalid days and days outside the bounds are ignored, and no signal is emitted.
    if (!allowed(day))
        return;
    marked = day;
    keepMarkedInView();
    bool completed = false;
    // A new range starts when none has started, when the last one is complete, or when the day
    // comes before the start. A day on or after the start completes the range, so start and end
    // may be the same day.
    if (!picked.start.isValid() || picked.end.isValid() || day < picked.start) {
        picked = {day, QDate()};
    } else {
        picked.end = day;
        completed = true;
    }
    update();
    // rangeChanged follows every accepted pick; rangeCompleted follows only the pick that sets the
    // end.
    emit rangeChanged(picked);
    if (completed)
        emit rangeCompleted(picked);
}

void RangeCalendar::keepMarkedInView()
{
    const QDate month = monthStart(marked);
    // A mark before the view shows its month first; a mark after the last shown month shows that
    // month last, e.g. marking a day in May while March–April are shown brings April–May into
    // view.
    if (month < shownMonth)
        showMonth(month);
    else if (month > shownMonth.addMonths(months - 1))
        showMonth(month.addMonths(-(months - 1)));
}

// Two months use smaller cells so the pair stays compact.
int RangeCalendar::cellSize() const { return months == 2 ? 30 : 40; }

int RangeCalendar::monthLeft(int index) const { return pad + index * (7 * cellSize() + gap); }

QSize RangeCalendar::sizeHint() const
{
    const int c = cellSize();
    // E.g. two months give 16 + 420 + 16 = 452 px of width; one month gives 16 + 280 = 296 px of
    // width and 16 + 36 + 24 + 240 = 316 px of height.
    return QSize(2 * pad + months * 7 * c + (months - 1) * gap, 2 * pad + titleRow + weekRow + rows * c);
}

QRect RangeCalendar::dayRect(QDate day) const
{
    if (!day.isValid())
        return {};
    for (int i = 0; i < months; ++i) {
        const QDate month = monthOf(i);
        if (day.year() != month.year() || day.month() != month.month())
            continue;
        const int c = cellSize();
        // column(month) is the cell where day 1 falls, with Sunday as 0 because dayOfWeek's 7 % 7
        // is 0. E.g. a month starting on a Wednesday (3) puts day 10 at index 12: column 5, row 1.
        const int index = column(month) + day.day() - 1;
        return QRect(monthLeft(i) + (index % 7) * c, pad + titleRow + weekRow + (index / 7) * c, c, c);
    }
    // A day in a month that is not shown has no rectangle.
    return {};
}

QDate RangeCalendar::dayAt(const QPoint &pos) const
{
    const int c = cellSize();
    const int top = pad + titleRow + weekRow;
    if (pos.y() < top || pos.y() >= top + rows * c)
        return {};
    for (int i = 0; i < months; ++i) {
        const int left = monthLeft(i);
        if (pos.x() < left || pos.x() >= left + 7 * c)
            continue;
        const QDate month = monthOf(i);
        // Reverses dayRect: a point in the blank cells before day 1 or after the last day gives an
        // index out of range, and so no date.
        const int index = ((pos.y() - top) / c) * 7 + (pos.x() - left) / c - column(month);
        if (index < 0 || index >= month.daysInMonth())
            return {};
        return month.addDays(index);
    }
    return {};
}

void RangeCalendar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int c = cellSize();
    const QColor ink = QColor::fromRgba(AppTheme::textPrimary);
    const QColor muted = QColor::fromRgba(AppTheme::textMuted);
    const QColor accent = QColor::fromRgba(AppTheme::primary);
    const QColor band = QColor::fromRgba(AppTheme::emeraldTint);
    const QDate today = QDate::currentDate();
    // While only the first day is picked, the days up to the pointer show what a click gives.
    const QDate reach = picked.start.isValid() && !picked.end.isValid() && hovered.isValid() && hovered > picked.start
                            ? hovered
                            : picked.end;
    const QFont dayFont = AppTheme::label.font();
    QFont strongFont = AppTheme::labelStrong.font();
    for (int i = 0; i < months; ++i) {
        const QDate month = monthOf(i);
        const int left = monthLeft(i);
        p.setPen(ink);
        p.setFont(strongFont);
        p.drawText(QRect(left, pad, 7 * c, titleRow), Qt::AlignCenter, usLocale.toString(month, QStringLiteral("MMMM yyyy")));
        p.setFont(AppTheme::caption.font());
        p.setPen(muted);
        static const char *letters[] = {"S", "M", "T", "W", "T", "F", "S"};
        for (int d = 0; d < 7; ++d)
            p.drawText(QRect(left + d * c, pad + titleRow, c, weekRow), Qt::AlignCenter, QString::fromLatin1(letters[d]));
        for (int d = 1; d <= month.daysInMonth(); ++d) {
            const QDate day(month.year(), month.month(), d);
            const QRect r = dayRect(day);
            const bool isStart = day == picked.start;
            // isEnd marks the reach day; that day is the real end only when it equals picked.end.
            const bool isEnd = reach.isValid() && day == reach && picked.start.isValid();
            const bool inside = picked.start.isValid() && reach.isValid() && day > picked.start && day < reach;
            // The band joins the days of the range; it runs from the first day's centre to the last's.
            if (inside || ((isStart || isEnd) && reach.isValid() && reach != picked.start)) {
                QRectF b(r.adjusted(0, 3, 0, -3));
                // At the start the band runs right from the cell's centre, at the end left from
                // it, so it joins the two discs.
                if (isStart)
                    b.setLeft(r.center().x());
                if (isEnd)
                    b.setRight(r.center().x());
                p.fillRect(b, band);
            }
            const QRectF disc = QRectF(r).adjusted(3, 3, -3, -3);
            // Picked ends get a filled disc and a preview end only an outline; otherwise today
            // gets a thin muted ring.
            const bool ends = isStart || (isEnd && day == picked.end);
            const bool preview = isEnd && day != picked.end;
            if (ends) {
                p.setPen(Qt::NoPen);
                p.setBrush(accent);
                p.drawEllipse(disc);
            } else if (preview) {
                p.setPen(QPen(accent, 1.5));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(disc);
            } else if (day == today) {
                p.setPen(QPen(muted, 1));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(disc);
            }
            // The focus ring follows the keyboard mark, and is shown only while the calendar has
            // focus.
            if (day == marked && hasFocus())
                paintFocusRing(&p, QRectF(r), c / 2.0);
            p.setFont(ends ? strongFont : dayFont);
            // Days outside the bounds are greyed out; the ends get white numbers on their disc.
            p.setPen(!allowed(day) ? QColor::fromRgba(AppTheme::neutralTrack) : ends ? QColor(Qt::white) : ink);
            p.drawText(r, Qt::AlignCenter, QString::number(d));
        }
    }
}

void RangeCalendar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        // Any button other than the left one falls through to QWidget.
        QWidget::mousePressEvent(event);
        return;
    }
    const QDate day = dayAt(event->position().toPoint());
    if (allowed(day))
        pick(day);
    event->accept();
}

void RangeCalendar::mouseMoveEvent(QMouseEvent *event)
{
    const QDate day = dayAt(event->position().toPoint());
    // hovered holds only selectable days, so the preview never reaches a day outside the bounds.
    const QDate now = allowed(day) ? day : QDate();
    if (now != hovered) {
        hovered = now;
        update();
    }
    // The hand cursor shows only over a selectable day.
    setCursor(now.isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void RangeCalendar::leaveEvent(QEvent *event)
{
    // Clearing the hovered day drops the preview band when the pointer leaves.
    hovered = QDate();
    update();
    QWidget::leaveEvent(event);
}

void RangeCalendar::keyPressEvent(QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    QDate to;
    switch (event->key()) {
    case Qt::Key_Left: to = marked.addDays(-1); break;
    case Qt::Key_Right: to = marked.addDays(1); break;
    case Qt::Key_Up: to = marked.addDays(-7); break;
    case Qt::Key_Down: to = marked.addDays(7); break;
    // Shift with Page Up or Page Down jumps a year instead of a month.
    case Qt::Key_PageUp: to = shift ? marked.addYears(-1) : marked.addMonths(-1); break;
    case Qt::Key_PageDown: to = shift ? marked.addYears(1) : marked.addMonths(1); break;
    // Home and End go to the Sunday and the Saturday of the marked day's week.
    case Qt::Key_Home: to = marked.addDays(-column(marked)); break;
    case Qt::Key_End: to = marked.addDays(6 - column(marked)); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Enter and Space pick the marked day, just as a click does.
        pick(marked);
        event->accept();
        return;
    default: QWidget::keyPressEvent(event); return;
    }
    // setMarkedDay clamps the day to the bounds and moves the view so the mark stays visible.
    setMarkedDay(to);
    event->accept();
}

void RangeCalendar::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Repaints to show the focus ring on the marked day.
    update();
}

void RangeCalendar::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Repaints to hide the focus ring.
    update();
}

void RangeCalendar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The arrows follow the month columns, so they are placed again on every resize.
    placeArrows();
}

void RangeCalendar::placeArrows()
{
    // Centres the 30 px buttons in the 36 px title row: y = 8 + 3 = 11.
    const int y = pad + (titleRow - prevButton->height()) / 2;
    prevButton->move(monthLeft(0), y);
    // The next arrow sits at the right edge of the last shown month, whether one or two are shown.
    nextButton->move(monthLeft(months - 1) + 7 * cellSize() - nextButton->width(), y);
}

void RangeCalendar::updateArrows()
{
    // Each arrow is disabled at the bound it would cross, matching the clamping in showMonth.
    prevButton->setEnabled(shownMonth > monthStart(lowest));
    nextButton->setEnabled(shownMonth.addMonths(months - 1) < monthStart(highest));
    placeArrows();
}

// ---- The picker ----

DateRangeDialog::DateRangeDialog(DateRange initial, QDate first, QDate last, int monthCount, QWidget *parent) : Card(parent, 0)
{
    setObjectName(QStringLiteral("rangePicker"));
    setRadius(24);
    setLook(Look::Flat);
    QVBoxLayout *col = column();
    col->setContentsMargins(12, 16, 12, 12);
    col->setSpacing(4);
    auto *caption = new Text(QStringLiteral("Select range"), AppTheme::caption, Tone::Muted, this);
    caption->setContentsMargins(12, 0, 12, 0);
    col->addWidget(caption);
    head = new Text(QString(), AppTheme::mediumHeading, this);
    head->setObjectName(QStringLiteral("rangeHeadline"));
    head->setContentsMargins(12, 4, 12, 4);
    col->addWidget(head);
    auto *hint = new Text(QStringLiteral("Pick the first day, then the last."), AppTheme::captionBody, Tone::Muted, this);
    hint->setContentsMargins(12, 0, 12, 4);
    col->addWidget(hint);
    cal = new RangeCalendar(this);
    // The month count and bounds are set before the range, because setRange's showMonth clamps the
    // view by both.
    cal->setMonthCount(monthCount);
    cal->setBounds(first, last);
    cal->setRange(initial);
    col->addWidget(cal, 0, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->addStretch(1);
    cancel = new Button(QStringLiteral("Cancel"), Button::Variant::Text, this);
    cancel->setObjectName(QStringLiteral("rangeCancel"));
    ok = new Button(QStringLiteral("OK"), Button::Variant::Text, this);
    ok->setObjectName(QStringLiteral("rangeOk"));
    // Enter on the focused button presses it; away from the calendar (which takes Enter for
    // its days) Enter is OK's.
    ok->setAutoDefault(true);
    cancel->setAutoDefault(true);
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    col->addLayout(buttons);
    // The width fits the calendar plus the 12 px side margins, but never more than maxWidth.
    setFixedWidth(qMin(maxWidth, cal->sizeHint().width() + 24));
    setMaximumHeight(maxHeight);
    // Cancel closes the dialog without a range.
    connect(cancel, &QPushButton::clicked, this, [this] { OverlayHost::closeDialog(this); });
    connect(ok, &QPushButton::clicked, this, [this] {
        DateRange r = cal->range();
        // OK needs a start; with only a start picked, it closes with a one-day range whose end
        // equals its start.
        if (!r.start.isValid())
            return;
        if (!r.end.isValid())
            r.end = r.start;
        OverlayHost::closeDialog(this, r);
    });
    // The headline and the OK button follow every pick.
    connect(cal, &RangeCalendar::rangeChanged, this, [this] { refresh(); });
    // With the last day picked, the next Enter is OK's.
    connect(cal, &RangeCalendar::rangeCompleted, this, [this] { ok->setFocus(Qt::OtherFocusReason); });
    refresh();
}

QString DateRangeDialog::headline() const { return head->text(); }

void DateRangeDialog::refresh()
{
    const DateRange r = cal->range();
    auto day = [](QDate d) { return d.isValid() ? usLocale.toString(d, QStringLiteral("MMM d")) : QString(); };
    // An unset day shows as the "Start date" or "End date" placeholder.
    const QString from = r.start.isValid() ? day(r.start) : QStringLiteral("Start date");
    const QString to = r.end.isValid() ? day(r.end) : QStringLiteral("End date");
    head->setText(from + QStringLiteral(" – ") + to);
    // OK is enabled from the first picked day, which its handler turns into a one-day range if no
    // end follows.
    ok->setEnabled(r.start.isValid());
}

QCoro::Task<std::optional<DateRange>> pickDateRange(OverlayHost *host, DateRange initial, QDate first, QDate last)
{
    // Without a host no dialog is shown and the result is empty.
    if (!host)
        co_return std::nullopt;
    // Two months side by side when they fit beside the dialog's margins, one otherwise.
    const QMargins insets = OverlayHost::dialogOptions().insets;
    const int room = host->width() - insets.left() - insets.right();
    // The month count is chosen from the host's room inside the dialog insets, against the
    // dialog's maximum width.
    const int months = room >= DateRangeDialog::maxWidth ? 2 : 1;
    auto *dialog = new DateRangeDialog(initial, first, last, months);
    auto showing = host->showDialog<DateRange>(dialog);
    // Focus goes to the calendar once the dialog is shown, so the keys work on the days at once.
    dialog->calendar()->setFocus(Qt::PopupFocusReason);
    // Yields the range the dialog closed with, or an empty optional when it closed without one.
    co_return co_await std::move(showing);
}

// ---- The field ----

DateRangeField::DateRangeField(OverlayHost *overlays, DateRange range, QWidget *parent)
    : TapArea(parent), host(overlays), value(range)
{
    setObjectName(QStringLiteral("dateRangeField"));
    setLook(Card::Look::Inset);
    setRadius(8);
    // 12 px at the sides and no vertical padding, inside the fixed 40 px height.
    setPadding(12, 0);
    setFixedHeight(40);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(QStringLiteral("date_range"), QColor::fromRgba(AppTheme::textMuted), 18));
    icon->setFixedSize(18, 18);
    row->addWidget(icon);
    label = new Text(QString(), AppTheme::label, Tone::Normal, this);
    label->setObjectName(QStringLiteral("rangeText"));
    row->addWidget(label, 1);
    column()->addLayout(row);
    // A click, Enter or Space on the field opens the picker.
    connect(this, &TapArea::clicked, this, [this] { pick(); });
    refresh();
}

void DateRangeField::setRange(const DateRange &range)
{
    value = range;
    refresh();
}

void DateRangeField::setBounds(QDate first, QDate last)
{
    // Bounds are only stored here; they take effect on the next pick().
    lowest = first;
    highest = last;
}

void DateRangeField::setFormat(const QString &f, const QString &sep)
{
    format = f;
    separator = sep;
    refresh();
}

QString DateRangeField::shownText() const { return label->text(); }

void DateRangeField::refresh()
{
    const QString from = value.start.isValid() ? usLocale.toString(value.start, format) : QString();
    const QString to = value.end.isValid() ? usLocale.toString(value.end, format) : QString();
    // With neither day set the placeholder is shown; otherwise the formatted days are joined by
    // the separator.
    label->setText(from.isEmpty() && to.isEmpty() ? QStringLiteral("Select dates") : from + separator + to);
}

QCoro::Task<> DateRangeField::pick()
{
    // The field may be destroyed while the dialog is open; the QPointer shows this once the await
    // returns.
    QPointer<DateRangeField> self(this);
    auto task = pickDateRange(host, value, lowest, highest);
    const std::optional<DateRange> picked = co_await std::move(task);
    // A destroyed field, or a dialog closed without a range, changes nothing and emits nothing.
    if (!self || !picked)
        co_return;
    value = *picked;
    refresh();
    emit rangeChanged(value);
}

} // namespace Kit
