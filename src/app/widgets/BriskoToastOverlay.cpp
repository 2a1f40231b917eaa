/*
 * Shows the clinic provider's pop-up notification as a painted card pinned to the top of the
 * parent widget. sync() runs on every provider change and chooses between hiding, replacing the
 * content in place, or starting the slide-in. place() turns the current slide offset and the
 * height of the card's wrapped text into this widget's geometry. event() and the filter on the
 * parent re-run place() whenever anything else moves or resizes either of them. paintEvent() and
 * the mouse handlers all work from cardRect(), which is the widget minus its shadow margins.
 */
#include "BriskoToastOverlay.h"

#include "AppContext.h"
#include "providers/ClinicProvider.h"
#include "navigation/Shell.h"
#include "theme/AppTheme.h"
#include "toolkit/Animations.h"
#include "toolkit/Icons.h"
#include "toolkit/Navigator.h"

#include <QEasingCurve>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

// Colours for one pop-up type, plus the icon name. paintEvent() picks emergencyStyle when the type
// is "emergency" and successStyle for every other type.
struct Style
{
    QRgb background, border, icon, title, message;
    const char *iconName;
};
constexpr Style emergencyStyle{AppTheme::roseSoft, AppTheme::roseBorder, AppTheme::rose, AppTheme::roseDeep,
                               AppTheme::roseText, "warning"};
constexpr Style successStyle{AppTheme::primarySoft, AppTheme::successBorder, AppTheme::primaryDark, AppTheme::emeraldDeep,
                             AppTheme::emeraldText, "check_circle"};

// Room around the card for its painted shadow.
const QMargins shadowMargins(10, 6, 10, 14);
// Shared by cardHeightFor(), closeRect() and paintEvent(), so the height measured for the text is
// the height the text is painted in.
constexpr int padX = 14, padY = 12;
constexpr int iconSize = 20, closeSize = 16, gap = 10, lineGap = 2;
constexpr qreal radius = 12;

QFont titleFont() { return AppTheme::labelStrong.font(); }

QFont messageFont()
{
    QFont f = AppTheme::smallBody.font();
    f.setWeight(QFont::Medium);
    f.setPointSizeF(11.5 * 72.0 / 96.0); // 11.5 px at the usual 96 dpi
    return f;
}

// Returns 0 for empty text, so cardHeightFor() adds no line gap for a missing message. The width
// is clamped to 1 because a very narrow parent makes the text width negative. The 100000 px tall
// box never limits the measured height.
int wrappedHeight(const QFont &font, int width, const QString &text)
{
    if (text.isEmpty())
        return 0;
    return QFontMetrics(font).boundingRect(QRect(0, 0, qMax(1, width), 100000), Qt::TextWordWrap, text).height();
}

} // namespace

