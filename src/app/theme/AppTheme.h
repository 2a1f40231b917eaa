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

// Tones of state: text colour, soft tint behind it, and a border between the two.
inline constexpr QRgb success = 0xFF2E7D32;
inline constexpr QRgb successSoft = 0xFFE8F5E9;
inline constexpr QRgb successBorder = 0xFFA7F3D0;
inline constexpr QRgb warning = 0xFFD97706;
inline constexpr QRgb warningSoft = 0xFFFEF3C7;
inline constexpr QRgb warningBorder = 0xFFFDE68A;
inline constexpr QRgb info = 0xFF1E88E5;
inline constexpr QRgb infoSoft = 0xFFDBEAFE;
inline constexpr QRgb infoBorder = 0xFFBFDBFE;
inline constexpr QRgb danger = 0xFFC62828; // error text on light tints
inline constexpr QRgb errorSoft = 0xFFFFEBEE;
inline constexpr QRgb errorBorder = 0xFFFFCDD2;
inline constexpr QRgb primarySoft = 0xFFECFDF5;
inline constexpr QRgb primaryDark = 0xFF059669;
// Light slate for tracks, chips and header bands.
inline constexpr QRgb neutralSoft = 0xFFF1F5F9;
inline constexpr QRgb neutralTrack = 0xFFCBD5E1;
// The keyboard-focus ring of every control: blue reads on white, emerald and red alike.
inline constexpr QRgb focusRing = 0xFF2563EB;
// The soft shadow under dialogs and pop-up cards.
inline constexpr QRgb popupShadow = 0x28000000;

// The further shades the screens name (each screen's own colours, kept here so no screen
// carries a colour literal). Two families: the slate/emerald scale of the theme and the
// brighter scale of the status and figure colours.
namespace Hue {
inline constexpr QRgb slate400 = 0xFF94A3B8;
inline constexpr QRgb slate700 = 0xFF334155;
inline constexpr QRgb slate800 = 0xFF1E293B;
inline constexpr QRgb rowLine = 0xFFEEF2F6;
inline constexpr QRgb emerald700 = 0xFF047857;
inline constexpr QRgb mint = 0xFFF8FFFC;
inline constexpr QRgb green50 = 0xFFF0FDF4;
inline constexpr QRgb green200 = 0xFFBBF7D0;
inline constexpr QRgb green600 = 0xFF16A34A;
inline constexpr QRgb leaf50 = 0xFFE8F5E9;
inline constexpr QRgb leaf600 = 0xFF43A047;
inline constexpr QRgb leaf800 = 0xFF2E7D32;
inline constexpr QRgb red50 = 0xFFFEF2F2;
inline constexpr QRgb red600 = 0xFFDC2626;
inline constexpr QRgb rose50 = 0xFFFFEBEE;
inline constexpr QRgb rose100 = 0xFFFFCDD2;
inline constexpr QRgb rose500 = 0xFFF44336;
inline constexpr QRgb rose600 = 0xFFE53935;
inline constexpr QRgb rose700 = 0xFFD32F2F;
inline constexpr QRgb rose800 = 0xFFC62828;
inline constexpr QRgb rose900 = 0xFFB71C1C;
inline constexpr QRgb amber100 = 0xFFFEF3C7;
inline constexpr QRgb amber300 = 0xFFFCD34D;
inline constexpr QRgb amber500 = 0xFFF59E0B;
inline constexpr QRgb honey50 = 0xFFFFF8E1;
inline constexpr QRgb honey200 = 0xFFFFE082;
inline constexpr QRgb honey700 = 0xFFFFA000;
inline constexpr QRgb honeyText = 0xFF8D6E00;
// The daily closing's figures.
inline constexpr QRgb closingBrown = 0xFF795548;
inline constexpr QRgb closingTaupe = 0xFF8D6E63;
inline constexpr QRgb closingTaupeSoft = 0xFFEFEBE9;
inline constexpr QRgb approveBand = 0xFF15803D;
inline constexpr QRgb orange500 = 0xFFFF9800;
inline constexpr QRgb yellow900 = 0xFFF57F17;
inline constexpr QRgb blue50 = 0xFFE3F2FD;
inline constexpr QRgb blue600 = 0xFF1E88E5;
inline constexpr QRgb blue700 = 0xFF1976D2;
inline constexpr QRgb azure50 = 0xFFE8F0FE;
inline constexpr QRgb sky50 = 0xFFF0F9FF;
inline constexpr QRgb sky600 = 0xFF0284C7;
inline constexpr QRgb cyan50 = 0xFFE0F7FA;
inline constexpr QRgb cyan700 = 0xFF0097A7;
inline constexpr QRgb cyan800 = 0xFF00838F;
inline constexpr QRgb teal500 = 0xFF009688;
inline constexpr QRgb purple500 = 0xFF673AB7;
inline constexpr QRgb grey100 = 0xFFF5F5F5;
inline constexpr QRgb grey700 = 0xFF616161;
inline constexpr QRgb blue500 = 0xFF3B82F6;
inline constexpr QRgb blue800 = 0xFF1565C0;
inline constexpr QRgb orange50 = 0xFFFFF3E0;
inline constexpr QRgb orange900 = 0xFFE65100;
inline constexpr QRgb amber400 = 0xFFFBBF24;
inline constexpr QRgb rxGreen = 0xFF0F9D58;
// The courier desk's status colours, its dialogs' bars and the label's frames.
inline constexpr QRgb violet500 = 0xFF8B5CF6;
inline constexpr QRgb cyan500 = 0xFF06B6D4;
inline constexpr QRgb amberBar = 0xFFFFB020;
inline constexpr QRgb tealMist = 0xFFDDF5F5;
inline constexpr QRgb teal700 = 0xFF0F766E;
inline constexpr QRgb charcoal = 0xFF2E2E2E;
inline constexpr QRgb yellow50 = 0xFFFEFCE8;
inline constexpr QRgb yellow300 = 0xFFFDE047;
inline constexpr QRgb red300 = 0xFFFCA5A5;
// The WhatsApp settings' banner.
inline constexpr QRgb pine = 0xFF0C7053;
} // namespace Hue

