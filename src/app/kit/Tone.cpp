/*
 * Maps each Tone to its theme text colour, its soft background tint and the name the style sheet
 * keys on, and holds two painting helpers that controls share. Each colour is built from the
 * theme's packed RGBA constants through QColor::fromRgba.
 */
#include "kit/Tone.h"

#include "theme/AppTheme.h"

#include <QPainter>
#include <QStyle>
#include <QWidget>

namespace Kit {

QColor toneColor(Tone tone)
{
    switch (tone) {
    // Normal returns an invalid colour so a caller keeps the style's own colour rather than
    // overriding it.
    case Tone::Normal: return {};
    case Tone::Muted: return QColor::fromRgba(AppTheme::textMuted);
    case Tone::Primary: return QColor::fromRgba(AppTheme::primary);
    case Tone::Success: return QColor::fromRgba(AppTheme::success);
    case Tone::Warning: return QColor::fromRgba(AppTheme::warning);
    case Tone::Error: return QColor::fromRgba(AppTheme::danger);
    case Tone::Info: return QColor::fromRgba(AppTheme::info);
    }
    // Reached only for a value outside the enum; it gives an invalid colour, as Normal does.
    return {};
}

QColor toneSoft(Tone tone)
{
    switch (tone) {
    // Normal falls through to Muted, so both get the same neutral tint.
    case Tone::Normal:
    case Tone::Muted: return QColor::fromRgba(AppTheme::neutralSoft);
    case Tone::Primary: return QColor::fromRgba(AppTheme::primarySoft);
    case Tone::Success: return QColor::fromRgba(AppTheme::successSoft);
    case Tone::Warning: return QColor::fromRgba(AppTheme::warningSoft);
    case Tone::Error: return QColor::fromRgba(AppTheme::errorSoft);
    case Tone::Info: return QColor::fromRgba(AppTheme::infoSoft);
    }
    return {};
}

QString toneName(Tone tone)
{
    switch (tone) {
    case Tone::Normal: return QStringLiteral("normal");
    case Tone::Muted: return QStringLiteral("muted");
    case Tone::Primary: return QStringLiteral("primary");
    case Tone::Success: return QStringLiteral("success");
    case Tone::Warning: return QStringLiteral("warning");
    case Tone::Error: return QStringLiteral("error");
    case Tone::Info: return QStringLiteral("info");
    }
    return {};
}

void repolish(QWidget *w)
{
    // Unpolishing and then polishing makes the style evaluate property selectors, such as the tone
    // name, again; update then repaints with the new look.
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

void paintFocusRing(QPainter *p, const QRectF &r, qreal radius)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(QColor::fromRgba(AppTheme::focusRing), 2));
    // The 2-pixel pen is centred on the path, so shrinking the rectangle by 1 on each side keeps
    // the whole stroke inside r.
    p->drawRoundedRect(r.adjusted(1, 1, -1, -1), radius, radius);
    p->restore();
}

} // namespace Kit
