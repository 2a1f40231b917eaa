/*
 * Stacks modal overlays (dialogs, side panels, bottom sheets) over a window. OverlayHost is a
 * child widget covering the window and holds one OverlayLayer per open overlay. open() wraps
 * content in a layer, animates it in and returns a shared PendingResult; close() completes that
 * result with any value, moves the layer to an exiting list for its out-animation, and
 * finishExit() deletes it. A layer opened while a Navigator page is on top belongs to that page:
 * it shows only while that page is top and closes when the page is removed or destroyed. Layers
 * trap focus, keys and mouse input, and handle barrier clicks, Escape, Enter and sheet dragging.
 */
#include "OverlayHost.h"

#include "Animations.h"
#include "CardFrame.h"
#include "Navigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include "LogCategory.h"
#include <QPainter>
#include <QVariantAnimation>

HALVENOR_LOG_CATEGORY(lcOverlay, "halvenor.toolkit.overlay")

namespace {
// Set by keepOwnEnter() and looked for by pressDefault() on the focus widget and its parents up to
// the content.
constexpr char ownEnterProperty[] = "overlayOwnEnter";
}

// The first call wins and later ones are ignored. The value is stored before the waiter runs, and
// the waiter is taken out before it is resumed, so it is resumed at most once.
void OverlayDetail::PendingResult::complete(std::any v)
{
    if (done)
        return;
    done = true;
    value = std::move(v);
    if (auto h = std::exchange(waiter, {}))
        h.resume();
}

void OverlayDetail::warnResultType(const std::any &value, const char *expected)
{
    qCWarning(lcOverlay) << "OverlayHost: closed with a" << value.type().name() << "where" << expected << "was awaited";
}

// One open overlay: the barrier over the whole window and the content placed on it.
class OverlayLayer : public QWidget
{
public:
    // The layer covers the whole host. The content is reparented into it, and the event filter
    // lets a change in the content's layout re-place it.
    OverlayLayer(OverlayHost *host, QWidget *content, const OverlayHost::Options &options, QWidget *ownerPage)
        : QWidget(host), host(host), content(content), options(options), owner(ownerPage), hasOwner(ownerPage)
    {
        setFocusPolicy(Qt::StrongFocus);
        // Tracking is only on for draggable sheets, so a hover over the handle can switch the
        // cursor without a button held.
        setMouseTracking(draggable()); // the handle's cursor
        setGeometry(host->rect());
        content->setParent(this);
        content->installEventFilter(this);
        content->ensurePolished();
        content->show();
        // Content deleted from outside closes its overlay as dismissed.
        QObject::connect(content, &QObject::destroyed, this, [this] {
            // The closing flag stops a second close when the content dies during this layer's own
            // close or teardown; an empty value means dismissed.
            if (!closing)
                this->host->close(this, {});
        });
    }

    // These disconnects run before QWidget's destructor deletes the children, so the destroyed
    // handler above, which captures this, never runs on a half-destroyed layer.
    ~OverlayLayer() override
    {
        // The content dies in QWidget's destructor, after this part is gone.
        if (content)
            QObject::disconnect(content, nullptr, this, nullptr);
        if (owner)
            QObject::disconnect(owner, nullptr, this, nullptr);
    }

    OverlayHost *const host;
    QPointer<QWidget> content;
    const OverlayHost::Options options;
    QPointer<QWidget> owner;
    // Remembers whether there was an owner even after the QPointer goes null. A layer without an
    // owner is global and shows on every page.
    const bool hasOwner;
    // Shared with open()'s caller, so the result outlives the layer.
    std::shared_ptr<OverlayDetail::PendingResult> result = std::make_shared<OverlayDetail::PendingResult>();
    QPointer<QWidget> focusBefore;
    // A QPointer, because the animation deletes itself when it stops.
    QPointer<QVariantAnimation> transition;
    qreal progress = 0; // 0 hidden .. 1 in place
    bool closing = false;
    qreal sheetFactor = options.heightFactor; // a draggable sheet's share of the height now
    // Empty while no handle drag is in progress.
    std::optional<int> dragFrom;              // the pointer's offset from the sheet's top while dragging

    int dragDown = 0;                         // how far a drag-down sheet was pulled below its place