// Watches the parent for resizes and new children and follows every provider change through
// sync(). The single sync() call here shows a pop-up that is already pending.
BriskoToastOverlay::BriskoToastOverlay(AppContext *context, QWidget *parent) : QWidget(parent), ctx(context)
{
    setObjectName(QStringLiteral("briskoToastOverlay"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    hide();
    if (parent)
        parent->installEventFilter(this);
    connect(ctx->clinic(), &ClinicProvider::changed, this, &BriskoToastOverlay::sync);
    sync();
}

bool BriskoToastOverlay::isEmergencyStyle() const { return shown && shown->type == QLatin1String("emergency"); }

// Maps the slide linearly to opacity: -120 gives 0, -60 gives 0.5 and 0 gives 1. The OutBack
// overshoot past 0 is clamped to 1.
qreal BriskoToastOverlay::opacity() const { return qBound(0.0, (slide - entranceFrom) / -entranceFrom, 1.0); }

bool BriskoToastOverlay::isEntering() const
{
    return entrance && entrance->state() == QAbstractAnimation::Running;
}

void BriskoToastOverlay::sync()
{
    const NotificationItemPtr next = ctx->clinic()->popupNotification();
    if (!next) {
        // No exit: the card goes at once.
        if (entrance)
            entrance->stop();
        shown.reset();
        // Resets slide so offset() and opacity() read as settled while nothing is shown.
        slide = 0;
        hide();
        return;
    }
    // A replacement keeps the current slide, so a pop-up that arrives mid-entrance lets the
    // running animation finish. Only a change from nothing shown starts an entrance.
    const bool wasEmpty = !shown;
    shown = next;
    // Placed before show() so the widget appears at the card's size and position, then raised
    // above any siblings added since.
    place();
    show();
    raise();
    if (wasEmpty)
        startEntrance();
    update();
}

void BriskoToastOverlay::startEntrance()
{
    // Every start is counted. A running entrance is stopped so two animations never write slide at
    // once. Starting at -120 makes the first frame transparent and above the card's place.
    ++entranceCount;
    if (entrance)
        entrance->stop();
    slide = entranceFrom;
    // Each step re-places the widget and repaints it, because both the geometry and the opacity
    // derive from slide.
    auto *anim = Animations::create(this, entranceMs, QEasingCurve::OutBack, qreal(entranceFrom), qreal(0),
                                    [this](const QVariant &v) {
                                        slide = v.toReal();
                                        place();
                                        update();
                                    });
    entrance = anim;
    place();
    // DeleteWhenStopped frees the animation when it ends. Because entrance is a QPointer, it then
    // reads null.
    Animations::start(anim, QAbstractAnimation::DeleteWhenStopped);
}

int BriskoToastOverlay::cardHeightFor(int cardWidth) const
{
    if (!shown)
        return 0;
    // The text column lies between the icon and the close icon. For a 400 px card it is 400 - 28 -
    // 20 - 16 - 20 = 316 px.
    const int textWidth = cardWidth - 2 * padX - iconSize - closeSize - 2 * gap;
    int text = wrappedHeight(titleFont(), textWidth, shown->title);
    const int message = wrappedHeight(messageFont(), textWidth, shown->message);
    if (message > 0)
        text += lineGap + message;
    // A 18 px title with a 30 px message gives 24 + max(20, 18 + 2 + 30) = 74 px. A short title
    // alone still gets the icon's 20 px.
    return 2 * padY + qMax(iconSize, text);
}

QRect BriskoToastOverlay::wantedGeometry() const
{
    const QWidget *host = parentWidget();
    if (!host)
        return geometry();
    // With an 800 px parent the card is 772 px wide at x 14 and y 10 plus the rounded slide.
    // Adding the shadow margins gives x 4, y 4, width 792 and the card height plus 20.
    const int cardWidth = qMax(0, host->width() - 2 * sideMargin);
    const QRect card(sideMargin, topMargin + qRound(slide), cardWidth, cardHeightFor(cardWidth));
    return card.marginsAdded(shadowMargins);
}

void BriskoToastOverlay::place()
{
    // placing marks the geometry change as this widget's own, so event() queues no correction for
    // it, and a nested place() during setGeometry returns at once.
    if (placing)
        return;
    placing = true;
    setGeometry(wantedGeometry());
    placing = false;
}

QSize BriskoToastOverlay::sizeHint() const { return wantedGeometry().size(); }

QRect BriskoToastOverlay::cardRect() const { return rect().marginsRemoved(shadowMargins); }

QRect BriskoToastOverlay::closeRect() const
{
    const QRect card = cardRect();
    // right() + 1 is the card's exclusive right edge. The close icon sits padX in from that edge
    // and padY down from the top, level with the type icon.
    return QRect(card.right() + 1 - padX - closeSize, card.top() + padY, closeSize, closeSize);
}

bool BriskoToastOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        // Re-placing on a parent resize keeps the card spanning the parent's width minus the side
        // margins. The filter never consumes the parent's events.
        if (event->type() == QEvent::Resize)
            place();
        else if (event->type() == QEvent::ChildAdded && isVisible())
            raise(); // a body built later must not cover the card
    }
    return QWidget::eventFilter(watched, event);
}

bool BriskoToastOverlay::event(QEvent *event)
{
    // Whoever else sizes the overlay (a layout, a host stretching it over the page) is undone
    // on the next turn: the overlay covers its card only.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && !placing && parentWidget()) {
        // The QPointer covers the overlay being deleted before the queued call runs. The call
        // re-places only if the geometry still differs after the other change has finished.
        QPointer<BriskoToastOverlay> self(this);
        QMetaObject::invokeMethod(this, [self] {
            if (self && self->geometry() != self->wantedGeometry())
                self->place();
        }, Qt::QueuedConnection);
    }
    // The filter follows the widget: it is removed from the old parent before reparenting and
    // installed on the new one afterwards, and the widget is then placed inside the new parent.
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    if (event->type() == QEvent::ParentChange && parentWidget()) {
        parentWidget()->installEventFilter(this);
        place();
    }
    return QWidget::event(event);
}

