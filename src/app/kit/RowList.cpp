/*
 * Implements RowList, a list shown either as a table of cells or as a column of cards of varying
 * height. One item delegate paints everything from each row's CellRole or CardRole value; the rows
 * have no child widgets. RowModelBase keeps a key-to-row index and a set of busy keys, so rows can
 * be found and marked by key. layoutCard, layoutStack and cellActionRects compute geometry that
 * painting, hit testing, tooltips and the text queries all reuse, so a button's clickable area is
 * where it is drawn. KitView adds hover, button presses, Space and the focus ring to both views
 * and reports to RowList, which turns them into signals, keeps the selection and scroll across
 * model resets, sizes the table's columns to its viewport and lays the empty or failed state over
 * the rows.
 */
#include "kit/RowList.h"

#include "kit/EmptyState.h"
#include "toolkit/Icons.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include "LogCategory.h"
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

HALVENOR_LOG_CATEGORY(lcKitList, "halvenor.kit.list")

namespace Kit {

// Only a real change in the busy set repaints. The whole row across every column is announced, as
// its buttons may stand in any column and all of them paint as busy. For a key rowOf() does not
// find (-1), the mark is kept but nothing is repainted.
void RowModelBase::setBusy(const QString &key, bool busy)
{
    const bool had = busyKeys.contains(key);
    if (had == busy)
        return;
    if (busy)
        busyKeys.insert(key);
    else
        busyKeys.remove(key);
    const int row = rowOf(key);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)));
}

void RowModelBase::noteRowsChanged(int first, int last)
{
    // Ranges that are reversed, negative or past the last row are dropped, so callers may pass
    // rows from before a change without making invalid indexes.
    if (first >= 0 && last >= first && last < rowCount())
        emit dataChanged(index(first, 0), index(last, qMax(0, columnCount() - 1)));
}

// Rebuilds the key-to-row map from keyAt() for every row; if two rows share a key, insert() leaves
// the later row in the map.
void RowModelBase::indexKeys()
{
    keyRows.clear();
    const int n = rowCount();
    keyRows.reserve(n);
    for (int i = 0; i < n; ++i)
        keyRows.insert(keyAt(i), i);
}

namespace RowListDetail {

// Paddings and heights shared by the layout functions, the painting and the width measures, so
// that what is measured, drawn and hit-tested agrees.
constexpr int cellPad = 10;
constexpr int cardPad = 14;
constexpr int avatar = 36;
constexpr int tableButtonHeight = 28;
constexpr int cardButtonHeight = 36;
constexpr int footerHeight = 28;

// Colour precedence: the item's own valid colour, then its tone's colour, then the colour of its
// text style.
QColor ofColor(const QColor &own, Tone tone, QRgb styleColor)
{
    if (own.isValid())
        return own;
    const QColor t = toneColor(tone);
    return t.isValid() ? t : QColor::fromRgba(styleColor);
}

// Card buttons use a larger font than table buttons; buttonWidth() and paintButton() measure and
// draw with the same font so the label fits its rectangle.
QFont buttonFont(bool card) { return AppTheme::font(card ? 13 : 12, 700); }
// The header's titles, as the theme's style sheet sets them (bold 11 px, padded as the cells).
QFont headerFont() { return AppTheme::font(11, 700); }

// A card button with a set width keeps it; otherwise the width is the label's advance plus padding
// on both sides (12 in a table, 14 on a card) plus 20 for an icon. A 40 px label in a table gives
// 64, or 84 with an icon.
int buttonWidth(const RowAction &a, bool card)
{
    if (card && a.width > 0)
        return a.width;
    const QFontMetrics fm(buttonFont(card));
    return fm.horizontalAdvance(a.label) + 2 * (card ? 14 : 12) + (a.icon.isEmpty() ? 0 : 20);
}

QColor actionColor(const RowAction &a)
{
    // An explicit colour wins over the tone.
    if (a.color.isValid())
        return a.color;
    switch (a.tone) {
    case Button::ButtonTone::Primary: return QColor::fromRgba(AppTheme::primary);
    case Button::ButtonTone::Danger: return QColor::fromRgba(AppTheme::error);
    case Button::ButtonTone::Info: return QColor::fromRgba(AppTheme::info);
    case Button::ButtonTone::Neutral: return QColor::fromRgba(AppTheme::textPrimary);
    case Button::ButtonTone::Warning: return QColor::fromRgba(AppTheme::Hue::honey700);
    case Button::ButtonTone::Muted: return QColor::fromRgba(AppTheme::textMuted);
    case Button::ButtonTone::Attention: return QColor::fromRgba(AppTheme::Hue::amberBar);
    case Button::ButtonTone::OnDark: return QColor(Qt::white);
    case Button::ButtonTone::Call: return QColor::fromRgba(AppTheme::Hue::green600);
    }
    // Reached only for a tone value outside the switch.
    return QColor::fromRgba(AppTheme::primary);
}

void paintButton(QPainter *p, const QRect &r, const RowAction &a, bool card, bool hovered, bool busy)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QColor c = actionColor(a);
    // A disabled or busy button is drawn without hover and in faded colours.
    const bool live = a.enabled && !busy;
    const qreal radius = card ? 10 : 8;
    QColor fg;
    // Filled buttons get a solid ground, darkened on hover and made translucent when not live; the
    // label is white except on the Attention tone, which takes the dark text colour.
    if (a.variant == Button::Variant::Filled) {
        QColor bg = hovered && live ? c.darker(108) : c;
        if (!live)
            bg.setAlpha(115);
        p->setPen(Qt::NoPen);
        p->setBrush(bg);
        p->drawRoundedRect(QRectF(r), radius, radius);
        fg = a.tone == Button::ButtonTone::Attention ? QColor::fromRgba(AppTheme::textPrimary) : QColor(Qt::white);
    } else {
        // Outlined and text buttons take the action colour for the label, with a faint wash on
        // hover unless the action gives its own fill.
        fg = live ? c : QColor::fromRgba(AppTheme::textMuted);
        QColor wash = c;
        wash.setAlpha(hovered && live ? 24 : 0);
        if (a.fill.isValid())
            wash = hovered && live ? a.fill.darker(106) : a.fill;
        p->setBrush(wash);
        // A neutral outlined button gets the theme's border colour instead of its text colour, so
        // it does not look dark.
        if (a.variant == Button::Variant::Outlined)
            p->setPen(QPen(a.tone == Button::ButtonTone::Neutral ? QColor::fromRgba(AppTheme::border) : fg, 1));
        else
            p->setPen(Qt::NoPen);
        // Inset by half a pixel so the 1 px outline falls on whole pixels instead of blurring
        // across two.
        p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    // A busy row's buttons show the arc in place of their label and icon.
    if (busy) {
        // A still arc: the row's write is on its way.
        const qreal d = 14;
        const QRectF arc(r.center().x() - d / 2 + 0.5, r.center().y() - d / 2 + 0.5, d, d);
        p->setPen(QPen(fg, 2, Qt::SolidLine, Qt::RoundCap));
        p->setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree: this starts at the top and sweeps three
        // quarters of a turn clockwise.
        p->drawArc(arc, 90 * 16, -270 * 16);
    } else {
        const QFont f = buttonFont(card);
        const QFontMetrics fm(f);
        const int textW = fm.horizontalAdvance(a.label);
        const int iconW = a.icon.isEmpty() ? 0 : 20;
        // Icon and label are centred together as one group.
        int x = r.center().x() - (textW + iconW) / 2 + 1;
        if (iconW) {
            Icons::paint(p, a.icon, QRectF(x, r.center().y() - 8 + 1, 16, 16), fg);
            x += iconW;
        }
        p->setFont(f);
        p->setPen(fg);
        p->drawText(QRect(x, r.top(), textW + 2, r.height()), Qt::AlignVCenter | Qt::AlignLeft, a.label);
    }
    p->restore();
}

// Lines of text wrapped into width, at most maxLines, the last cut with "…" (then *cut).
QStringList wrapLines(const QString &text, const QFont &font, int width, int maxLines, bool *cut = nullptr)
{
    const QFontMetrics fm(font);
    if (cut)
        *cut = false;
    // One line, or no width: the text is elided on a single line; a negative width is treated as
    // 0.
    if (maxLines <= 1 || width <= 0) {
        const QString shown = fm.elidedText(text, Qt::ElideRight, qMax(0, width));
        if (cut)
            *cut = shown != text;
        return {shown};
    }
    QStringList out;
    QTextLayout layout(text, font);
    QTextOption opt;
    // Words break at spaces where possible and inside a word only when it alone is wider than the
    // line.
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last allowed line takes everything left, with its whitespace collapsed, elided to
        // the width; for maxLines 2 the first line wraps normally and the second ends in "…" if
        // the rest does not fit.
        if (out.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).simplified();
            out << fm.elidedText(rest, Qt::ElideRight, width);
            if (cut)
                *cut = out.last() != rest;
            break;
        }
        // Each earlier line is its slice of the text, trimmed of the spaces the break left.
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // Always at least one entry, so a caller's height counts at least one line.
    if (out.isEmpty())
        out << QString();
    return out;
}

// Where each part of one card is painted, in the coordinates of the rect given to layoutCard. The
// lists run parallel to the face's lists: lineRects to lines, infoRects to info, asideRects to
// asideLines. height includes the spacing below the card.
struct CardGeometry
{
    QRect card;
    QRect icon;
    QRect topPill;
    QRect trailing;
    QList<QRect> lineRects;
    QList<QStringList> lineTexts;
    QList<QRect> lineIcons;    // invalid where a line has none
    QList<QRect> lineTrailing; // invalid where a line has none
    QRect sidePill;
    QList<QRect> infoIcons; // invalid where an item has none
    QList<QRect> infoRects;
    QStringList infoTexts;
    QList<QRect> asideRects;
    QList<QRect> asideIcons; // invalid where a line has none
    QStringList asideTexts;
    QRect asidePill;
    QRect divider;
    QRect footer;
    QList<QRect> actions;
    QRect chevron;
    QRect dot;
    int height = 0;
};

constexpr int dateBoxWidth = 48;
constexpr int lineIconSize = 14;
constexpr int chevronSize = 20;
constexpr int tokenDisc = 52;
constexpr int infoGap = 16;
constexpr int asideGap = 16;
// The text column must keep at least this much, or the width of its widest info item, before
// buttons or an aside may stand beside it.
constexpr int cardTextLeast = 150; // the least room a card's name and lines keep beside its buttons

QFont tokenCaptionFont() { return AppTheme::badge.font(); }
QFont tokenFigureFont() { return AppTheme::cardTitle.weighted(800).font(); }
QFont infoFont() { return AppTheme::smallBody.font(); }

// A round token is a fixed disc; otherwise its width is the figure's advance plus 20, held between
// 56 and 96, so a 30 px figure gives 56 and a 90 px one gives 96.
QSize tokenSize(const CardToken &t)
{
    if (t.round)
        return {tokenDisc, tokenDisc};
    const int w = QFontMetrics(tokenFigureFont()).horizontalAdvance(t.figure) + 20;
    return {qBound(56, w, 96), 56};
}

// The aside's measures include the icon and its gap plus 2 px of slack, the same amounts that
// layoutCard reserves.
int asideLineWidth(const CardLine &line)
{
    return QFontMetrics(line.style.font()).horizontalAdvance(line.text) + 2 + (line.icon.isEmpty() ? 0 : lineIconSize + 4);
}

