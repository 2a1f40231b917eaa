#pragma once
// The looks of the prescription documents on screen: their accents, tints and the two
// display typefaces (the handwritten signature and the "Rx" mark).

#include <QColor>
#include <QFont>

namespace DocumentTheme {

inline constexpr QRgb headerStart = 0xFF047857; // the header band's gradient, left to right
inline constexpr QRgb headerEnd = 0xFF10B981;
inline constexpr QRgb headerStrip = 0xFF065F46;
inline constexpr QRgb onHeader = 0xFFFFFFFF;
inline constexpr QRgb onHeaderSoft = 0xFFD1FAE5;

inline constexpr QRgb ink = 0xFF0F172A;
inline constexpr QRgb bodyInk = 0xFF334155; // the lighter lines: contact, address, history details
inline constexpr QRgb muted = 0xFF64748B;
inline constexpr QRgb paper = 0xFFFFFFFF;    // cards and tables on the tinted page
inline constexpr QRgb onAccent = 0xFFFFFFFF; // text on a filled accent (the "DIAGNOSIS" pill, the "Current" tag)
inline constexpr QRgb signatureLine = 0xFF94A3B8;
inline constexpr QRgb hairline = 0xFFE2E8F0;
inline constexpr QRgb panel = 0xFFF8FAFC;
inline constexpr QRgb rowAlt = 0xFFF8FAFC;
inline constexpr QRgb rowStripe = 0xFFFAFAFA; // every second medicine row of the consultation details
// A medicine table's corners: its square rows sit 1 px inside the border, and a larger curve
// would pass under their corners and be painted over.
inline constexpr int tableRadius = 3;

inline constexpr QRgb green = 0xFF059669;
inline constexpr QRgb greenSoft = 0xFFECFDF5;
inline constexpr QRgb greenBorder = 0xFFBBF7D0;
inline constexpr QRgb blue = 0xFF2563EB;
inline constexpr QRgb blueSoft = 0xFFEFF6FF;
inline constexpr QRgb red = 0xFFDC2626;
inline constexpr QRgb redSoft = 0xFFFEF2F2;
inline constexpr QRgb amber = 0xFFD97706;
inline constexpr QRgb amberSoft = 0xFFFFFBEB;
inline constexpr QRgb amberBorder = 0xFFFDE68A;
inline constexpr QRgb amberInk = 0xFF92400E;
inline constexpr QRgb violet = 0xFF7C3AED;
inline constexpr QRgb violetSoft = 0xFFF5F3FF;
inline constexpr QRgb violetBorder = 0xFFDDD6FE;
inline constexpr QRgb sky = 0xFF0284C7;
inline constexpr QRgb skySoft = 0xFFF0F9FF;
inline constexpr QRgb teal = 0xFF0D9488;
inline constexpr QRgb tealSoft = 0xFFF0FDFA;
inline constexpr QRgb pink = 0xFFDB2777;
inline constexpr QRgb pinkSoft = 0xFFFDF2F8;

// Status badges: text on background.
inline constexpr QRgb dispensedText = 0xFF166534, dispensedBack = 0xFFDCFCE7;
inline constexpr QRgb deliveredText = 0xFF1E40AF, deliveredBack = 0xFFDBEAFE;
inline constexpr QRgb pendingText = 0xFF92400E, pendingBack = 0xFFFEF3C7;

// History rows.
inline constexpr QRgb currentGround = 0xFFF0FDF4, currentBorder = 0xFF86EFAC, currentDateBox = 0xFFDCFCE7,
                      currentDateText = 0xFF059669, currentTag = 0xFF10B981;
inline constexpr QRgb otherGround = 0xFFF8FAFF, otherBorder = 0xFFE2E8F0, otherDateBox = 0xFFDBEAFE,
                      otherDateText = 0xFF2563EB;

inline constexpr QRgb whatsApp = 0xFF25D366;

// Registered by DocumentFonts::ensureLoaded(), which the document screens call first.
QFont signatureFont(int pixelSize = 26);
QFont rxFont(int pixelSize = 40);

} // namespace DocumentTheme