void BriskoToastOverlay::paintEvent(QPaintEvent *)
{
    if (!shown)
        return;
    const Style &st = isEmergencyStyle() ? emergencyStyle : successStyle;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The opacity scales everything painted below, shadow included, while the entrance runs.
    p.setOpacity(opacity());

    const QRectF card = QRectF(cardRect());
    // A soft shadow: layers that grow and fade, a little below the card.
    p.setPen(Qt::NoPen);
    // Layer i spans the card grown by i - 2 at the sides, i - 6 at the top and i + 2 at the
    // bottom. Layer 8 reaches 6 px out, 2 px up and 10 px down, inside the 10, 6, 10 and 14 px
    // margins. The overlaps darken the shade nearest the card.
    for (int i = 8; i >= 1; --i) {
        p.setBrush(AppTheme::withAlpha(AppTheme::textPrimary, 4));
        const QRectF r = card.adjusted(-i, -i + 4, i, i + 4).adjusted(2, 2, -2, -2);
        p.drawRoundedRect(r, radius + i, radius + i);
    }

    // The fill rect is inset by half the pen width so the 1.2 px stroke stays within cardRect().
    const qreal bw = 1.2;
    p.setPen(QPen(QColor::fromRgba(st.border), bw));
    p.setBrush(QColor::fromRgba(st.background));
    p.drawRoundedRect(card.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), radius, radius);

    const QRect inner = cardRect().adjusted(padX, padY, -padX, -padY);
    p.drawPixmap(inner.left(), inner.top(), Icons::pixmap(QString::fromLatin1(st.iconName), QColor::fromRgba(st.icon), iconSize));
    p.drawPixmap(closeRect().topLeft(), Icons::pixmap(QStringLiteral("close"), QColor::fromRgba(st.icon), closeSize));

    const int textLeft = inner.left() + iconSize + gap;
    // This is the same width cardHeightFor() measured, because inner is the card less padX on each
    // side, so the title and message fit the measured height.
    const int textWidth = inner.width() - iconSize - closeSize - 2 * gap;
    const int titleH = wrappedHeight(titleFont(), textWidth, shown->title);
    p.setFont(titleFont());
    p.setPen(QColor::fromRgba(st.title));
    p.drawText(QRect(textLeft, inner.top(), textWidth, titleH), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
               shown->title);
    p.setFont(messageFont());
    p.setPen(QColor::fromRgba(st.message));
    // The message fills the space from below the title to the inner bottom. An empty message draws
    // nothing.
    const int messageTop = inner.top() + titleH + lineGap;
    p.drawText(QRect(textLeft, messageTop, textWidth, inner.bottom() + 1 - messageTop),
               Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, shown->message);
}

void BriskoToastOverlay::mousePressEvent(QMouseEvent *event)
{
    // Accepting both press and release keeps these clicks from reaching the page underneath. A tap
    // needs both with the left button inside the card, so a press on the shadow or a drag off the
    // card does nothing.
    pressedOnCard = event->button() == Qt::LeftButton && cardRect().contains(event->position().toPoint());
    event->accept();
}

void BriskoToastOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const bool tapped = pressedOnCard && event->button() == Qt::LeftButton && cardRect().contains(pos);
    pressedOnCard = false;
    event->accept();
    if (!tapped || !shown)
        return;
    // The close icon is small; its hit area is a little larger than the glyph.
    if (closeRect().adjusted(-8, -8, 8, 8).contains(pos)) {
        // The 16 px glyph gets a 32 px square target. Nothing is hidden here: the card goes when
        // sync() next finds no pop-up.
        ctx->clinic()->closePopupNotification();
        return;
    }
    // Any other tap on the card closes the pop-up and then opens the notifications page.
    openNotifications();
}

void BriskoToastOverlay::openNotifications()
{
    AppContext *context = ctx;
    context->clinic()->closePopupNotification();
    context->shell()->open(Route::Notifications);
}