int infoWidth(const CardInfo &item)
{
    return (item.icon.isEmpty() ? 0 : lineIconSize + 4) + QFontMetrics(infoFont()).horizontalAdvance(item.text) + 2;
}

// The widest single info item; layoutCard keeps at least this much text width so an item never has
// to be cut for want of a wider column.
int widestInfo(const CardFace &face)
{
    int w = 0;
    for (const CardInfo &item : face.info)
        w = qMax(w, infoWidth(item));
    return w;
}

// The aside is as wide as the widest of its pill and its lines.
int asideWidth(const CardFace &face)
{
    int w = face.asidePill ? Pill::measure(*face.asidePill).width() : 0;
    for (const CardLine &line : face.asideLines)
        w = qMax(w, asideLineWidth(line));
    return w;
}

QFont dateBoxFont(int line) { return (line == 0 ? AppTheme::title : AppTheme::caption).font(); }

// The lines' heights plus 12, never less than the box's width, so the date box is at least square.
int dateBoxHeight(const QStringList &lines)
{
    int h = 12;
    for (int i = 0; i < lines.size(); ++i)
        h += QFontMetrics(dateBoxFont(i)).height();
    return qMax(h, dateBoxWidth);
}

// The buttons side by side with 8 px between them; the first adds no gap.
int besideWidth(const CardFace &face)
{
    int w = 0;
    for (const RowAction &a : face.actions)
        w += buttonWidth(a, true) + (w ? 8 : 0);
    return w;
}

// Lays out one card from top to bottom inside rect, whose height is ignored. The card's height is
// known only at the end, so the parts centred on it (the buttons beside, the chevron, the divider,
// an aside beside, the dot) are placed after it is set. sizeHint, painting, hit testing, tooltips
// and cardTexts() all call this, so they see the same rectangles.
CardGeometry layoutCard(const CardFace &face, const QRect &rect, int spacing)
{
    CardGeometry g;
    g.card = QRect(rect.left(), rect.top(), rect.width(), 0);
    const int left = rect.left() + cardPad;
    const int right = rect.right() - cardPad;
    int textX = left;
    // At most one leading visual: a date box before a token before an icon or letter circle; the
    // text column starts after it.
    if (!face.dateBox.isEmpty()) {
        g.icon = QRect(left, rect.top() + cardPad, dateBoxWidth, dateBoxHeight(face.dateBox));
        textX = left + dateBoxWidth + 12;
    } else if (face.token) {
        const QSize ts = tokenSize(*face.token);
        g.icon = QRect(left, rect.top() + cardPad, ts.width(), ts.height());
        textX = left + ts.width() + 14;
    } else if (!face.icon.isEmpty() || !face.avatarText.isEmpty()) {
        g.icon = QRect(left, rect.top() + cardPad, avatar, avatar);
        textX = left + avatar + 12;
    }
    // A dot reserves 18 px at the right edge for itself.
    int textRight = face.dot.isValid() ? right - 18 : right;
    if (face.chevron) {
        // Only the chevron's x is known here; its top is set once the card's height is.
        g.chevron = QRect(textRight - chevronSize + 1, 0, chevronSize, chevronSize);
        textRight -= chevronSize + 8;
    }
    // Buttons beside, and then an aside, only while the text keeps room to be read (and each
    // info item whole); short of it the buttons go under the card and the aside under the lines.
    const int textLeast = qMax(cardTextLeast, widestInfo(face));
    const int dividerW = face.actionsDivider ? 1 + 12 : 0;
    const int besideW = face.actions.isEmpty() ? 0 : besideWidth(face);
    // Buttons go beside only if the text still keeps textLeast. With 401 px of text width, two
    // buttons of 80 and 90 (178 with the gap), 12 px of gap and a 13 px divider leave 198, which
    // is at least 150, so they go beside.
    const bool beside = face.actionsBeside && !face.actions.isEmpty() && textRight - besideW - 12 - dividerW - textX + 1 >= textLeast;
    if (beside)
        textRight -= besideW + 12;
    // The divider stands where the text would have ended and the buttons start 13 px to its right;
    // the text then shrinks by the divider's share as well.
    const int actionsX = textRight + 12 + 1;
    const int dividerX = textRight;
    if (beside)
        textRight -= dividerW;
    const bool hasAside = !face.asideLines.isEmpty() || face.asidePill;
    int asideW = hasAside ? asideWidth(face) : 0;
    // An aside that would leave the text less than textLeast goes below the lines and takes the
    // whole text width.
    const bool asideBelow = hasAside && textRight - asideW - asideGap - textX + 1 < textLeast;
    if (asideBelow)
        asideW = textRight - textX + 1;
    else if (hasAside)
        textRight -= asideW + asideGap;
    int y = rect.top() + cardPad;
    // The optional top row: a pill at the left and a trailing caption at the right, with the pill
    // centred on the taller of the two.
    if (face.topPill || !face.trailing.isEmpty()) {
        int rowH = 0;
        if (face.topPill) {
            const QSize ps = Pill::measure(*face.topPill);
            g.topPill = QRect(textX, y, ps.width(), ps.height());
            rowH = ps.height();
        }
        if (!face.trailing.isEmpty()) {
            const QFontMetrics fm(AppTheme::captionBody.font());
            const int w = fm.horizontalAdvance(face.trailing) + 2;
            rowH = qMax(rowH, fm.height());
            g.trailing = QRect(textRight - w + 1, y, w, rowH);
        }
        if (g.topPill.isValid())
            g.topPill.moveTop(y + (rowH - g.topPill.height()) / 2);
        y += rowH + 6;
    }
    for (int i = 0; i < face.lines.size(); ++i) {
        const CardLine &line = face.lines.at(i);
        int lineRight = textRight;
        // Only the first line shares its row with the side pill, which narrows that line.
        if (i == 0 && face.sidePill) {
            const QSize ps = Pill::measure(*face.sidePill);
            g.sidePill = QRect(textRight - ps.width() + 1, y, ps.width(), ps.height());
            lineRight = g.sidePill.left() - 8;
        }
        const QFont f = line.style.font();
        const QFontMetrics fm(f);
        QRect trailingRect;
        // A line's trailing caption is right-aligned and narrows the line's text by its width and
        // 8 px.
        if (!line.trailing.isEmpty()) {
            const QFontMetrics tm(AppTheme::captionBody.font());
            const int w = tm.horizontalAdvance(line.trailing) + 2;
            trailingRect = QRect(lineRight - w + 1, y, w, fm.height());
            lineRight = trailingRect.left() - 8;
        }
        QRect iconRect;
        int lineX = textX;
        if (!line.icon.isEmpty()) {
            iconRect = QRect(textX, y + (fm.height() - lineIconSize) / 2, lineIconSize, lineIconSize);
            lineX = textX + lineIconSize + 4;
        }
        // Wrapped to the width left to the line; the line's height is its font's line spacing
        // times the number of lines it took.
        const QStringList texts = wrapLines(line.text, f, lineRight - lineX + 1, line.maxLines);
        const int h = fm.lineSpacing() * int(texts.size());
        g.lineRects << QRect(lineX, y, lineRight - lineX + 1, h);
        g.lineTexts << texts;
        g.lineIcons << iconRect;
        g.lineTrailing << trailingRect;
        // The side pill is centred on the first line of the first text line, not on all of its
        // wrapped lines.
        if (i == 0 && g.sidePill.isValid())
            g.sidePill.moveTop(y + (fm.height() - g.sidePill.height()) / 2);
        y += h + 3;
    }
    // Info items flow left to right with infoGap between them, wrapping onto a new row when the
    // next would pass the text's right edge.
    if (!face.info.isEmpty()) {
        const QFontMetrics fm(infoFont());
        const int lineH = qMax(fm.height(), lineIconSize);
        const int width = textRight - textX + 1;
        int x = textX;
        y += 2;
        for (const CardInfo &item : face.info) {
            const int iconW = item.icon.isEmpty() ? 0 : lineIconSize + 4;
            int w = infoWidth(item);
            // Never wraps the first item of a row, so an item wider than the whole column is
            // elided on its own row instead of starting row after row.
            if (x > textX && x + w > textRight + 1) {
                x = textX;
                y += lineH + 4;
            }
            w = qMin(w, width);
            // The 2 px of slack stay: elision measures the fractional advance.
            const QString shown = fm.elidedText(item.text, Qt::ElideRight, qMax(0, w - iconW));
            // Each item records an icon rect (invalid when none), its text rect and the elided
            // text, keeping the three lists index-aligned with face.info.
            g.infoIcons << (iconW ? QRect(x, y + (lineH - lineIconSize) / 2, lineIconSize, lineIconSize) : QRect());
            g.infoRects << QRect(x + iconW, y, w - iconW, lineH);
            g.infoTexts << shown;
            x += w + infoGap;
        }
        y += lineH + 3;
    }
    // The aside's lines over its pill, at x from top.
    auto placeAside = [&](int x, int top) {
        // Each aside line is elided to the aside's width; the pill below is narrowed to fit the
        // same width.
        for (const CardLine &line : face.asideLines) {
            const QFontMetrics fm(line.style.font());
            const int iconW = line.icon.isEmpty() ? 0 : lineIconSize + 4;
            g.asideIcons << (iconW ? QRect(x, top + (fm.height() - lineIconSize) / 2, lineIconSize, lineIconSize) : QRect());
            g.asideRects << QRect(x + iconW, top, asideW - iconW, fm.height());
            g.asideTexts << fm.elidedText(line.text, Qt::ElideRight, asideW - iconW);
            top += fm.height() + 4;
        }
        if (face.asidePill) {
            const QSize ps = Pill::measure(*face.asidePill);
            g.asidePill = QRect(x, top, qMin(ps.width(), asideW), ps.height());
            top += ps.height();
        }
        return top;
    };
    // The aside's height is summed as placeAside lays it out (4 px after each line) so that an
    // aside beside the text can be centred before it is placed.
    int asideH = 0;
    for (const CardLine &line : face.asideLines)
        asideH += QFontMetrics(line.style.font()).height() + 4;
    if (face.asidePill)
        asideH += Pill::measure(*face.asidePill).height();
    // An aside below is placed now, in the flow after the lines and info.
    if (asideBelow)
        y = placeAside(textX, y + 2) + 3;
    // The content never ends above the bottom of the leading visual.
    if (g.icon.isValid())
        y = qMax(y, g.icon.bottom() + 1);
    // An aside beside the text keeps the card tall enough to hold it.
    if (hasAside && !asideBelow)
        y = qMax(y, rect.top() + cardPad + asideH);
    if (!face.footer.isEmpty()) {
        y += 6;
        g.footer = QRect(left, y, right - left + 1, footerHeight);
        y += footerHeight;
    }
    // Buttons beside only need the card to be as tall as one button. Buttons below share the inner
    // width equally with 8 px gaps: 300 px and three buttons give (300 - 16) / 3 = 94 each, and
    // the 2 px left over stay at the right.
    if (beside) {
        y = qMax(y, rect.top() + cardPad + cardButtonHeight);
    } else if (!face.actions.isEmpty()) {
        y += 10;
        const int n = int(face.actions.size());
        const int gap = 8;
        const int w = (right - left + 1 - gap * (n - 1)) / n;
        for (int i = 0; i < n; ++i)
            g.actions << QRect(left + i * (w + gap), y, w, cardButtonHeight);
        y += cardButtonHeight;
    }
    y += cardPad;
    // From here on the card's height is fixed, and the centred parts below use its centre.
    g.card.setHeight(y - rect.top());
    if (beside) {
        int x = actionsX;
        // The buttons beside are centred vertically on the card.
        const int top = g.card.center().y() - cardButtonHeight / 2 + 1;
        for (const RowAction &a : face.actions) {
            const int w = buttonWidth(a, true);
            g.actions << QRect(x, top, w, cardButtonHeight);
            x += w + 8;
        }
    }
    if (g.chevron.isValid())
        g.chevron.moveTop(g.card.center().y() - chevronSize / 2 + 1);
    if (beside && face.actionsDivider)
        g.divider = QRect(dividerX, g.card.top() + cardPad, 1, g.card.height() - 2 * cardPad);
    if (hasAside && !asideBelow)
        placeAside(textRight + asideGap + 1, g.card.center().y() - asideH / 2 + 1);
    if (face.dot.isValid())
        g.dot = QRect(right - 8 + 1, g.card.center().y() - 4, 8, 8);
    // The spacing is added to the height only, so the next card starts below a gap that the card
    // does not paint.
    g.height = g.card.height() + spacing;
    return g;
}

