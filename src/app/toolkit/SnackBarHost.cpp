#include "SnackBarHost.h"

#include "Animations.h"
#include "CardFrame.h"
#include "Icons.h"
#include "theme/AppTheme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int transitionMs = 250;
constexpr int floatingSide = 15;
constexpr int floatingBottom = 10;
constexpr int toastDurationMs = 2000;

struct ToastColors
{
    QRgb card, accent, message;
    const char *icon;
};
constexpr ToastColors toastSuccess{0xFFE8F5E9, 0xFF2E7D32, 0xFF1B5E20, "check_circle"};
constexpr ToastColors toastFailure{0xFFFFEBEE, 0xFFC62828, 0xFFB71C1C, "error"};

QWidget *buildToastCard(QWidget *parent, const QString &title, const QString &message, bool success)
{
    const ToastColors &c = success ? toastSuccess : toastFailure;
    auto *card = new CardFrame(parent);
    card->setObjectName(QStringLiteral("toastCard"));
    card->setBackground(QColor::fromRgba(c.card));
    card->setBorder(QColor::fromRgba(c.accent), 1);
    card->setRadius(10);
    card->setShadow(QColor(0, 0, 0, 28), 10, QPoint(0, 3));

    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto *icon = new QLabel(card);
    icon->setObjectName(QStringLiteral("toastIcon"));
    icon->setPixmap(Icons::pixmap(QString::fromLatin1(c.icon), QColor::fromRgba(c.accent), 22));
    icon->setFixedSize(22, 22);
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title, card);
    titleLabel->setObjectName(QStringLiteral("toastTitle"));
    titleLabel->setFont(AppTheme::font(12, 700));
    titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(c.accent)));
    titleLabel->setWordWrap(true);
    auto *messageLabel = new QLabel(message, card);
    messageLabel->setObjectName(QStringLiteral("toastMessage"));
    messageLabel->setFont(AppTheme::font(10, 400));
    messageLabel->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(c.message)));
    messageLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    texts->addWidget(messageLabel);
    row->addLayout(texts, 1);
    return card;
}

} // namespace

SnackBarHost::SnackBarHost(QWidget *window) : QWidget(window), windowWidget(window)
{
    setObjectName(QStringLiteral("snackBarHost"));
    setAttribute(Qt::WA_NoSystemBackground);
    // Clicks pass through to the page; the action button lives beside the bar.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &SnackBarHost::hideCurrent);
    if (window)
        window->installEventFilter(this);
    // Remembers the control last pressed in the window: the one a bar keeps clear of.
    if (qApp)
        qApp->installEventFilter(this);
    hide();
    raise();
}

void SnackBarHost::showSnackBar(SnackBar bar)
{
    if (!bar.anchor)
        bar.anchor = lastPressed;
    queue.append(std::move(bar));
    if (!currentWidget)
        showNext();
}

void SnackBarHost::showMessage(const QString &text, const QColor &background, int durationMs)
{
    SnackBar bar;
    bar.text = text;
    bar.background = background;
    bar.durationMs = durationMs;
    showSnackBar(std::move(bar));
}

void SnackBarHost::showToast(const QString &title, const QString &message, bool success)
{
    SnackBar bar;
    bar.text = title + QLatin1Char('\n') + message;
    bar.durationMs = toastDurationMs;
    bar.background = Qt::transparent;
    bar.flat = true;
    bar.content = [title, message, success](QWidget *parent) { return buildToastCard(parent, title, message, success); };
    showSnackBar(std::move(bar));
}

