/*
 * Builds the widgets and Qt style-sheet strings that the reception dashboard reuses for its cards,
 * labels, form fields, buttons and drop-downs. Each widget factory creates its widget under the
 * given parent, so that parent's ownership frees it. The factory applies a font and colours
 * through AppTheme and returns the widget. The *Css functions only return style-sheet text, which
 * callers apply to a QPushButton or QComboBox themselves. formLabel is built on makeLabel, and
 * colours come in as QRgb and are turned into CSS text by AppTheme::css.
 */
#include "screens/home/ReceptionStyle.h"

#include "theme/AppTheme.h"
#include "toolkit/Icons.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ReceptionStyle {

QFrame *makeCard(QWidget *parent, const QString &objectName)
{
    auto *card = new QFrame(parent);
    card->setObjectName(objectName);
    // The selector names the object, so the white fill and border apply only to this frame and not
    // to nested QFrames or labels, which would otherwise inherit the parent's sheet; this is why
    // the object name is set before the sheet.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: #FFFFFF; border: 1px solid %2; border-radius: 14px; }")
                            .arg(objectName, AppTheme::css(AppTheme::border)));
    return card;
}

QLabel *makeLabel(QWidget *parent, const QString &text, int pixelSize, int weight, QRgb color)
{
    auto *label = new QLabel(text, parent);
    // Plain text makes a caller's "<" or "&" show literally instead of being parsed as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppTheme::font(pixelSize, weight));
    // A transparent background and no border keep the label from drawing its own box over the card
    // it sits on.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(AppTheme::css(color)));
    return label;
}

QLabel *iconLabel(QWidget *parent, const QString &name, QRgb color, int size)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(size, size);
    label->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    // fromRgba keeps the alpha byte of color, and the pixmap is rendered at the same size as the
    // fixed label, so it fills the label exactly.
    label->setPixmap(Icons::pixmap(name, QColor::fromRgba(color), size));
    return label;
}

QLabel *formLabel(QWidget *parent, const QString &text)
{
    // 11 px at weight 700 in the grey constant, with word wrap so long captions break instead of
    // widening the form.
    QLabel *label = makeLabel(parent, text, 11, 700, grey);
    label->setWordWrap(true);
    return label;
}

QLineEdit *formField(QWidget *parent, const QString &hint, bool isNumber)
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(hint);
    field->setFixedHeight(38);
    field->setFont(AppTheme::font(13));
    field->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFFFF; border: 1px solid %1; border-radius: 8px;"
                                        " padding: 0 10px; font-size: 13px; }"
                                        "QLineEdit:focus { border: 1.5px solid %2; }")
                             .arg(AppTheme::css(AppTheme::border), AppTheme::css(green)));
    // The input-method hint only asks an on-screen keyboard for digits; no validator is set, so
    // typed letters are still accepted.
    if (isNumber)
        field->setInputMethodHints(Qt::ImhDigitsOnly);
    return field;
}

QString filledButtonCss(QRgb background, QRgb text, int radius, int pixelSize, int padY, int padX)
{
    // The disabled look is the same background at 55% opacity, while the text keeps its colour
    // because %2 is reused in that rule.
    QColor disabled = QColor::fromRgba(background);
    disabled.setAlphaF(0.55);
    // Each chained arg fills the lowest placeholder still left, so the first call fills %1 and
    // both %2s, and the next calls fill %3 to %8 in order; with the defaults, radius 8 becomes
    // "border-radius: 8px". The hover colour uses darker(108), which is about 8% darker, and
    // name() gives #RRGGBB, dropping any alpha.
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px; font-size: %4px;"
                          " font-weight: 700; padding: %5px %6px; }"
                          "QPushButton:hover { background: %7; }"
                          "QPushButton:disabled { background: %8; color: %2; }")
        .arg(AppTheme::css(background), AppTheme::css(text))
        .arg(radius)
        .arg(pixelSize)
        .arg(padY)
        .arg(padX)
        .arg(QColor::fromRgba(background).darker(108).name(), AppTheme::css(disabled.rgba()));
}

QString outlinedButtonCss(QRgb color, int radius, int pixelSize)
{
    QColor hover = QColor::fromRgba(color);
    // Hover tints the button with its own colour at 8% opacity instead of filling it.
    hover.setAlphaF(0.08);
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1; border-radius: %2px;"
                          " font-size: %3px; font-weight: 700; padding: 8px 14px; }"
                          "QPushButton:hover { background: %4; }")
        .arg(AppTheme::css(color))
        .arg(radius)
        .arg(pixelSize)
        .arg(AppTheme::css(hover.rgba()));
}

QString textButtonCss(QRgb color, int pixelSize)
{
    QColor hover = QColor::fromRgba(color);
    hover.setAlphaF(0.08);
    // Like the outlined look but without a border, with a fixed 6 px radius and tighter padding.
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: none; border-radius: 6px;"
                          " font-size: %2px; font-weight: 700; padding: 6px 10px; }"
                          "QPushButton:hover { background: %3; }")
        .arg(AppTheme::css(color))
        .arg(pixelSize)
        .arg(AppTheme::css(hover.rgba()));
}

QString comboCss()
{
    // The 30 px drop-down area is kept, but its arrow image is removed, so ReceptionComboBox
    // paints the chevron itself inside that space. The focus border uses the green constant, to
    // match formField.
    return QStringLiteral("QComboBox { background: #FFFFFF; border: 1px solid %1; border-radius: 8px; padding: 0 10px;"
                          " font-size: 13px; min-height: 36px; max-height: 36px; }"
                          "QComboBox:focus { border: 1.5px solid %2; }"
                          "QComboBox::drop-down { border: none; width: 30px; background: transparent; }"
                          "QComboBox::down-arrow { image: none; width: 0; height: 0; }"
                          "QComboBox:disabled { background: #F8FAFC; color: %3; }")
        .arg(AppTheme::css(AppTheme::border), AppTheme::css(green), AppTheme::css(AppTheme::textMuted));
}

} // namespace ReceptionStyle
