#include "AppTheme.h"

#include <QDir>
#include <QFontDatabase>

namespace AppTheme {

static QFont::Weight qtWeight(int cssWeight)
{
    return static_cast<QFont::Weight>(qBound(100, cssWeight, 900));
}

QFont font(int pixelSize, int weight)
{
    QFont f(fontFamily);
    f.setPixelSize(pixelSize);
    f.setWeight(qtWeight(weight));
    return f;
}

QString css(QRgb argb)
{
    const QColor c = QColor::fromRgba(argb);
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QColor withAlpha(QRgb argb, int alpha)
{
    QColor c = QColor::fromRgba(argb);
    c.setAlpha(alpha);
    return c;
}

QString cssAlpha(QRgb argb, int alpha)
{
    return css(withAlpha(argb, alpha).rgba());
}

QFont TextStyle::font() const { return AppTheme::font(pixelSize, weight); }

QString TextStyle::css() const
{
    return QStringLiteral("font-size: %1px; font-weight: %2; color: %3;").arg(pixelSize).arg(weight).arg(AppTheme::css(color));
}

void registerFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Debian's fonts-inter installs the variable and static faces here.
    const QStringList dirs{QStringLiteral("/usr/share/fonts/opentype/inter"), QStringLiteral("/usr/share/fonts/truetype/inter")};
    for (const QString &dir : dirs) {
        for (const QFileInfo &info : QDir(dir).entryInfoList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files))
            QFontDatabase::addApplicationFont(info.absoluteFilePath());
    }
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
    p.setColor(QPalette::Disabled, QPalette::Text, QColor::fromRgba(textMuted));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor::fromRgba(textMuted));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor::fromRgba(textMuted));
    theme.palette = p;

    const QString primaryCss = css(primary);
    const QString borderCss = css(border);
    const QString textCss = css(textPrimary);
    const QString mutedCss = css(textMuted);
    theme.styleSheet = QStringLiteral(R"(
QWidget { font-family: "Inter"; color: %TEXT%; }
QWidget#appRoot { background: %SURFACE%; }
QFrame[card="true"] { background: #FFFFFF; border: 1px solid %BORDER%; border-radius: 16px; }
QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QDateEdit, QTimeEdit, QSpinBox, QDoubleSpinBox {
  background: #FFFFFF; border: 1px solid %BORDER%; border-radius: 12px; padding: 14px 16px; font-size: 14px;
}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus, QDateEdit:focus, QTimeEdit:focus,
QSpinBox:focus, QDoubleSpinBox:focus { border: 1.5px solid %PRIMARY%; }
QPushButton { background: %PRIMARY%; color: #FFFFFF; border: none; border-radius: 12px; padding: 16px 24px;
  font-size: 16px; font-weight: 600; }
QPushButton:disabled { background: rgba(16,185,129,0.45); }
QPushButton[outlined="true"] { background: transparent; color: %TEXT%; border: 1px solid %BORDER%; padding: 14px 20px;
  font-size: 14px; font-weight: 600; }
QScrollBar:vertical { width: 8px; background: rgba(226,232,240,0.5); border: none; border-radius: 4px; margin: 0; }
QScrollBar:horizontal { height: 8px; background: rgba(226,232,240,0.5); border: none; border-radius: 4px; margin: 0; }
QScrollBar::handle { background: rgba(16,185,129,0.5); border-radius: 4px; min-height: 24px; min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QToolTip { color: %TEXT%; background: #FFFFFF; border: 1px solid %BORDER%; }
)");
    theme.styleSheet.replace(QStringLiteral("%PRIMARY%"), primaryCss)
        .replace(QStringLiteral("%BORDER%"), borderCss)
        .replace(QStringLiteral("%TEXT%"), textCss)
        .replace(QStringLiteral("%MUTED%"), mutedCss)
        .replace(QStringLiteral("%SURFACE%"), css(surface));
    return theme;
}

} // namespace AppTheme
