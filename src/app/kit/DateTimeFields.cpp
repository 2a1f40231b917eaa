#include "kit/DateTimeFields.h"

#include "kit/Text.h"
#include "theme/AppTheme.h"
#include "toolkit/Icons.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/Pickers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace Kit {

namespace {
QHBoxLayout *fieldRow(TapArea *box, Text *label, const QString &icon)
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
    return row;
}
} // namespace

DateField::DateField(OverlayHost *overlays, QDate date, QWidget *parent) : TapArea(parent), host(overlays), value(date)
{
    label = new Text(QString(), AppTheme::label, Tone::Normal, this);
    label->setObjectName(QStringLiteral("dateText"));
    fieldRow(this, label, QStringLiteral("calendar_today"));
    connect(this, &TapArea::clicked, this, [this] { pick(); });
    refresh();
}

void DateField::setDate(QDate date)
{
    value = date;
    refresh();
}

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

QString DateField::shownText() const { return label->text(); }

void DateField::refresh() { label->setText(value.isValid() ? QLocale(QLocale::English, QLocale::UnitedStates).toString(value, format) : QString()); }

QCoro::Task<> DateField::pick()
{
    QPointer<DateField> self(this);
    auto task = Pickers::pickDate(host, value, first, last);
    const std::optional<QDate> picked = co_await std::move(task);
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
    if (f)
        formatter = std::move(f);
    refresh();
}

QString TimeField::shownText() const { return label->text(); }

void TimeField::refresh() { label->setText(value && value->isValid() ? formatter(*value) : QStringLiteral("--:--")); }

QCoro::Task<> TimeField::pick()
{
    QPointer<TimeField> self(this);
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