constexpr int cellTextGap = 4;

// Places a table cell's buttons as one group aligned by cell.align. With text, a line of text and
// the buttons are centred together, buttons under the text: in a 52 px row with a 16 px line the
// buttons' top is (52 - 16 - 4 - 28) / 2 + 16 + 4 = 22.
QList<QRect> cellActionRects(const Cell &cell, const QRect &r)
{
    QList<QRect> out;
    if (cell.actions.isEmpty())
        return out;
    const int gap = 6;
    int total = 0;
    for (const RowAction &a : cell.actions)
        total += buttonWidth(a, false) + (total ? gap : 0);
    // The cell's horizontal padding is taken from both sides before the group is aligned.
    const QRect inner = r.adjusted(cellPad, 0, -cellPad, 0);
    int x = inner.left();
    if (cell.align & Qt::AlignRight)
        x = inner.right() - total + 1;
    else if (cell.align & Qt::AlignHCenter)
        x = inner.center().x() - total / 2;
    int top = r.top() + (r.height() - tableButtonHeight) / 2;
    if (!cell.text.isEmpty()) {
        // A line of text above the buttons.
        const int line = QFontMetrics(cell.style.font()).height();
        top = r.top() + (r.height() - line - cellTextGap - tableButtonHeight) / 2 + line + cellTextGap;
    }
    for (const RowAction &a : cell.actions) {
        const int w = buttonWidth(a, false);
        out << QRect(x, top, w, tableButtonHeight);
        x += w + gap;
    }
    return out;
}

// A cell with lines: its pill (or its text), then its lines, one under another and centred
// in the row as a whole.
struct CellStack
{
    QRect pill;
    QList<CardLine> lines;
    QList<QRect> lineRects;
    QList<QStringList> lineTexts;
    QList<bool> lineCut;
    QList<QRect> lineIcons; // invalid where a line has none
};

constexpr int stackGap = 2;

CellStack layoutStack(const Cell &cell, const QRect &r)
{
    CellStack g;
    const QRect inner = r.adjusted(cellPad, 0, -cellPad, 0);
    // Without a pill, the cell's own text becomes its first line, on one line only; with a pill,
    // the pill stands in its place and the text is not shown.
    if (!cell.pill && !cell.text.isEmpty())
        g.lines << CardLine{cell.text, cell.style, cell.tone, cell.color, 1, cell.icon, {}, cell.iconColor};
    g.lines << cell.lines;
    const QSize pillSize = cell.pill ? Pill::measure(*cell.pill) : QSize();
    // The total height is the pill plus each line's wrapped height, with stackGap only between
    // items.
    int total = cell.pill ? pillSize.height() : 0;
    QList<int> heights;
    for (const CardLine &line : std::as_const(g.lines)) {
        const int x = inner.left() + (line.icon.isEmpty() ? 0 : lineIconSize + 4);
        bool cut = false;
        g.lineTexts << wrapLines(line.text, line.style.font(), inner.right() - x + 1, line.maxLines, &cut);
        g.lineCut << cut;
        heights << QFontMetrics(line.style.font()).lineSpacing() * int(g.lineTexts.last().size());
        total += heights.last() + (total > 0 ? stackGap : 0);
    }
    // The block is centred in the row; when it is taller than the row it starts at the row's top
    // instead.
    int y = r.top() + qMax(0, (r.height() - total) / 2);
    if (cell.pill) {
        g.pill = QRect(inner.left(), y, qMin(pillSize.width(), inner.width()), pillSize.height());
        y += pillSize.height() + stackGap;
    }
    for (int i = 0; i < g.lines.size(); ++i) {
        const CardLine &line = g.lines.at(i);
        const QFontMetrics fm(line.style.font());
        QRect icon;
        int x = inner.left();
        if (!line.icon.isEmpty()) {
            icon = QRect(x, y + (fm.height() - lineIconSize) / 2, lineIconSize, lineIconSize);
            x += lineIconSize + 4;
        }
        g.lineIcons << icon;
        g.lineRects << QRect(x, y, inner.right() - x + 1, heights.at(i));
        y += heights.at(i) + stackGap;
    }
    return g;
}

// Where a plain cell's text stands: after its letter circle or its icon.
QRect plainTextRect(const Cell &cell, const QRect &r)
{
    // Leaves 42 px for the 32 px letter circle or 24 px for the 18 px icon that paintCell draws at
    // the left.
    QRect textRect = r.adjusted(cellPad, 0, -cellPad, 0);
    if (!cell.avatar.isEmpty())
        textRect.setLeft(textRect.left() + 42);
    else if (!cell.icon.isEmpty())
        textRect.setLeft(textRect.left() + 24);
    return textRect;
}

// The least width at which a line shows whole on at most its lines.
int lineWants(const CardLine &line)
{
    // Binary search, from 1 up to the one-line width, for the least width at which wrapLines()
    // reports no cut.
    const QFont f = line.style.font();
    const int icon = line.icon.isEmpty() ? 0 : lineIconSize + 4;
    const int one = QFontMetrics(f).horizontalAdvance(line.text) + 1;
    // A single-line item needs its whole advance, plus its icon.
    if (line.maxLines <= 1)
        return icon + one;
    // Relies on a width that fits staying fit when wider. With maxLines 2 and a 200 px text the
    // search settles near the width at which it splits into two lines of about half that.
    int lo = 1, hi = one;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        bool cut = false;
        wrapLines(line.text, f, mid, line.maxLines, &cut);
        if (cut)
            lo = mid + 1;
        else
            hi = mid;
    }
    return icon + lo;
}

// The width a cell needs to paint all it holds uncut.
int cellWants(const Cell &cell)
{
    // Measured by the same branches paintCell takes: buttons, then lines, then a pill, then plain
    // text.
    int w = 0;
    if (!cell.actions.isEmpty()) {
        for (const RowAction &a : cell.actions)
            w += buttonWidth(a, false) + (w ? 6 : 0);
        // A cell with buttons needs the wider of its buttons row and its text line.
        if (!cell.text.isEmpty())
            w = qMax(w, QFontMetrics(cell.style.font()).horizontalAdvance(cell.text) + 1);
    } else if (!cell.lines.isEmpty()) {
        if (cell.pill)
            w = Pill::measure(*cell.pill).width();
        else if (!cell.text.isEmpty())
            w = lineWants(CardLine{cell.text, cell.style, cell.tone, cell.color, 1, cell.icon, {}, cell.iconColor});
        for (const CardLine &line : cell.lines)
            w = qMax(w, lineWants(line));
    } else if (cell.pill) {
        w = Pill::measure(*cell.pill).width();
    } else {
        // An avatar or icon with no text beside it needs only its own size; with text it needs its
        // size plus the gap to the text.
        const bool alone = cell.text.isEmpty() && cell.secondary.isEmpty();
        const int lead = !cell.avatar.isEmpty() ? (alone ? 32 : 42) : !cell.icon.isEmpty() ? (alone ? 18 : 24) : 0;
        w = lead + qMax(QFontMetrics(cell.style.font()).horizontalAdvance(cell.text) + 1,
                        cell.secondary.isEmpty() ? 0 : QFontMetrics(AppTheme::captionBody.font()).horizontalAdvance(cell.secondary) + 1);
    }
    // The cell's padding on both sides is added to what its content needs.
    return w + 2 * cellPad;
}

// The one delegate behind both views: it sizes cards and paints cells and cards. KitView writes
// the hover fields and paint reads them, so hover is drawn without any item state.
class Delegate : public QStyledItemDelegate
{
public:
    Delegate(bool cardMode, QObject *parent) : QStyledItemDelegate(parent), cards(cardMode) {}

    // Fixed at construction by the list's mode; every branch between table and card follows it.
    bool cards;
    // The gap under each card, added to its size hint.
    int spacing = 10;
    // -1 for no row.
    int hoveredRow = -1;
    // The row and key of the button under the pointer; -1 and empty when on no button.
    int hoveredActionRow = -1;
    QString hoveredAction;
    QAbstractItemView *view = nullptr;

    // A card fills the viewport's width; before a view is set, 400 is used.
    int cardWidth() const { return view ? view->viewport()->width() : 400; }

    // The buttons of index, each with its key, where they are painted inside rect.
    QList<QPair<QString, QRect>> actions(const QModelIndex &index, const QRect &rect) const
    {
        // Recomputes the geometry from the item's data each time, with the same functions paint
        // uses, so a press lands on the button where it is painted.
        QList<QPair<QString, QRect>> out;
        if (cards) {
            const CardFace face = index.data(RowModelBase::CardRole).value<CardFace>();
            const CardGeometry g = layoutCard(face, rect, spacing);
            // Bounded by both lists, in case the geometry placed fewer buttons than the face
            // lists.
            for (int i = 0; i < face.actions.size() && i < g.actions.size(); ++i)
                out << qMakePair(face.actions.at(i).key, g.actions.at(i));
        } else {
            const Cell cell = index.data(RowModelBase::CellRole).value<Cell>();
            const QList<QRect> rects = cellActionRects(cell, rect);
            for (int i = 0; i < cell.actions.size(); ++i)
                out << qMakePair(cell.actions.at(i).key, rects.at(i));
        }
        return out;
    }

