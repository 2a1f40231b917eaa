/*
 * Builds a parented QLabel with the theme font at px and weight, and a stylesheet colour over a
 * transparent background.
 */
#include "TextLabel.h"

#include "theme/AppTheme.h"

#include <QLabel>

QLabel *textLabel(const QString &text, int px, int weight, QRgb color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(AppTheme::font(px, weight));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppTheme::css(color)));
    return l;
}
