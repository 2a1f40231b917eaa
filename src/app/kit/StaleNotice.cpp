/*
 * A warning card that floats over the top of a page area instead of sitting in a layout: it
 * filters that area's resize and move events and repositions itself through place each time. Retry
 * runs a coroutine that asks the page host to retry and waits for that task. Wheel events that
 * land on the card are handed on to the area's widget under the pointer, so the page keeps
 * scrolling beneath it.
 */
#include "kit/StaleNotice.h"

#include "kit/Button.h"
#include "kit/HouseRules.h"
#include "kit/PageHost.h"
#include "kit/Text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace Kit {

StaleNotice::StaleNotice(PageHost *host, QWidget *over, QWidget *parent) : Card(parent, 0), pageHost(host), area(over)
{
    setObjectName(QStringLiteral("staleDataNotice"));
    setTone(Tone::Warning);
    setRadius(12);
    setSoftShadow(); // it floats over the page
    setPadding(16, 6);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    words = Text::wrapped(QString(), AppTheme::smallBody, this);
    words->setObjectName(QStringLiteral("staleDataText"));
    row->addWidget(words, 1);
    retry = new Button(QStringLiteral("Retry"), Button::Variant::Text, Button::ButtonTone::Warning, this);
    retry->setObjectName(QStringLiteral("staleDataRetry"));
    retry->setAction([this]() -> QCoro::Task<> {
        // The host is read into a local guarded pointer before any suspension, so after co_await
        // the coroutine does not go back through this.
        QPointer<PageHost> host = pageHost;
        if (!host)
            co_return;
        auto reading = host->retryStale();
        co_await std::move(reading);
    });
    row->addWidget(retry, 0, Qt::AlignVCenter);
    column()->addLayout(row);
    // With a null area nothing is filtered and place returns at once, so the notice never
    // positions itself.
    if (area)
        area->installEventFilter(this);
}

void StaleNotice::place()
{
    if (!area || isHidden())
        return;
    // As wide as its words (a narrow page gives it its width less a margin), centred under
    // the area's top edge; the shadow lies outside that.
    const QMargins shadow = shadowMargins();
    const QRect over = area->geometry();
    // The card width is the least of the words' width without shadow, maxWidth and the area width
    // less 24, never below 0; e.g. a 500 px area and words asking for 600 give 476.
    const int card = qMax(0, std::min({sizeHint().width() - shadow.left() - shadow.right(), maxWidth, over.width() - 24}));
    const int w = card + shadow.left() + shadow.right();
    const int h = hasHeightForWidth() ? heightForWidth(w) : sizeHint().height();
    // The card body, not its shadow, is centred and set 8 px below the area's top, so the shadow
    // margins are subtracted from the position.
    setGeometry(over.x() + (over.width() - card) / 2 - shadow.left(), over.y() + 8 - shadow.top(), w, h);
    // raise keeps the notice above its sibling area after every placement.
    raise();
}

void StaleNotice::wheelEvent(QWheelEvent *event)
{
    // The page under it scrolls on.
    event->accept();
    if (!area)
        return;
    // The point goes through the shared parent into area coordinates, then to the deepest child
    // there; with no child the area itself takes the wheel.
    const QPoint at = area->mapFrom(parentWidget(), mapToParent(event->position().toPoint()));
    QWidget *under = area->childAt(at);
    if (!under)
        under = area;
    passWheel(event, under, under->mapFrom(area, at));
}

bool StaleNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == area && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        place();
    // The event is passed on, not consumed, so the area still handles its own resize and move.
    return Card::eventFilter(watched, event);
}

void StaleNotice::setText(const QString &text) { words->setText(text); }

QString StaleNotice::text() const { return words->text(); }

} // namespace Kit