    // False for a key the item does not have, so a press is refused unless some column of the row
    // has that button enabled.
    bool actionEnabled(const QModelIndex &index, const QString &key) const
    {
        const QList<RowAction> list = cards ? index.data(RowModelBase::CardRole).value<CardFace>().actions
                                            : index.data(RowModelBase::CellRole).value<Cell>().actions;
        for (const RowAction &a : list)
            if (a.key == key)
                return a.enabled;
        return false;
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Table rows keep the standard hint; their height comes from the vertical header's default
        // section size.
        if (!cards)
            return QStyledItemDelegate::sizeHint(option, index);
        const CardFace face = index.data(RowModelBase::CardRole).value<CardFace>();
        const int w = cardWidth();
        // A card is measured at the viewport's width; the tall rect is only a start, since
        // layoutCard ignores its height.
        return QSize(w, layoutCard(face, QRect(0, 0, w, 10000), spacing).height);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (cards)
            paintCard(p, option, index);
        else
            paintCell(p, option, index);
    }

private:
    void paintCell(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        const QRect r = option.rect;
        // Selection is tinted over the whole row; hover only when the row is not selected.
        const bool selected = option.state & QStyle::State_Selected;
        const bool busy = index.data(RowModelBase::BusyRole).toBool();
        p->save();
        if (selected)
            p->fillRect(r, QColor::fromRgba(AppTheme::primarySoft));
        else if (index.row() == hoveredRow)
            p->fillRect(r, QColor::fromRgba(AppTheme::surface));
        // A 1 px line along each cell's bottom stands between the rows, as the grid is off.
        p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), QColor::fromRgba(AppTheme::border));
        const Cell cell = index.data(RowModelBase::CellRole).value<Cell>();
        const QRect inner = r.adjusted(cellPad, 0, -cellPad, 0);
        if (!cell.actions.isEmpty()) {
            const QList<QRect> rects = cellActionRects(cell, r);
            if (!cell.text.isEmpty() && !rects.isEmpty()) {
                const QFont f = cell.style.font();
                const QFontMetrics fm(f);
                p->setFont(f);
                p->setPen(ofColor(cell.color, cell.tone, cell.style.color));
                // The text line stands cellTextGap above the first button, as cellActionRects
                // placed the buttons.
                const QRect line(inner.left(), rects.first().top() - cellTextGap - fm.height(), inner.width(), fm.height());
                p->drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                            fm.elidedText(cell.text, Qt::ElideRight, line.width()));
            }
            for (int i = 0; i < cell.actions.size(); ++i) {
                const bool hover = hoveredActionRow == index.row() && hoveredAction == cell.actions.at(i).key;
                // When the row is busy every one of its buttons shows the busy arc.
                paintButton(p, rects.at(i), cell.actions.at(i), false, hover, busy);
            }
        } else if (!cell.lines.isEmpty()) {
            paintStack(p, cell, r);
        } else if (cell.pill) {
            const QSize ps = Pill::measure(*cell.pill);
            int x = inner.left();
            if (cell.align & Qt::AlignRight)
                x = inner.right() - ps.width() + 1;
            else if (cell.align & Qt::AlignHCenter)
                x = inner.center().x() - ps.width() / 2;
            // A pill is clipped to the cell's inner width instead of spilling into the next
            // column.
            const int w = qMin(ps.width(), inner.width());
            Pill::paint(p, QRectF(x, r.top() + (r.height() - ps.height()) / 2.0, w, ps.height()), *cell.pill);
        } else {
            const QRect textRect = plainTextRect(cell, r);
            if (!cell.avatar.isEmpty()) {
                const QColor ac = cell.iconColor.isValid() ? cell.iconColor : QColor::fromRgba(AppTheme::primary);
                QColor ground = ac;
                // The circle's ground is its letter colour at a low alpha.
                ground.setAlpha(28);
                const QRectF circle(inner.left(), r.center().y() - 16 + 1, 32, 32);
                p->setRenderHint(QPainter::Antialiasing);
                p->setPen(Qt::NoPen);
                p->setBrush(ground);
                p->drawEllipse(circle);
                p->setFont(AppTheme::labelStrong.font());
                p->setPen(ac);
                p->drawText(circle, Qt::AlignCenter, cell.avatar);
            } else if (!cell.icon.isEmpty()) {
                Icons::paint(p, cell.icon, QRectF(inner.left(), r.center().y() - 9 + 1, 18, 18),
                             cell.iconColor.isValid() ? cell.iconColor : QColor::fromRgba(AppTheme::textMuted));
            }
            QFont f = cell.style.font();
            // Underline is set on the font before the metrics are taken, so the elided text is
            // measured as drawn.
            f.setUnderline(cell.underline);
            const QFontMetrics fm(f);
            const QColor fg = ofColor(cell.color, cell.tone, cell.style.color);
            // Only the horizontal part of cell.align is used; the text is always centred
            // vertically.
            const int halign = int(cell.align & Qt::AlignHorizontal_Mask);
            p->setFont(f);
            p->setPen(fg);
            if (cell.secondary.isEmpty()) {
                p->drawText(textRect, halign | Qt::AlignVCenter | Qt::TextSingleLine,
                            fm.elidedText(cell.text, Qt::ElideRight, textRect.width()));
            } else {
                const QFont f2 = AppTheme::captionBody.font();
                const QFontMetrics fm2(f2);
                // With a secondary line, the two lines are centred as one block 2 px apart, the
                // second in the muted caption style.
                const int total = fm.height() + 2 + fm2.height();
                const int top = r.top() + (r.height() - total) / 2;
                p->drawText(QRect(textRect.left(), top, textRect.width(), fm.height()), halign | Qt::AlignVCenter,
                            fm.elidedText(cell.text, Qt::ElideRight, textRect.width()));
                p->setFont(f2);
                p->setPen(QColor::fromRgba(AppTheme::textMuted));
                p->drawText(QRect(textRect.left(), top + fm.height() + 2, textRect.width(), fm2.height()),
                            halign | Qt::AlignVCenter, fm2.elidedText(cell.secondary, Qt::ElideRight, textRect.width()));
            }
        }
        p->restore();
    }

    void paintStack(QPainter *p, const Cell &cell, const QRect &r) const
    {
        const CellStack g = layoutStack(cell, r);
        if (cell.pill)
            Pill::paint(p, QRectF(g.pill), *cell.pill);
        for (int i = 0; i < g.lines.size(); ++i) {
            const CardLine &line = g.lines.at(i);
            const QFontMetrics fm(line.style.font());
            if (g.lineIcons.at(i).isValid())
                Icons::paint(p, line.icon, QRectF(g.lineIcons.at(i)),
                             line.iconColor.isValid() ? line.iconColor : QColor::fromRgba(AppTheme::textMuted));
            p->setFont(line.style.font());
            p->setPen(ofColor(line.color, line.tone, line.style.color));
            const QRect lr = g.lineRects.at(i);
            const QStringList &texts = g.lineTexts.at(i);
            for (int k = 0; k < texts.size(); ++k)
                p->drawText(QRect(lr.left(), lr.top() + k * fm.lineSpacing(), lr.width(), fm.lineSpacing()),
                            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texts.at(k));
        }
    }

    // Paints a token: a disc or rounded square, with a diagonal gradient when fillEnd is valid,
    // then the caption over the figure, centred together as a block.
    static void paintToken(QPainter *p, const CardToken &t, const QRect &r)
    {
        p->save();
        QBrush fill(t.fill);
        if (t.fillEnd.isValid()) {
            QLinearGradient gradient(r.topLeft(), r.bottomRight());
            gradient.setColorAt(0, t.fill);
            gradient.setColorAt(1, t.fillEnd);
            fill = QBrush(gradient);
        }
        p->setBrush(fill);
        p->setPen(t.border.isValid() ? QPen(t.border, 1) : QPen(Qt::NoPen));
        const QRectF shape = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
        if (t.round)
            p->drawEllipse(shape);
        else
            p->drawRoundedRect(shape, 12, 12);
        const QFont cf = tokenCaptionFont();
        const QFont ff = tokenFigureFont();
        const QFontMetrics cm(cf), fm(ff);
        const int top = r.top() + (r.height() - cm.height() - fm.height()) / 2;
        const QRect inner = r.adjusted(4, 0, -4, 0);
        p->setFont(cf);
        p->setPen(t.captionColor);
        p->drawText(QRect(inner.left(), top, inner.width(), cm.height()), Qt::AlignCenter, t.caption);
        p->setFont(ff);
        p->setPen(t.figureColor);
        // Only the figure is elided; the caption is drawn centred as it is.
        p->drawText(QRect(inner.left(), top + cm.height(), inner.width(), fm.height()), Qt::AlignCenter,
                    fm.elidedText(t.figure, Qt::ElideRight, inner.width()));
        p->restore();
    }

    // Paints one card from layoutCard's geometry, in the same rectangles hit testing and tooltips
    // use.
    void paintCard(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        const CardFace face = index.data(RowModelBase::CardRole).value<CardFace>();
        const bool busy = index.data(RowModelBase::BusyRole).toBool();
        const bool selected = option.state & QStyle::State_Selected;
        const CardGeometry g = layoutCard(face, option.rect, spacing);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QColor border = face.border;
        qreal bw = face.borderWidth;
        // Selection replaces the card's border with the primary colour at 1.5 px or more; hover
        // only darkens a border the card already has.
        if (selected) {
            border = QColor::fromRgba(AppTheme::primary);
            bw = qMax<qreal>(bw, 1.5);
        } else if (index.row() == hoveredRow && border.isValid()) {
            border = border.darker(112);
        }
        p->setBrush(face.background);
        p->setPen(border.isValid() && bw > 0 ? QPen(border, bw) : QPen(Qt::NoPen));
        // Inset by half the pen's width so the whole stroke stays inside the card.
        const qreal inset = bw / 2;
        p->drawRoundedRect(QRectF(g.card).adjusted(inset, inset, -inset, -inset), face.radius, face.radius);

        // A token paints itself; the other leading visuals share a soft ground in the icon colour.
        if (g.icon.isValid() && face.token) {
            paintToken(p, *face.token, g.icon);
        } else if (g.icon.isValid()) {
            const QColor ic = face.iconColor.isValid() ? face.iconColor : QColor::fromRgba(AppTheme::primary);
            QColor bg = face.iconBackground;
            // Without its own ground, the icon's colour at a low alpha is used.
            if (!bg.isValid()) {
                bg = ic;
                bg.setAlpha(28);
            }
            p->setPen(Qt::NoPen);
            p->setBrush(bg);
            if (!face.dateBox.isEmpty()) {
                p->drawRoundedRect(QRectF(g.icon), 10, 10);
                int total = 0;
                for (int i = 0; i < face.dateBox.size(); ++i)
                    total += QFontMetrics(dateBoxFont(i)).height();
                // The date box's lines are centred together vertically, the first in the title
                // font.
                int ty = g.icon.top() + (g.icon.height() - total) / 2;
                p->setPen(ic);
                for (int i = 0; i < face.dateBox.size(); ++i) {
                    const QFont f = dateBoxFont(i);
                    const int h = QFontMetrics(f).height();
                    p->setFont(f);
                    p->drawText(QRect(g.icon.left(), ty, g.icon.width(), h), Qt::AlignCenter,
                                QFontMetrics(f).elidedText(face.dateBox.at(i), Qt::ElideRight, g.icon.width() - 4));
                    ty += h;
                }
            } else if (!face.avatarText.isEmpty()) {
                p->drawEllipse(QRectF(g.icon));
                p->setPen(ic);
                p->setFont(AppTheme::strong.font());
                p->drawText(g.icon, Qt::AlignCenter, face.avatarText);
            } else {
                p->drawEllipse(QRectF(g.icon));
                // The icon is drawn 8 px inside its circle on each side.
                Icons::paint(p, face.icon, QRectF(g.icon).adjusted(8, 8, -8, -8), ic);
            }
        }
        if (face.topPill)
            Pill::paint(p, QRectF(g.topPill), *face.topPill);
        if (!face.trailing.isEmpty()) {
            p->setFont(AppTheme::captionBody.font());
            p->setPen(QColor::fromRgba(AppTheme::textMuted));
            p->drawText(g.trailing, Qt::AlignRight | Qt::AlignVCenter, face.trailing);
        }
        for (int i = 0; i < face.lines.size(); ++i) {
            const CardLine &line = face.lines.at(i);
            const QFont f = line.style.font();
            const QFontMetrics fm(f);
            p->setFont(f);
            p->setPen(ofColor(line.color, line.tone, line.style.color));
            const QRect lr = g.lineRects.at(i);
            const QStringList texts = g.lineTexts.at(i);
            // Each wrapped piece is drawn on its own line-spacing step down from the line's rect.
            for (int k = 0; k < texts.size(); ++k)
                p->drawText(QRect(lr.left(), lr.top() + k * fm.lineSpacing(), lr.width(), fm.lineSpacing()),
                            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texts.at(k));
            if (g.lineIcons.at(i).isValid())
                Icons::paint(p, line.icon, QRectF(g.lineIcons.at(i)),
                             line.iconColor.isValid() ? line.iconColor : QColor::fromRgba(AppTheme::textMuted));
            if (g.lineTrailing.at(i).isValid()) {
                p->setFont(AppTheme::captionBody.font());
                p->setPen(QColor::fromRgba(AppTheme::textMuted));
                p->drawText(g.lineTrailing.at(i), Qt::AlignRight | Qt::AlignVCenter, line.trailing);
            }
        }
        if (!g.infoTexts.isEmpty()) {
            p->setFont(infoFont());
            for (int i = 0; i < g.infoTexts.size(); ++i) {
                // Info texts are drawn as laid out, already elided by layoutCard.
                if (g.infoIcons.at(i).isValid())
                    Icons::paint(p, face.info.at(i).icon, QRectF(g.infoIcons.at(i)), QColor::fromRgba(AppTheme::textMuted));
                p->setPen(QColor::fromRgba(AppTheme::textSecondary));
                p->drawText(g.infoRects.at(i), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, g.infoTexts.at(i));
            }
        }
        // Loops over the placed aside lines, which match face.asideLines one for one.
        for (int i = 0; i < g.asideTexts.size(); ++i) {
            const CardLine &line = face.asideLines.at(i);
            if (g.asideIcons.at(i).isValid())
                Icons::paint(p, line.icon, QRectF(g.asideIcons.at(i)),
                             line.iconColor.isValid() ? line.iconColor : QColor::fromRgba(AppTheme::textMuted));
            p->setFont(line.style.font());
            p->setPen(ofColor(line.color, line.tone, line.style.color));
            p->drawText(g.asideRects.at(i), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, g.asideTexts.at(i));
        }
        if (g.asidePill.isValid())
            Pill::paint(p, QRectF(g.asidePill), *face.asidePill);
        if (g.divider.isValid())
            p->fillRect(g.divider, QColor::fromRgba(AppTheme::border));
        if (g.chevron.isValid())
            Icons::paint(p, face.chevronIcon, QRectF(g.chevron), QColor::fromRgba(AppTheme::textMuted));
        if (face.sidePill)
            Pill::paint(p, QRectF(g.sidePill), *face.sidePill);
        // The footer is a rounded strip across the card's inner width, with an optional icon and
        // text elided to the space left.
        if (g.footer.isValid()) {
            p->setPen(Qt::NoPen);
            p->setBrush(QColor::fromRgba(AppTheme::surface));
            p->drawRoundedRect(QRectF(g.footer), 8, 8);
            int x = g.footer.left() + 8;
            if (!face.footerIcon.isEmpty()) {
                Icons::paint(p, face.footerIcon, QRectF(x, g.footer.center().y() - 7 + 1, 14, 14),
                             QColor::fromRgba(AppTheme::textMuted));
                x += 20;
            }
            const QFont f = AppTheme::captionBody.font();
            p->setFont(f);
            p->setPen(QColor::fromRgba(AppTheme::textSecondary));
            const QRect tr(x, g.footer.top(), g.footer.right() - 8 - x, g.footer.height());
            p->drawText(tr, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(f).elidedText(face.footer, Qt::ElideRight, tr.width()));
        }
        // Buttons use the same hover key matching as table cells; a busy row's buttons all show
        // the arc.
        for (int i = 0; i < face.actions.size() && i < g.actions.size(); ++i) {
            const bool hover = hoveredActionRow == index.row() && hoveredAction == face.actions.at(i).key;
            paintButton(p, g.actions.at(i), face.actions.at(i), true, hover, busy);
        }
        // The dot is painted last, so nothing covers it.
        if (g.dot.isValid()) {
            p->setPen(Qt::NoPen);
            p->setBrush(face.dot);
            p->drawEllipse(QRectF(g.dot));
        }
        p->restore();
    }
};