    // Only a bottom sheet can be dragged, and only when it has a starting share and a minimum
    // share above 0 (resizable), or when it is a drag-down sheet.
    bool draggable() const
    {
        return options.kind == OverlayHost::Kind::BottomSheet
               && ((options.minHeightFactor > 0 && options.heightFactor > 0) || options.dragDownDismisses);
    }
    int handleHeight() const { return draggable() ? OverlayHost::sheetHandleHeight : 0; }

    int transitionMs() const
    {
        // A negative duration in the options picks the default for the kind.
        if (options.transitionMs >= 0)
            return options.transitionMs;
        switch (options.kind) {
        case OverlayHost::Kind::Dialog:
            return 150;
        case OverlayHost::Kind::SidePanel:
            return 300;
        case OverlayHost::Kind::BottomSheet:
            return 250;
        }
        return 150;
    }

    QEasingCurve curve() const
    {
        return options.kind == OverlayHost::Kind::Dialog ? QEasingCurve(QEasingCurve::OutQuad)
                                                         : QEasingCurve(QEasingCurve::OutCubic);
    }

    // Runs progress towards target (1 in, 0 out).
    void animateTo(qreal target, std::function<void()> done)
    {
        if (transition)
            transition->stop();
        const qreal from = progress;
        // The duration is scaled by the remaining distance: a side panel at progress 0.5 closing
        // takes 300 * 0.5 = 150 ms.
        const int ms = int(transitionMs() * qAbs(target - from));
        transition = Animations::create(this, ms, curve(), from, target, [this](const QVariant &v) { setProgress(v.toReal()); });
        if (done)
            QObject::connect(transition, &QAbstractAnimation::finished, this, std::move(done));
        Animations::start(transition, QAbstractAnimation::DeleteWhenStopped);
    }

    void setProgress(qreal p)
    {
        progress = p;
        // Only a dialog fades as a whole; the other kinds slide, and their barrier fades in
        // paintEvent.
        if (options.kind == OverlayHost::Kind::Dialog)
            Animations::setOpacity(this, progress);
        placeContent();
        update();
    }

    static QMargins outsets(QWidget *w)
    {
        // A CardFrame paints its shadow outside its card, so its margins let the shadow reach past
        // the insets and the window edges; other content has none.
        if (auto *card = qobject_cast<CardFrame *>(w))
            return card->shadowMargins();
        return {};
    }

    static int heightFor(QWidget *w, int width)
    {
        // Uses the height for this width where the widget supports it, otherwise the hinted
        // height, and never goes below minimumHeight.
        int h = w->hasHeightForWidth() ? w->heightForWidth(width) : -1;
        if (h < 0)
            h = w->sizeHint().height();
        return qMax(h, w->minimumHeight());
    }

    QRect targetGeometry() const
    {
        const QRect area = rect();
        const QSize hint = content->sizeHint();
        switch (options.kind) {
        case OverlayHost::Kind::Dialog: {
            // Insets and least width are the card's; a painted shadow may reach past them.
            const QMargins out = outsets(content);
            // For example, an area of 1000x800 with insets of 24 and a shadow of 8 on each side
            // gives a free rect at (16,16) of 968x768. A hinted width of 400 then lands at x = 16
            // + (968 - 400) / 2 = 300.
            const QRect free = area.marginsRemoved(options.insets).marginsAdded(out);
            const int maxW = qMin(free.width(), content->maximumWidth());
            // The least width is capped by the largest, so qBound gets a valid range even in a
            // narrow window.
            const int minW = qMin(options.minWidth + out.left() + out.right(), maxW);
            const int w = qBound(minW, qMax(hint.width(), content->minimumWidth()), maxW);
            const int h = qMin(qMin(heightFor(content, w), content->maximumHeight()), free.height());
            return QRect(free.x() + (free.width() - w) / 2, free.y() + (free.height() - h) / 2, w, h);
        }
        case OverlayHost::Kind::SidePanel: {
            const QMargins out = outsets(content);
            // The panel sits against the left edge with its left shadow pushed off-window,
            // starting at options.top.
            const int w = qMin(qMax(hint.width(), content->minimumWidth()), area.width() + out.left() + out.right());
            const int top = options.top - out.top();
            const int h = qMin(qMin(heightFor(content, w), content->maximumHeight()), area.height() - top + out.bottom());
            return QRect(-out.left(), top, w, qMax(0, h));
        }
        case OverlayHost::Kind::BottomSheet: {
            // The content sits under the handle strip (if any); both share the sheet's height.
            const QMargins out = outsets(content);
            const int w = qMin(qMin(area.width(), options.maxWidth) + out.left() + out.right(), content->maximumWidth());
            const int handle = handleHeight();
            // A set share fixes the height: in an 800-high area with factor 0.5, no shadow and no
            // handle, that is 400. With share 0 the content's own height is used.
            int h = sheetFactor > 0 ? int(area.height() * sheetFactor) - handle + out.top() + out.bottom()
                                    : heightFor(content, w);
            // The cap is never below the current share, so a starting share above maxHeightFactor
            // is not cut down.
            const qreal cap = qMax(options.maxHeightFactor, sheetFactor);
            h = qMin(qMin(h, int(area.height() * cap) - handle + out.top() + out.bottom()), content->maximumHeight());
            // The sheet is centred horizontally and its bottom shadow hangs below the window.
            return QRect((area.width() - w) / 2, area.height() - h + out.bottom(), w, h);
        }
        }
        return {};
    }

