#include "StatusBadge.h"

#include "theme/AppTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr QRgb amberBg = 0xFFFEF3C7, amberText = 0xFFD97706;
constexpr QRgb greenBg = 0xFFD1FAE5, greenText = 0xFF065F46;
constexpr int padX = 10, padY = 4;

QFont badgeFont()
{
    QFont f = AppTheme::font(10, 600);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return f;
}
} // namespace

StatusBadge::Look StatusBadge::lookFor(const QString &status, bool isEmergency, bool isOnlineOrder)
{
    if (isEmergency)
        return {QStringLiteral("EMERGENCY"), 0xFFFEE2E2, 0xFF991B1B};
    if (isOnlineOrder)
        return {QStringLiteral("ONLINE ORDER"), 0xFFDBEAFE, 0xFF2563EB};
    const QString s = status.toLower();
    if (s == QLatin1String("pending"))
        return {QStringLiteral("PENDING"), amberBg, amberText};
    if (s == QLatin1String("approved"))
        return {QStringLiteral("IN CABIN"), 0xFFDBEAFE, 0xFF1D4ED8};
    if (s == QLatin1String("consulted"))
        return {QStringLiteral("CONSULTED"), greenBg, greenText};
    if (s == QLatin1String("dispensed") || s == QLatin1String("delivered"))
        return {QStringLiteral("DELIVERED"), greenBg, greenText};
    return {status.toUpper(), amberBg, amberText};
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
    return QSize(qCeil(fm.horizontalAdvance(current.label)) + 2 * padX, qCeil(fm.height()) + 2 * padY);
}

void StatusBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    const qreal radius = qMin<qreal>(20, r.height() / 2);
    QColor edge = QColor::fromRgba(current.text);
    edge.setAlphaF(0.2);
    p.setPen(QPen(edge, 0.5));
    p.setBrush(QColor::fromRgba(current.background));
    p.drawRoundedRect(r, radius, radius);
    p.setPen(QColor::fromRgba(current.text));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, current.label);
}