// What the table and the card view share: hover, the buttons' presses, Space, the ring.
template<typename Base>
class KitView : public Base
{
public:
    // Mouse tracking gives hover without a pressed button; rows scroll by pixel and select whole
    // and one at a time.
    KitView(RowList *owner, Delegate *d) : Base(owner), list(owner), delegate(d)
    {
        this->setMouseTracking(true);
        this->setProperty("kitList", true);
        this->setFrameShape(QFrame::NoFrame);
        this->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        this->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        this->setEditTriggers(QAbstractItemView::NoEditTriggers);
        this->setSelectionBehavior(QAbstractItemView::SelectRows);
        this->setSelectionMode(QAbstractItemView::SingleSelection);
        this->setFocusPolicy(Qt::StrongFocus);
        // The viewport does not fill its own background, so what is behind the list shows between
        // cards.
        this->viewport()->setAutoFillBackground(false);
    }

protected:
    // The button under pos, if any.
    bool actionAt(const QPoint &pos, int *row, QString *key) const
    {
        // Hit-tests the item under pos against the rectangles the delegate paints buttons in,
        // using that item's current visual rect.
        const QModelIndex index = this->indexAt(pos);
        if (!index.isValid())
            return false;
        for (const auto &a : delegate->actions(index, this->visualRect(index))) {
            if (a.second.contains(pos)) {
                *row = index.row();
                *key = a.first;
                return true;
            }
        }
        return false;
    }

    // Repaints only when the hovered row or button changes. It also sets the hand cursor over
    // buttons and records which row was under the pointer for movedInUnderPointer().
    void mouseMoveEvent(QMouseEvent *event) override
    {
        const QPoint pos = event->position().toPoint();
        const QModelIndex index = this->indexAt(pos);
        int row = -1;
        QString key;
        const bool onAction = actionAt(pos, &row, &key);
        const int hovered = index.isValid() ? index.row() : -1;
        if (hovered != delegate->hoveredRow || row != delegate->hoveredActionRow || key != delegate->hoveredAction) {
            delegate->hoveredRow = hovered;
            delegate->hoveredActionRow = onAction ? row : -1;
            delegate->hoveredAction = onAction ? key : QString();
            this->viewport()->update();
        }
        this->viewport()->setCursor(onAction ? Qt::PointingHandCursor : Qt::ArrowCursor);
        notePointer(pos);
        Base::mouseMoveEvent(event);
    }

    void leaveEvent(QEvent *event) override
    {
        // Forgetting the pointer means a later press is not judged against a row from before it
        // left.
        pointerKnown = false;
        delegate->hoveredRow = -1;
        delegate->hoveredActionRow = -1;
        delegate->hoveredAction.clear();
        this->viewport()->update();
        Base::leaveEvent(event);
    }

    // A press on a row that slid under a still pointer is swallowed and cancels any pending click.
    // A press on a button is taken here and not passed on, so it neither selects nor activates the
    // row. Any other press remembers its row for the click test on release.
    void mousePressEvent(QMouseEvent *event) override
    {
        int row = -1;
        QString key;
        if (movedInUnderPointer(event->position().toPoint())) {
            pressedRow = -1;
            clickRow = -1;
            event->accept();
            return;
        }
        if (event->button() == Qt::LeftButton && actionAt(event->position().toPoint(), &row, &key)) {
            pressedRow = row;
            pressedKey = key;
            event->accept();
            return;
        }
        pressedRow = -1;
        const QModelIndex index = this->indexAt(event->position().toPoint());
        clickRow = event->button() == Qt::LeftButton && index.isValid() ? index.row() : -1;
        Base::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A button press counts only if released over the same button of the same row; sliding off
        // first cancels it.
        if (pressedRow >= 0 && event->button() == Qt::LeftButton) {
            int row = -1;
            QString key;
            // Re-hit-tests at release time, so a row that scrolled or changed under the pointer
            // between press and release does not count.
            const bool same = actionAt(event->position().toPoint(), &row, &key) && row == pressedRow && key == pressedKey;
            pressedRow = -1;
            event->accept();
            if (same)
                list->pressAction(row, key);
            return;
        }
        const QModelIndex index = this->indexAt(event->position().toPoint());
        // A row click counts only when the left button is released over the row it was pressed on.
        const int clicked = event->button() == Qt::LeftButton && index.isValid() && index.row() == clickRow ? clickRow : -1;
        clickRow = -1;
        Base::mouseReleaseEvent(event);
        // Emitted after the base class has handled the release, so the selection it makes is
        // already in place.
        if (clicked >= 0)
            emit list->clicked(clicked);
    }

    bool viewportEvent(QEvent *event) override
    {
        // Tooltips come from RowList::toolTipAt(); with nothing to show, any tooltip open is
        // hidden and the base handles the event.
        if (event->type() == QEvent::ToolTip) {
            auto *help = static_cast<QHelpEvent *>(event);
            const QString tip = list->toolTipAt(help->pos());
            if (!tip.isEmpty()) {
                QToolTip::showText(help->globalPos(), tip, this->viewport());
                return true;
            }
            QToolTip::hideText();
        }
        return Base::viewportEvent(event);
    }

public:
    // The button under pos and its tooltip.
    QString actionTipAt(const QPoint &pos) const
    {
        // The tooltip of the button under pos, looked up by key in the same item's actions.
        int row = -1;
        QString key;
        if (!actionAt(pos, &row, &key))
            return {};
        const QModelIndex index = this->indexAt(pos);
        const QList<RowAction> acts = delegate->cards ? index.data(RowModelBase::CardRole).value<CardFace>().actions
                                                      : index.data(RowModelBase::CellRole).value<Cell>().actions;
        for (const RowAction &a : acts)
            if (a.key == key)
                return a.tooltip;
        return {};
    }

protected:

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        int row = -1;
        QString key;
        // A quick second press on a button is no activation of the row.
        if (movedInUnderPointer(event->position().toPoint()) || actionAt(event->position().toPoint(), &row, &key)) {
            // Swallowed like a press: a second press on a button or on a row that slid under the
            // pointer does not activate the row.
            event->accept();
            return;
        }
        Base::mouseDoubleClickEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Space presses the first button of the current row, scanning its columns from the left;
        // pressAction() then acts only if that key is enabled in the row.
        if (event->key() == Qt::Key_Space && this->currentIndex().isValid()) {
            const int row = this->currentIndex().row();
            for (int c = 0; c < this->model()->columnCount(); ++c) {
                const QModelIndex index = this->model()->index(row, c);
                const auto found = delegate->actions(index, this->visualRect(index));
                if (!found.isEmpty()) {
                    list->pressAction(row, found.first().first);
                    event->accept();
                    return;
                }
            }
        }
        Base::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent *event) override
    {
        Base::paintEvent(event);
        // The ring is drawn only while the view has focus and a current row.
        if (!this->hasFocus() || !this->currentIndex().isValid())
            return;
        const int row = this->currentIndex().row();
        // The ring spans the row from its first column to its last.
        QRect ring = this->visualRect(this->model()->index(row, 0));
        const int cols = this->model()->columnCount();
        if (cols > 1)
            ring = ring.united(this->visualRect(this->model()->index(row, cols - 1)));
        // A card's ring leaves out the spacing painted under the card.
        if (delegate->cards)
            ring.setHeight(ring.height() - delegate->spacing);
        QPainter p(this->viewport());
        paintFocusRing(&p, QRectF(ring), delegate->cards ? 12 : 4);
    }

