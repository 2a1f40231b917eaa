/*
 * Wraps Qt's animation classes so that one process-wide flag can make every animation started
 * through start or run finish before the call returns. create and property only configure new
 * animations and leave them stopped; start either starts them normally or jumps them to their end.
 * run combines create and start into a 0-to-1 animation that deletes itself when stopped.
 * setOpacity fades a widget through an opacity effect that is removed again at full opacity.
 */
#include "Animations.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <QWidget>

namespace Animations {

// Read only when start is called, so animations already running when it changes are not affected.
static bool instantAnimations = false;

void setInstant(bool instant) { instantAnimations = instant; }
bool isInstant() { return instantAnimations; }

QVariantAnimation *create(QObject *owner, int durationMs, const QEasingCurve &curve, const QVariant &from,
                          const QVariant &to, std::function<void(const QVariant &)> onValue)
{
    auto *anim = new QVariantAnimation(owner);
    // A negative duration is clamped to 0.
    anim->setDuration(qMax(0, durationMs));
    anim->setEasingCurve(curve);
    anim->setStartValue(from);
    anim->setEndValue(to);
    if (onValue)
        QObject::connect(anim, &QVariantAnimation::valueChanged, anim, std::move(onValue));
    return anim;
}

QPropertyAnimation *property(QObject *target, const QByteArray &name, int durationMs, const QEasingCurve &curve,
                             const QVariant &from, const QVariant &to)
{
    // The target is both the animated object and the parent, so the animation is deleted along
    // with it.
    auto *anim = new QPropertyAnimation(target, name, target);
    anim->setDuration(qMax(0, durationMs));
    anim->setEasingCurve(curve);
    anim->setStartValue(from);
    anim->setEndValue(to);
    return anim;
}

void start(QAbstractAnimation *anim, QAbstractAnimation::DeletionPolicy policy)
{
    if (!anim)
        return;
    if (!instantAnimations) {
        anim->start(policy);
        return;
    }
    // Jumping the clock to the end emits the last value and finished() now.
    QPointer<QAbstractAnimation> guard(anim);
    // start may already end the animation and, with DeleteWhenStopped, delete it; the guard tells
    // afterwards whether anim still exists.
    anim->start(policy);
    if (guard && anim->state() != QAbstractAnimation::Stopped) {
        const int total = anim->totalDuration();
        // totalDuration is negative when the loops never end, so the end of one loop is used as
        // the frame to show.
        if (total < 0) { // endless: show its end state and stop
            anim->setCurrentTime(anim->duration());
            anim->stop();
        } else {
            // Setting the time to the total ends the last loop, which emits finished and stops the
            // animation.
            anim->setCurrentTime(total);
        }
    }
}

QVariantAnimation *run(QObject *owner, int durationMs, const QEasingCurve &curve, std::function<void(qreal)> onValue,
                       std::function<void()> onFinished)
{
    // Each value arrives as a QVariant holding a double from 0.0 to 1.0 and is unwrapped for
    // onValue; an empty onValue is checked on every frame.
    auto *anim = create(owner, durationMs, curve, 0.0, 1.0, [onValue](const QVariant &v) {
        if (onValue)
            onValue(v.toReal());
    });
    if (onFinished)
        QObject::connect(anim, &QAbstractAnimation::finished, anim, std::move(onFinished));
    // Because the animation deletes itself once it stops, the returned pointer must not be kept
    // past the animation's end.
    start(anim, QAbstractAnimation::DeleteWhenStopped);
    return anim;
}

void setOpacity(QWidget *w, qreal opacity)
{
    if (!w)
        return;
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect());
    // At full opacity the effect is dropped, so the widget paints directly again and its single
    // effect slot is free.
    if (opacity >= 1.0) {
        if (effect)
            w->setGraphicsEffect(nullptr);
        return;
    }
    // Another kind of effect already set is left in place, and the opacity is then not applied at
    // all.
    if (!effect && w->graphicsEffect())
        return; // the widget's own effect stays
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(effect);
    }
    // A value below 0 is clamped to 0; values of 1 or more have already returned above.
    effect->setOpacity(qBound(0.0, opacity, 1.0));
}

} // namespace Animations