    void placeContent()
    {
        if (!content)
            return;
        QRect r = targetGeometry();
        // hidden goes from 1 to 0 as the overlay comes in. A panel is moved left by that share of
        // its width; a sheet is moved down by that share of its height plus the handle, plus any
        // drag-down offset.
        const qreal hidden = 1 - progress;
        if (options.kind == OverlayHost::Kind::SidePanel)
            r.translate(-qRound(r.width() * hidden), 0);
        else if (options.kind == OverlayHost::Kind::BottomSheet)
            r.translate(0, qRound((r.height() + handleHeight()) * hidden) + dragDown);
        content->setGeometry(r);
        // The layer itself paints the sheet's card and handle, so it must repaint whenever the
        // content moves.
        if (options.kind == OverlayHost::Kind::BottomSheet)
            update();
    }

    void dismiss()
    {
        // The same flag governs both barrier clicks and Escape, since both come through here.
        if (options.barrierDismissible)
            host->close(this, {});
    }

    // Focus goes round inside the overlay, never to the page below, nor to the layer itself
    // (which shows no ring: it only holds the keys while nothing inside has the focus).
    bool focusNextPrevChild(bool next) override
    {
        // The walk starts at the focused widget if it is inside the layer, otherwise at the layer.
        // The guard bounds a chain that never leads back to the start, and returning true in every
        // case keeps Qt from moving focus out.
        QWidget *start = QApplication::focusWidget();
        if (!start || !isAncestorOf(start))
            start = this;
        QWidget *w = start;
        for (int guard = 0; guard < 100000; ++guard) {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == start)
                break;
            if (w != this && isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
        return true;
    }

    void focusFirst()
    {
        // The walk follows the focus chain from the content for as long as the widgets stay inside
        // it. If nothing there can take Tab focus, the layer itself takes focus, so keys still
        // reach keyPressEvent.
        for (QWidget *w = content ? content->nextInFocusChain() : nullptr; w && w != content; w = w->nextInFocusChain()) {
            if (!content->isAncestorOf(w))
                break;
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
                w->setFocus(Qt::PopupFocusReason);
                return;
            }
        }
        setFocus(Qt::PopupFocusReason);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The content asked for a new layout, for example because its size hint changed, so it is
        // placed again; the event still passes on.
        if (watched == content && event->type() == QEvent::LayoutRequest)
            placeContent();
        return QWidget::eventFilter(watched, event);
    }

public:
    // The sheet's card: the content's place, the handle strip above it, without shadows.
    QRect sheetRect() const
    {
        if (!content || options.kind != OverlayHost::Kind::BottomSheet)
            return {};
        // The card is the content's rectangle without its shadow, extended upward by the handle
        // strip.
        return content->geometry().marginsRemoved(outsets(content)).adjusted(0, -handleHeight(), 0, 0);
    }
    QRect handleRect() const
    {
        const QRect sheet = sheetRect();
        return draggable() ? QRect(sheet.left(), sheet.top(), sheet.width(), handleHeight()) : QRect();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QColor c = options.barrierColor;
        // A dialog fades as a whole; the slide-in kinds fade only their barrier.
        if (options.kind != OverlayHost::Kind::Dialog)
            c.setAlphaF(c.alphaF() * progress);
        p.fillRect(rect(), c);
        if (options.kind != OverlayHost::Kind::BottomSheet || !content)
            return;
        // A sheet always has its card, whatever its content paints; the bottom corners
        // lie below the window.
        const QRect sheet = sheetRect();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        const int r = OverlayHost::sheetRadius;
        // The rectangle is extended down by the radius, so only the top corners show as rounded.
        p.drawRoundedRect(QRectF(sheet.adjusted(0, 0, 0, r)), r, r);
        if (draggable()) {
            const QRect handle = handleRect();
            p.setBrush(QColor(0xCB, 0xD5, 0xE1));
            // A 40x4 bar, centred in the handle strip and 9 px below its top.
            p.drawRoundedRect(QRectF(handle.center().x() - 20, handle.top() + 9, 40, 4), 2, 2);
        }
    }