private:
    QString keyAt(const QPoint &pos) const
    {
        const QModelIndex index = this->indexAt(pos);
        // The row's key, or empty when pos is on no row or the list has no model.
        return index.isValid() && list->model() ? list->model()->keyAt(index.row()) : QString();
    }
    // Where the rows' (0, 0) is on the screen: it moves when the list or the page around it
    // scrolls, not when rows come or go.
    QPoint contentOrigin() const { return this->viewport()->mapToGlobal(QPoint(-this->horizontalOffset(), -this->verticalOffset())); }
    void notePointer(const QPoint &pos)
    {
        // Records the row's key and where the content stood, for movedInUnderPointer().
        pointerKey = keyAt(pos);
        pointerOrigin = contentOrigin();
        pointerKnown = true;
    }
    // A row that came under a pointer that has not moved since (a row above it left, a refresh
    // reordered the list) takes no press: the user aimed at the row that was there. A scroll
    // moves the rows under the pointer as the user asked, so then the press stands.
    bool movedInUnderPointer(const QPoint &pos) const
    {
        return pointerKnown && contentOrigin() == pointerOrigin && keyAt(pos) != pointerKey;
    }

    RowList *list;
    Delegate *delegate;
    QString pointerKey; // the row under the pointer when it last moved
    // The content origin when the pointer last moved; an unchanged origin means nothing scrolled
    // since.
    QPoint pointerOrigin;
    bool pointerKnown = false;
    // The row and key of a button press waiting for its release; -1 when none.
    int pressedRow = -1;
    QString pressedKey;
    // The row a plain left press landed on, waiting for its release; -1 when none.
    int clickRow = -1;
};

class TableView : public KitView<QTableView>
{
public:
    TableView(RowList *owner, Delegate *d) : KitView<QTableView>(owner, d)
    {
        // Rows are separated by the delegate's bottom line, so the grid is off.
        setShowGrid(false);
        setWordWrap(false);
        setCornerButtonEnabled(false);
        verticalHeader()->hide();
        // Every row takes the default section size that setRowHeight() sets.
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        horizontalHeader()->setProperty("kitList", true);
        horizontalHeader()->setHighlightSections(false);
        // Headers do not respond to clicks, so columns are not sorted or selected from them.
        horizontalHeader()->setSectionsClickable(false);
        horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        horizontalHeader()->setFixedHeight(36);
    }
};

class CardView : public KitView<QListView>
{
public:
    CardView(RowList *owner, Delegate *d) : KitView<QListView>(owner, d)
    {
        // Each card gets its own height from the delegate's sizeHint.
        setUniformItemSizes(false);
        setResizeMode(QListView::Adjust);
        // Cards follow the view's width, so they never scroll sideways.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSpacing(0);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The base class alone does not remeasure cards when only the width changes, and a
        // different width rewraps their lines and changes their heights.
        KitView<QListView>::resizeEvent(event);
        // Card heights follow the width (wrapped lines).
        scheduleDelayedItemsLayout();
    }
};

} // namespace RowListDetail

using namespace RowListDetail;

// The mode picks the delegate's branch and the view class once; there is no switching later.
RowList::RowList(Mode mode, QWidget *parent) : QWidget(parent), listMode(mode)
{
    setProperty("kitRowList", true);
    delegate = new Delegate(mode == Mode::Cards, this);
    if (mode == Mode::Cards)
        itemView = new CardView(this, delegate);
    else
        itemView = new TableView(this, delegate);
    itemView->setObjectName(QStringLiteral("rowListView"));
    // Lets the delegate measure cards at the viewport's width.
    delegate->view = itemView;
    itemView->setItemDelegate(delegate);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(itemView);

    // The empty and failed states are children of the list laid over the view by placeStates(),
    // not part of the layout; both start hidden.
    emptyView = new EmptyState(QStringLiteral("inbox"), QStringLiteral("Nothing to show"), QString(), this);
    emptyView->setObjectName(QStringLiteral("rowListEmpty"));
    emptyView->hide();
    // The failed state's Retry is passed on as retryRequested.
    failedView = EmptyState::failure([this] { emit retryRequested(); }, this);
    failedView->setObjectName(QStringLiteral("rowListFailed"));
    failedView->hide();

    // Activation is passed on as a row number only.
    connect(itemView, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit activated(index.row());
    });
    // A sideways scroll bar that comes or goes changes the height the rows need.
    connect(itemView->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { QMetaObject::invokeMethod(this, &QWidget::updateGeometry, Qt::QueuedConnection); });
    // Applies the defaults through the setters: the table's row height, and an unlimited height
    // with an expanding size policy.
    setRowHeight(rowHeight);
    setMaxVisibleHeight(0);
}

RowList::~RowList() = default;

QAbstractItemView *RowList::view() const { return itemView; }

void RowList::setModel(RowModelBase *model)
{
    // Drops every connection the old model had to this list; the old model is not deleted here.
    if (rowModel)
        disconnect(rowModel, nullptr, this, nullptr);
    rowModel = model;
    // Column measures belong to the old model's rows, so they are discarded.
    wants.clear();
    // A model with no parent is adopted and deleted with the list; one that has a parent is left
    // to it.
    if (model && !model->parent())
        model->setParent(this);
    itemView->setModel(model);
    // With no model the list shows its empty state.
    if (!model) {
        syncState();
        return;
    }
    // The selected key and scroll position are saved before a reset and restored after it, so the
    // same item stays selected even if it moved to another row.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        savedKey = selectedKey();
        savedScroll = itemView->verticalScrollBar()->value();
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // A reset ends any failure and any old measures.
        failed = false;
        wants.clear();
        applyColumns();
        if (!savedKey.isEmpty())
            selectKey(savedKey);
        // Laid out before the scroll value is restored, so the scroll bar's range already covers
        // the new rows.
        itemView->doItemsLayout();
        itemView->verticalScrollBar()->setValue(savedScroll);
        syncState();
        noteSelection();
    });
    // A refresh that keeps the rows' keys goes to takeRefreshedRows() instead of a full reset.
    connect(model, &RowModelBase::rowsRefreshed, this, &RowList::takeRefreshedRows);
    // Each selection change is checked, but selectionChanged is emitted only when the key differs.
    connect(itemView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { noteSelection(); });
    applyColumns();
    syncState();
}

// Rows of the same keys came: only those that show otherwise are repainted, and the columns
// measured again only when one of the rows they are measured by shows otherwise. A table's rows
// are all of one height, so a row out of sight is painted from its item when it comes into view
// and needs nothing now; cards are as tall as their content, so every changed card is laid out
// again.
void RowList::takeRefreshedRows()
{
    // New rows end a failure; whether there was one decides whether the state needs syncing.
    const bool wasFailed = std::exchange(failed, false);
    const QList<int> &rows = rowModel->refreshedRows();
    auto *table = qobject_cast<QTableView *>(itemView);
    if (!table) {
        // Cards: consecutive rows are announced as one range each, so [2, 3, 4, 9] gives (2, 4)
        // and (9, 9). The grouping and the table loop's early break both take the rows in
        // ascending order.
        for (qsizetype i = 0; i < rows.size();) {
            qsizetype j = i;
            while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
                ++j;
            rowModel->noteRowsChanged(rows[i], rows[j]);
            i = j + 1;
        }
        // Changed cards may change width needs and heights, so the columns are remeasured and the
        // state synced.
        if (!rows.isEmpty() || wasFailed) {
            wants.clear();
            fitColumns();
            syncState();
        }
        return;
    }
    // The first and last visible rows. rowAt() gives -1 past the end, so when the rows do not fill
    // the viewport the last row is used.
    const int top = table->rowAt(0);
    int bottom = table->rowAt(table->viewport()->height() - 1);
    if (bottom < 0)
        bottom = rowModel->rowCount() - 1;
    // The furthest row that matters: the visible bottom or the last row used for column measures,
    // whichever is further. top below 0 means no row is visible, and then only the measured rows
    // count.
    const int last = qMax(top >= 0 ? bottom : -1, contentRows - 1);
    bool measure = false;
    for (const int row : rows) {
        if (row > last)
            break;
        // A row neither visible nor used for measures needs nothing now, and one the model says
        // paints as before is skipped too.
        const bool seen = top >= 0 && row >= top && row <= bottom;
        const bool measured = row < contentRows;
        if (!seen && !measured)
            continue;
        if (rowModel->rowShownAsBefore(row))
            continue;
        // Columns are remeasured only when a measured row changed.
        measure = measure || measured;
        // Only visible rows are repainted; the rest paint from their items when they scroll into
        // view.
        if (seen)
            rowModel->noteRowsChanged(row, row);
    }
    if (measure) {
        wants.clear();
        fitColumns();
    }
    if (wasFailed)
        syncState();
}

// Gives each column its resize mode: a stretching column is fixed and sized by shareStretch(), a
// column with a width is fixed at it, and the rest follow their contents.
void RowList::applyColumns()
{
    auto *table = qobject_cast<QTableView *>(itemView);
    if (!table || !rowModel)
        return;
    QHeaderView *header = table->horizontalHeader();
    // Stretching is shared by shareStretch(), not by the header's last section.
    header->setStretchLastSection(false);
    for (int c = 0; c < rowModel->columnCount(); ++c) {
        const int stretch = rowModel->columnStretch(c);
        const int width = rowModel->columnWidth(c);
        if (stretch > 0) {
            // Sized by shareStretch(), in proportion to the stretch factors.
            header->setSectionResizeMode(c, QHeaderView::Fixed);
        } else if (width > 0) {
            header->setSectionResizeMode(c, QHeaderView::Fixed);
            header->resizeSection(c, width);
        } else {
            header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        }
    }
    header->setMinimumSectionSize(24);
    table->setMinimumWidth(0);
    // The viewport's event filter is installed once, so that every viewport resize refits the
    // columns.
    if (!sharing) {
        sharing = true;
        table->viewport()->installEventFilter(this);
    }
    fitColumns();
}

// The table shrinks to the viewport only within what its columns may give. With total 800 and give
// 150, a 700 px viewport gives 700, while 600 gives 800, as the table cannot shrink that far and
// then scrolls sideways at full width.
int RowList::fittedWidth(int total, int give, int available)
{
    if (available >= total || available < total - give)
        return total;
    return available;
}

