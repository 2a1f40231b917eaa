/*
 * Frames one screen: an optional bar on top, then a stack that switches between the content, a
 * loading spinner, a failure view with retry and an empty view. The content is a column inside a
 * canvas whose layout margins hold the page's margins plus centring slack when the width passes
 * the maximum content width; each resize of the canvas redoes that through placeColumn. With a
 * scrolling body the canvas is the scroll area's widget, otherwise it sits directly in the stack.
 * Page also emits widthChanged on width changes, runs its first-shown step once it is visible in a
 * visible window, and can float a stale-data notice over the stack. PlainBar is the bar used when
 * the host makes none.
 */
#include "kit/Page.h"

#include "kit/EmptyState.h"
#include "kit/HouseRules.h"
#include "kit/StaleNotice.h"
#include "kit/Text.h"
#include "theme/AppTheme.h"
#include "toolkit/Icons.h"
#include "toolkit/Navigator.h"
#include "toolkit/Spinner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace Kit {

namespace {
// The body's canvas: it centres the column whenever its width changes.
class ColumnCanvas : public QWidget
{
public:
    explicit ColumnCanvas(QWidget *parent) : QWidget(parent) {}
    std::function<void()> onResize;
    // Kept by placeColumn so minimumSizeHint can leave it out.
    int centring = 0; // the part of the side margins that only centres the column

    // The centring margins follow the width; they must not hold the window at the width it
    // had when they were set.
    QSize minimumSizeHint() const override
    {
        QSize s = QWidget::minimumSizeHint();
        // For example a hint of 1400 with 400 px of centring reports 1000, so the window can still
        // shrink.
        s.setWidth(qMax(0, s.width() - centring));
        return s;
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // onResize is set only after the layout is built, so early resizes run nothing.
        if (onResize)
            onResize();
    }
};
} // namespace

Page::Page(PageHost *host, const PageBarOptions &bar, Body body, QWidget *parent)
    : QWidget(parent), pageHost(host), options(bar)
{
    // Every page calls this; only the first call in the process installs anything.
    installHouseRules();
    setProperty("kitPage", true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(AppTheme::surface));
    setPalette(pal);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    barWidget = makeBar();
    if (barWidget)
        outer->addWidget(barWidget);

    states = new QStackedWidget(this);
    states->setObjectName(QStringLiteral("pageStates"));
    outer->addWidget(states, 1);

    // Made without a parent; it gets one from setWidget on the scroll area or from setParent in
    // the other branch.
    auto *cv = new ColumnCanvas(nullptr);
    canvas = cv;
    canvas->setObjectName(QStringLiteral("pageCanvas"));
    auto *canvasLayout = new QVBoxLayout(canvas);
    canvasLayout->setSpacing(0);
    column = new QWidget(canvas);
    column->setObjectName(QStringLiteral("pageContent"));
    columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(16);
    if (body == Body::Scroll) {
        // The stretch under the column keeps short content at the top; without scrolling the
        // column takes all the height instead.
        canvasLayout->addWidget(column);
        canvasLayout->addStretch(1);
        scroll = new QScrollArea(states);
        scroll->setObjectName(QStringLiteral("pageScroll"));
        scroll->setProperty("kitScroll", true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // No Tab stop without a ring of its own; it still follows the focus down the page.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setWidget(canvas);
        // The content view is added to the stack first, as showContent relies on it being index 0.
        states->addWidget(scroll);
    } else {
        canvasLayout->addWidget(column, 1);
        canvas->setParent(states);
        states->addWidget(canvas);
    }
    cv->onResize = [this] { placeColumn(); };
    placeColumn();

    loadingView = new QWidget(states);
    loadingView->setObjectName(QStringLiteral("pageLoading"));
    auto *loadingColumn = new QVBoxLayout(loadingView);
    loadingColumn->addStretch(1);
    auto *spinner = new Spinner(QColor::fromRgba(AppTheme::primary), 32, 3, loadingView);
    loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingText = new Text(QString(), AppTheme::smallBody, Tone::Muted, loadingView);
    loadingText->setAlignment(Qt::AlignCenter);
    loadingText->hide();
    loadingColumn->addWidget(loadingText);
    loadingColumn->addStretch(1);
    states->addWidget(loadingView);

    // The retry button runs the page's own onRetry first, then tells outside listeners.
    failedView = EmptyState::failure(
        [this] {
            onRetry();
            emit retryRequested();
        },
        states);
    failedView->setObjectName(QStringLiteral("pageFailed"));
    states->addWidget(failedView);

    emptyView = new EmptyState(QStringLiteral("inbox"), QString(), QString(), states);
    emptyView->setObjectName(QStringLiteral("pageEmpty"));
    states->addWidget(emptyView);

    // A page made visible before it is on top gets another first-shown check when the navigator's
    // top changes.
    if (pageHost && pageHost->navigator())
        connect(pageHost->navigator(), &Navigator::topChanged, this, [this] { queueFirstShown(); });
}

QWidget *Page::makeBar()
{
    // No bar for Kind::None; otherwise the host may supply one and PlainBar is the fallback.
    if (options.kind == PageBarOptions::Kind::None)
        return nullptr;
    if (pageHost) {
        if (QWidget *w = pageHost->makeBar(options, this))
            return w;
    }
    return new PlainBar(pageHost, options, this);
}

void Page::setMaxContentWidth(int px)
{
    // Negative values become 0, and 0 means no maximum.
    maxWidth = qMax(0, px);
    placeColumn();
}

void Page::setContentMargins(const QMargins &m)
{
    margins = m;
    placeColumn();
}

void Page::setContentSpacing(int spacing) { columnLayout->setSpacing(spacing); }

int Page::contentWidth() const
{
    const int free = qMax(0, canvas->width() - margins.left() - margins.right());
    // For example a 1300 px canvas with 24 px margins each side leaves 1252, which a 960 px
    // maximum cuts to 960.
    return maxWidth > 0 ? qMin(free, maxWidth) : free;
}

void Page::placeColumn()
{
    const int free = canvas->width() - margins.left() - margins.right();
    // Same example: free 1252, extra 292, so the left and right margins become 24 + 146 each; an
    // odd extra of 293 puts the spare pixel on the right (146 left, 147 right).
    const int extra = maxWidth > 0 && free > maxWidth ? free - maxWidth : 0;
    static_cast<ColumnCanvas *>(canvas)->centring = extra;
    canvas->layout()->setContentsMargins(margins.left() + extra / 2, margins.top(), margins.right() + extra - extra / 2,
                                         margins.bottom());
}

int Page::bucket(int width, std::initializer_list<int> thresholds)
{
    // Returns how many thresholds width reaches, taking them as ascending: with {600, 900}, 500
    // gives 0, 700 gives 1 and 900 gives 2.
    int i = 0;
    for (int t : thresholds) {
        if (width < t)
            return i;
        ++i;
    }
    return i;
}

void Page::showContent()
{
    current = State::Content;
    // Index 0 is the scroll area or canvas added first in the constructor.
    states->setCurrentIndex(0);
}

void Page::showLoading(const QString &text)
{
    current = State::Loading;
    loadingText->setText(text);
    // Without text only the spinner shows.
    loadingText->setVisible(!text.isEmpty());
    states->setCurrentWidget(loadingView);
}

void Page::showFailed(const QString &message)
{
    current = State::Failed;
    // The message becomes the failure view's title, which failureMessage reads back while this
    // state lasts.
    failedView->setTitle(message);
    states->setCurrentWidget(failedView);
}

void Page::showEmpty(const QString &icon, const QString &title, const QString &text)
{
    current = State::Empty;
    emptyView->setIcon(icon);
    emptyView->setTitle(title);
    emptyView->setText(text);
    states->setCurrentWidget(emptyView);
}

void Page::notify(const QString &text, Tone tone, int durationMs)
{
    Kit::notify(pageHost ? pageHost->snackBars() : nullptr, text, tone, durationMs);
}

void Page::notify(const Notice &notice) { Kit::notify(pageHost ? pageHost->snackBars() : nullptr, notice); }

// Empty in any state other than Failed, even if a failure was shown earlier.
QString Page::failureMessage() const { return current == State::Failed ? failedView->title() : QString(); }

void Page::setShowsStaleNotice(bool on)
{
    // A repeated call with the same value does nothing.
    if (on == staleShown)
        return;
    staleShown = on;
    // The notice is made once, and only with a host; turning it off later keeps the widget and
    // hides it through updateStaleNotice.
    if (on && !stale && pageHost) {
        stale = new StaleNotice(pageHost, states, this);
        stale->hide();
        connect(pageHost, &PageHost::staleNoticeChanged, this, &Page::updateStaleNotice);
    }
    updateStaleNotice();
}

void Page::updateStaleNotice()
{
    if (!stale)
        return;
    // Off or without a host, the words are empty and the notice hides.
    const QString words = staleShown && pageHost ? pageHost->staleNotice() : QString();
    stale->setText(words);
    stale->setVisible(!words.isEmpty());
    // Placed again after the text changes, since its size may have changed.
    stale->place();
}

void Page::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Height changes alone do not emit.
    if (width() != lastWidth) {
        lastWidth = width();
        emit widthChanged(width());
    }
}

