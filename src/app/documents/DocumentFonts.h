#pragma once
// The typefaces of the prescription documents, shipped in the app's resources: Liberation
// Sans (Helvetica's metrics) for the PDF, DejaVu Sans for the shipping label, Caveat for the
// handwritten signature and Playfair Display for the "Rx" mark of the on-screen cards; Noto
// Emoji (monochrome) for the emoji the others lack.

#include <QString>

namespace DocumentFonts {

inline const QString pdf = QStringLiteral("Liberation Sans");
// The shipping label: its amounts carry "₹" and its fragile mark "⚠", which Liberation lacks.
inline const QString label = QStringLiteral("DejaVu Sans");
inline const QString signature = QStringLiteral("Caveat");
inline const QString rxMark = QStringLiteral("Playfair Display");
// Where a document face lacks a character (emoji in a name or a symptom).
inline const QString emoji = QStringLiteral("Noto Emoji");

// Registers them with the font database once; call on the UI thread. False when one is
// missing from the resources.
bool ensureLoaded();

} // namespace DocumentFonts