// Fits the columns to the viewport: stretch if any column stretches, otherwise shrink the giving
// columns, then let fitToContents() widen columns that cut their content.
void RowList::fitColumns()
{
    auto *table = qobject_cast<QTableView *>(itemView);
    if (!table || !rowModel)
        return;
    int total = 0;
    int give = 0;
    bool stretching = false;
    for (int c = 0; c < rowModel->columnCount(); ++c) {
        stretching = stretching || rowModel->columnStretch(c) > 0;
        total += rowModel->columnWidth(c);
        give += rowModel->columnGive(c);
    }
    // Starting again from the given widths stops a shrink from building on the last one at every
    // resize.
    QHeaderView *header = table->horizontalHeader();
    // Each pass starts from the widths the columns were given.
    for (int c = 0; c < rowModel->columnCount(); ++c)
        if (rowModel->columnStretch(c) == 0 && rowModel->columnWidth(c) > 0)
            header->resizeSection(c, rowModel->columnWidth(c));
    // Stretching takes precedence: give is not applied when any column stretches.
    if (stretching) {
        shareStretch();
    } else if (give > 0) {
        // How much the table must lose. With 100 to lose and giving columns of 100 and 50, the
        // parts are 66 and 33, the 1 left is taken from the first, and they lose 67 and 33.
        const int short_ = total - fittedWidth(total, give, table->viewport()->width());
        // Each giving column gives its share; the rounding falls to the first.
        int left = short_;
        for (int c = 0; c < rowModel->columnCount(); ++c) {
            const int g = rowModel->columnGive(c);
            int part = g > 0 ? short_ * g / give : 0;
            left -= part;
            header->resizeSection(c, rowModel->columnWidth(c) - part);
        }
        for (int c = 0; c < rowModel->columnCount() && left > 0; ++c) {
            if (rowModel->columnGive(c) > 0) {
                header->resizeSection(c, header->sectionSize(c) - left);
                left = 0;
            }
        }
    }
    fitToContents();
}

// A column that would cut its title or one of its first rows takes what it lacks from the
// free width beside the table, then from the columns wider than their content (in
// proportion to what each can spare); columns sized to their contents by the header stay.
void RowList::fitToContents()
{
    // Needs rows to measure; with none the widths stay as set.
    auto *table = qobject_cast<QTableView *>(itemView);
    if (!table || !rowModel || rowModel->rowCount() == 0)
        return;
    QHeaderView *header = table->horizontalHeader();
    // The header's and the first measured rows' needs, per column, cached in wants.
    const QList<int> want = columnWants();
    const int n = int(want.size());
    QList<int> width(n, 0), lack(n, 0), spare(n, 0);
    int lacking = 0, spareTotal = 0, used = 0;
    for (int c = 0; c < n; ++c) {
        // Hidden columns count for nothing.
        if (header->isSectionHidden(c))
            continue;
        width[c] = header->sectionSize(c);
        used += width[c];
        // Columns the header sizes to contents are counted in the used width but neither lack nor
        // spare.
        if (header->sectionResizeMode(c) == QHeaderView::ResizeToContents)
            continue;
        lack[c] = qMax(0, want[c] - width[c]);
        spare[c] = qMax(0, width[c] - want[c]);
        lacking += lack[c];
        spareTotal += spare[c];
    }
    // Nothing is cut, so nothing moves.
    if (lacking == 0)
        return;
    // Free width beside the table is used first, and the columns' spare only for the rest.
    const int beside = qMax(0, table->viewport()->width() - used);
    const int moved = qMin(lacking, beside + spareTotal);
    // Taken from the columns with room to spare, after the free width beside the table.
    int fromColumns = qMax(0, moved - beside);
    const int asked = fromColumns;
    for (int c = 0; c < n && fromColumns > 0; ++c) {
        if (spare[c] == 0)
            continue;
        // Each spare column gives in proportion, plus 1 so rounding leaves nothing owed, capped by
        // its spare. Taking 20 from spares of 40 and 20 takes 14 then 6.
        const int part = qMin(fromColumns, int(qint64(asked) * spare[c] / spareTotal) + 1);
        width[c] -= qMin(part, spare[c]);
        fromColumns -= qMin(part, spare[c]);
    }
    // Given to the columns that lack it, in proportion to what each lacks.
    int left = qMax(0, moved - fromColumns);
    // What is given is what was moved less any spare that could not be taken.
    const int given = left;
    for (int c = 0; c < n && left > 0; ++c) {
        if (lack[c] == 0)
            continue;
        // Each lacking column gets its proportional share plus 1, capped by what it lacks and by
        // what is left.
        const int part = std::min({left, lack[c], int(qint64(given) * lack[c] / lacking) + 1});
        width[c] += part;
        left -= part;
    }
    // A table that scrolls sideways anyway shows what is still cut whole, up to
    // scrollingCellMost: a little more to scroll costs less than a cut number or button.
    if (used > table->viewport()->width())
        for (int c = 0; c < n; ++c)
            if (lack[c] > 0 && width[c] < want[c])
                width[c] = qMax(width[c], qMin(want[c], scrollingCellMost));
    // Only the widths that changed are applied, avoiding needless header relayouts.
    for (int c = 0; c < n; ++c)
        if (!header->isSectionHidden(c) && header->sectionResizeMode(c) != QHeaderView::ResizeToContents
            && header->sectionSize(c) != width[c])
            header->resizeSection(c, width[c]);
}

// The room the other columns leave, shared by the stretching ones in proportion to their
// factors (QHeaderView's own stretch shares it equally).
void RowList::shareStretch()
{
    auto *table = qobject_cast<QTableView *>(itemView);
    if (!table || !rowModel)
        return;
    QHeaderView *header = table->horizontalHeader();
    QList<int> sharing;
    int used = 0;
    // Fixed columns' widths are taken as they stand now; the stretching ones share what they leave
    // of the viewport.
    for (int c = 0; c < rowModel->columnCount(); ++c) {
        if (rowModel->columnStretch(c) > 0)
            sharing.append(c);
        else
            used += header->sectionSize(c);
    }
    if (sharing.isEmpty())
        return;
    // A stretching column's least is its given width, and never under 40.
    const auto least = [this](int c) { return qMax(rowModel->columnWidth(c), 40); };
    // A column whose share would fall below its least keeps its least, and the others share
    // what is left: the table then overflows only when the leasts alone do not fit.
    int free = qMax(0, table->viewport()->width() - used);
    QHash<int, int> widths;
    // One column at a time is fixed at its least and the shares worked out again, until every
    // remaining share meets its least. With 200 free, factors 1 and 4 and leasts of 60, the first
    // gets 40 < 60, so it takes 60 and the second takes the 140 left.
    for (bool settled = false; !settled && !sharing.isEmpty();) {
        settled = true;
        int factors = 0;
        for (int c : sharing)
            factors += rowModel->columnStretch(c);
        for (int i = 0; i < sharing.size(); ++i) {
            const int c = sharing.at(i);
            if (qint64(free) * rowModel->columnStretch(c) / factors < least(c)) {
                widths.insert(c, least(c));
                free = qMax(0, free - least(c));
                sharing.removeAt(i);
                settled = false;
                break;
            }
        }
    }
    // The remaining columns share what the fixed leasts left.
    int factors = 0;
    for (int c : sharing)
        factors += rowModel->columnStretch(c);
    int given = 0;
    for (int i = 0; i < sharing.size(); ++i) {
        const int c = sharing.at(i);
        // The last takes the rounding.
        const int w = i == sharing.size() - 1 ? free - given : int(qint64(free) * rowModel->columnStretch(c) / factors);
        // The columns set at their least and the shared ones all go into widths.
        widths.insert(c, w);
        given += w;
    }
    for (auto it = widths.cbegin(); it != widths.cend(); ++it)
        header->resizeSection(it.key(), it.value());
}

bool RowList::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport's size sets the width the columns fit, so each of its resizes refits them.
    if (event->type() == QEvent::Resize && itemView && watched == itemView->viewport())
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

int RowList::tableWidth() const
{
    // A table's width is the sum of its sections, which may be wider than the viewport.
    if (auto *table = qobject_cast<QTableView *>(itemView))
        return table->horizontalHeader()->length();
    return itemView->viewport()->width();
}

void RowList::setRowHeight(int px)
{
    rowHeight = px;
    // Only a table has a row height to set; card heights come from their content.
    if (auto *table = qobject_cast<QTableView *>(itemView))
        table->verticalHeader()->setDefaultSectionSize(px);
    // The list's hint follows, as contentHeight() counts table rows at rowHeight.
    updateGeometry();
}

void RowList::setCardSpacing(int px)
{
    delegate->spacing = px;
    // Cards are laid out again because their size hints include the spacing.
    itemView->doItemsLayout();
    updateGeometry();
}

void RowList::setHeaderVisible(bool visible)
{
    if (auto *table = qobject_cast<QTableView *>(itemView))
        table->horizontalHeader()->setVisible(visible);
    // The header's height changes the area the empty and failed states cover.
    placeStates();
    updateGeometry();
}