// The shell's bars, panels, pop-up and status pills, in the colours their design names.
inline constexpr QRgb primaryTint = 0xFFF0FDF4;  // the top bar
inline constexpr QRgb primaryLight = 0xFF34D399; // the e-mail tick
inline constexpr QRgb emeraldTint = 0xFFD1FAE5;  // branch chip, done pills
inline constexpr QRgb emeraldText = 0xFF047857;
inline constexpr QRgb emeraldDeep = 0xFF065F46;
inline constexpr QRgb blueDeep = 0xFF1D4ED8;     // "in cabin"
inline constexpr QRgb alert = 0xFFD32F2F;        // log-out actions
inline constexpr QRgb alertSoft = 0xFFFEF2F2;
inline constexpr QRgb alertTint = 0xFFFEE2E2;
inline constexpr QRgb alertDeep = 0xFF991B1B;    // emergency pills
inline constexpr QRgb rose = 0xFFE11D48;         // the emergency pop-up
inline constexpr QRgb roseSoft = 0xFFFFF1F2;
inline constexpr QRgb roseBorder = 0xFFFECDD3;
inline constexpr QRgb roseText = 0xFFBE123C;
inline constexpr QRgb roseDeep = 0xFF9F1239;

// The fills of the window's notices (white text reads on each).
inline constexpr QRgb noticeNeutral = Hue::slate800;
inline constexpr QRgb noticeSuccess = primaryDark;
inline constexpr QRgb noticeError = danger;
inline constexpr QRgb noticeWarning = 0xFFB45309;
inline constexpr QRgb noticeInfo = Hue::blue700;

inline const QString fontFamily = QStringLiteral("Inter");

