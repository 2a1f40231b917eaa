#pragma once
// The doctor's desk: the quick-access tiles' accents and the queue's status colours.

#include <QColor>

namespace DashboardTheme {

// Tile accents and the tints of their arrow circles.
inline constexpr QRgb emerald = 0xFF10B981;
inline constexpr QRgb emeraldTint = 0xFFE6F4EA;
inline constexpr QRgb blue = 0xFF3B82F6;
inline constexpr QRgb blueTint = 0xFFEFF6FF;
inline constexpr QRgb red = 0xFFEF4444;
inline constexpr QRgb redTint = 0xFFFEF2F2;
inline constexpr QRgb amber = 0xFFF59E0B;
inline constexpr QRgb amberTint = 0xFFFFFBEB;
inline constexpr QRgb violet = 0xFF8B5CF6;
inline constexpr QRgb violetTint = 0xFFF5F3FF;
inline constexpr QRgb tileBorder = 0xFFF1F5F9;
inline constexpr QRgb tileSubtitle = 0xFF94A3B8;

// A waiting token (amber) and one in the cabin (green): the box, its border, "TOKEN" and
// the number.
inline constexpr QRgb pendingBackground = 0xFFFFFBEB;
inline constexpr QRgb pendingBorder = 0xFFFDE68A;
inline constexpr QRgb pendingCaption = 0xFFD97706;
inline constexpr QRgb pendingText = 0xFFB45309;
inline constexpr QRgb approvedBackground = 0xFFF0FDF4;
inline constexpr QRgb approvedBorder = 0xFFBBF7D0;
inline constexpr QRgb approvedCaption = 0xFF16A34A;
inline constexpr QRgb approvedText = 0xFF15803D;
inline constexpr QRgb pendingPill = 0xFFDC2626;
inline constexpr QRgb pendingPillBackground = 0xFFFEF2F2;
inline constexpr QRgb approvedPill = 0xFF2563EB;
inline constexpr QRgb approvedPillBackground = 0xFFEFF6FF;
inline constexpr QRgb consultAction = 0xFF2563EB;

// The live queue: tabs, token discs, emergency cards and the WhatsApp call.
inline constexpr QRgb waitingTab = 0xFF10B981;
inline constexpr QRgb cabinTab = 0xFF2563EB;
// The token disc runs from its start (top left) to its end.
inline constexpr QRgb discStart = 0xCC10B981; // 80 %
inline constexpr QRgb discEnd = 0xFF10B981;
inline constexpr QRgb discInk = 0xFFFFFFFF;
inline constexpr QRgb emergencyDiscStart = 0xFFEF5350;
inline constexpr QRgb emergencyDisc = 0xFFE53935;
inline constexpr QRgb emergencyName = 0xFFB71C1C;
inline constexpr QRgb emergencyBorder = 0xFFEF9A9A;
inline constexpr QRgb emergencyBackground = 0x4DFFEBEE; // 30 %
inline constexpr QRgb cardBorder = 0x80E2E8F0;          // 50 %
inline constexpr QRgb callGreen = 0xFF16A34A;
inline constexpr QRgb whatsAppText = 0xFF1DA851;
inline constexpr QRgb whatsAppTint = 0x1A25D366; // 10 %

} // namespace DashboardTheme
