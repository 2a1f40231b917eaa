/*
 * Shows the clinic's notifications as a filtered list of cards under a header card that holds
 * filter chips, an unread pill and mark-all and clear-all actions. refresh reads
 * ClinicProvider::notifications(), rebuilds shownList for the current filter and updates the
 * header. It then reuses a pool of NotificationCard widgets, adding cards only when more are
 * needed and hiding spares. refresh runs at construction, on each ClinicProvider::changed, after a
 * chip click and after a tap marks an entry read. A card paints its own rounded frame in its
 * type's colours and animates the border width when the same entry changes read state, while
 * clearing waits, as a coroutine, on a confirmation dialog.
 */
#include "screens/notifications/NotificationsScreen.h"

#include "AppContext.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "providers/ClinicProvider.h"
#include "theme/AppTheme.h"
#include "kit/Kit.h"
#include "toolkit/AlertDialog.h"
#include "toolkit/Animations.h"
#include "toolkit/CardFrame.h"
#include "toolkit/FlowLayout.h"
#include "toolkit/OverlayHost.h"
#include "widgets/TopNavbar.h"
#include "theme/ScreenTheme.h"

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

// Duration in milliseconds of the border-width animation in setItem.
constexpr int frameMs = 200;

// These two type strings drive both lookFor and matchesFilter; any other type string falls under
// the Activity filter.
const QString emergencyType = QStringLiteral("emergency");
const QString onlineOrderType = QStringLiteral("online_order");

using AppTheme::withAlpha;

void setLabelStyle(QLabel *l, const AppTheme::TextStyle &style, int weight, QRgb color)
{
    // The cast requires l to really be a Kit::Text; every label this file passes here was created
    // as one.
    auto *t = static_cast<Kit::Text *>(l);
    t->setTextStyle(style);
    t->setWeight(weight);
    t->setColor(QColor::fromRgba(color));
}

// A flat text button with an icon, as the header's two actions.
QPushButton *smallTextButton(const QString &text, const QString &icon, Kit::Button::ButtonTone tone, QWidget *parent)
{
    auto *b = new Kit::Button(text, Kit::Button::Variant::Text, tone, parent);
    b->setSize(Kit::Button::Size::Small);
    b->setIconName(icon, 16);
    return b;
}

} // namespace

// ---- NotificationCard ----

NotificationCard::Look NotificationCard::lookFor(const QString &type)
{
    // The Look fields are, in order: the badge text, the icon name, the card fill and the accent
    // used for the icon, badge, border and pen.
    if (type == emergencyType)
        return {QStringLiteral("EMERGENCY"), QStringLiteral("warning"), ScreenTheme::Notifications::emergencyTint, ScreenTheme::Notifications::emergency};
    if (type == onlineOrderType)
        return {QStringLiteral("ONLINE ORDER"), QStringLiteral("shopping_bag"), ScreenTheme::Notifications::orderTint,
                ScreenTheme::Notifications::order};
    // Prescription gets its own look but has no filter of its own, so matchesFilter lists it under
    // Activity.
    if (type == QLatin1String("prescription"))
        return {QStringLiteral("PRESCRIPTION"), QStringLiteral("description"), ScreenTheme::Notifications::prescriptionTint,
                ScreenTheme::Notifications::prescription};
    return {QStringLiteral("ACTIVITY"), QStringLiteral("notifications_active"), AppTheme::white, AppTheme::primary};
}

QString NotificationCard::timeText(const QDateTime &t)
{
    // Joins the date part and the 12-hour time with ", ".
    return Format::dateDdMmm(t) + QStringLiteral(", ") + Format::time12h(t);
}

