/*
 * Builds a rounded card dialog with a wrapping title, an optional text and a right-aligned row of
 * buttons, and sizes it to its text up to a width cap. The constructor sets up the column and the
 * button row. addAction puts buttons into that row and moves the Enter default to the newest one;
 * when it is given a result, it also ties the button's click to OverlayHost::closeDialog. sizeHint
 * measures the two labels and adds the margins the constructor set. textButton and filledButton
 * build styled buttons without a parent, meant to be passed to addAction.
 */
#include "AlertDialog.h"

#include "OverlayHost.h"
#include "theme/AppTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtMath>

AlertDialog::AlertDialog(const QString &title, const QString &text, QWidget *parent) : CardFrame(parent)
{
    setObjectName(QStringLiteral("alertDialog"));
    setBackground(Qt::white);
    setRadius(28);
    setShadow(QColor::fromRgba(AppTheme::popupShadow), 16, QPoint(0, 6));
    // The cap counts the shadow margins, since setShadow made them contents margins of the widget,
    // so the card itself stays at most 560 px wide.
    setMaximumWidth(560 + shadowMargins().left() + shadowMargins().right());

    column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    titleL = new QLabel(title, this);
    titleL->setObjectName(QStringLiteral("alertTitle"));
    titleL->setWordWrap(true);
    titleL->setFont(AppTheme::font(22, 600));
    titleL->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::textPrimary)));
    column->addWidget(titleL);

    textL = new QLabel(text, this);
    textL->setObjectName(QStringLiteral("alertText"));
    textL->setWordWrap(true);
    textL->setFont(AppTheme::font(14));
    textL->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::textSecondary)));
    // An empty text hides the label, so it takes no row in the column, and sizeHint leaves it out
    // of the measure.
    textL->setVisible(!text.isEmpty());
    column->addWidget(textL);

    actions = new QHBoxLayout;
    actions->setSpacing(8);
    // The stretch comes first, so every button added later lands at the right end of the row.
    actions->addStretch(1);
    // This spacer adds to the column's own spacing, which sets the buttons a little further below
    // the text than the text is below the title.
    column->addSpacing(8);
    column->addLayout(actions);
}

void AlertDialog::setTitleColor(const QColor &color)
{
    // This replaces the constructor's whole style sheet for the title, which held only the colour.
    titleL->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(color.rgba())));
}

QPushButton *AlertDialog::addAction(QPushButton *button)
{
    // Reparenting makes the dialog own the button, which textButton and filledButton create
    // without a parent.
    button->setParent(this);
    actions->addWidget(button);
    // The last button (the confirmation, after Cancel) is what Enter presses.
    for (QPushButton *other : findChildren<QPushButton *>())
        other->setDefault(false);
    button->setDefault(true);
    return button;
}

QPushButton *AlertDialog::addAction(QPushButton *button, std::any result)
{
    addAction(button);
    // The lambda holds its own copy of result, so every click closes with the same value; the
    // dialog is the connection's context, so the connection ends with it.
    connect(button, &QPushButton::clicked, this, [this, result] { OverlayHost::closeDialog(this, result); });
    return button;
}

QSize AlertDialog::sizeHint() const
{
    QSize hint = CardFrame::sizeHint();
    // horizontalAdvance gives the width of the label's text laid out on one line in the label's
    // font.
    qreal widest = QFontMetricsF(titleL->font()).horizontalAdvance(titleL->text());
    if (textL->isVisibleTo(this))
        widest = qMax(widest, QFontMetricsF(textL->font()).horizontalAdvance(textL->text()));
    // For example, a one-line width of 300.4 px becomes 301 + 4 = 305.
    int natural = qCeil(widest) + 4; // a little slack: wrapping rounds down
    const QMargins pad = column->contentsMargins();
    // Adding the layout padding (24 + 24) and both shadow margins turns the text width into a
    // widget width.
    natural += pad.left() + pad.right() + shadowMargins().left() + shadowMargins().right();
    // The hint is never below the layout's own hint and never above maximumWidth, so a long text
    // wraps at the 560 px card.
    hint.setWidth(qMax(hint.width(), qMin(natural, maximumWidth())));
    return hint;
}

QPushButton *AlertDialog::textButton(const QString &label, const QColor &color)
{
    // The button has no parent until addAction gives it one; its hover background is the label
    // colour at alpha 20 of 255, a faint wash of it.
    auto *b = new QPushButton(label);
    b->setCursor(Qt::PointingHandCursor);
    // The focus ring takes the place of a transparent border, so the label never moves.
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 2px solid transparent;"
                                    " border-radius: 20px; padding: 8px 10px; font-size: 14px; font-weight: 600; }"
                                    "QPushButton:hover { background: %2; }"
                                    "QPushButton:focus { border-color: %3; }")
                         .arg(AppTheme::css(color.rgba()), AppTheme::css(QColor(color.red(), color.green(), color.blue(), 20).rgba()),
                              AppTheme::css(AppTheme::focusRing)));
    return b;
}

QPushButton *AlertDialog::filledButton(const QString &label, const QColor &background, const QColor &foreground, int radius)
{
    auto *b = new QPushButton(label);
    b->setCursor(Qt::PointingHandCursor);
    // The radius goes in through a separate arg(int); the disabled background is the fill colour
    // at alpha 110 of 255, so a disabled button looks faded without needing a second colour.
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 2px solid transparent; border-radius: %3px;"
                                    " padding: 8px 18px; font-size: 14px; font-weight: 700; }"
                                    "QPushButton:disabled { background: %4; }"
                                    "QPushButton:focus { border-color: %5; }")
                         .arg(AppTheme::css(background.rgba()), AppTheme::css(foreground.rgba()))
                         .arg(radius)
                         .arg(AppTheme::css(QColor(background.red(), background.green(), background.blue(), 110).rgba()),
                              AppTheme::css(AppTheme::focusRing)));
    return b;
}
