/*
 * Two tappable boxes that show a date or an optional time and, when clicked, wait on a picker over
 * the window and store what it returns. Each box builds its row with fieldRow, keeps its value in
 * a member and rewrites its label through refresh, so every setter that changes what is shown
 * calls refresh after storing. DateField can also be emptied through a close mark that takes the
 * calendar icon's place while a clearable field holds a date; its mouse and key handlers catch
 * that before TapArea sees the event. Picks run as coroutines that check the field still exists
 * before touching it.
 */
#include "kit/DateTimeFields.h"

#include "kit/Text.h"
#include "theme/AppTheme.h"
#include "toolkit/Icons.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/Pickers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace Kit {

namespace {
// Lays out the inset 40 px box with the label taking the spare width and an 18 px icon at the
// right; it returns the icon so DateField can swap its pixmap later.
QLabel *fieldRow(TapArea *box, Text *label, const QString &icon)
{
    box->setLook(Card::Look::Inset);
    box->setRadius(8);
    box->setPadding(12, 0);
    box->setFixedHeight(40);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(label, 1);
    auto *glyph = new QLabel(box);
    glyph->setPixmap(Icons::pixmap(icon, QColor::fromRgba(AppTheme::textMuted), 18));
    glyph->setFixedSize(18, 18);
    row->addWidget(glyph);
    box->column()->addLayout(row);
    return glyph;
}
} // namespace

DateField::DateField(OverlayHost *overlays, QDate date, QWidget *parent) : TapArea(parent), host(overlays), value(date)
{
    label = new Text(QString(), AppTheme::label, Tone::Normal, this);
    label->setObjectName(QStringLiteral("dateText"));
    glyph = fieldRow(this, label, QStringLiteral("calendar_today"));
    connect(this, &TapArea::clicked, this, [this] { pick(); });
    refresh();
}

void DateField::setDate(QDate date)
{
    value = date;
    refresh();
}

// Only stores the bounds handed to the picker; nothing shown depends on them, so there is no
// refresh.
void DateField::setRange(QDate f, QDate l)
{
    first = f;
    last = l;
}

void DateField::setFormat(const QString &f)
{
    format = f;
    refresh();
}

void DateField::setPlaceholder(const QString &text)
{
    placeholder = text;
    refresh();
}

void DateField::setClearable(bool on)
{
    clearable = on;
    refresh();
}

// An already empty field returns early, so cleared() and edited() are emitted only when a date was
// actually removed.
void DateField::clear()
{
    if (!value.isValid())
        return;
    value = QDate();
    refresh();
    emit cleared();
    emit edited();
}

bool DateField::onCloseMark(const QPoint &pos) const
{
    // A little room around the mark, so it is not a pixel hunt.
    return clearable && value.isValid() && glyph->geometry().adjusted(-6, -8, 8, 8).contains(pos);
}

void DateField::mousePressEvent(QMouseEvent *event)
{
    // A left click on the mark is consumed and empties the field; any other press goes on to
    // TapArea unchanged.
    if (event->button() == Qt::LeftButton && onCloseMark(event->position().toPoint())) {
        event->accept();
        clear();
        return;
    }
    TapArea::mousePressEvent(event);
}

void DateField::keyPressEvent(QKeyEvent *event)
{
    // Delete and Backspace clear only while the mark is shown; otherwise the key passes on to
    // TapArea.
    if (clearable && value.isValid() && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        clear();
        return;
    }
    TapArea::keyPressEvent(event);
}

QString DateField::shownText() const { return label->text(); }

void DateField::refresh()
{
    // Dates are written with a fixed US English locale, so month names in the format do not follow
    // the system language; an invalid date shows the placeholder, which stays empty unless set.
    label->setText(value.isValid() ? QLocale(QLocale::English, QLocale::UnitedStates).toString(value, format) : placeholder);
    // The alert-coloured close mark stands for the calendar icon only while the field is clearable
    // and holds a date.
    const bool mark = clearable && value.isValid();
    glyph->setPixmap(Icons::pixmap(mark ? QStringLiteral("close") : QStringLiteral("calendar_today"),
                                   QColor::fromRgba(mark ? AppTheme::alert : AppTheme::textMuted), 18));
}

QCoro::Task<> DateField::pick()
{
    // The field may be destroyed while the picker is open; the QPointer turns null then, and the
    // check after co_await stops before any member is touched.
    QPointer<DateField> self(this);
    // An empty field opens on today.
    auto task = Pickers::pickDate(host, value.isValid() ? value : QDate::currentDate(), first, last);
    const std::optional<QDate> picked = co_await std::move(task);
    // A cancelled picker yields an empty optional, which leaves the value unchanged and emits
    // nothing.
    if (!self || !picked)
        co_return;
    value = *picked;
    refresh();
    emit dateChanged(value);
    emit edited();
}

TimeField::TimeField(OverlayHost *overlays, QWidget *parent) : TapArea(parent), host(overlays)
{
    label = new Text(QString(), AppTheme::label, Tone::Normal, this);
    label->setObjectName(QStringLiteral("timeText"));
    fieldRow(this, label, QStringLiteral("access_time"));
    formatter = [](QTime t) { return QLocale(QLocale::English, QLocale::UnitedStates).toString(t, QLocale::ShortFormat); };
    connect(this, &TapArea::clicked, this, [this] { pick(); });
    refresh();
}

void TimeField::setTime(std::optional<QTime> time)
{
    value = time;
    refresh();
}

void TimeField::setFormatter(std::function<QString(QTime)> f)
{
    // An empty std::function is ignored, so refresh never calls a null formatter; the label is
    // redrawn either way.
    if (f)
        formatter = std::move(f);
    refresh();
}

QString TimeField::shownText() const { return label->text(); }

// Both an absent time and an invalid QTime show "--:--".
void TimeField::refresh() { label->setText(value && value->isValid() ? formatter(*value) : QStringLiteral("--:--")); }

QCoro::Task<> TimeField::pick()
{
    QPointer<TimeField> self(this);
    // With no time held, the picker opens on the current time.
    const QTime initial = value ? *value : QTime::currentTime();
    auto task = Pickers::pickTime(host, initial);
    const std::optional<QTime> picked = co_await std::move(task);
    if (!self || !picked)
        co_return;
    value = *picked;
    refresh();
    emit timeChanged(*value);
    emit edited();
}

} // namespace Kit