    void resizeEvent(QResizeEvent *) override { placeContent(); }

    bool onBarrier(const QPoint &pos) const
    {
        // The barrier is everything outside the content and the sheet's card including its handle;
        // with no content, the whole layer counts as barrier.
        return !content || !(content->geometry().contains(pos) || sheetRect().contains(pos));
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        const QPoint pos = e->position().toPoint();
        // A click dismisses only when both press and release are on the barrier, so a drag from
        // the content out to the barrier does not close the overlay.
        pressedOnBarrier = e->button() == Qt::LeftButton && onBarrier(pos);
        if (e->button() == Qt::LeftButton && handleRect().contains(pos))
            dragFrom = pos.y() - sheetRect().top();
        // Every mouse event is accepted, so none reaches the page below.
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const bool click = pressedOnBarrier && e->button() == Qt::LeftButton && onBarrier(e->position().toPoint());
        pressedOnBarrier = false;
        const bool dragged = dragFrom.has_value();
        dragFrom.reset();
        e->accept();
        if (dragged && options.dragDownDismisses) {
            // Let go far enough down, the sheet goes; otherwise it comes back to its place.
            const bool away = dragDown > sheetRect().height() / 3;
            dragDown = 0;
            if (away)
                host->close(this, {});
            else
                placeContent();
            return;
        }
        if (click)
            dismiss();
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        e->accept();
        const QPoint pos = e->position().toPoint();
        if (draggable())
            setCursor(dragFrom || handleRect().contains(pos) ? Qt::SizeVerCursor : Qt::ArrowCursor);
        if (!dragFrom || height() <= 0)
            return;
        const qreal top = pos.y() - *dragFrom;
        if (options.dragDownDismisses) {
            // The pointer's offset from the sheet's top is kept; the sheet only goes down.
            dragDown = qMax(0, int(top) - (sheetRect().top() - dragDown));
            placeContent();
            update();
            return;
        }
        // The share is the part of the height below the wanted top: with height 800 and top 200 it
        // is 0.75, kept within the minimum and maximum shares.
        sheetFactor = qBound(options.minHeightFactor, (height() - top) / qreal(height()), options.maxHeightFactor);
        placeContent();
        update();
    }
    void wheelEvent(QWheelEvent *e) override { e->accept(); }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Escape) {
            dismiss();
            e->accept();
            return;
        }
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // Only a plain Enter counts; the keypad flag is ignored, and any other modifier does
        // nothing.
        if (enter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
            pressDefault();
        e->accept(); // keys never reach the page below
    }

    // Enter presses the focused button, else the overlay's default button (the one marked
    // default, else its only button): from a choice, a number or a line of text too, as a
    // form's Enter submits it. A field that runs an action of its own on Enter (a search)
    // keeps it; a text box takes Enter for its new line and never passes it on.
    void pressDefault()
    {
        if (!content)
            return;
        QWidget *focus = QApplication::focusWidget();
        // A focused button inside the content takes Enter even when it is disabled, in which case
        // nothing is clicked.
        if (auto *b = qobject_cast<QAbstractButton *>(focus); b && content->isAncestorOf(b)) {
            if (b->isEnabled())
                b->click();
            return;
        }
        if (focus && (qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QTextEdit *>(focus)))
            return;
        // Walks from the focus widget up to, but not including, the content, looking for the
        // keepOwnEnter() mark.
        for (QWidget *w = focus; w && w != content; w = w->parentWidget())
            if (w->property(ownEnterProperty).toBool())
                return;
        if (QPushButton *b = OverlayHost::defaultButton(content))
            b->click();
    }
private:
    bool pressedOnBarrier = false;
};

OverlayHost::Options OverlayHost::dialogOptions(bool barrierDismissible)
{
    Options o;
    o.kind = Kind::Dialog;
    o.barrierDismissible = barrierDismissible;
    return o;
}

