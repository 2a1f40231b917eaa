/*
 * Builds the modal date and time pickers as cards that OverlayHost shows as dialogs. buildCard
 * makes the shared card, with a caption, a headline, a divider, a body layout and a Cancel / OK
 * row. Cancel closes the card with no value. Each picker clamps its input, puts its own control in
 * the body and connects OK to closeDialog with a value of the type it awaits. It then awaits
 * showDialog of that type. A value of any other type, or no value, comes back as an empty
 * optional.
 */
#include "Pickers.h"

#include "CardFrame.h"
#include "Icons.h"
#include "OverlayHost.h"
#include "theme/AppTheme.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A fixed English (US) locale, so day names, the headline and AM/PM read the same whatever the
// system locale is.
const QLocale usLocale(QLocale::English, QLocale::UnitedStates);

// Turns a colour, alpha included, into the text the style sheets below take, through
// AppTheme::css.
QString rgba(const QColor &c) { return AppTheme::css(c.rgba()); }

// Takes the colour by value, so the caller's colour keeps its alpha.
QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// The card every picker sits on, with its header and its Cancel / OK row.
struct PickerCard
{
    // The top widget: every other member is a child of it or sits in its layouts. Handing card to
    // OverlayHost hands over all of them.
    CardFrame *card;
    QVBoxLayout *body;
    QLabel *headline;
    QPushButton *cancel;
    QPushButton *ok;
};

// The card has no parent when it is returned; it gets one only once a picker passes it to
// OverlayHost.
PickerCard buildCard(const QString &caption, const PickerStyle &style)
{
    PickerCard pc{};
    pc.card = new CardFrame;
    pc.card->setObjectName(QStringLiteral("pickerCard"));
    pc.card->setBackground(style.surface);
    pc.card->setRadius(28);
    // The shadow widens the card by its margins; each picker adds shadowMargins to its fixed width
    // so the visible card keeps its intended width.
    pc.card->setShadow(QColor::fromRgba(AppTheme::popupShadow), 16, QPoint(0, 6));

    auto *column = new QVBoxLayout(pc.card);
    column->setContentsMargins(0, 16, 0, 12);
    column->setSpacing(0);

    auto *captionLabel = new QLabel(caption, pc.card);
    captionLabel->setFont(AppTheme::font(12, 500));
    captionLabel->setStyleSheet(QStringLiteral("color: %1; padding: 0 24px;").arg(rgba(withAlpha(style.onSurface, 170))));
    column->addWidget(captionLabel);

    pc.headline = new QLabel(pc.card);
    pc.headline->setObjectName(QStringLiteral("pickerHeadline"));
    pc.headline->setFont(AppTheme::font(28, 400));
    pc.headline->setStyleSheet(QStringLiteral("color: %1; padding: 12px 24px 12px 24px;").arg(rgba(style.onSurface)));
    column->addWidget(pc.headline);

    auto *divider = new QFrame(pc.card);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(rgba(withAlpha(style.onSurface, 30))));
    column->addWidget(divider);

    // Made without a parent and put in column just below, with stretch 1, so the picker's control
    // takes any spare height.
    pc.body = new QVBoxLayout;
    pc.body->setContentsMargins(12, 8, 12, 8);
    column->addLayout(pc.body, 1);

    // An invalid buttons colour (PickerStyle's default) falls back to primary.
    const QColor buttonColor = style.buttons.isValid() ? style.buttons : style.primary;
    // The focus ring takes the place of a transparent border, so the label never moves.
    const QString buttonCss = QStringLiteral("QPushButton { background: transparent; color: %1; border: 2px solid transparent;"
                                             " border-radius: 20px; padding: 8px 12px; font-size: 14px; font-weight: 600; }"
                                             "QPushButton:hover { background: %2; }"
                                             "QPushButton:focus { border-color: %3; }")
                                  .arg(rgba(buttonColor), rgba(withAlpha(buttonColor, 20)), rgba(QColor::fromRgba(AppTheme::focusRing)));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(12, 0, 12, 0);
    row->addStretch(1);
    pc.cancel = new QPushButton(QStringLiteral("Cancel"), pc.card);
    pc.cancel->setObjectName(QStringLiteral("pickerCancel"));
    pc.ok = new QPushButton(QStringLiteral("OK"), pc.card);
    pc.ok->setObjectName(QStringLiteral("pickerOk"));
    // OverlayHost::defaultButton picks the button marked default, so Enter presses OK.
    pc.ok->setDefault(true); // Enter away from the calendar takes what is marked
    for (QPushButton *b : {pc.cancel, pc.ok}) {
        b->setStyleSheet(buttonCss);
        b->setCursor(Qt::PointingHandCursor);
        row->addWidget(b);
    }
    column->addLayout(row);
    // With no result, closeDialog leaves the value empty, so the awaiting picker yields nullopt.
    // With card as the context, the connection ends when the card is destroyed.
    QObject::connect(pc.cancel, &QPushButton::clicked, pc.card, [card = pc.card] { OverlayHost::closeDialog(card); });
    return pc;
}

} // namespace

