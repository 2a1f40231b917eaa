#include "screens/notifications/NotificationsScreen.h"

#include "AppContext.h"
#include "models/Format.h"
#include "providers/ClinicProvider.h"
#include "theme/AppTheme.h"
#include "toolkit/TextLabel.h"
#include "toolkit/AlertDialog.h"
#include "toolkit/Animations.h"
#include "toolkit/CardFrame.h"
#include "toolkit/FlowLayout.h"
#include "toolkit/Icons.h"
#include "toolkit/OverlayHost.h"
#include "widgets/TopNavbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// A heading that asks for its whole line and wraps only when the row cannot give it that
// (a word-wrapped label otherwise settles for a narrow block with free space beside it).
class Heading : public QLabel
{
public:
    using QLabel::QLabel;
    QSize sizeHint() const override
    {
        const QMargins m = contentsMargins();
        const int oneLine = fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2;
        return {oneLine, heightForWidth(oneLine)};
    }
    QSize minimumSizeHint() const override
    {
        // As narrow as its longest word.
        int widest = 0;
        for (const QString &word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widest = qMax(widest, fontMetrics().horizontalAdvance(word));
        return {widest + 2, fontMetrics().height()};
    }
};

constexpr QRgb red = 0xFFD32F2F;
constexpr QRgb darkRed = 0xFFB71C1C;
constexpr QRgb blueDot = 0xFF2563EB;
constexpr QRgb chipGrey = 0xFFF1F5F9;
constexpr QRgb chipOutline = 0xFFCBD5E1;
constexpr int frameMs = 200;

const QString emergencyType = QStringLiteral("emergency");
const QString onlineOrderType = QStringLiteral("online_order");

using AppTheme::cssAlpha;
using AppTheme::withAlpha;

void setLabelStyle(QLabel *l, int px, int weight, QRgb color)
{
    l->setFont(AppTheme::font(px, weight));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppTheme::css(color)));
}

// A flat text button with an icon, as the header's two actions.
QPushButton *smallTextButton(const QString &text, const QString &icon, QRgb color, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setIcon(Icons::icon(icon, QColor::fromRgba(color), 16));
    b->setIconSize(QSize(16, 16));
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none; border-radius: 8px;"
                                    " padding: 6px 10px; font-size: 12px; font-weight: 600; }"
                                    "QPushButton:hover { background: %2; }")
                         .arg(AppTheme::css(color), cssAlpha(color, 20)));
    return b;
}

void styleChip(QPushButton *chip, bool selected)
{
    if (selected)
        chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #FFFFFF; border: 1px solid %1;"
                                           " border-radius: 14px; padding: 6px 14px; font-size: 12px; font-weight: 700; }")
                                .arg(AppTheme::css(AppTheme::primary)));
    else
        chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                           " border-radius: 14px; padding: 6px 14px; font-size: 12px; font-weight: 500; }"
                                           "QPushButton:hover { border-color: %4; }")
                                .arg(AppTheme::css(chipGrey), AppTheme::css(AppTheme::textSecondary), AppTheme::css(chipOutline),
                                     AppTheme::css(AppTheme::primary)));
}

} // namespace

// ---- NotificationCard ----

NotificationCard::Look NotificationCard::lookFor(const QString &type)
{
    if (type == emergencyType)
        return {QStringLiteral("EMERGENCY"), QStringLiteral("warning"), 0xFFFEF2F2, red};
    if (type == onlineOrderType)
        return {QStringLiteral("ONLINE ORDER"), QStringLiteral("shopping_bag"), 0xFFF0F9FF, 0xFF0284C7};
    if (type == QLatin1String("prescription"))
        return {QStringLiteral("PRESCRIPTION"), QStringLiteral("description"), 0xFFF0FDF4, 0xFF16A34A};
    return {QStringLiteral("ACTIVITY"), QStringLiteral("notifications_active"), 0xFFFFFFFF, AppTheme::primary};
}

QString NotificationCard::timeText(const QDateTime &t)
{
    return Format::dateDdMmm(t) + QStringLiteral(", ") + Format::time12h(t);
}

NotificationCard::NotificationCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("notificationCard"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);

    iconLabel = new QLabel(this);
    iconLabel->setFixedSize(40, 40);
    iconLabel->setAlignment(Qt::AlignCenter);
    row->addWidget(iconLabel, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    badge = new QLabel(this);
    badge->setObjectName(QStringLiteral("notificationBadge"));
    badge->setFont(AppTheme::font(10, 700));
    first->addWidget(badge, 0, Qt::AlignVCenter);
    first->addStretch(1);
    time = new QLabel(this);
    time->setObjectName(QStringLiteral("notificationTime"));
    first->addWidget(time, 0, Qt::AlignVCenter);
    column->addLayout(first);
    title = new QLabel(this);
    title->setObjectName(QStringLiteral("notificationTitle"));
    title->setWordWrap(true);
    column->addWidget(title);
    message = new QLabel(this);
    message->setObjectName(QStringLiteral("notificationMessage"));
    message->setWordWrap(true);
    setLabelStyle(message, 13, 400, AppTheme::textSecondary);
    column->addWidget(message);
    row->addLayout(column, 1);

    dot = new QWidget(this);
    dot->setObjectName(QStringLiteral("unreadDot"));
    dot->setFixedSize(8, 8);
    row->addWidget(dot, 0, Qt::AlignVCenter);
}

