/*
 * Turns the constants of AppTheme.h into what Qt consumes: QFonts at a pixel size and CSS weight,
 * colour strings for style sheets, the Inter files for the font database, and one application
 * style sheet. styleSheet joins a fixed sheet holding %NAME% placeholders with the rules
 * buttonRules generates by crossing a table of sizes and a table of tones with the filled,
 * outlined and text variants, then replaces each placeholder with its colour's css string.
 * lightTheme wraps that sheet, a palette and the body font into a Theme. registerFonts does its
 * work at most once per process.
 */
#include "AppTheme.h"

#include <QDir>
#include <QFontDatabase>

namespace AppTheme {

// QFont::Weight in Qt 6 follows the CSS scale (Normal is 400, Bold is 700), so the CSS number is
// cast as it is after clamping to 100..900: 600 gives DemiBold, 950 gives 900 and 50 gives 100.
static QFont::Weight qtWeight(int cssWeight)
{
    return static_cast<QFont::Weight>(qBound(100, cssWeight, 900));
}

// The family is the fontFamily constant and the size is in pixels, the same unit as the style
// sheet's px rules, so widgets styled either way match.
QFont font(int pixelSize, int weight)
{
    QFont f(fontFamily);
    f.setPixelSize(pixelSize);
    f.setWeight(qtWeight(weight));
    return f;
}

// Opaque colours give QColor's lowercase "#rrggbb"; any other alpha gives rgba with alpha as an
// integer 0..255, not a fraction. For example popupShadow, 0x28000000, gives "rgba(0,0,0,40)", and
// primary gives "#10b981".
QString css(QRgb argb)
{
    const QColor c = QColor::fromRgba(argb);
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Sets the alpha rather than scaling it, so a colour that is already translucent ends up with
// exactly the given alpha.
QColor withAlpha(QRgb argb, int alpha)
{
    QColor c = QColor::fromRgba(argb);
    c.setAlpha(alpha);
    return c;
}

// Goes back through rgba() and css, so an alpha of 255 yields the "#rrggbb" form and any other
// value the rgba form.
QString cssAlpha(QRgb argb, int alpha)
{
    return css(withAlpha(argb, alpha).rgba());
}

QFont TextStyle::font() const { return AppTheme::font(pixelSize, weight); }

// The weight is written as its CSS number and the colour goes through css, so a translucent style
// colour becomes rgba(...).
QString TextStyle::css() const
{
    return QStringLiteral("font-size: %1px; font-weight: %2; color: %3;").arg(pixelSize).arg(weight).arg(AppTheme::css(color));
}

void registerFonts()
{
    // The flag is set before the family check, so only the first call looks at the database or the
    // folders, whether or not it ends up adding anything.
    static bool done = false;
    if (done)
        return;
    done = true;
    // Installed in the system's font folders, fontconfig already knows the faces: adding them
    // again as application fonts would read all 37 files at every start (a third of the work
    // before the first frame).
    if (QFontDatabase::families().contains(fontFamily))
        return;
    // Debian's fonts-inter installs the variable and static faces here.
    const QStringList dirs{QStringLiteral("/usr/share/fonts/opentype/inter"), QStringLiteral("/usr/share/fonts/truetype/inter")};
    for (const QString &dir : dirs) {
        // A folder that does not exist lists no entries, so an absent folder is passed over; each
        // .otf and .ttf file found in the others is added.
        for (const QFileInfo &info : QDir(dir).entryInfoList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files))
            QFontDatabase::addApplicationFont(info.absoluteFilePath());
    }
}

namespace {

// One tone per value of a button's tone property. ink defaults to color and onFill to white, and a
// row overrides them only where it lists them: "attention" fills amberBar with textPrimary labels
// and writes warning on outlined and text buttons, while "ondark" fills white with textPrimary
// labels and keeps white ink over a white outline at alpha 0xB3 (179 of 255).
struct ButtonTone
{
    const char *name;
    QRgb color;   // fill of filled buttons; text and outline of the others
    QRgb outline; // outlined buttons' border
    QRgb onFill = white; // a filled button's label
    QRgb ink = color;    // the label of the others, where it is not the fill's colour
};
// Rows are positional (name, color, outline, then optional onFill and ink); only buttons whose
// tone property equals a row's name get its colours, since buttonRules builds the selectors from
// it.
constexpr ButtonTone buttonTones[] = {
    {"primary", primary, primary},
    {"danger", error, error},
    {"info", info, info},
    {"neutral", textPrimary, border},
    {"warning", Hue::honey700, Hue::honey700},
    {"muted", textMuted, border},
    {"attention", Hue::amberBar, Hue::amberBar, textPrimary, warning},
    {"ondark", white, 0xB3FFFFFF, textPrimary},
    {"call", Hue::green600, Hue::green600},
};

// One size per value of a button's kitSize property: label pixel size, CSS weight, vertical and
// horizontal padding, and corner radius, all in px.
struct ButtonSize
{
    const char *name;
    int pixelSize, weight, padY, padX, radius;
};
// Padding is inside a 2 px border, so the focus ring never moves the label.
constexpr ButtonSize buttonSizes[] = {
    {"normal", 14, 600, 8, 16, 10},
    {"small", 12, 700, 4, 10, 8},
    {"large", 16, 600, 14, 22, 12},
};

// Writes the size rules first and the tone rules after. Rules of equal specificity that set the
// same property resolve to the later one, so the order of these blocks is part of the result, not
// only their content.
QString buttonRules()
{
    QString out;
    const QString ring = css(focusRing);
    for (const ButtonSize &sz : buttonSizes) {
        for (const char *variant : {"filled", "outlined", "text"}) {
            // The two-argument arg fills %1 and %2; each later single arg fills the lowest marker
            // still left, so the chain fills %3 to %7 in order.
            out += QStringLiteral("QPushButton[variant=\"%1\"][kitSize=\"%2\"] { font-size: %3px; font-weight: %4; padding: %5px %6px;"
                                  " border-radius: %7px; border-style: solid; border-width: 2px; }\n")
                       .arg(QLatin1String(variant), QLatin1String(sz.name))
                       .arg(sz.pixelSize)
                       .arg(sz.weight)
                       .arg(sz.padY)
                       .arg(sz.padX)
                       .arg(sz.radius);
        }
        // The outline is 1 px; one more of padding keeps the size of the others.
        out += QStringLiteral("QPushButton[variant=\"outlined\"][kitSize=\"%1\"] { border-width: 1px; padding: %2px %3px; }\n")
                   .arg(QLatin1String(sz.name))
                   .arg(sz.padY + 1)
                   .arg(sz.padX + 1);
        // The :focus pseudo-class makes this selector more specific than the rule above, so a
        // focused outlined button returns to the 2 px border and the base padding. For "normal":
        // idle 1 + 9 = 10 px vertically and 1 + 17 = 18 px horizontally, focused 2 + 8 and 2 + 16,
        // the same totals.
        out += QStringLiteral("QPushButton[variant=\"outlined\"][kitSize=\"%1\"]:focus { border-width: 2px; padding: %2px %3px; }\n")
                   .arg(QLatin1String(sz.name))
                   .arg(sz.padY)
                   .arg(sz.padX);
    }
    for (const ButtonTone &t : buttonTones) {
        const QString c = css(t.color);
        const QString tone = QLatin1String(t.name);
        // The multi-argument arg fills %1 to %6 by number, not by position, so %6 (the label
        // colour, onFill) can sit in the first line. Hover and pressed fills are the tone with its
        // HSV value divided by 1.08 and 1.18, written with name() and so always as opaque
        // "#rrggbb"; the disabled fill is the tone at alpha 115 of 255, about 45 %.
        out += QStringLiteral("QPushButton[variant=\"filled\"][tone=\"%1\"] { background: %2; color: %6; border-color: %2; }\n"
                              "QPushButton[variant=\"filled\"][tone=\"%1\"]:hover { background: %3; border-color: %3; }\n"
                              "QPushButton[variant=\"filled\"][tone=\"%1\"]:pressed { background: %4; border-color: %4; }\n"
                              "QPushButton[variant=\"filled\"][tone=\"%1\"]:disabled { background: %5; border-color: transparent; }\n")
                   .arg(tone, c, QColor::fromRgba(t.color).darker(108).name(), QColor::fromRgba(t.color).darker(118).name(),
                        cssAlpha(t.color, 115), css(t.onFill));
        // Outlined and text buttons share the ink colour and the hover tint, the tone at alpha 20
        // of 255 (about 8 %); the text variant keeps its 2 px border but makes it transparent, so
        // it takes the same box as the other variants.
        out += QStringLiteral("QPushButton[variant=\"outlined\"][tone=\"%1\"] { background: transparent; color: %2; border-color: %3; }\n"
                              "QPushButton[variant=\"outlined\"][tone=\"%1\"]:hover { background: %4; }\n"
                              "QPushButton[variant=\"text\"][tone=\"%1\"] { background: transparent; color: %2; border-color: transparent; }\n"
                              "QPushButton[variant=\"text\"][tone=\"%1\"]:hover { background: %4; }\n")
                   .arg(tone, css(t.ink), css(t.outline), cssAlpha(t.color, 20));
    }
    // This selector weighs the same as the tone rules (one attribute and one pseudo-class against
    // two attributes) and comes after them, so muted text replaces every tone's ink on disabled
    // outlined and text buttons.
    out += QStringLiteral("QPushButton[variant=\"outlined\"]:disabled, QPushButton[variant=\"text\"]:disabled { color: %1; }\n")
               .arg(css(textMuted));
    // Last, so it wins over every tone's border.
    out += QStringLiteral("QPushButton[variant]:focus { border-color: %1; }\n").arg(ring);
    return out;
}

} // namespace

// The raw sheet names colours through %NAME% tokens that are swapped below, and the button rules
// are appended before the swap. The rgba(16,185,129,…) values are primary's channels with a fixed
// alpha, written out directly, so the swap does not reach them.
QString styleSheet()
{
    QString sheet = QStringLiteral(R"(
QWidget { font-family: "Inter"; }
QWidget#appRoot { background: %SURFACE%; }
QToolTip { color: %TEXT%; background: #FFFFFF; border: 1px solid %BORDER%; padding: 4px 6px; }
QFrame[card="true"] { background: #FFFFFF; border: 1px solid %BORDER%; border-radius: 16px; }
QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QAbstractSpinBox {
  background: #FFFFFF; color: %TEXT%; border: 1px solid %BORDER%; border-radius: 12px; padding: 14px 16px; font-size: 14px;
}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus, QAbstractSpinBox:focus {
  border: 2px solid %PRIMARY%; padding: 13px 15px;
}
/* A text box draws its text 4 px inside its padding, a line edit 2 px: one inset for both. */
QTextEdit, QPlainTextEdit { padding: 14px 16px 14px 14px; }
QTextEdit:focus, QPlainTextEdit:focus { padding: 13px 15px 13px 13px; }
QLineEdit:disabled, QComboBox:disabled, QAbstractSpinBox:disabled { background: %SURFACE%; color: %MUTED%; }
QLineEdit[dense="true"], QComboBox[dense="true"], QAbstractSpinBox[dense="true"] {
  border-radius: 8px; padding: 0 10px; font-size: 13px;
}
QLineEdit[dense="true"]:focus, QComboBox[dense="true"]:focus, QAbstractSpinBox[dense="true"]:focus { padding: 0 9px; }
QTextEdit[dense="true"], QPlainTextEdit[dense="true"] { border-radius: 8px; padding: 3px 5px 3px 8px; font-size: 13px; }
QTextEdit[dense="true"]:focus, QPlainTextEdit[dense="true"]:focus { padding: 2px 4px 2px 7px; }
QLineEdit[bare="true"], QLineEdit[bare="true"]:focus { border: none; background: transparent; padding: 4px 2px; }
QLineEdit[invalid="true"], QComboBox[invalid="true"], QAbstractSpinBox[invalid="true"], QTextEdit[invalid="true"],
QPlainTextEdit[invalid="true"] { border-color: %DANGER%; }
QComboBox { padding-right: 30px; }
QComboBox[dense="true"] { padding-right: 30px; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 28px; border: none;
  background: transparent; }
QComboBox::down-arrow { image: url(:/theme/arrows/chevron-down.png); width: 12px; height: 12px; }
QComboBox::down-arrow:disabled { image: url(:/theme/arrows/chevron-down-disabled.png); }
QComboBox QAbstractItemView { background: #FFFFFF; border: 1px solid %BORDER%; border-radius: 8px; padding: 4px; outline: 0;
  selection-background-color: %PRIMARYSOFT%; selection-color: %TEXT%; }
QComboBox QAbstractItemView::item { min-height: 34px; padding: 0 10px; border-radius: 6px; color: %TEXT%; }
QComboBox QAbstractItemView::item:hover { background: %NEUTRALSOFT%; }
QComboBox QAbstractItemView::item:selected { background: %PRIMARYSOFT%; color: %PRIMARYDARK%; }
QAbstractSpinBox { padding-right: 30px; }
QAbstractSpinBox[dense="true"] { padding-right: 28px; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { subcontrol-origin: border; width: 26px; border: none;
  background: transparent; }
QAbstractSpinBox::up-button { subcontrol-position: top right; border-top-right-radius: 8px; }
QAbstractSpinBox::down-button { subcontrol-position: bottom right; border-bottom-right-radius: 8px; }
QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover { background: %NEUTRALSOFT%; }
QAbstractSpinBox::up-arrow { image: url(:/theme/arrows/chevron-up.png); width: 12px; height: 12px; }
QAbstractSpinBox::down-arrow { image: url(:/theme/arrows/chevron-down.png); width: 12px; height: 12px; }
QAbstractSpinBox::up-arrow:disabled, QAbstractSpinBox::up-arrow:off { image: url(:/theme/arrows/chevron-up-disabled.png); }
QAbstractSpinBox::down-arrow:disabled, QAbstractSpinBox::down-arrow:off {
  image: url(:/theme/arrows/chevron-down-disabled.png); }
QPushButton { background: %PRIMARY%; color: #FFFFFF; border: 2px solid transparent; border-radius: 12px; padding: 14px 22px;
  font-size: 16px; font-weight: 600; }
QPushButton:disabled { background: rgba(16,185,129,0.45); }
QPushButton:focus { border-color: %RING%; }
QPushButton[outlined="true"] { background: transparent; color: %TEXT%; border: 1px solid %BORDER%; padding: 13px 19px;
  font-size: 14px; font-weight: 600; }
QPushButton[outlined="true"]:focus { border: 2px solid %RING%; padding: 12px 18px; }
QPushButton[kitChip="true"] { background: %NEUTRALSOFT%; color: %SECONDARYTEXT%; border: 1px solid %BORDER%; border-radius: 13px;
  padding: 6px 14px; font-size: 12px; font-weight: 600; }
QPushButton[kitChip="true"]:hover { border-color: %TRACK%; }
QPushButton[kitChip="true"]:checked { background: %PRIMARY%; color: #FFFFFF; border-color: %PRIMARY%; font-weight: 700; }
QPushButton[kitChip="true"]:focus { border: 2px solid %RING%; padding: 5px 13px; }
QCheckBox, QRadioButton { spacing: 8px; border: 2px solid transparent; border-radius: 6px; padding: 2px; }
QCheckBox:focus, QRadioButton:focus { border-color: %RING%; }
QToolButton { border: 2px solid transparent; border-radius: 8px; background: transparent; }
QToolButton:hover { background: rgba(15,23,42,0.06); }
QToolButton:focus { border-color: %RING%; }
QLineEdit { lineedit-password-character: 8226; }
QComboBox[listPopup="true"] { combobox-popup: 0; }
QScrollArea[kitScroll="true"] { background: transparent; border: none; }
QScrollArea[kitScroll="true"] > QWidget > QWidget { background: transparent; }
QAbstractItemView[kitList="true"] { background: transparent; border: none; outline: 0; }
QHeaderView[kitList="true"] { background: %NEUTRALSOFT%; border: none; }
QHeaderView[kitList="true"]::section { background: %NEUTRALSOFT%; color: %MUTED%; border: none; padding: 0 10px;
  font-size: 11px; font-weight: 700; }
QScrollBar:vertical { width: 8px; background: rgba(226,232,240,0.5); border: none; border-radius: 4px; margin: 0; }
QScrollBar:horizontal { height: 8px; background: rgba(226,232,240,0.5); border: none; border-radius: 4px; margin: 0; }
QScrollBar::handle { background: rgba(16,185,129,0.5); border-radius: 4px; min-height: 24px; min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QAbstractScrollArea::corner { background: transparent; border: none; }
)");
    sheet += buttonRules();
    // QString::replace changes sheet in place and returns it, so the chain works on one string.
    // Every token ends with %, so replacing %PRIMARY% first leaves %PRIMARYSOFT% and %PRIMARYDARK%
    // intact; a token with no entry here would stay in the sheet as literal text.
    sheet.replace(QStringLiteral("%PRIMARY%"), css(primary))
        .replace(QStringLiteral("%PRIMARYSOFT%"), css(primarySoft))
        .replace(QStringLiteral("%PRIMARYDARK%"), css(primaryDark))
        .replace(QStringLiteral("%BORDER%"), css(border))
        .replace(QStringLiteral("%TEXT%"), css(textPrimary))
        .replace(QStringLiteral("%SECONDARYTEXT%"), css(textSecondary))
        .replace(QStringLiteral("%MUTED%"), css(textMuted))
        .replace(QStringLiteral("%SURFACE%"), css(surface))
        .replace(QStringLiteral("%DANGER%"), css(danger))
        .replace(QStringLiteral("%TRACK%"), css(neutralTrack))
        .replace(QStringLiteral("%NEUTRALSOFT%"), css(neutralSoft))
        .replace(QStringLiteral("%RING%"), css(focusRing));
    return sheet;
}

Theme lightTheme()
{
    Theme theme;
    theme.font = font(body.pixelSize, body.weight);

    QPalette p;
    const QColor surfaceC = QColor::fromRgba(surface);
    const QColor textC = QColor::fromRgba(textPrimary);
    const QColor whiteC = QColor::fromRgba(white);
    const QColor primaryC = QColor::fromRgba(primary);
    // The same roles are set for all three groups, so a window that loses focus keeps its colours.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, surfaceC);
        p.setColor(group, QPalette::WindowText, textC);
        p.setColor(group, QPalette::Base, whiteC);
        p.setColor(group, QPalette::AlternateBase, surfaceC);
        p.setColor(group, QPalette::Text, textC);
        p.setColor(group, QPalette::Button, whiteC);
        p.setColor(group, QPalette::ButtonText, textC);
        p.setColor(group, QPalette::Highlight, primaryC);
        p.setColor(group, QPalette::HighlightedText, whiteC);
        p.setColor(group, QPalette::ToolTipBase, whiteC);
        p.setColor(group, QPalette::ToolTipText, textC);
        p.setColor(group, QPalette::PlaceholderText, QColor::fromRgba(textMuted));
        p.setColor(group, QPalette::Link, QColor::fromRgba(secondary));
        p.setColor(group, QPalette::Light, whiteC);
        p.setColor(group, QPalette::Mid, QColor::fromRgba(border));
    }
    // These must follow the loop: they overwrite three disabled roles the loop set, and placed
    // before it they would be reset to textPrimary.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor::fromRgba(textMuted));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor::fromRgba(textMuted));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor::fromRgba(textMuted));
    theme.palette = p;

    theme.styleSheet = styleSheet();
    return theme;
}

} // namespace AppTheme
