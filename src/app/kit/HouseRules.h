#pragma once

class QPoint;
class QWheelEvent;
class QWidget;

namespace Kit {

// Installs the rules every screen keeps, once per process (the root view and every Page
// call it; further calls do nothing):
// - a wheel over a drop-down, spin box, date or time field or slider scrolls what lies
//   under it and never changes the value, unless the control has a focus given by Tab, a
//   shortcut or the program (a click, or a pick from its list, gives none); these controls
//   take the focus by click or Tab only, not by the wheel;
// - drop-down lists draw their entries with the style sheet's item looks.
void installHouseRules();

// Offers a copy of event to target (at: its point in target) and then up its parents until
// one takes it, as the window system's own wheel events go: what lies under a widget that
// does not take the wheel (a guarded control, a notice over a page) scrolls instead.
void passWheel(const QWheelEvent *event, QWidget *target, QPoint at);

// Whether the wheel rule guards w (the control itself, not its inner line edit).
bool isWheelGuarded(const QWidget *w);

} // namespace Kit