CardFrame *SnackBarHost::build(const SnackBar &bar)
{
    auto *frame = new CardFrame(this);
    frame->setObjectName(QStringLiteral("snackBar"));
    frame->setAccessibleName(bar.text);
    frame->setBackground(bar.background.isValid() ? bar.background : QColor::fromRgba(defaultBackground));
    frame->setRadius(bar.radius >= 0 ? bar.radius : (bar.floating ? 4 : 0));
    if (!bar.flat)
        frame->setShadow(QColor(0, 0, 0, 50), 8, QPoint(0, bar.floating ? 3 : 0));

    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(16, 14, bar.actionLabel.isEmpty() ? 16 : 8, 14);
    row->setSpacing(8);
    if (bar.content) {
        if (QWidget *content = bar.content(frame)) {
            // A card paints its shadow around itself: its edge, not its shadow, keeps the padding.
            if (auto *card = qobject_cast<CardFrame *>(content)) {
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
        auto onAction = bar.onAction;
        connect(action, &QPushButton::clicked, this, [this, onAction] {
            // Hidden first: the callback may show the next message.
            hideCurrent();
            if (onAction)
                onAction();
        });
        auto *slot = new QWidget(frame);
        slot->setFixedSize(action->sizeHint());
        row->addWidget(slot, 0, Qt::AlignVCenter);
        actionButton = action;
        actionSlot = slot;
    }
    return frame;
}

void SnackBarHost::showNext()
{
    if (queue.isEmpty() || currentWidget)
        return;
    currentBar = queue.takeFirst();
    currentWidget = build(currentBar);
    leaving = false;
    progress = 0;
    place();
    currentWidget->show();
    show();
    raise();
    if (actionButton) {
        actionButton->show();
        actionButton->raise();
        place();
    }
    emit shown(currentBar.text);
    const int ms = qMax(0, int(currentBar.durationMs * timeScale));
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
    if (!currentWidget || leaving)
        return;
    leaving = true;
    timer->stop();
    if (transition)
        transition->stop();
    QPointer<CardFrame> bar = currentWidget;
    transition = Animations::create(this, int(transitionMs * progress), QEasingCurve::InCubic, progress, 0.0,
                                    [this](const QVariant &v) { setProgress(v.toReal()); });
    connect(transition, &QAbstractAnimation::finished, this, [this, bar] {
        if (bar == currentWidget)
            removeCurrent();
    });
    Animations::start(transition, QAbstractAnimation::DeleteWhenStopped);
}

void SnackBarHost::removeCurrent()
{
    timer->stop();
    if (transition)
        transition->stop();
    const QString text = currentBar.text;
    if (currentWidget) {
        currentWidget->hide();
        currentWidget->deleteLater();
    }
    if (actionButton) {
        actionButton->hide();
        actionButton->deleteLater();
    }
    currentWidget = nullptr;
    currentBar = SnackBar();
    leaving = false;
    if (queue.isEmpty())
        hide();
    emit hidden(text);
    showNext();
}

void SnackBarHost::clear()
{
    queue.clear();
    if (currentWidget)
        removeCurrent();
}

void SnackBarHost::setProgress(qreal p)
{
    progress = p;
    place();
}

void SnackBarHost::place()
{
    if (!windowWidget || !currentWidget)
        return;
    const QRect area = windowWidget->rect();
    const QMargins out = currentWidget->shadowMargins();
    int w;
    int x;
    int bottomGap;
    if (currentBar.floating) {
        const int free = qMax(0, area.width() - 2 * floatingSide);
        w = currentBar.width > 0 ? qMin(currentBar.width, free) : free;
        x = (area.width() - w) / 2;
        bottomGap = floatingBottom;
    } else {
        w = area.width();
        x = 0;
        bottomGap = 0;
    }
    const int fullW = w + out.left() + out.right();
    int h = currentWidget->hasHeightForWidth() ? currentWidget->heightForWidth(fullW) : -1;
    if (h <= 0)
        h = currentWidget->sizeHint().height();
    // The host is exactly the snack bar's box, shadow included, so it covers nothing else.
    QRect box(x - out.left(), area.height() - bottomGap - (h - out.bottom()), fullW, h);
    QWidget *anchor = currentBar.anchor;
    if (anchor && anchor->isVisible() && windowWidget->isAncestorOf(anchor)) {
        const QRect a(anchor->mapTo(windowWidget, QPoint(0, 0)), anchor->size());
        const QRect card = box.marginsRemoved(out);
        if (card.intersects(a)) {
            // Above the control when there is room, else below it, else where it was.
            int top = a.top() - 8 - card.height();
            if (top < 0)
                top = a.bottom() + 1 + 8;
            if (top >= 0 && top + card.height() <= area.height())
                box.moveTop(top - out.top());
        }
    }
    setGeometry(box);
    if (currentBar.floating) {
        currentWidget->setGeometry(0, 0, fullW, h);
        Animations::setOpacity(currentWidget, progress);
    } else {
        currentWidget->setGeometry(0, qRound((h - out.top()) * (1 - progress)), fullW, h);
        Animations::setOpacity(currentWidget, qMin(1.0, progress * 1.5));
    }
    if (actionButton && actionSlot) {
        if (currentWidget->layout())
            currentWidget->layout()->activate();
        Animations::setOpacity(actionButton, qMin(1.0, progress * 1.5));
        actionButton->setGeometry(QRect(actionSlot->mapTo(windowWidget, QPoint(0, 0)), actionSlot->size()));
        actionButton->raise();
    }
}

bool SnackBarHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowWidget && event->type() == QEvent::Resize)
        place();
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        // Controls only (they take the focus); containers the press bubbled up to do not count.
        const bool control = w->focusPolicy() != Qt::NoFocus
                             && (event->type() == QEvent::MouseButtonPress || w == QApplication::focusWidget());
        if (control && windowWidget && w != windowWidget && windowWidget->isAncestorOf(w) && !isAncestorOf(w)
            && w != actionButton)
            lastPressed = w;
    }
    return QWidget::eventFilter(watched, event);
}