void NotificationCard::setItem(const NotificationItemPtr &item)
{
    const bool sameItem = item && item == shown;
    const bool wasUnread = unread;
    shown = item;
    if (!item)
        return;
    const Look look = lookFor(item->type);
    const bool emergency = item->type == emergencyType;
    unread = !item->isRead;

    iconLabel->setPixmap(Icons::pixmap(look.icon, QColor::fromRgba(look.accent), 22));
    iconLabel->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;").arg(cssAlpha(look.accent, 28)));
    badge->setText(look.badge);
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;")
                             .arg(AppTheme::css(look.accent), cssAlpha(look.accent, 30)));
    time->setText(timeText(item->time));
    setLabelStyle(time, 11, unread ? 700 : 400, emergency ? red : AppTheme::textMuted);
    title->setText(item->title);
    setLabelStyle(title, 14, unread ? 700 : 600, emergency ? darkRed : AppTheme::textPrimary);
    message->setText(item->message);
    dot->setVisible(unread);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(AppTheme::css(emergency ? red : blueDot)));

    const qreal target = unread ? 1.5 : 1.0;
    if (frameAnim)
        frameAnim->stop();
    if (sameItem && wasUnread != unread) {
        auto *anim = Animations::create(this, frameMs, QEasingCurve::InOutQuad, border, target, [this](const QVariant &v) {
            border = v.toReal();
            update();
        });
        frameAnim = anim;
        Animations::start(anim, QAbstractAnimation::DeleteWhenStopped);
    } else {
        border = target;
    }
    update();
}

void NotificationCard::paintEvent(QPaintEvent *)
{
    if (!shown)
        return;
    const Look look = lookFor(shown->type);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setPen(QPen(withAlpha(look.accent, unread ? 110 : 55), border));
    p.setBrush(QColor::fromRgba(look.card));
    p.drawRoundedRect(r, 14, 14);
}

void NotificationCard::mousePressEvent(QMouseEvent *event)
{
    pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void NotificationCard::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tap = pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed = false;
    event->accept();
    if (tap)
        emit tapped();
}

// ---- NotificationsScreen ----

const QStringList &NotificationsScreen::filterNames()
{
    static const QStringList names{QStringLiteral("All"), QStringLiteral("Emergency"), QStringLiteral("Orders"),
                                   QStringLiteral("Activity")};
    return names;
}

bool NotificationsScreen::matchesFilter(const NotificationItem &item, const QString &name)
{
    if (name == QLatin1String("Emergency"))
        return item.type == emergencyType;
    if (name == QLatin1String("Orders"))
        return item.type == onlineOrderType;
    if (name == QLatin1String("Activity"))
        return item.type != emergencyType && item.type != onlineOrderType;
    return true;
}

QString NotificationsScreen::emptyText(const QString &name)
{
    if (name == QLatin1String("All"))
        return QStringLiteral("You're all caught up! New alerts and activities will appear here in real time.");
    return QStringLiteral("No ") + name + QStringLiteral(" notifications found.");
}

