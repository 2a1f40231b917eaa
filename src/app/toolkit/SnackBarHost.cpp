/*
 * Runs a queue of transient bars over a window, one at a time. showSnackBar appends a bar and
 * showNext builds its card; an eased enter animation feeds progress through setProgress into
 * place, then a single-shot timer calls hideCurrent, whose exit animation ends in removeCurrent,
 * which emits hidden and starts the next bar. The host is sized to the current card and lets the
 * mouse through, so any action button is a child of the window laid over a same-sized slot in the
 * card's row. place asks chooseTop for a vertical spot once per bar or resize, scoring candidate
 * tops by how much of the anchor and other focusable controls they would hide, while event filters
 * on the window and the application track resizes and the last pressed control.
 */
#include "SnackBarHost.h"

#include "Animations.h"
#include "CardFrame.h"
#include "theme/AppTheme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <limits>

namespace {

// Enter length in ms; the exit is this times the current progress, so a bar interrupted at
// progress 0.5 leaves in 125 ms.
constexpr int transitionMs = 250;
// Least gap in pixels between a floating bar and each side of the window: a 400 px window leaves
// 370 px for the bar.
constexpr int floatingSide = 15;
// Gap kept under a floating bar; a spanning bar sits flush on the bottom edge.
constexpr int floatingBottom = 10;
} // namespace

// windowWidget is a QPointer, so every later use checks it before touching the window.
SnackBarHost::SnackBarHost(QWidget *window) : QWidget(window), windowWidget(window)
{
    setObjectName(QStringLiteral("snackBarHost"));
    setAttribute(Qt::WA_NoSystemBackground);
    // Clicks pass through to the page; the action button lives beside the bar.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Started only when the enter animation finishes, so the display time counts from when the bar
    // is fully in.
    timer = new QTimer(this);
    timer->setSingleShot(true);
    // A coarse timer may end a bar up to 5 % early.
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, &SnackBarHost::hideCurrent);
    // The window filter catches Resize, which resets the chosen spot.
    if (window)
        window->installEventFilter(this);
    // Remembers the control last pressed in the window: the one a bar keeps clear of.
    if (qApp)
        qApp->installEventFilter(this);
    // Hidden until a bar is shown; raise keeps the host above siblings created before it.
    hide();
    raise();
}

void SnackBarHost::showSnackBar(SnackBar bar)
{
    // The fallback anchor is whatever was pressed last at the time of this call, not when a queued
    // bar finally appears.
    if (!bar.anchor)
        bar.anchor = lastPressed;
    queue.append(std::move(bar));
    // With a bar on screen this one waits; removeCurrent later calls showNext, which takes it from
    // the queue.
    if (!currentWidget)
        showNext();
}

