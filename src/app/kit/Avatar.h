#pragma once

#include "kit/Tone.h"
#include "theme/AppTheme.h"

#include <QWidget>

#include <optional>

namespace Kit {

// A round badge: a patient's initials, or an icon, in a colour on its faint tint.
class Avatar : public QWidget
{
    Q_OBJECT
public:
    explicit Avatar(int diameter = 40, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return shown; }
    // A Material icon, drawn when there is no text.
    void setIcon(const QString &name);
    void setTone(Tone tone);
    // Colours of its own; an invalid background is the colour, faint.
    void setColors(const QColor &color, const QColor &background = {});
    QColor color() const { return fg; }
    // The letters' style (bold, two fifths of the diameter, unless told otherwise).
    void setTextStyle(const AppTheme::TextStyle &style);

    QSize sizeHint() const override { return QSize(edge, edge); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int edge;
    QString shown;
    QString iconName;
    QColor fg;
    QColor bg;
    std::optional<QFont> letterFont;
};

} // namespace Kit
