/*
 * Draws a fixed-size rounded pill whose label and colours come from lookFor, a fixed table keyed
 * first by the emergency flag, then the online-order flag, then the lower-cased status. setStatus
 * stores the raw status and swaps the look. It asks the layout for a new size only when the label
 * text changed, because sizeHint measures the label in the badge font plus padding. paintEvent
 * fills the pill and centres the label.
 */
#include "StatusBadge.h"

#include "theme/AppTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
// Room around the label on each side; sizeHint adds each twice, so a label 60 px wide and 16 px
// high gives an 80 x 24 badge.
constexpr int badgePadX = 10, badgePadY = 4;

QFont badgeFont()
{
    QFont f = AppTheme::badge.font();
    f.setWeight(QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return f;
}
} // namespace

// Emergency outranks online order, and both outrank the status text, so an emergency whose status
// is "approved" still reads EMERGENCY. A status not in the table falls back to its own text
// upper-cased in amber, and an empty status gives an empty label.
StatusBadge::Look StatusBadge::lookFor(const QString &status, bool isEmergency, bool isOnlineOrder)
{
    if (isEmergency)
        return {QStringLiteral("EMERGENCY"), AppTheme::alertTint, AppTheme::alertDeep};
    if (isOnlineOrder)
        return {QStringLiteral("ONLINE ORDER"), AppTheme::infoSoft, AppTheme::secondary};
    const QString s = status.toLower();
    if (s == QLatin1String("pending"))
        return {QStringLiteral("PENDING"), AppTheme::warningSoft, AppTheme::warning};
    if (s == QLatin1String("approved"))
        return {QStringLiteral("IN CABIN"), AppTheme::infoSoft, AppTheme::blueDeep};
    if (s == QLatin1String("consulted"))
        return {QStringLiteral("CONSULTED"), AppTheme::emeraldTint, AppTheme::emeraldDeep};
    if (s == QLatin1String("dispensed") || s == QLatin1String("delivered"))
        return {QStringLiteral("DELIVERED"), AppTheme::emeraldTint, AppTheme::emeraldDeep};
    return {status.toUpper(), AppTheme::warningSoft, AppTheme::warning};
}

StatusBadge::StatusBadge(const QString &status, bool isEmergency, bool isOnlineOrder, QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(badgeFont());
    setStatus(status, isEmergency, isOnlineOrder);
}

void StatusBadge::setStatus(const QString &status, bool isEmergency, bool isOnlineOrder)
{
    statusText = status;
    const Look next = lookFor(status, isEmergency, isOnlineOrder);
    // Colours alone never change the size, so only a new label needs updateGeometry; update()
    // repaints in every case.
    const bool resized = next.label != current.label;
    current = next;
    setAccessibleName(current.label);
    if (resized)
        updateGeometry();
    update();
}

QSize StatusBadge::sizeHint() const
{
    const QFontMetricsF fm(font());
    return QSize(qCeil(fm.horizontalAdvance(current.label)) + 2 * badgePadX, qCeil(fm.height()) + 2 * badgePadY);
}

void StatusBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by a quarter pixel so the half-pixel pen stays inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    // Half the height, capped at 20, which turns both ends into full semicircles for any badge up
    // to 40 px high.
    const qreal radius = qMin<qreal>(20, r.height() / 2);
    // The border is the text colour at 20% opacity.
    QColor edge = QColor::fromRgba(current.text);
    edge.setAlphaF(0.2);
    p.setPen(QPen(edge, 0.5));
    p.setBrush(QColor::fromRgba(current.background));
    p.drawRoundedRect(r, radius, radius);
    p.setPen(QColor::fromRgba(current.text));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, current.label);
}
