/*
 * Keeps a translucent sibling widget over a target widget while work runs. The layer copies the
 * target's geometry at construction, on every resize or move of the target, and again when it is
 * shown. setBusy toggles the target's enabled state and remembers a focused descendant so it can
 * be given the focus back afterwards.
 */
#include "kit/BusyLayer.h"

#include "theme/AppTheme.h"
#include "toolkit/Spinner.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace Kit {

// The layer is a child of the covered widget's parent, so the covered widget's geometry, in parent
// coordinates, is exactly the rectangle the layer needs.
BusyLayer::BusyLayer(QWidget *covered) : QWidget(covered->parentWidget()), target(covered)
{
    setObjectName(QStringLiteral("busyLayer"));
    auto *column = new QVBoxLayout(this);
    spinner = new Spinner(QColor::fromRgba(AppTheme::primary), 36, 3.5, this);
    column->addWidget(spinner, 0, Qt::AlignCenter);
    covered->installEventFilter(this);
    hide();
    follow();
}

void BusyLayer::setBusy(bool on)
{
    if (busy == on || !target)
        return;
    busy = on;
    if (on) {
        QWidget *f = QApplication::focusWidget();
        // Focus is remembered only when it lies inside the target; focus elsewhere is left alone.
        focused = f && target->isAncestorOf(f) ? f : nullptr;
        target->setEnabled(false);
        follow();
        show();
        // raise puts the layer above the target among their shared parent's children.
        raise();
    } else {
        hide();
        target->setEnabled(true);
        // The focus is handed back only if that widget still exists, is enabled and is visible.
        if (focused && focused->isEnabled() && focused->isVisible())
            focused->setFocus(Qt::OtherFocusReason);
        focused = nullptr;
    }
}

bool BusyLayer::eventFilter(QObject *watched, QEvent *event)
{
    // The event is passed on to QWidget, so the filter never swallows it.
    if (watched == target && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        follow();
    return QWidget::eventFilter(watched, event);
}

void BusyLayer::follow()
{
    if (target)
        setGeometry(target->geometry());
}

void BusyLayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppTheme::withAlpha(AppTheme::white, 0xB3));
}

} // namespace Kit