namespace Pickers {

// Clamps before building. An invalid first becomes 1900-01-01. If last is invalid or before first,
// it becomes the later of first and 2100-12-31; for example, first 2200-01-01 with last 2150-01-01
// leaves a single selectable day.
QCoro::Task<std::optional<QDate>> pickDate(OverlayHost *host, QDate initial, QDate first, QDate last, PickerStyle style)
{
    // Without a host nothing is built and the result is empty.
    if (!host)
        co_return std::nullopt;
    if (!first.isValid())
        first = QDate(1900, 1, 1);
    if (!last.isValid() || last < first)
        last = qMax(first, QDate(2100, 12, 31));
    if (!initial.isValid())
        initial = QDate::currentDate();
    // Safe to bound here: the steps above guarantee first <= last.
    initial = qBound(first, initial, last);

    PickerCard pc = buildCard(QStringLiteral("Select date"), style);
    // 360 px of visible card plus the shadow on both sides.
    pc.card->setFixedWidth(360 + pc.card->shadowMargins().left() + pc.card->shadowMargins().right());

    auto *calendar = new QCalendarWidget(pc.card);
    calendar->setObjectName(QStringLiteral("pickerCalendar"));
    calendar->setLocale(usLocale);
    calendar->setFirstDayOfWeek(Qt::Sunday);
    // Days outside the range are disabled; the style sheet greys them through the :disabled rule.
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    calendar->setGridVisible(false);
    calendar->setMinimumHeight(300);
    QTextCharFormat dayFormat;
    dayFormat.setForeground(style.onSurface);
    // Gives each of the seven weekdays, weekends included, the same text colour.
    for (int d = Qt::Monday; d <= Qt::Sunday; ++d)
        calendar->setWeekdayTextFormat(Qt::DayOfWeek(d), dayFormat);
    QTextCharFormat header;
    header.setForeground(withAlpha(style.onSurface, 170));
    header.setBackground(style.surface);
    header.setFontWeight(QFont::Medium);
    calendar->setHeaderTextFormat(header);
    QPalette pal = calendar->palette();
    pal.setColor(QPalette::Highlight, style.primary);
    pal.setColor(QPalette::HighlightedText, style.onPrimary);
    pal.setColor(QPalette::Base, style.surface);
    pal.setColor(QPalette::Text, style.onSurface);
    pal.setColor(QPalette::AlternateBase, style.surface);
    calendar->setPalette(pal);
    // The placeholders are %1 surface, %2 onSurface, %3 hover tint, %4 primary, %5 onPrimary and
    // %6 the disabled-day grey.
    calendar->setStyleSheet(QStringLiteral(
        "QCalendarWidget QWidget#qt_calendar_navigationbar { background: %1; }"
        "QCalendarWidget QToolButton { color: %2; background: transparent; border: none; font-size: 14px; font-weight: 600;"
        " padding: 6px; }"
        "QCalendarWidget QToolButton:hover { background: %3; border-radius: 8px; }"
        "QCalendarWidget QToolButton::menu-indicator { image: none; }"
        "QCalendarWidget QSpinBox { border: none; padding: 2px; background: %1; }"
        "QCalendarWidget QAbstractItemView { background: %1; selection-background-color: %4; selection-color: %5;"
        " outline: 0; border: none; font-size: 14px; }"
        "QCalendarWidget QAbstractItemView:disabled { color: %6; }")
                                .arg(rgba(style.surface), rgba(style.onSurface), rgba(withAlpha(style.onSurface, 20)),
                                     rgba(style.primary), rgba(style.onPrimary), rgba(withAlpha(style.onSurface, 90))));
    pc.body->addWidget(calendar);
    const QColor arrowColor = withAlpha(style.onSurface, 170);
    // Finds the month arrows by QCalendarWidget's internal object names; if a name is not found,
    // that arrow keeps its default icon.
    if (auto *prev = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth")))
    {
        prev->setIcon(Icons::icon(QStringLiteral("chevron_left"), arrowColor, 24));
        prev->setIconSize(QSize(24, 24));
    }
    if (auto *next = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth")))
    {
        next->setIcon(Icons::icon(QStringLiteral("chevron_right"), arrowColor, 24));
        next->setIconSize(QSize(24, 24));
    }

    // Shows, for example, "Tue, Mar 5". The lambda holds only the label pointer and is copied into
    // the connection below.
    auto showHeadline = [label = pc.headline](QDate d) { label->setText(usLocale.toString(d, QStringLiteral("ddd, MMM d"))); };
    showHeadline(initial);
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, pc.card,
                     [calendar, showHeadline] { showHeadline(calendar->selectedDate()); });
    // Closes with a QDate, the type awaited below; any other type would arrive as nullopt.
    QObject::connect(pc.ok, &QPushButton::clicked, pc.card,
                     [card = pc.card, calendar] { OverlayHost::closeDialog(card, calendar->selectedDate()); });
    // Activating a day (double-click or Enter in the grid) closes at once with that day, without
    // OK.
    QObject::connect(calendar, &QCalendarWidget::activated, pc.card,
                     [card = pc.card](QDate d) { OverlayHost::closeDialog(card, d); });

    // Empty when Cancel, the barrier or Escape closed the card.
    co_return co_await host->showDialog<QDate>(pc.card);
}

QCoro::Task<std::optional<QTime>> pickTime(OverlayHost *host, QTime initial, PickerStyle style)
{
    if (!host)
        co_return std::nullopt;
    if (!initial.isValid())
        initial = QTime::currentTime();
    // Drops seconds and milliseconds: 14:05:37.250 becomes 14:05, matching what the editor shows.
    initial = QTime(initial.hour(), initial.minute());

    PickerCard pc = buildCard(QStringLiteral("Select time"), style);
    pc.card->setFixedWidth(320 + pc.card->shadowMargins().left() + pc.card->shadowMargins().right());
    // The time editor shows the value itself, so the headline stays empty and hidden.
    pc.headline->hide();

    auto *edit = new QTimeEdit(initial, pc.card);
    edit->setObjectName(QStringLiteral("pickerTime"));
    edit->setLocale(usLocale);
    // A 12-hour display with the AM/PM marker from usLocale; the QTime it returns stays 0–23
    // hours.
    edit->setDisplayFormat(QStringLiteral("hh:mm AP"));
    edit->setAlignment(Qt::AlignCenter);
    edit->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    edit->setStyleSheet(QStringLiteral("QTimeEdit { font-size: 32px; padding: 12px; color: %1; background: %2;"
                                       " border: 1px solid %3; border-radius: 12px; }"
                                       "QTimeEdit:focus { border: 2px solid %4; }"
                                       "QTimeEdit::up-button, QTimeEdit::down-button { width: 40px; }"
                                       "QTimeEdit::up-arrow, QTimeEdit::down-arrow { width: 18px; height: 18px; }")
                            .arg(rgba(style.onSurface), rgba(withAlpha(style.primary, 25)), rgba(withAlpha(style.onSurface, 40)),
                                 rgba(style.primary)));
    // Wider body margins than buildCard's 12 / 8, to suit the single large field.
    pc.body->setContentsMargins(24, 16, 24, 16);
    pc.body->addWidget(edit);

    // Closes with a QTime, matching showDialog<QTime>. Cancel is already connected in buildCard.
    QObject::connect(pc.ok, &QPushButton::clicked, pc.card,
                     [card = pc.card, edit] { OverlayHost::closeDialog(card, edit->time()); });

    co_return co_await host->showDialog<QTime>(pc.card);
}

} // namespace Pickers
