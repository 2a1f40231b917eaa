#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

// The light theme: emerald brand colour on cool slate greys, Inter throughout.
namespace AppTheme {

inline constexpr QRgb primary = 0xFF10B981;
inline constexpr QRgb secondary = 0xFF2563EB;
inline constexpr QRgb surface = 0xFFF8FAFC;
inline constexpr QRgb error = 0xFFEF4444;
inline constexpr QRgb textPrimary = 0xFF0F172A;
inline constexpr QRgb textMuted = 0xFF64748B;
inline constexpr QRgb border = 0xFFE2E8F0;
// Small body text and the sign-in screen's secondary texts.
inline constexpr QRgb textSecondary = 0xFF475569;
inline constexpr QRgb white = 0xFFFFFFFF;

inline const QString fontFamily = QStringLiteral("Inter");

struct TextStyle
{
    int pixelSize;
    int weight; // CSS weight, 100..900
    QRgb color;
    QFont font() const;
    QString css() const; // "font-size: ..; font-weight: ..; color: .."
};

inline constexpr TextStyle largeHeading{28, 700, textPrimary};
inline constexpr TextStyle mediumHeading{20, 600, textPrimary};
inline constexpr TextStyle smallHeading{18, 600, textPrimary};
inline constexpr TextStyle title{16, 600, textPrimary};
inline constexpr TextStyle body{14, 400, textPrimary};
inline constexpr TextStyle smallBody{12, 400, textSecondary};
inline constexpr TextStyle smallLabel{10, 500, textMuted};

// Inter at a pixel size and CSS weight.
QFont font(int pixelSize, int weight = 400);
// "#RRGGBB" or "rgba(r,g,b,a)" for style sheets.
QString css(QRgb argb);
// The colour at another alpha (0..255), and the same for style sheets.
QColor withAlpha(QRgb argb, int alpha);
QString cssAlpha(QRgb argb, int alpha);

struct Theme
{
    QPalette palette;
    QString styleSheet;
    QFont font;
};

// A new light theme each time it is read.
Theme lightTheme();

// Registers the Inter font files of the system with the font database once.
void registerFonts();

} // namespace AppTheme
