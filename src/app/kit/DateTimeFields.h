#pragma once

#include "kit/Card.h"

#include <QDate>
#include <QPointer>
#include <QTime>

#include <QCoroTask>

#include <functional>
#include <optional>

class OverlayHost;
class QLabel;

namespace Kit {

class Text;

// A box that shows a date and opens the date picker over the window when clicked.
class DateField : public TapArea
{
    Q_OBJECT
public:
    explicit DateField(OverlayHost *overlays, QDate date = QDate::currentDate(), QWidget *parent = nullptr);

    void setDate(QDate date);
    QDate date() const { return value; }
    void setRange(QDate first, QDate last);
    // "dd-MM-yyyy" unless told otherwise.
    void setFormat(const QString &format);
    // What an empty field (an invalid date) shows ("All Dates").
    void setPlaceholder(const QString &text);
    // While a date is held, a red close mark stands for the calendar icon; a click on it (or
    // Delete) empties the field and says cleared().
    void setClearable(bool on);
    bool isClearable() const { return clearable; }
    // Empties the field as the close mark does.
    void clear();
    QString shownText() const;

    // Opens the picker; the task ends when it closes.
    QCoro::Task<> pick();

signals:
    // The user picked a date (a cancelled picker says nothing).
    void dateChanged(QDate date);
    // The user emptied a clearable field.
    void cleared();
    void edited();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    bool onCloseMark(const QPoint &pos) const;
    QPointer<OverlayHost> host;
    QDate value;
    QString placeholder;
    bool clearable = false;
    QLabel *glyph = nullptr;
    QDate first{2020, 1, 1};
    QDate last{2100, 1, 1};
    QString format = QStringLiteral("dd-MM-yyyy");
    Text *label;
};

// A box that shows an optional time ("--:--" when none) and opens the time picker, whose
// hour and minute have up and down arrows.
class TimeField : public TapArea
{
    Q_OBJECT
public:
    explicit TimeField(OverlayHost *overlays, QWidget *parent = nullptr);

    void setTime(std::optional<QTime> time);
    std::optional<QTime> time() const { return value; }
    // How a time is shown (the locale's short form by default).
    void setFormatter(std::function<QString(QTime)> formatter);
    QString shownText() const;

    QCoro::Task<> pick();

signals:
    void timeChanged(QTime time);
    void edited();

private:
    void refresh();
    QPointer<OverlayHost> host;
    std::optional<QTime> value;
    std::function<QString(QTime)> formatter;
    Text *label;
};

} // namespace Kit