struct TextStyle
{
    int pixelSize;
    int weight; // CSS weight, 100..900
    QRgb color;
    const char *name = ""; // the kit's textStyle property
    QFont font() const;
    // The same style heavier or lighter (CSS weight), or in another colour.
    constexpr TextStyle weighted(int w) const { return {pixelSize, w, color, name}; }
    constexpr TextStyle colored(QRgb c) const { return {pixelSize, weight, c, name}; }
    QString css() const; // "font-size: ..; font-weight: ..; color: .."
    constexpr bool operator==(const TextStyle &) const = default;
};

inline constexpr TextStyle largeHeading{28, 700, textPrimary, "largeHeading"};
inline constexpr TextStyle mediumHeading{20, 600, textPrimary, "mediumHeading"};
inline constexpr TextStyle smallHeading{18, 600, textPrimary, "smallHeading"};
inline constexpr TextStyle title{16, 600, textPrimary, "title"};
inline constexpr TextStyle body{14, 400, textPrimary, "body"};
inline constexpr TextStyle smallBody{12, 400, textSecondary, "smallBody"};
inline constexpr TextStyle smallLabel{10, 500, textMuted, "smallLabel"};
// The screens' further styles.
inline constexpr TextStyle figure{22, 800, textPrimary, "figure"};           // large figures of stat tiles
inline constexpr TextStyle figureLarge{26, 800, textPrimary, "figureLarge"}; // the dashboard's day figures
inline constexpr TextStyle amount{20, 700, textPrimary, "amount"};          // money in a summary
inline constexpr TextStyle pageTitle{28, 800, textPrimary, "pageTitle"};    // a page's own heading
inline constexpr TextStyle dialogTitle{17, 700, textPrimary, "dialogTitle"};
inline constexpr TextStyle cardTitle{16, 700, textPrimary, "cardTitle"};    // a card's heading
inline constexpr TextStyle strong{14, 700, textPrimary, "strong"};          // names, emphasised body text
inline constexpr TextStyle label{13, 500, textPrimary, "label"};            // dense rows and fields
inline constexpr TextStyle labelStrong{13, 700, textPrimary, "labelStrong"};
inline constexpr TextStyle smallStrong{12, 700, textSecondary, "smallStrong"};
inline constexpr TextStyle caption{11, 700, textMuted, "caption"};          // the label above a field
inline constexpr TextStyle captionBody{11, 400, textMuted, "captionBody"};
inline constexpr TextStyle badge{10, 700, textMuted, "badge"};              // pills and capsules
inline constexpr TextStyle overline{10, 800, textMuted, "overline"};        // spaced capitals over a figure
inline constexpr TextStyle legendAmount{15, 800, textPrimary, "legendAmount"};
// The admin's collection figure, a little smaller than the other figures.
inline constexpr qreal collectionFigurePx = 19.5;
inline constexpr TextStyle panelTitle{15, 700, textPrimary, "panelTitle"};  // the quick-access panel's role
inline constexpr TextStyle tabLabel{9, 500, textPrimary, "tabLabel"};       // the sign-in role tabs

// Inter at a pixel size and CSS weight.
QFont font(int pixelSize, int weight = 400);
// "#RRGGBB" or "rgba(r,g,b,a)" for style sheets.
QString css(QRgb argb);
// An ARGB value as a colour, alpha kept.
inline QColor color(QRgb argb) { return QColor::fromRgba(argb); }
// The colour at another alpha (0..255), and the same for style sheets.
QColor withAlpha(QRgb argb, int alpha);
QString cssAlpha(QRgb argb, int alpha);

struct Theme
{
    QPalette palette;
    QString styleSheet;
    QFont font;
};

// The application style sheet: every look keyed by widget type and by the kit's
// properties (variant, tone, kitSize, dense, invalid, bare, kitChip, kitScroll, kitList).
QString styleSheet();

// A new light theme each time it is read.
Theme lightTheme();

// Registers the Inter font files of the system with the font database once.
void registerFonts();

} // namespace AppTheme