NotificationCard::NotificationCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("notificationCard"));
    setCursor(Qt::PointingHandCursor);
    // WA_Hover makes Qt send hover events and repaint the card as the pointer enters and leaves.
    setAttribute(Qt::WA_Hover);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);

    // A 40×40 card with radius 20 is a circle; its fill and glyph colour are set per entry in
    // setItem.
    iconCircle = new Kit::Card(this, 0);
    iconCircle->setRadius(20);
    iconCircle->setFixedSize(40, 40);
    iconLabel = new Kit::Glyph(QString(), Qt::transparent, 22, iconCircle);
    iconCircle->column()->addWidget(iconLabel, 0, Qt::AlignCenter);
    row->addWidget(iconCircle, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    // The badge fill and text colour are left empty here and set from the entry's Look in setItem.
    badgeBox = new Kit::Card(this, 0);
    badgeBox->setRadius(8);
    badgeBox->setPadding(8, 2);
    badge = new Kit::Text(QString(), AppTheme::badge, badgeBox);
    badge->setObjectName(QStringLiteral("notificationBadge"));
    badgeBox->column()->addWidget(badge);
    first->addWidget(badgeBox, 0, Qt::AlignVCenter);
    first->addStretch(1);
    time = new Kit::Text(QString(), AppTheme::captionBody, this);
    time->setObjectName(QStringLiteral("notificationTime"));
    first->addWidget(time, 0, Qt::AlignVCenter);
    column->addLayout(first);
    title = new Kit::Text(QString(), AppTheme::strong, this);
    title->setObjectName(QStringLiteral("notificationTitle"));
    title->setWordWrap(true);
    column->addWidget(title);
    message = new Kit::Text(QString(), AppTheme::label, this);
    message->setObjectName(QStringLiteral("notificationMessage"));
    message->setWordWrap(true);
    setLabelStyle(message, AppTheme::label, 400, AppTheme::textSecondary);
    column->addWidget(message);
    row->addLayout(column, 1);

    // 8×8 with radius 4 makes a round dot; it is kept as a plain widget, so setItem casts it back
    // to Kit::Card to colour it.
    auto *dotCard = new Kit::Card(this, 0);
    dotCard->setRadius(4);
    dot = dotCard;
    dot->setObjectName(QStringLiteral("unreadDot"));
    dot->setFixedSize(8, 8);
    row->addWidget(dot, 0, Qt::AlignVCenter);
}

