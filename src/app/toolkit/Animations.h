#pragma once

#include <QAbstractAnimation>
#include <QEasingCurve>
#include <QVariant>

#include <functional>

class QObject;
class QPropertyAnimation;
class QVariantAnimation;
class QWidget;

// Small helpers over Qt's animations. One switch makes every animation started
// through here jump to its end at once, so widget tests need no waiting.
namespace Animations {

void setInstant(bool instant);
bool isInstant();

// A value animation owned by owner, not started yet. onValue runs on each frame.
QVariantAnimation *create(QObject *owner, int durationMs, const QEasingCurve &curve, const QVariant &from,
                          const QVariant &to, std::function<void(const QVariant &)> onValue);

// A property animation of target, owned by target, not started yet.
QPropertyAnimation *property(QObject *target, const QByteArray &name, int durationMs, const QEasingCurve &curve,
                             const QVariant &from, const QVariant &to);

// Starts anim; when instant, it runs to its end (values, finished) before this returns.
void start(QAbstractAnimation *anim, QAbstractAnimation::DeletionPolicy policy = QAbstractAnimation::KeepWhenStopped);

// Runs a one-shot value animation from 0 to 1 that deletes itself when done (or when
// owner goes). onFinished runs after the last frame.
QVariantAnimation *run(QObject *owner, int durationMs, const QEasingCurve &curve,
                       std::function<void(qreal)> onValue, std::function<void()> onFinished = {});

// Draws w with the given opacity through a QGraphicsOpacityEffect that is removed again
// at 1.0 (a widget holds one effect; this one is only there while it is needed).
void setOpacity(QWidget *w, qreal opacity);

} // namespace Animations
