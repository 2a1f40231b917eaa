#pragma once

#include "CardFrame.h"

#include <any>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The dialog card of confirmations and notices: a title, a text and a
// row of buttons at the bottom right. Show it with OverlayHost::showDialog.
class AlertDialog : public CardFrame
{
    Q_OBJECT
public:
    explicit AlertDialog(const QString &title, const QString &text = {}, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return titleL; }
    // The title in a colour of its own (a destructive question is red).
    void setTitleColor(const QColor &color);

    // Adds a button to the row; the last one added is the default, which Enter presses.
    // With a result, a click closes the dialog with it.
    QPushButton *addAction(QPushButton *button);
    QPushButton *addAction(QPushButton *button, std::any result);

    // The two kinds of dialog buttons.
    static QPushButton *textButton(const QString &label, const QColor &color);
    static QPushButton *filledButton(const QString &label, const QColor &background, const QColor &foreground = Qt::white,
                                     int radius = 8);

    // As wide as its title and text on one line (within the dialog's bounds), since a
    // wrapping label alone asks for very little.
    QSize sizeHint() const override;

private:
    QVBoxLayout *column;
    QHBoxLayout *actions;
    QLabel *titleL;
    QLabel *textL;
};