NotificationsScreen::NotificationsScreen(AppContext *context, QWidget *parent) : QWidget(parent), ctx(context)
{
    setObjectName(QStringLiteral("NotificationsScreen"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    bar = new TopNavbar(ctx, {.title = QStringLiteral("Live Notifications"), .showBack = true, .hideBell = true}, this);
    page->addWidget(bar);

    // A column at most 1200 px wide, centred, 20 px from the edges.
    auto *outer = new QHBoxLayout;
    outer->setContentsMargins(20, 20, 20, 20);
    auto *columnWidget = new QWidget(this);
    columnWidget->setMaximumWidth(1200);
    outer->addWidget(columnWidget, 1);
    page->addLayout(outer, 1);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *header = new CardFrame(columnWidget);
    header->setObjectName(QStringLiteral("notificationsHeader"));
    header->setBackground(Qt::white);
    header->setBorder(QColor::fromRgba(AppTheme::border));
    header->setRadius(16);
    header->setSoftShadow();
    auto *headerColumn = new QVBoxLayout(header);
    const QMargins sm = header->shadowMargins();
    headerColumn->setContentsMargins(20, 18, 20, 14);
    headerColumn->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    auto *bell = new QLabel(header);
    bell->setFixedSize(48, 48);
    bell->setAlignment(Qt::AlignCenter);
    bell->setPixmap(Icons::pixmap(QStringLiteral("notifications_active"), QColor::fromRgba(AppTheme::primary), 26));
    bell->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px;").arg(cssAlpha(AppTheme::primary, 30)));
    top->addWidget(bell, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *headingRow = new QHBoxLayout;
    headingRow->setSpacing(10);
    // The heading wraps on a narrow window rather than widening the page, and only then.
    auto *heading = new Heading(QStringLiteral("Notifications & Activity Log"), header);
    heading->setObjectName(QStringLiteral("notificationsHeading"));
    QFont headingFont = AppTheme::mediumHeading.font();
    headingFont.setWeight(QFont::Bold);
    heading->setFont(headingFont);
    QPalette headingPalette = heading->palette();
    headingPalette.setColor(QPalette::WindowText, QColor::fromRgba(AppTheme::textPrimary));
    heading->setPalette(headingPalette);
    heading->setWordWrap(true);
    QSizePolicy headingPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    headingPolicy.setHeightForWidth(true);
    heading->setSizePolicy(headingPolicy);
    headingRow->addWidget(heading, 0, Qt::AlignVCenter);
    pill = new QLabel(header);
    pill->setObjectName(QStringLiteral("unreadPill"));
    pill->setFont(AppTheme::font(11, 700));
    pill->setStyleSheet(QStringLiteral("color: #FFFFFF; background: %1; border-radius: 9px; padding: 2px 10px;")
                            .arg(AppTheme::css(red)));
    headingRow->addWidget(pill, 0, Qt::AlignVCenter);
    headingRow->addStretch(1);
    titles->addLayout(headingRow);
    auto *subtitle = textLabel(QStringLiteral("Real-time alerts for token queue, emergency cases, online pharmacy orders & clinic closings"),
                           13, 400, AppTheme::textMuted, header);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    top->addLayout(titles, 1);
    headerColumn->addLayout(top);

    auto *divider = new QWidget(header);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::css(AppTheme::border)));
    headerColumn->addWidget(divider);

    // Chips on one side, the actions on the other; the actions wrap under the chips when narrow.
    auto *controls = new QWidget(header);
    auto *flow = new FlowLayout(controls, 12, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setRowAlignment(FlowLayout::RowAlignment::SpaceBetween);
    flow->setCenterItemsVertically(true);
    auto *chipBox = new QWidget(controls);
    auto *chipRow = new QHBoxLayout(chipBox);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    for (const QString &name : filterNames()) {
        auto *chip = new QPushButton(name, chipBox);
        chip->setObjectName(QStringLiteral("filterChip"));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, name] { selectFilter(name); });
        chipRow->addWidget(chip);
        chips.append(chip);
    }
    flow->addWidget(chipBox);
    auto *actionBox = new QWidget(controls);
    auto *actionRow = new QHBoxLayout(actionBox);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(4);
    markAll = smallTextButton(QStringLiteral("Mark all as read"), QStringLiteral("done_all"), AppTheme::primary, actionBox);
    connect(markAll, &QPushButton::clicked, this, [this] { ctx->clinic()->markAllNotificationsAsRead(); });
    actionRow->addWidget(markAll);
    clearAll = smallTextButton(QStringLiteral("Clear all"), QStringLiteral("delete_outline"), red, actionBox);
    connect(clearAll, &QPushButton::clicked, this, [this] { confirmClear(); });
    actionRow->addWidget(clearAll);
    flow->addWidget(actionBox);
    headerColumn->addWidget(controls);
    column->addWidget(header);

    body = new QStackedWidget(columnWidget);
    scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("notificationsList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *listWidget = new QWidget(scroll);
    listWidget->setObjectName(QStringLiteral("notificationsListBody"));
    listWidget->setStyleSheet(QStringLiteral("QWidget#notificationsListBody { background: transparent; }"));
    listLayout = new QVBoxLayout(listWidget);
    // The cards line up with the header card, whose painted shadow insets it.
    listLayout->setContentsMargins(sm.left(), 0, sm.right(), sm.bottom());
    listLayout->setSpacing(10);
    listLayout->addStretch(1);
    scroll->setWidget(listWidget);
    scroll->viewport()->setAutoFillBackground(false);
    body->addWidget(scroll);

    empty = new QWidget(body);
    empty->setObjectName(QStringLiteral("notificationsEmpty"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(24, 40, 24, 40);
    emptyColumn->setSpacing(12);
    emptyColumn->addStretch(1);
    auto *emptyBell = new QLabel(empty);
    emptyBell->setFixedSize(96, 96);
    emptyBell->setAlignment(Qt::AlignCenter);
    emptyBell->setPixmap(Icons::pixmap(QStringLiteral("notifications_none"), QColor(0xFF94A3B8), 52));
    emptyBell->setStyleSheet(QStringLiteral("background: %1; border-radius: 48px;").arg(AppTheme::css(chipGrey)));
    emptyColumn->addWidget(emptyBell, 0, Qt::AlignHCenter);
    auto *emptyHeading = textLabel(QStringLiteral("No Notifications Found"), 18, 700, AppTheme::textPrimary, empty);
    emptyHeading->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyHeading);
    emptyLineLabel = textLabel(QString(), 13, 400, AppTheme::textMuted, empty);
    emptyLineLabel->setObjectName(QStringLiteral("emptyLine"));
    emptyLineLabel->setAlignment(Qt::AlignCenter);
    emptyLineLabel->setWordWrap(true);
    emptyColumn->addWidget(emptyLineLabel);
    emptyColumn->addStretch(2);
    body->addWidget(empty);
    column->addWidget(body, 1);

    connect(ctx->clinic(), &ClinicProvider::changed, this, &NotificationsScreen::refresh);
    refresh();
}

QString NotificationsScreen::title() const { return bar->options().title; }

int NotificationsScreen::unreadCount() const
{
    const auto &all = ctx->clinic()->notifications();
    return int(std::count_if(all.cbegin(), all.cend(), [](const NotificationItemPtr &n) { return n && !n->isRead; }));
}

QAbstractButton *NotificationsScreen::chip(const QString &name) const
{
    const qsizetype i = filterNames().indexOf(name);
    return i < 0 ? nullptr : chips.value(i);
}

QList<NotificationCard *> NotificationsScreen::visibleCards() const
{
    return cards.mid(0, shownList.size());
}

void NotificationsScreen::selectFilter(const QString &name)
{
    if (!filterNames().contains(name))
        return;
    if (name != filter) {
        filter = name;
        scroll->verticalScrollBar()->setValue(0);
    }
    refresh(); // also puts a re-clicked chip back into its checked state
}

void NotificationsScreen::refresh()
{
    const auto &all = ctx->clinic()->notifications();
    const int unread = unreadCount();

    shownList.clear();
    for (const NotificationItemPtr &n : all)
        if (n && matchesFilter(*n, filter))
            shownList.append(n);

    pill->setText(QString::number(unread) + QStringLiteral(" Unread"));
    pill->setVisible(unread > 0);
    for (int i = 0; i < chips.size(); ++i) {
        const bool selected = filterNames().at(i) == filter;
        chips[i]->setChecked(selected);
        styleChip(chips[i], selected);
    }
    markAll->setVisible(unread > 0);
    clearAll->setVisible(!all.isEmpty());

    while (cards.size() < shownList.size()) {
        auto *card = new NotificationCard(listLayout->parentWidget());
        connect(card, &NotificationCard::tapped, this, [this, card] { cardTapped(card); });
        listLayout->insertWidget(int(cards.size()), card);
        cards.append(card);
    }
    for (int i = 0; i < cards.size(); ++i) {
        const bool used = i < shownList.size();
        // A spare card lets go of its entry, so a cleared log is really gone.
        cards[i]->setItem(used ? shownList[i] : NotificationItemPtr());
        cards[i]->setVisible(used);
    }

    emptyLineLabel->setText(emptyText(filter));
    body->setCurrentWidget(shownList.isEmpty() ? empty : static_cast<QWidget *>(scroll));
}

void NotificationsScreen::cardTapped(NotificationCard *card)
{
    const NotificationItemPtr item = card->item();
    if (!item || item->isRead)
        return;
    // Only this screen follows at once; the bar elsewhere catches up at the next notify.
    item->isRead = true;
    refresh();
}

QCoro::Task<> NotificationsScreen::confirmClear()
{
    OverlayHost *host = ctx->overlays();
    if (!host)
        co_return;
    auto *dialog = new AlertDialog(QStringLiteral("Clear All Notifications?"),
                                   QStringLiteral("Are you sure you want to clear all notification history?"));
    dialog->setObjectName(QStringLiteral("clearNotificationsDialog"));
    dialog->addAction(AlertDialog::textButton(QStringLiteral("Cancel"), QColor::fromRgba(AppTheme::textMuted)), false);
    dialog->addAction(AlertDialog::textButton(QStringLiteral("Clear"), QColor::fromRgba(red)), true);
    // The dialog belongs to this page: it is dismissed when the page goes, so a yes means
    // the page is still there.
    AppContext *context = ctx;
    auto asking = host->showDialog<bool>(dialog);
    const std::optional<bool> yes = co_await std::move(asking);
    if (yes.value_or(false))
        context->clinic()->clearNotifications();
}
