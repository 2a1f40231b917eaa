#pragma once

#include <QColor>
#include <QDate>
#include <QTime>

#include <QCoroTask>

#include <optional>

#include "theme/AppTheme.h"

class OverlayHost;

// Colours of the date and time pickers.
struct PickerStyle
{
    QColor primary = QColor::fromRgba(AppTheme::primary); // selected day, header accents
    QColor onPrimary = Qt::white;
    QColor surface = Qt::white;
    QColor onSurface = QColor::fromRgba(AppTheme::textPrimary);
    QColor buttons; // invalid: primary
};

// Modal pickers over the window; empty when cancelled or dismissed.
namespace Pickers {
// initial is kept inside first..last.
QCoro::Task<std::optional<QDate>> pickDate(OverlayHost *host, QDate initial, QDate first, QDate last,
                                           PickerStyle style = {});
QCoro::Task<std::optional<QTime>> pickTime(OverlayHost *host, QTime initial, PickerStyle style = {});
} // namespace Pickers
