/*
 * Draws glyphs of an icon font as pixmaps and icons. On first use, iconFont() loads the font file
 * and reads a name-to-codepoint table from a text file; both results are kept for the life of the
 * process. codepoint() turns a name or a single private-use character into a codepoint. pixmap()
 * renders that codepoint once per colour, size and device ratio into QPixmapCache, and icon() and
 * paint() are built on pixmap().
 */
#include "Icons.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include "LogCategory.h"
#include <QPainter>
#include <QPixmapCache>
#include <QRegularExpression>

HALVENOR_LOG_CATEGORY(lcIcons, "halvenor.toolkit.icons")

namespace Icons {

namespace {

// family stays empty when the font failed to load; codepoints is filled separately and can be
// non-empty even then.
struct IconFont
{
    QString family;
    QHash<QString, char32_t> codepoints;
};

// Reads the package's SCSS map: lines of the form  "name": e88a,
QHash<QString, char32_t> readCodepoints()
{
    QHash<QString, char32_t> map;
    QFile file(codepointsPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(lcIcons) << "Icons: no codepoint list at" << codepointsPath;
        return map;
    }
    // Captures a quoted name of lowercase letters, digits and underscores, then 4 to 6 hex digits;
    // the trailing comma is optional and the match is not anchored. For example "home": e88a gives
    // the pair "home" and 0xE88A.
    static const QRegularExpression line(QStringLiteral(R"re("([a-z0-9_]+)"\s*:\s*([0-9a-fA-F]{4,6})\s*,?)re"));
    while (!file.atEnd()) {
        const QString text = QString::fromUtf8(file.readLine());
        const auto m = line.match(text);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const uint cp = m.captured(2).toUInt(&ok, 16);
        // A zero codepoint is skipped because 0 means "no such icon" to callers; a repeated name
        // keeps the last line's value, since QHash::insert replaces.
        if (ok && cp)
            map.insert(m.captured(1), char32_t(cp));
    }
    return map;
}

const IconFont &iconFont()
{
    // A function-local static is initialised once, on the first call from any function here; a
    // failed font load is not retried later.
    static const IconFont loaded = [] {
        IconFont f;
        const int id = QFontDatabase::addApplicationFont(fontPath);
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        if (families.isEmpty())
            qCWarning(lcIcons) << "Icons: cannot load" << fontPath;
        else
            f.family = families.first();
        // The table is read even when the font failed, so codepoint() can still resolve names
        // while available() is false.
        f.codepoints = readCodepoints();
        return f;
    }();
    return loaded;
}

} // namespace

bool available() { return !iconFont().family.isEmpty(); }

QFont font(int pixelSize)
{
    QFont f(iconFont().family);
    f.setPixelSize(qMax(1, pixelSize));
    // Without font merging, a codepoint missing from this font draws nothing instead of a
    // character from some other font.
    f.setStyleStrategy(QFont::NoFontMerging);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

char32_t codepoint(const QString &nameOrGlyph)
{
    const QList<uint> ucs4 = nameOrGlyph.toUcs4();
    // Any single character at or above U+E000 (the start of the Unicode Private Use Area) is
    // returned as it is, without checking the table; anything else is looked up as a name.
    if (ucs4.size() == 1 && ucs4.first() >= 0xE000)
        return char32_t(ucs4.first());
    const auto &map = iconFont().codepoints;
    if (auto it = map.constFind(nameOrGlyph); it != map.constEnd())
        return *it;
    static const QStringList styleSuffixes{QStringLiteral("_outlined"), QStringLiteral("_rounded"),
                                           QStringLiteral("_sharp")};
    // An exact match is tried first, so a name that truly ends in a suffix wins; otherwise
    // "home_outlined" falls back to the entry for "home".
    for (const QString &suffix : styleSuffixes) {
        if (nameOrGlyph.endsWith(suffix)) {
            if (auto it = map.constFind(nameOrGlyph.chopped(suffix.size())); it != map.constEnd())
                return *it;
        }
    }
    return 0;
}

QPixmap pixmap(char32_t cp, const QColor &color, int size, qreal dpr)
{
    // A null pixmap comes back for codepoint 0, an edge of zero or less, or a font that did not
    // load.
    if (!cp || size <= 0 || !available())
        return {};
    if (dpr <= 0)
        dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    // The key holds all four inputs, so each colour, size and ratio gets its own entry; an entry
    // evicted from the cache is simply drawn again.
    const QString key = QStringLiteral("mi:%1:%2:%3:%4").arg(uint(cp), 0, 16).arg(color.rgba(), 0, 16).arg(size).arg(dpr);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    // The buffer is in device pixels with the ratio set on it, so a size of 24 at dpr 2 is 48x48
    // pixels that paint as 24x24 logical pixels.
    pm = QPixmap(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    {
        // The painter lives in its own scope so painting has ended before the pixmap is cached and
        // returned.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(color);
        p.setFont(font(size));
        const char32_t glyph[] = {cp};
        p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QString::fromUcs4(glyph, 1));
    }
    QPixmapCache::insert(key, pm);
    return pm;
}

QPixmap pixmap(const QString &nameOrGlyph, const QColor &color, int size, qreal dpr)
{
    const char32_t cp = codepoint(nameOrGlyph);
    if (!cp)
        qCWarning(lcIcons) << "Icons: unknown icon" << nameOrGlyph;
    return pixmap(cp, color, size, dpr);
}

QIcon icon(char32_t cp, const QColor &color, int size)
{
    QIcon result;
    // The icon carries 1x and 2x versions, for example 16 and 32 device pixels for size 16. If
    // either is null, an empty icon is returned.
    for (qreal dpr : {1.0, 2.0}) {
        const QPixmap pm = pixmap(cp, color, size, dpr);
        if (pm.isNull())
            return {};
        result.addPixmap(pm);
    }
    return result;
}

QIcon icon(const QString &nameOrGlyph, const QColor &color, int size)
{
    const char32_t cp = codepoint(nameOrGlyph);
    if (!cp)
        qCWarning(lcIcons) << "Icons: unknown icon" << nameOrGlyph;
    return icon(cp, color, size);
}

void paint(QPainter *painter, const QString &nameOrGlyph, const QRectF &r, const QColor &color)
{
    // The edge comes from r's width alone, rounded and at least 1. The pixmap is then scaled into
    // the whole of r, at the density of the painter's device.
    const QPixmap pm = pixmap(nameOrGlyph, color, qMax(1, qRound(r.width())), painter->device()->devicePixelRatioF());
    painter->drawPixmap(r, pm, QRectF(QPointF(0, 0), QSizeF(pm.size())));
}

} // namespace Icons