void NotificationCard::setItem(const NotificationItemPtr &item)
{
    // Pointer identity decides whether this is the same entry being shown again: only then does a
    // read-state change animate, while a new entry or the first show snaps to its border. A null
    // item clears shown and returns early, leaving the old texts in place; refresh hides such
    // spare cards.
    const bool sameItem = item && item == shown;
    const bool wasUnread = unread;
    shown = item;
    if (!item)
        return;
    const Look look = lookFor(item->type);
    const bool emergency = item->type == emergencyType;
    // unread drives the font weights, the dot, the border width and the border alpha.
    unread = !item->isRead;

    static_cast<Kit::Glyph *>(iconLabel)->setGlyph(look.icon, QColor::fromRgba(look.accent));
    iconCircle->setColors(withAlpha(look.accent, 28), QColor());
    badge->setText(look.badge);
    static_cast<Kit::Text *>(badge)->setColor(QColor::fromRgba(look.accent));
    badgeBox->setColors(withAlpha(look.accent, 30), QColor());
    time->setText(timeText(item->time));
    setLabelStyle(time, AppTheme::captionBody, unread ? 700 : 400, emergency ? ScreenTheme::Notifications::emergency : AppTheme::textMuted);
    title->setText(DisplayText::cleaned(item->title));
    setLabelStyle(title, AppTheme::strong, unread ? 700 : 600, emergency ? ScreenTheme::Notifications::emergencyDeep : AppTheme::textPrimary);
    message->setText(DisplayText::cleaned(item->message));
    dot->setVisible(unread);
    static_cast<Kit::Card *>(dot)->setColors(QColor::fromRgba(emergency ? ScreenTheme::Notifications::emergency : AppTheme::secondary), QColor());

    // Unread cards get a 1.5 px border and read cards 1.0 px.
    const qreal target = unread ? 1.5 : 1.0;
    if (frameAnim)
        frameAnim->stop();
    if (sameItem && wasUnread != unread) {
        // Runs from the current width to the target. For example, when a tapped card turns read it
        // goes from 1.5 to 1.0 over 200 ms, with a repaint at each step.
        auto *anim = Animations::create(this, frameMs, QEasingCurve::InOutQuad, border, target, [this](const QVariant &v) {
            border = v.toReal();
            update();
        });
        frameAnim = anim;
        // DeleteWhenStopped frees the animation when it ends or is stopped.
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
    // The rectangle is inset by half the pen width so the stroke stays inside the widget: a 1.5 px
    // border gives 0.75 px on each side.
    const QRectF r = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    // The border is the accent at alpha 110 when unread and 55 when read, drawn at the animated
    // width.
    p.setPen(QPen(withAlpha(look.accent, unread ? 110 : 55), border));
    p.setBrush(QColor::fromRgba(look.card));
    p.drawRoundedRect(r, 14, 14);
}

void NotificationCard::mousePressEvent(QMouseEvent *event)
{
    // Any press is accepted so it does not reach the scroll area, but only a left press arms a
    // tap.
    pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void NotificationCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap needs a left press followed by a left release inside the card; the flag is cleared
    // either way.
    const bool tap = pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed = false;
    event->accept();
    if (tap)
        emit tapped();
}

// ---- NotificationsScreen ----

const QStringList &NotificationsScreen::filterNames()
{
    // The order here is the order of the chips: chip() and refresh match chips to names by this
    // index.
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
    // "All" and any unlisted name match every entry.
    return true;
}

QString NotificationsScreen::emptyText(const QString &name)
{
    if (name == QLatin1String("All"))
        return QStringLiteral("You're all caught up! New alerts and activities will appear here in real time.");
    // For example, "Orders" gives "No Orders notifications found."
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

    CardFrame *header = buildHeader(columnWidget);
    column->addWidget(header);
    body = new QStackedWidget(columnWidget);
    // body has to exist before buildList and buildEmptyState, because both parent their pages on
    // it. The header's shadow margins line the cards up with the header's visible edge.
    body->addWidget(buildList(header->shadowMargins()));
    body->addWidget(buildEmptyState());
    column->addWidget(body, 1);

    // The first refresh fills the screen before any change signal arrives; after that, each
    // provider change rebuilds it.
    connect(ctx->clinic(), &ClinicProvider::changed, this, &NotificationsScreen::refresh);
    refresh();
}

// The card over the list: the titles, a rule, then the filters and the actions.
CardFrame *NotificationsScreen::buildHeader(QWidget *parent)
{
    auto *header = new CardFrame(parent);
    header->setObjectName(QStringLiteral("notificationsHeader"));
    header->setBackground(Qt::white);
    header->setBorder(QColor::fromRgba(AppTheme::border));
    header->setRadius(16);
    header->setSoftShadow();
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(20, 18, 20, 14);
    headerColumn->setSpacing(12);
    // buildTitles sets pill and unreadPillBox, and buildControls sets chips, markAll and clearAll;
    // refresh uses all of them, so both must run before the first refresh.
    headerColumn->addLayout(buildTitles(header));
    headerColumn->addWidget(new Kit::Divider(Qt::Horizontal, header));
    headerColumn->addWidget(buildControls(header));
    return header;
}

// The bell, the heading with the unread pill, and the line under it.
QLayout *NotificationsScreen::buildTitles(QWidget *header)
{
    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    auto *bell = new Kit::Card(header, 0);
    bell->setColors(withAlpha(AppTheme::primary, 30), QColor());
    bell->setRadius(14);
    bell->setFixedSize(48, 48);
    bell->column()->addWidget(new Kit::Glyph(QStringLiteral("notifications_active"), QColor::fromRgba(AppTheme::primary), 26, bell),
                              0, Qt::AlignCenter);
    top->addWidget(bell, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *headingRow = new QHBoxLayout;
    headingRow->setSpacing(10);
    // On one line while there is room; wrapped rather than cut on a narrow window, so the
    // page never widens for it.
    auto *heading = new Kit::Text(QStringLiteral("Notifications & Activity Log"), AppTheme::mediumHeading, header);
    heading->setObjectName(QStringLiteral("notificationsHeading"));
    heading->setWeight(700);
    heading->setWrapsOnlyWhenNarrow();
    headingRow->addWidget(heading, 0, Qt::AlignVCenter);
    auto *pillBox = new Kit::Card(header, 0);
    pillBox->setColors(QColor::fromRgba(ScreenTheme::Notifications::emergency), QColor());
    pillBox->setRadius(9);
    pillBox->setPadding(10, 2);
    pill = new Kit::Text(QString(), AppTheme::caption, pillBox);
    pill->setObjectName(QStringLiteral("unreadPill"));
    static_cast<Kit::Text *>(pill)->setColor(Qt::white);
    pillBox->column()->addWidget(pill);
    // The pill box is kept so refresh can hide it when nothing is unread.
    unreadPillBox = pillBox;
    headingRow->addWidget(pillBox, 0, Qt::AlignVCenter);
    headingRow->addStretch(1);
    titles->addLayout(headingRow);
    auto *subtitle = new Kit::Text(QStringLiteral("Real-time alerts for token queue, emergency cases, online pharmacy orders & clinic closings"),
                                   AppTheme::label, Kit::Tone::Muted, header);
    subtitle->setWeight(400);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    top->addLayout(titles, 1);
    return top;
}

// Chips on one side, the actions on the other; the actions wrap under the chips when narrow.
QWidget *NotificationsScreen::buildControls(QWidget *header)
{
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
        chip->setProperty("kitChip", true);
        chip->setFocusPolicy(Qt::TabFocus);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setCheckable(true);
        // The chip's name is captured by value, so each chip selects its own filter.
        connect(chip, &QPushButton::clicked, this, [this, name] { selectFilter(name); });
        chipRow->addWidget(chip);
        chips.append(chip);
    }
    flow->addWidget(chipBox);
    auto *actionBox = new QWidget(controls);
    auto *actionRow = new QHBoxLayout(actionBox);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(4);
    markAll = smallTextButton(QStringLiteral("Mark all as read"), QStringLiteral("done_all"), Kit::Button::ButtonTone::Primary,
                              actionBox);
    // Only the provider is told; the list updates when the provider's changed signal runs refresh.
    connect(markAll, &QPushButton::clicked, this, [this] { ctx->clinic()->markAllNotificationsAsRead(); });
    actionRow->addWidget(markAll);
    clearAll = smallTextButton(QStringLiteral("Clear all"), QStringLiteral("delete_outline"), Kit::Button::ButtonTone::Danger,
                               actionBox);
    // The dialog flow runs as a coroutine; clicking returns once it starts waiting on the dialog.
    connect(clearAll, &QPushButton::clicked, this, [this] { confirmClear(); });
    actionRow->addWidget(clearAll);
    flow->addWidget(actionBox);
    return controls;
}

// The cards, in a scroll area; inset lines them up with the header card, whose painted
// shadow insets it.
QWidget *NotificationsScreen::buildList(const QMargins &inset)
{
    scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("notificationsList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setProperty("kitScroll", true);
    auto *listWidget = new QWidget(scroll);
    listWidget->setObjectName(QStringLiteral("notificationsListBody"));
    listLayout = new QVBoxLayout(listWidget);
    // There is no top margin; the left, right and bottom insets copy the header's shadow margins.
    listLayout->setContentsMargins(inset.left(), 0, inset.right(), inset.bottom());
    listLayout->setSpacing(10);
    // The stretch stays last: refresh inserts each new card at index cards.size(), ahead of the
    // stretch, so cards pack at the top.
    listLayout->addStretch(1);
    scroll->setWidget(listWidget);
    // A transparent viewport lets the page background show behind the cards.
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

QWidget *NotificationsScreen::buildEmptyState()
{
    empty = new QWidget(body);
    empty->setObjectName(QStringLiteral("notificationsEmpty"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(24, 40, 24, 40);
    emptyColumn->setSpacing(12);
    emptyColumn->addStretch(1);
    auto *emptyBell = new Kit::Card(empty, 0);
    emptyBell->setColors(QColor::fromRgba(AppTheme::neutralSoft), QColor());
    // Radius 48 on a 96×96 card makes a circle.
    emptyBell->setRadius(48);
    emptyBell->setFixedSize(96, 96);
    emptyBell->column()->addWidget(new Kit::Glyph(QStringLiteral("notifications_none"),
                                                  QColor::fromRgba(ScreenTheme::Notifications::emptyIcon), 52, emptyBell),
                                   0, Qt::AlignCenter);
    emptyColumn->addWidget(emptyBell, 0, Qt::AlignHCenter);
    auto *emptyHeading = new Kit::Text(QStringLiteral("No Notifications Found"), AppTheme::smallHeading, empty);
    emptyHeading->setWeight(700);
    emptyHeading->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyHeading);
    emptyLineLabel = new Kit::Text(QString(), AppTheme::label, Kit::Tone::Muted, empty);
    static_cast<Kit::Text *>(emptyLineLabel)->setWeight(400);
    emptyLineLabel->setObjectName(QStringLiteral("emptyLine"));
    emptyLineLabel->setAlignment(Qt::AlignCenter);
    emptyLineLabel->setWordWrap(true);
    emptyColumn->addWidget(emptyLineLabel);
    // With stretch 1 above and 2 below, a third of the free height goes above the content, so the
    // content sits above centre.
    emptyColumn->addStretch(2);
    return empty;
}

QString NotificationsScreen::title() const { return bar->options().title; }

int NotificationsScreen::unreadCount() const
{
    const auto &all = ctx->clinic()->notifications();
    // Null entries are skipped. The count covers every entry, whatever the current filter.
    return int(std::count_if(all.cbegin(), all.cend(), [](const NotificationItemPtr &n) { return n && !n->isRead; }));
}

QAbstractButton *NotificationsScreen::chip(const QString &name) const
{
    const qsizetype i = filterNames().indexOf(name);
    // value(i) returns nullptr if there is no chip at that index.
    return i < 0 ? nullptr : chips.value(i);
}

QList<NotificationCard *> NotificationsScreen::visibleCards() const
{
    // The first shownList.size() pooled cards are the ones in use; the rest are hidden spares.
    return cards.mid(0, shownList.size());
}

void NotificationsScreen::selectFilter(const QString &name)
{
    // Unknown names are ignored, so filter always stays one of filterNames().
    if (!filterNames().contains(name))
        return;
    if (name != filter) {
        filter = name;
        // The list only jumps back to the top when the filter really changes.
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
    unreadPillBox->setVisible(unread > 0);
    for (int i = 0; i < chips.size(); ++i)
        chips[i]->setChecked(filterNames().at(i) == filter);
    markAll->setVisible(unread > 0);
    // Clear all shows whenever any entry exists, even if the current filter shows none of them.
    clearAll->setVisible(!all.isEmpty());

    // The pool only grows: for example, with 5 cards and 8 entries to show, 3 new cards go in at
    // indices 5 to 7. Cards are never deleted when the list shrinks.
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
    // With no matching entries, the empty page replaces the list, with a line worded for the
    // current filter.
    body->setCurrentWidget(shownList.isEmpty() ? empty : static_cast<QWidget *>(scroll));
}

void NotificationsScreen::cardTapped(NotificationCard *card)
{
    const NotificationItemPtr item = card->item();
    // Taps on read entries, or on a card holding no entry, do nothing and cause no refresh.
    if (!item || item->isRead)
        return;
    // Only this screen follows at once; the bar elsewhere catches up at the next notify.
    item->isRead = true;
    // refresh gives this card the same entry again, so setItem sees sameItem with unread flipped
    // and animates the border down.
    refresh();
}

QCoro::Task<> NotificationsScreen::confirmClear()
{
    OverlayHost *host = ctx->overlays();
    // Without an overlay host, no dialog can be shown and nothing is cleared.
    if (!host)
        co_return;
    auto *dialog = new AlertDialog(QStringLiteral("Clear All Notifications?"),
                                   QStringLiteral("Are you sure you want to clear all notification history?"));
    dialog->setObjectName(QStringLiteral("clearNotificationsDialog"));
    // Cancel is added with false and Clear with true.
    dialog->addAction(AlertDialog::textButton(QStringLiteral("Cancel"), QColor::fromRgba(AppTheme::textMuted)), false);
    dialog->addAction(AlertDialog::textButton(QStringLiteral("Clear"), QColor::fromRgba(ScreenTheme::Notifications::emergency)), true);
    // The dialog belongs to this page: it is dismissed when the page goes, so a yes means
    // the page is still there.
    AppContext *context = ctx;
    auto asking = host->showDialog<bool>(dialog);
    const std::optional<bool> yes = co_await std::move(asking);
    // An empty answer counts as no, so only a yes clears the history.
    if (yes.value_or(false))
        context->clinic()->clearNotifications();
}
