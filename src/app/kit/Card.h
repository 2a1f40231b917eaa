#pragma once

#include "kit/Tone.h"
#include "toolkit/CardFrame.h"

#include <QVBoxLayout>

namespace Kit {

// The theme's card: white, a thin slate border, 16 px corners, painted (no style sheet),
// with a column layout of its own.
//   auto *card = new Kit::Card(this);
//   card->column()->addWidget(new Kit::Text(tr("Today"), AppTheme::cardTitle));
class Card : public CardFrame
{
    Q_OBJECT
public:
    enum class Look {
        Plain,   // white, slate border
        Accent,  // white, thin emerald outline
        Inset,   // the page's light slate, slate border (boxes inside a card)
        Flat,    // white, no border
        Clear,   // nothing painted: a bare container that still lays out and reacts
    };

    explicit Card(QWidget *parent = nullptr, int padding = 16);

    QVBoxLayout *column() const { return columnLayout; }
    void setPadding(int padding);
    void setPadding(int horizontal, int vertical);
    void setSpacing(int spacing);

    void setLook(Look look);
    Look look() const { return lookValue; }
    // A soft tint of a tone with its border (Normal: back to the look).
    void setTone(Tone tone);
    // Colours the Part names for this card; an invalid border removes it.
    void setColors(const QColor &background, const QColor &border, qreal borderWidth = 1);

private:
    QVBoxLayout *columnLayout;
    Look lookValue = Look::Plain;
};

// A card that is one control: hover, a focus ring, and a click, Enter or Space activate it.
// Children are for show; the area takes the clicks.
class TapArea : public Card
{
    Q_OBJECT
public:
    explicit TapArea(QWidget *parent = nullptr, int padding = 12);

    bool isHovered() const { return hovered; }
    // A tap area that is only a card: no hover, no focus, no clicks (figure cards that open
    // nothing).
    void setInteractive(bool on);
    bool isInteractive() const { return interactive; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    bool hovered = false;
    bool pressed = false;
    bool interactive = true;
};

} // namespace Kit
