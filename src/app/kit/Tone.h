#pragma once

#include <QColor>
#include <QString>

class QPainter;
class QRectF;
class QWidget;

namespace Kit {

// The colour a text, a button or a pill speaks in.
enum class Tone { Normal, Muted, Primary, Success, Warning, Error, Info };

// The text colour of a tone; Normal has none of its own (invalid).
QColor toneColor(Tone tone);
// Its soft tint, for backgrounds behind that text.
QColor toneSoft(Tone tone);
// "normal", "muted", ... as the style sheet's tone property reads it.
QString toneName(Tone tone);

// Re-applies the style sheet after a property it keys on has changed.
void repolish(QWidget *w);

// The keyboard-focus ring of painted controls, just inside r.
void paintFocusRing(QPainter *p, const QRectF &r, qreal radius);

} // namespace Kit