void RowList::setSelectable(bool selectable)
{
    // NoSelection also leaves selectedKey() empty.
    itemView->setSelectionMode(selectable ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
}

void RowList::setMaxVisibleHeight(int px)
{
    // A positive height fixes the list's vertical size to its hint; 0 lets it expand.
    maxVisible = qMax(0, px);
    setSizePolicy(QSizePolicy::Preferred, maxVisible > 0 ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    updateGeometry();
}

void RowList::setEmptyState(const QString &icon, const QString &title, const QString &text)
{
    emptyView->setIcon(icon);
    emptyView->setTitle(title);
    emptyView->setText(text);
    // The empty state's new size may change the list's hint.
    updateGeometry();
}

void RowList::setFailed(const QString &message)
{
    // The failure stands until clearFailed(), a model reset or refreshed rows.
    failed = true;
    failedView->setTitle(message);
    syncState();
}

void RowList::clearFailed()
{
    failed = false;
    syncState();
}

QString RowList::selectedKey() const
{
    if (!rowModel || !itemView->selectionModel())
        return {};
    // Single selection, so the first selected row is the selected row.
    const QModelIndexList rows = itemView->selectionModel()->selectedRows();
    return rows.isEmpty() ? QString() : rowModel->keyAt(rows.first().row());
}

int RowList::selectedRow() const
{
    if (!rowModel || !itemView->selectionModel())
        return -1;
    const QModelIndexList rows = itemView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void RowList::selectKey(const QString &key)
{
    if (!rowModel)
        return;
    const int row = rowModel->rowOf(key);
    // A key no longer in the model clears the selection instead of keeping a stale one.
    if (row < 0) {
        itemView->clearSelection();
        return;
    }
    const QModelIndex index = rowModel->index(row, 0);
    // Also makes the row current, so Space and the focus ring follow the selection.
    itemView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void RowList::noteSelection()
{
    const QString key = selectedKey();
    // Emits only when the selected key changes, so a reset that restores the same key stays quiet.
    if (key == lastSelected)
        return;
    lastSelected = key;
    emit selectionChanged(key);
}

void RowList::setRowBusy(const QString &key, bool busy)
{
    if (rowModel)
        rowModel->setBusy(key, busy);
}

bool RowList::isRowBusy(const QString &key) const { return rowModel && rowModel->isBusy(key); }

void RowList::runBusy(const QString &key, std::function<QCoro::Task<>()> action)
{
    // A row already busy does not start a second action.
    if (!rowModel || !action || rowModel->isBusy(key))
        return;
    // The busy mark is set before the action starts, so its buttons show busy and refuse presses
    // from the first moment.
    rowModel->setBusy(key, true);
    // runRowBusy's task is not awaited here; it clears the mark itself when the action ends.
    runRowBusy(QPointer<RowList>(this), key, std::move(action));
}

// Takes the list as a QPointer and the key by value, as the list may be gone by the time the
// action ends.
QCoro::Task<> RowList::runRowBusy(QPointer<RowList> self, QString key, std::function<QCoro::Task<>()> action)
{
    // The call to action() is inside the try too, so a throw from it is logged like one from the
    // task.
    try {
        auto task = action();
        co_await std::move(task);
    } catch (const std::exception &e) {
        qCWarning(lcKitList) << "Row action failed:" << e.what();
    } catch (...) {
        qCWarning(lcKitList) << "Row action failed";
    }
    // The mark is cleared whether the action finished or threw, provided the list and its model
    // still exist.
    if (self && self->rowModel)
        self->rowModel->setBusy(key, false);
}

void RowList::pressAction(int row, const QString &actionKey)
{
    // An out-of-range row or a busy row takes no press.
    if (!rowModel || row < 0 || row >= rowModel->rowCount())
        return;
    if (rowModel->isBusy(rowModel->keyAt(row)))
        return;
    const QModelIndexList cells = [&] {
        QModelIndexList out;
        for (int c = 0; c < rowModel->columnCount(); ++c)
            out << rowModel->index(row, c);
        return out;
    }();
    // The key is searched across the row's columns, and actionClicked is emitted once at most,
    // only for a button that is enabled.
    for (const QModelIndex &index : cells) {
        if (delegate->actionEnabled(index, actionKey)) {
            emit actionClicked(row, actionKey);
            return;
        }
    }
}

QStringList RowList::cellLines(int row, int column) const
{
    // Only a table's cells have lines; any other request gives nothing.
    if (!rowModel || listMode != Mode::Table || row < 0 || row >= rowModel->rowCount() || column < 0
        || column >= rowModel->columnCount())
        return {};
    const QModelIndex index = rowModel->index(row, column);
    const QRect r = itemView->visualRect(index);
    // A cell the view gives no rectangle has no shown lines.
    if (r.isEmpty())
        return {};
    const Cell cell = index.data(RowModelBase::CellRole).value<Cell>();
    // Cells with lines report each line as wrapped at the cell's current width.
    if (!cell.lines.isEmpty()) {
        QStringList out;
        for (const QStringList &texts : layoutStack(cell, r).lineTexts)
            out << texts;
        return out;
    }
    // A pill reports its text uncut.
    if (cell.pill)
        return {cell.pill->text};
    // Plain cells report the text and secondary line elided as paintCell draws them.
    const QRect textRect = plainTextRect(cell, r);
    QStringList out{QFontMetrics(cell.style.font()).elidedText(cell.text, Qt::ElideRight, textRect.width())};
    if (!cell.secondary.isEmpty())
        out << QFontMetrics(AppTheme::captionBody.font()).elidedText(cell.secondary, Qt::ElideRight, textRect.width());
    return out;
}

int RowList::cellWants(int row, int column) const
{
    // Row -1 stands for the header.
    if (!rowModel || row < -1 || row >= rowModel->rowCount() || column < 0 || column >= rowModel->columnCount())
        return 0;
    if (row == -1) {
        auto *table = qobject_cast<QTableView *>(itemView);
        // A hidden header's titles do not widen their columns.
        if (!table || table->horizontalHeader()->isHidden())
            return 0;
        // The header title's width in the header font, plus the cells' padding and 4 px.
        return QFontMetrics(headerFont()).horizontalAdvance(rowModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString())
               + 2 * cellPad + 4;
    }
    return RowListDetail::cellWants(rowModel->index(row, column).data(RowModelBase::CellRole).value<Cell>());
}

QList<int> RowList::columnWants() const
{
    if (!rowModel)
        return {};
    // The cache is used while it has one entry per column; clearing it makes the next call measure
    // again.
    if (wants.size() == rowModel->columnCount())
        return wants;
    wants.fill(0, rowModel->columnCount());
    // Only the header and the first contentRows rows are measured, so a wide row further down does
    // not widen a column.
    const int rows = qMin(rowModel->rowCount(), contentRows);
    for (int c = 0; c < wants.size(); ++c) {
        wants[c] = cellWants(-1, c);
        for (int r = 0; r < rows; ++r)
            wants[c] = qMax(wants[c], cellWants(r, c));
    }
    return wants;
}

QStringList RowList::cardTexts(int row) const
{
    if (!rowModel || listMode != Mode::Cards || row < 0 || row >= rowModel->rowCount())
        return {};
    const QModelIndex index = rowModel->index(row, 0);
    const QRect r = itemView->visualRect(index);
    if (r.isEmpty())
        return {};
    const CardFace face = index.data(RowModelBase::CardRole).value<CardFace>();
    // Laid out at the card's current rect, so the texts are the wrapped and elided ones the card
    // shows.
    const CardGeometry g = layoutCard(face, r, delegate->spacing);
    QStringList out;
    for (const QStringList &texts : g.lineTexts)
        out << texts;
    // Line texts first, then info texts, then aside texts.
    return out << g.infoTexts << g.asideTexts;
}

QString RowList::toolTipAt(const QPoint &pos) const
{
    const QModelIndex index = itemView->indexAt(pos);
    // A failed list shows no row tooltips.
    if (!rowModel || !index.isValid() || failed)
        return {};
    if (listMode == Mode::Cards) {
        // On a card, a button's tooltip comes before any text.
        if (QString tip = static_cast<CardView *>(itemView)->actionTipAt(pos); !tip.isEmpty())
            return tip;
        // An info item or an aside line cut for want of room shows whole.
        const CardFace face = index.data(RowModelBase::CardRole).value<CardFace>();
        // A text counts as cut when what the layout shows differs from the whole text.
        const CardGeometry g = layoutCard(face, itemView->visualRect(index), delegate->spacing);
        for (int i = 0; i < g.infoRects.size(); ++i)
            if (g.infoRects.at(i).contains(pos) && g.infoTexts.at(i) != face.info.at(i).text)
                return face.info.at(i).text;
        for (int i = 0; i < g.asideRects.size(); ++i)
            if (g.asideRects.at(i).contains(pos) && g.asideTexts.at(i) != face.asideLines.at(i).text)
                return face.asideLines.at(i).text;
        return {};
    }
    if (QString tip = static_cast<TableView *>(itemView)->actionTipAt(pos); !tip.isEmpty())
        return tip;
    // A text cut for want of room shows whole.
    const Cell cell = index.data(RowModelBase::CellRole).value<Cell>();
    // A cell with buttons shows only its buttons' tooltips.
    if (!cell.actions.isEmpty())
        return {};
    const QRect r = itemView->visualRect(index);
    QStringList whole;
    // Lines report whole only those that wrapLines() cut.
    if (!cell.lines.isEmpty()) {
        const CellStack g = layoutStack(cell, r);
        for (int i = 0; i < g.lines.size(); ++i)
            if (g.lineCut.at(i))
                whole << g.lines.at(i).text;
    } else if (!cell.pill) {
        // Plain text and secondary line are compared with their elided forms; a pill shows no
        // tooltip.
        const QStringList shown = cellLines(index.row(), index.column());
        if (!shown.isEmpty() && shown.first() != cell.text)
            whole << cell.text;
        if (shown.size() > 1 && shown.at(1) != cell.secondary)
            whole << cell.secondary;
    }
    // The cut texts, one per line.
    return whole.join(QLatin1Char('\n'));
}

QRect RowList::rowRect(int row) const
{
    if (!rowModel || row < 0 || row >= rowModel->rowCount())
        return {};
    // Spans the row from its first column to its last.
    QRect r = itemView->visualRect(rowModel->index(row, 0));
    const int cols = rowModel->columnCount();
    if (cols > 1)
        r = r.united(itemView->visualRect(rowModel->index(row, cols - 1)));
    return r;
}

QRect RowList::actionRect(int row, const QString &actionKey) const
{
    if (!rowModel || row < 0 || row >= rowModel->rowCount())
        return {};
    // The first column with a button of that key wins.
    for (int c = 0; c < rowModel->columnCount(); ++c) {
        const QModelIndex index = rowModel->index(row, c);
        for (const auto &a : delegate->actions(index, itemView->visualRect(index)))
            if (a.first == actionKey)
                return a.second;
    }
    return {};
}

int RowList::contentHeight() const
{
    if (!rowModel)
        return 0;
    const int n = rowModel->rowCount();
    // Table rows all have rowHeight.
    if (listMode == Mode::Table)
        return n * rowHeight;
    // Cards: only as far as the list may grow.
    int h = 0;
    // Card hints ignore the option, so a default one serves.
    QStyleOptionViewItem opt;
    for (int i = 0; i < n; ++i) {
        h += delegate->sizeHint(opt, rowModel->index(i, 0)).height();
        // Counting stops once the height reaches the limit, so a long list is not measured to its
        // end.
        if (maxVisible > 0 && h >= maxVisible)
            break;
    }
    return h;
}

// Height is the header plus the body: the failed or empty state's own height, or the rows' height
// capped by maxVisible, or by 400 when there is no limit. With maxVisible 300, 12 rows of 40 give
// 300 plus the header.
QSize RowList::sizeHint() const
{
    int header = 0;
    if (auto *table = qobject_cast<QTableView *>(itemView))
        // Hidden only when asked: a list measured while its section hides it keeps its header.
        header = !table->horizontalHeader()->isHidden() ? table->horizontalHeader()->height() : 0;
    // No model counts as empty.
    const bool empty = !rowModel || rowModel->rowCount() == 0;
    int body;
    if (failed)
        body = failedView->sizeHint().height();
    else if (empty)
        body = emptyView->sizeHint().height();
    else if (maxVisible > 0)
        body = qMin(contentHeight(), maxVisible);
    else
        body = qMin(contentHeight(), 400);
    // A fixed-height list also makes room for a sideways scroll bar when one shows, so the scroll
    // bar does not cover the last row.
    if (maxVisible > 0 && !empty && !failed) {
        // A horizontal scroll bar takes its height from the rows.
        const QScrollBar *sideways = itemView->horizontalScrollBar();
        body += sideways->maximum() > 0 ? sideways->sizeHint().height() : 0;
    }
    // Width comes from the view's own hint.
    return QSize(itemView->sizeHint().width(), header + body);
}

QSize RowList::minimumSizeHint() const
{
    // With a height limit the list is exactly as tall as its hint; otherwise it may shrink to 80.
    if (maxVisible > 0)
        return QSize(0, sizeHint().height());
    return QSize(0, 80);
}

void RowList::syncState()
{
    // No model counts as empty.
    const bool empty = !rowModel || rowModel->rowCount() == 0;
    // The failure stands in place of the rows: the held rows neither show through nor take a
    // press (their buttons would act on what may no longer be so).
    itemView->viewport()->setVisible(!failed);
    // Disabling the view also stops keyboard presses while failed.
    itemView->setEnabled(!failed);
    failedView->setVisible(failed);
    // The empty state shows only when there is no failure.
    emptyView->setVisible(!failed && empty);
    // The state views are placed again, as the area they cover may have changed.
    placeStates();
    updateGeometry();
}

void RowList::placeStates()
{
    // The states cover the view below its header, so the column titles stay visible.
    QRect area = itemView->geometry();
    if (auto *table = qobject_cast<QTableView *>(itemView)) {
        if (!table->horizontalHeader()->isHidden())
            area.setTop(area.top() + table->horizontalHeader()->height());
    }
    // Raised above the view, as the states are its siblings and not part of the layout.
    for (QWidget *w : {static_cast<QWidget *>(emptyView), static_cast<QWidget *>(failedView)}) {
        w->setGeometry(area);
        w->raise();
    }
}

void RowList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The list's width sets the viewport's, so the columns are fitted and the states placed again.
    fitColumns();
    placeStates();
}

} // namespace Kit