OverlayHost::Options OverlayHost::sidePanelOptions(int top)
{
    Options o;
    o.kind = Kind::SidePanel;
    o.top = top;
    return o;
}

OverlayHost::Options OverlayHost::bottomSheetOptions(qreal heightFactor)
{
    Options o;
    o.kind = Kind::BottomSheet;
    o.heightFactor = heightFactor;
    return o;
}

OverlayHost::Options OverlayHost::draggableSheetOptions(qreal start, qreal least, qreal most)
{
    // The sheet can only be dragged when both start and least are above 0.
    Options o = bottomSheetOptions(start);
    o.minHeightFactor = least;
    o.maxHeightFactor = most;
    return o;
}

OverlayHost::Options OverlayHost::dragDownSheetOptions()
{
    // Share 0 sizes the sheet to its content; dragDownDismisses alone makes it draggable.
    Options o = bottomSheetOptions(0);
    o.dragDownDismisses = true;
    return o;
}

OverlayHost::OverlayHost(QWidget *window, Navigator *navigator) : QWidget(window), windowWidget(window), nav(navigator)
{
    setObjectName(QStringLiteral("overlayHost"));
    // The host paints nothing itself; the layers paint the barrier and the cards.
    setAttribute(Qt::WA_NoSystemBackground);
    if (window) {
        setGeometry(window->rect());
        // The window's resizes reach eventFilter, which keeps the host the window's size.
        window->installEventFilter(this);
    }
    if (nav) {
        connect(nav, &Navigator::topChanged, this, &OverlayHost::pageChanged);
        connect(nav, &Navigator::pageRemoved, this, &OverlayHost::pageRemoved);
    }
    raise();
    // With no overlays yet, this hides the host and makes it transparent to the mouse.
    updateState();
}

OverlayHost::~OverlayHost()
{
    // From now on updateState() does nothing and open() refuses new overlays.
    destroying = true;
    // Whoever still waits hears "dismissed" now, while the window is still there.
    const auto open = layers;
    layers.clear();
    for (OverlayLayer *layer : open)
        layer->closing = true;
    // Waiters are completed top first. Every layer was marked closing beforehand, so a content
    // destroyed later in teardown does not call close().
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        (*it)->result->complete({});
}

std::shared_ptr<OverlayDetail::PendingResult> OverlayHost::open(QWidget *content, const Options &options)
{
    // Without content, or while the host is being destroyed, the caller gets a result that is
    // already complete with an empty (dismissed) value, and the content is deleted later.
    if (!content || destroying) {
        auto dead = std::make_shared<OverlayDetail::PendingResult>();
        dead->done = true;
        if (content)
            content->deleteLater();
        return dead;
    }
    // The owner is whichever page is on top at the moment of opening.
    QWidget *owner = nav ? nav->top() : nullptr;
    auto *layer = new OverlayLayer(this, content, options, owner);
    if (owner) {
        // Deleted without the navigator: the page is half gone, so whoever awaits hears
        // of it from the event loop, not from inside the page's destructor.
        connect(owner, &QObject::destroyed, layer, [this, layer] {
            layer->setVisible(false);
            updateState();
            QMetaObject::invokeMethod(this, [this, guard = QPointer<OverlayLayer>(layer)] {
                if (guard)
                    close(guard, {});
            }, Qt::QueuedConnection);
        });
    }
    // Saved before focusFirst() moves the focus into the overlay.
    layer->focusBefore = QApplication::focusWidget();
    layers.append(layer);
    layer->raise();
    // Places the content at its hidden position before the layer is shown.
    layer->setProgress(0);
    layer->show();
    updateState();
    layer->focusFirst();
    emit opened(content);
    auto result = layer->result;
    layer->animateTo(1, {});
    return result;
}

bool OverlayHost::close(OverlayLayer *layer, std::any result)
{
    // Returns false for null, for a layer already closing, and for one that is not open, so a
    // second close of the same layer does nothing.
    if (!layer || layer->closing || !layers.contains(layer))
        return false;
    layer->closing = true;
    const bool wasTop = layers.last() == layer;
    layers.removeOne(layer);
    // exiting keeps the layer resized during its out-animation, and keeps the host visible through
    // updateState().
    exiting.append(layer);
    // Clicks pass through the layer while it animates out.
    layer->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (layer->hasFocus() || layer->isAncestorOf(QApplication::focusWidget())) {
        // Focus goes back only when the closed layer was on top and the widget focused before it
        // is still visible; otherwise it is just cleared.
        if (wasTop && layer->focusBefore && layer->focusBefore->isVisible())
            layer->focusBefore->setFocus(Qt::PopupFocusReason);
        else
            layer->clearFocus();
    }
    QWidget *content = layer->content;
    auto pending = layer->result;
    updateState();
    QPointer<OverlayLayer> guard(layer);
    layer->animateTo(0, [this, guard] {
        if (guard)
            finishExit(guard);
    });
    emit closed(content);
    // The result is completed last, after the layer has left layers, so code run from it sees the
    // overlay as closed and may open another.
    pending->complete(std::move(result));
    return true;
}

