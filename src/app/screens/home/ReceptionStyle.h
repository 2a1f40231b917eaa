#pragma once
// Builders of the reception dashboard's recurring pieces: cards, labels, the dense form
// fields and button looks.

#include <QRgb>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ReceptionStyle {

inline constexpr QRgb green = 0xFF10B981;
inline constexpr QRgb blue = 0xFF1E88E5;
inline constexpr QRgb grey = 0xFF64748B;

// A white card with a thin border and rounded corners.
QFrame *makeCard(QWidget *parent, const QString &objectName);
QLabel *makeLabel(QWidget *parent, const QString &text, int pixelSize, int weight, QRgb color);
// An icon of the Material font in a label of its size.
QLabel *iconLabel(QWidget *parent, const QString &name, QRgb color, int size);
// The small bold grey label above a form field.
QLabel *formLabel(QWidget *parent, const QString &text);
// The dense outlined 38 px field with its hint inside; isNumber asks for digits.
QLineEdit *formField(QWidget *parent, const QString &hint, bool isNumber = false);
// A filled button: background, text colour, corner radius, font size, vertical padding.
QString filledButtonCss(QRgb background, QRgb text = 0xFFFFFFFF, int radius = 8, int pixelSize = 13, int padY = 8,
                        int padX = 14);
// An outlined button in one colour.
QString outlinedButtonCss(QRgb color, int radius = 8, int pixelSize = 13);
// A flat text button in one colour.
QString textButtonCss(QRgb color, int pixelSize = 13);
// The look of the drop-downs of the dashboard.
QString comboCss();

} // namespace ReceptionStyle
