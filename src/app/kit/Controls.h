#pragma once

#include "kit/Tone.h"

#include <QAbstractButton>
#include <QLabel>
#include <QColor>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QPushButton;
class FlowLayout;

namespace Kit {

// A Material icon at a size and colour.
class Glyph : public QLabel
{
    Q_OBJECT
public:
    Glyph(const QString &name, const QColor &color, int size = 18, QWidget *parent = nullptr);
    void setGlyph(const QString &name, const QColor &color);
    QString name() const { return glyphName; }
    QColor color() const { return glyphColor; }

private:
    QString glyphName;
    QColor glyphColor;
    int edge;
};

// An on/off switch: a rounded track with a round thumb, in a tone (or a colour) when on.
class Switch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit Switch(QWidget *parent = nullptr);
    void setOnColor(const QColor &color);
    QColor onColor() const { return on; }
    QSize sizeHint() const override { return QSize(44, 24); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor on;
};

// A painted entry of a sidebar or panel: its text, as wide as it is given and height high,
// taken by Tab, and painted again as the pointer comes and goes (isHovered()).
class HoverButton : public QAbstractButton
{
    Q_OBJECT
public:
    HoverButton(const QString &text, int height, QWidget *parent = nullptr);
    bool isHovered() const { return hovered; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool hovered = false;
};

// What a pill says and in which colours (the border is the text colour, faint).
struct PillFace
{
    QString text;
    QColor color;
    QColor background;
    static PillFace ofTone(const QString &text, Tone tone) { return {text, toneColor(tone), toneSoft(tone)}; }
    bool operator==(const PillFace &) const = default;
};

// A small capsule with a short text: states, counts, badges. Painted; sized by its text.
class Pill : public QWidget
{
    Q_OBJECT
public:
    explicit Pill(const PillFace &face = {}, QWidget *parent = nullptr);
    void setFace(const PillFace &face);
    const PillFace &face() const { return value; }
    QString text() const { return value.text; }

    QSize sizeHint() const override { return measure(value); }
    QSize minimumSizeHint() const override { return measure(value); }

    // Shared with the list's painter.
    static QSize measure(const PillFace &face);
    static void paint(QPainter *p, const QRectF &r, const PillFace &face);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PillFace value;
};

// A row of choice chips, one chosen at a time ("Cash", "UPI / QR", "Card"). They wrap
// onto more rows when narrow.
class Chips : public QWidget
{
    Q_OBJECT
public:
    explicit Chips(const QStringList &options = {}, QWidget *parent = nullptr);

    void setOptions(const QStringList &options);
    QStringList options() const { return names; }
    // Chooses an option without emitting chosen(); an unknown one chooses none.
    void setCurrent(const QString &option);
    QString current() const;
    QPushButton *chip(const QString &option) const;

signals:
    // The user chose another option (choosing the current one again says nothing).
    void chosen(const QString &option);

private:
    FlowLayout *flow;
    QButtonGroup *group;
    QStringList names;
    QString chosenName;
    QList<QPushButton *> buttons;
};

} // namespace Kit