void Page::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    queueFirstShown();
}

void Page::queueFirstShown()
{
    // Several shows or top changes before the timer fires queue a single check.
    if (firstShownDone || firstShownQueued)
        return;
    // Once the frame is laid out, and only if the page is still the one on show.
    firstShownQueued = true;
    QTimer::singleShot(0, this, [this] {
        firstShownQueued = false;
        checkFirstShown();
    });
}

void Page::checkFirstShown()
{
    // Checked when the timer fires; a page hidden by then is left for the next show or top change.
    if (firstShownDone || !isVisible() || !window()->isVisible())
        return;
    firstShownDone = true;
    onFirstShown();
    emit firstShown();
}

PlainBar::PlainBar(PageHost *host, const PageBarOptions &options, QWidget *parent) : QWidget(parent), pageHost(host)
{
    setObjectName(QStringLiteral("plainBar"));
    setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 16, 0);
    row->setSpacing(8);
    auto *button = new QToolButton(this);
    back = button;
    button->setObjectName(QStringLiteral("plainBack"));
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(QStringLiteral("Back"));
    button->setIcon(Icons::icon(QStringLiteral("arrow_back"), QColor::fromRgba(AppTheme::textPrimary), 22));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    // A set showBack fixes the button's visibility; unset leaves it to showEvent, which asks the
    // navigator.
    showBack = options.showBack;
    button->setVisible(showBack.value_or(false));
    connect(button, &QToolButton::clicked, this, [this] {
        if (pageHost)
            pageHost->back();
    });
    row->addWidget(button);
    titleText = new Text(options.title, AppTheme::smallHeading, Tone::Normal, this);
    titleText->setObjectName(QStringLiteral("plainTitle"));
    row->addWidget(titleText, 1);
}

void PlainBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Asked when shown: while the page is built it is not on the stack yet.
    if (!showBack)
        back->setVisible(pageHost && pageHost->navigator() && pageHost->navigator()->canPop());
}

void PlainBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // A 1 px border line along the bottom edge under the white fill.
    p.fillRect(QRect(0, height() - 1, width(), 1), QColor::fromRgba(AppTheme::border));
}

} // namespace Kit