// The card is a child of the host and the action button a child of the window; showNext and
// removeCurrent own both through currentWidget and actionButton.
CardFrame *SnackBarHost::build(const SnackBar &bar)
{
    auto *frame = new CardFrame(this);
    frame->setObjectName(QStringLiteral("snackBar"));
    frame->setAccessibleName(bar.text);
    // Unset style values fall back to the class defaults: radius -1 gives 4 for a floating bar and
    // 0 for a spanning one.
    frame->setBackground(bar.background.isValid() ? bar.background : QColor::fromRgba(defaultBackground));
    frame->setRadius(bar.radius >= 0 ? bar.radius : (bar.floating ? 4 : 0));
    frame->setShadow(QColor(0, 0, 0, 50), 8, QPoint(0, bar.floating ? 3 : 0));

    auto *row = new QHBoxLayout(frame);
    // The right margin shrinks to 8 beside an action, since the button's stylesheet gives it 12 px
    // of side padding.
    row->setContentsMargins(16, 14, bar.actionLabel.isEmpty() ? 16 : 8, 14);
    row->setSpacing(8);
    if (bar.content) {
        // A builder that returns null leaves the row with at most the action slot.
        if (QWidget *content = bar.content(frame)) {
            // A card paints its shadow around itself: its edge, not its shadow, keeps the padding.
            if (auto *card = qobject_cast<CardFrame *>(content)) {
                // With a 10 px shadow on every side, margins of 16, 14, 8, 14 become 6, 4, -2, 4,
                // and the negative one is clamped to 0 below.
                const QMargins m = row->contentsMargins() - card->shadowMargins();
                row->setContentsMargins(qMax(0, m.left()), qMax(0, m.top()), qMax(0, m.right()), qMax(0, m.bottom()));
            }
            row->addWidget(content, 1);
        }
    } else {
        auto *label = new QLabel(bar.text, frame);
        label->setObjectName(QStringLiteral("snackBarText"));
        label->setWordWrap(true);
        label->setFont(AppTheme::font(14));
        const QColor fg = bar.textColor.isValid() ? bar.textColor : QColor::fromRgba(defaultTextColor);
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppTheme::css(fg.rgba())));
        row->addWidget(label, 1);
    }
    if (!bar.actionLabel.isEmpty()) {
        // The bar lets every click through, so the button sits over it as the window's
        // child, on a slot of its size in the bar's row.
        auto *action = new QPushButton(bar.actionLabel, windowWidget ? windowWidget.data() : frame);
        action->setObjectName(QStringLiteral("snackBarAction"));
        action->setCursor(Qt::PointingHandCursor);
        const QColor ac = bar.actionColor.isValid() ? bar.actionColor : QColor::fromRgba(defaultActionColor);
        action->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none; padding: 6px 12px;"
                                             " font-size: 14px; font-weight: 600; }")
                                  .arg(AppTheme::css(ac.rgba())));
        // Copied so the click handler keeps the callback after removeCurrent resets currentBar.
        auto onAction = bar.onAction;
        connect(action, &QPushButton::clicked, this, [this, onAction] {
            // Hidden first: the callback may show the next message.
            hideCurrent();
            if (onAction)
                onAction();
        });
        auto *slot = new QWidget(frame);
        // The slot reserves the button's size so the text wraps beside it; place moves the button
        // onto the slot's position in the window.
        slot->setFixedSize(action->sizeHint());
        row->addWidget(slot, 0, Qt::AlignVCenter);
        // Kept in members rather than returned: showNext checks actionButton right after building.
        actionButton = action;
        actionSlot = slot;
    }
    return frame;
}

void SnackBarHost::showNext()
{
    // Called from both showSnackBar and removeCurrent; the guard keeps at most one bar on screen.
    if (queue.isEmpty() || currentWidget)
        return;
    currentBar = queue.takeFirst();
    currentWidget = build(currentBar);
    leaving = false;
    progress = 0;
    // -1 makes the next place call chooseTop.
    spotTop = -1;
    place();
    currentWidget->show();
    show();
    raise();
    // Once the button is shown, the spot is reset and place runs again, so chooseTop runs a second
    // time and the button lands on its slot.
    if (actionButton) {
        actionButton->show();
        actionButton->raise();
        spotTop = -1;
        place();
    }
    emit shown(currentBar.text);
    // Display time scaled and clamped at 0: 4000 ms at a scale of 0.01 gives 40 ms.
    const int ms = qMax(0, int(currentBar.durationMs * timeScale));
    // The guarded pointer lets the finished handler start the timer only if this bar is still
    // current and not already leaving.
    QPointer<CardFrame> bar = currentWidget;
    transition = Animations::create(this, transitionMs, QEasingCurve::OutCubic, 0.0, 1.0,
                                    [this](const QVariant &v) { setProgress(v.toReal()); });
    connect(transition, &QAbstractAnimation::finished, this, [this, bar, ms] {
        if (bar == currentWidget && !leaving)
            timer->start(ms);
    });
    Animations::start(transition, QAbstractAnimation::DeleteWhenStopped);
}