void OverlayHost::finishExit(OverlayLayer *layer)
{
    // removeOne() returns false for an unknown layer, which makes repeated calls harmless.
    if (!exiting.removeOne(layer))
        return;
    layer->hide();
    layer->deleteLater();
    updateState();
}

bool OverlayHost::closeDialog(QWidget *inside, std::any result)
{
    for (QWidget *w = inside; w; w = w->parentWidget()) {
        // dynamic_cast is used because OverlayLayer has no Q_OBJECT, so qobject_cast cannot be
        // used; the nearest layer among the ancestors is closed.
        if (auto *layer = dynamic_cast<OverlayLayer *>(w))
            return layer->host->close(layer, std::move(result));
    }
    return false;
}

bool OverlayHost::closeTop(std::any result)
{
    // Hidden layers, which belong to another page, are skipped.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if ((*it)->isVisible())
            return close(*it, std::move(result));
    }
    return false;
}

void OverlayHost::closeAll()
{
    // Each close() removes the top layer from layers, so the loop ends.
    while (!layers.isEmpty())
        close(layers.last(), {});
}

void OverlayHost::keepOwnEnter(QWidget *field) { field->setProperty(ownEnterProperty, true); }

QPushButton *OverlayHost::defaultButton(QWidget *content)
{
    // A busy default takes no Enter, and Enter does not fall to the other button meanwhile.
    QPushButton *only = nullptr;
    // Two visible buttons with neither marked default give no default, and Enter does nothing.
    // Only buttons visible within the content count; findChildren also searches nested children.
    int shown = 0;
    for (QPushButton *b : content->findChildren<QPushButton *>()) {
        if (!b->isVisibleTo(content))
            continue;
        if (b->isDefault())
            return b->isEnabled() ? b : nullptr;
        only = b;
        ++shown;
    }
    return shown == 1 && only->isEnabled() ? only : nullptr;
}

QWidget *OverlayHost::topContent() const { return layers.isEmpty() ? nullptr : layers.last()->content.data(); }

bool OverlayHost::isOpen(const QWidget *content) const
{
    // Layers that are animating out are already gone from layers, so they do not count as open.
    for (OverlayLayer *layer : layers)
        if (layer->content == content)
            return true;
    return false;
}

void OverlayHost::pageRemoved(QWidget *page)
{
    // Iterates over a copy because close() changes layers; the walk goes from the top down.
    const auto open = layers;
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if ((*it)->hasOwner && (*it)->owner == page)
            close(*it, {});
}

void OverlayHost::pageChanged()
{
    QWidget *top = nav ? nav->top() : nullptr;
    for (OverlayLayer *layer : layers)
        layer->setVisible(!layer->hasOwner || layer->owner == top);
    updateState();
}

void OverlayHost::updateState()
{
    if (destroying)
        return;
    bool anyShown = false;
    QWidget *top = nav ? nav->top() : nullptr;
    for (OverlayLayer *layer : layers)
        anyShown = anyShown || !layer->hasOwner || layer->owner == top;
    // Without a shown overlay the host must not catch a click meant for the page.
    setAttribute(Qt::WA_TransparentForMouseEvents, !anyShown);
    // The host stays visible while layers animate out, even though it may already let clicks
    // through.
    setVisible(anyShown || !exiting.isEmpty());
}

bool OverlayHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowWidget && event->type() == QEvent::Resize)
        setGeometry(windowWidget->rect());
    return QWidget::eventFilter(watched, event);
}

void OverlayHost::resizeEvent(QResizeEvent *)
{
    for (OverlayLayer *layer : layers)
        layer->setGeometry(rect());
    // Exiting layers are resized too, so their slide-out still matches the window.
    for (OverlayLayer *layer : exiting)
        layer->setGeometry(rect());
}
