#include "kit/HouseRules.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace Kit {

namespace {

// The control a wheel event over w belongs to: w itself or the control around its inner
// line edit.
QWidget *guardedControl(QWidget *w)
{
    if (!w)
        return nullptr;
    if (isWheelGuarded(w))
        return w;
    QWidget *parent = w->parentWidget();
    if (parent && !w->isWindow() && isWheelGuarded(parent))
        return parent;
    return nullptr;
}

bool focused(const QWidget *control)
{
    if (control->hasFocus())
        return true;
    const QWidget *f = QApplication::focusWidget();
    return f && control->isAncestorOf(f);
}

// Set while the control holds a focus the user gave it for typing (Tab, a shortcut, the
// program): a click, or the pick from its own list, leaves the focus on a drop-down while
// the user goes on to scroll the page, and the wheel must not turn it then.
constexpr char wheelTaken[] = "kitWheelTaken";

void noteFocus(QWidget *control, const QFocusEvent *event)
{
    switch (event->reason()) {
    case Qt::PopupFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::MenuBarFocusReason:
        return; // the same focus coming back: as it was
    case Qt::MouseFocusReason:
        control->setProperty(wheelTaken, false);
        return;
    default:
        control->setProperty(wheelTaken, event->type() == QEvent::FocusIn);
    }
}

bool takesWheel(const QWidget *control) { return focused(control) && control->property(wheelTaken).toBool(); }

class HouseRulesFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            polish(watched);
            break;
        case QEvent::Wheel:
            return redirectWheel(watched, static_cast<QWheelEvent *>(event));
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (QWidget *control = watched->isWidgetType() ? guardedControl(static_cast<QWidget *>(watched)) : nullptr)
                noteFocus(control, static_cast<QFocusEvent *>(event));
            break;
        default:
            break;
        }
        return false;
    }

private:
    static void polish(QObject *watched)
    {
        if (!watched->isWidgetType())
            return;
        auto *w = static_cast<QWidget *>(watched);
        if (isWheelGuarded(w) && (w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            // The built-in menu painter ignores the style sheet's item rules.
            if (!qobject_cast<QStyledItemDelegate *>(combo->itemDelegate()))
                combo->setItemDelegate(new QStyledItemDelegate(combo));
        }
    }

    static bool redirectWheel(QObject *watched, QWheelEvent *event)
    {
        if (!watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        QWidget *control = guardedControl(w);
        if (!control || takesWheel(control))
            return false;
        if (control->isWindow())
            return true;
        // What lies under the control gets the wheel instead, passed up until one takes it
        // (a scroll area).
        if (QWidget *under = control->parentWidget())
            passWheel(event, under, w->mapTo(under, event->position().toPoint()));
        return true;
    }
};

} // namespace

void passWheel(const QWheelEvent *event, QWidget *target, QPoint at)
{
    // Qt does not pass on a wheel event sent by hand, so this does.
    for (QWidget *w = target; w; w = w->parentWidget()) {
        QWheelEvent copy(target->mapTo(w, at), event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                         event->buttons(), event->modifiers(), event->phase(), event->inverted(), event->source(),
                         event->pointingDevice());
        QCoreApplication::sendEvent(w, &copy);
        if (copy.isAccepted() || w->isWindow())
            return;
    }
}

bool isWheelGuarded(const QWidget *w)
{
    if (qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
        return true;
    return qobject_cast<const QAbstractSlider *>(w) && !qobject_cast<const QScrollBar *>(w);
}

void installHouseRules()
{
    static QPointer<QObject> installed;
    if (installed || !qApp)
        return;
    auto *filter = new HouseRulesFilter(qApp);
    qApp->installEventFilter(filter);
    installed = filter;

}

} // namespace Kit