void SnackBarHost::hideCurrent()
{
    // Does nothing without a bar or while an exit is already running.
    if (!currentWidget || leaving)
        return;
    leaving = true;
    timer->stop();
    // The enter animation is deleted on stop (DeleteWhenStopped); the exit starts from wherever
    // progress had reached.
    if (transition)
        transition->stop();
    QPointer<CardFrame> bar = currentWidget;
    // Exit time is proportional to progress: from 0.4 it runs 100 ms down to 0.
    transition = Animations::create(this, int(transitionMs * progress), QEasingCurve::InCubic, progress, 0.0,
                                    [this](const QVariant &v) { setProgress(v.toReal()); });
    // The bar is removed only if it is still the current one when the exit ends.
    connect(transition, &QAbstractAnimation::finished, this, [this, bar] {
        if (bar == currentWidget)
            removeCurrent();
    });
    Animations::start(transition, QAbstractAnimation::DeleteWhenStopped);
}

void SnackBarHost::removeCurrent()
{
    // Also reached from clear with no exit, so the timer and any running animation are stopped
    // here too.
    timer->stop();
    if (transition)
        transition->stop();
    // Copied before currentBar is reset so hidden can still report it.
    const QString text = currentBar.text;
    if (currentWidget) {
        currentWidget->hide();
        // deleteLater defers destruction to the event loop instead of destroying the widgets
        // inside the handler that got here.
        currentWidget->deleteLater();
    }
    if (actionButton) {
        actionButton->hide();
        actionButton->deleteLater();
    }
    currentWidget = nullptr;
    currentBar = SnackBar();
    leaving = false;
    // Hidden only when nothing follows; otherwise showNext, right below, reuses the host for the
    // next bar.
    if (queue.isEmpty())
        hide();
    // Emitted before showNext, so listeners see hidden for this bar before shown for the next.
    emit hidden(text);
    showNext();
}

void SnackBarHost::clear()
{
    // Emptied first so the showNext inside removeCurrent finds nothing to show.
    queue.clear();
    if (currentWidget)
        removeCurrent();
}

// Animation callback: each value step moves and fades the card.
void SnackBarHost::setProgress(qreal p)
{
    progress = p;
    place();
}

// Window-relative rectangles of the visible, enabled widgets reachable by Tab, without item views,
// the host, its children and the action button.
QList<QRect> SnackBarHost::controlRects() const
{
    QList<QRect> out;
    if (!windowWidget)
        return out;
    const QList<QWidget *> all = windowWidget->findChildren<QWidget *>();
    for (QWidget *w : all) {
        // A list is content to read past; buttons, fields and boxes are what a bar must not hide.
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled() || qobject_cast<QAbstractItemView *>(w))
            continue;
        if (w == this || isAncestorOf(w) || w == actionButton)
            continue;
        // Only the unclipped part counts, so a control scrolled half out of view weighs only by
        // its visible area.
        const QRect seen = w->visibleRegion().boundingRect();
        if (seen.isEmpty())
            continue;
        // visibleRegion is in the widget's own coordinates; the offset moves it into the window's.
        out << seen.translated(w->mapTo(windowWidget, QPoint(0, 0)));
    }
    return out;
}

int SnackBarHost::chooseTop(int x, const QSize &card) const
{
    const QRect area = windowWidget->rect();
    const int bottomGap = currentBar.floating ? floatingBottom : 0;
    // The bottom comes first: in a 600 px window a 48 px floating card gets top 600 - 10 - 48 =
    // 542.
    QList<int> tops{area.height() - bottomGap - card.height()};
    QRect anchorRect;
    QWidget *anchor = currentBar.anchor;
    if (anchor && anchor->isVisible() && windowWidget->isAncestorOf(anchor)) {
        anchorRect = QRect(anchor->mapTo(windowWidget, QPoint(0, 0)), anchor->size());
        // Candidates 8 px above and 8 px below the anchor; bottom() is inclusive, hence the +1.
        tops << anchorRect.top() - 8 - card.height() << anchorRect.bottom() + 1 + 8;
    }
    tops << topGap;
    const QList<QRect> controls = controlRects();
    // Falls back to the bottom when every candidate lies outside the window.
    int best = tops.first();
    qint64 bestScore = std::numeric_limits<qint64>::max();
    // Strict < keeps the earlier candidate on a tie, so the bottom wins unless another spot hides
    // less.
    for (int top : std::as_const(tops)) {
        if (top < 0 || top + card.height() > area.height())
            continue;
        const QRect spot(QPoint(x, top), card);
        // Covering the control that raised it weighs more than any number of others.
        qint64 score = anchorRect.intersects(spot) ? qint64(1) << 40 : 0;
        for (const QRect &c : controls) {
            const QRect hidden = c.intersected(spot);
            if (!hidden.isEmpty())
                score += qint64(hidden.width()) * hidden.height();
        }
        if (score < bestScore) {
            bestScore = score;
            best = top;
        }
    }
    return best;
}

void SnackBarHost::place()
{
    if (!windowWidget || !currentWidget)
        return;
    const QRect area = windowWidget->rect();
    const QMargins out = currentWidget->shadowMargins();
    int w;
    int x;
    if (currentBar.floating) {
        // Room for a floating bar is the window less both side gaps, never negative.
        const int free = qMax(0, area.width() - 2 * floatingSide);
        // In a 1000 px window: free is 970, width min(560, 970) = 560, x = (1000 - 560) / 2 = 220.
        w = qMin(currentBar.width > 0 ? currentBar.width : maxFloatingWidth, free);
        x = (area.width() - w) / 2;
    } else {
        w = area.width();
        x = 0;
    }
    // fullW and h include the shadow margins: the card widget is this big, and the visible card is
    // smaller by them.
    const int fullW = w + out.left() + out.right();
    // The height is taken for the full width when the layout wraps text; otherwise the size hint
    // is used.
    int h = currentWidget->hasHeightForWidth() ? currentWidget->heightForWidth(fullW) : -1;
    if (h <= 0)
        h = currentWidget->sizeHint().height();
    const QSize card(w, h - out.top() - out.bottom());
    // Chosen once and then kept while progress changes, so the bar does not jump between
    // candidates mid-animation; showNext and a resize reset it.
    if (spotTop < 0)
        spotTop = chooseTop(x, card);
    // The host is exactly the bar's box, shadow included, so it covers nothing else.
    const QRect box(x - out.left(), spotTop - out.top(), fullW, h);
    setGeometry(box);
    if (currentBar.floating) {
        // A floating bar only fades in place.
        currentWidget->setGeometry(0, 0, fullW, h);
        Animations::setOpacity(currentWidget, progress);
    } else {
        // A spanning bar slides up: at progress 0 it is offset by its height less the top shadow,
        // and at 1 it rests at 0; opacity reaches 1 at progress 2/3.
        currentWidget->setGeometry(0, qRound((h - out.top()) * (1 - progress)), fullW, h);
        Animations::setOpacity(currentWidget, qMin(1.0, progress * 1.5));
    }
    if (actionButton && actionSlot) {
        // Activating the layout first makes the slot's position current before the button is moved
        // onto it.
        if (currentWidget->layout())
            currentWidget->layout()->activate();
        Animations::setOpacity(actionButton, qMin(1.0, progress * 1.5));
        // Mapped into the window's coordinates, since the button is the window's child.
        actionButton->setGeometry(QRect(actionSlot->mapTo(windowWidget, QPoint(0, 0)), actionSlot->size()));
        actionButton->raise();
    }
}

bool SnackBarHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowWidget && event->type() == QEvent::Resize) {
        spotTop = -1;
        place();
    }
    // The filter on the application sees presses for every object; only widgets are considered.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        // Controls only (they take the focus); containers the press bubbled up to do not count.
        const bool control = w->focusPolicy() != Qt::NoFocus
                             && (event->type() == QEvent::MouseButtonPress || w == QApplication::focusWidget());
        // Only widgets inside the window, outside the host and other than the action button are
        // remembered, so a bar's own parts never become an anchor.
        if (control && windowWidget && w != windowWidget && windowWidget->isAncestorOf(w) && !isAncestorOf(w)
            && w != actionButton)
            lastPressed = w;
    }
    // Never consumes the event: the base filter returns false, so every event still reaches its
    // target.
    return QWidget::eventFilter(watched, event);
}
