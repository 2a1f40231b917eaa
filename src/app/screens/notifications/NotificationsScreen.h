#pragma once

#include "models/NotificationItem.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class AppContext;
class CardFrame;
class QAbstractButton;
class QLabel;
class QLayout;
namespace Kit {
class Card;
}
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QVariantAnimation;
class TopNavbar;

// One entry of the activity log: its kind's colours, badge and icon, the time, the title and
// the message; unread entries have a heavier frame, bold text and a dot.
class NotificationCard : public QWidget
{
    Q_OBJECT
public:
    struct Look
    {
        QString badge;
        QString icon;
        QRgb card;
        QRgb accent;
    };
    static Look lookFor(const QString &type);
    // "dd MMM, hh:mm a" in en_US.
    static QString timeText(const QDateTime &time);

    explicit NotificationCard(QWidget *parent = nullptr);

    // Shows item; the frame animates only when the same item changed its read state.
    void setItem(const NotificationItemPtr &item);
    NotificationItemPtr item() const { return shown; }
    qreal borderWidth() const { return border; }
    bool showsUnread() const { return unread; }

    QLabel *badgeLabel() const { return badge; }
    QLabel *timeLabel() const { return time; }
    QLabel *titleLabel() const { return title; }
    QWidget *unreadDot() const { return dot; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    NotificationItemPtr shown;
    bool unread = false;
    qreal border = 1;
    QPointer<QVariantAnimation> frameAnim;
    bool pressed = false;
    Kit::Card *iconCircle;
    QLabel *iconLabel;
    Kit::Card *badgeBox;
    QLabel *badge;
    QLabel *time;
    QLabel *title;
    QLabel *message;
    QWidget *dot;
};

// The in-app activity log of this run: the provider's notifications, newest first, with
// filters by kind, "Mark all as read" and "Clear all". A tap on an entry marks that entry read.
class NotificationsScreen : public QWidget
{
    Q_OBJECT
public:
    static const QStringList &filterNames(); // "All", "Emergency", "Orders", "Activity"
    static bool matchesFilter(const NotificationItem &item, const QString &filter);
    // The empty state's line for a filter.
    static QString emptyText(const QString &filter);

    explicit NotificationsScreen(AppContext *ctx, QWidget *parent = nullptr);

    QString selectedFilter() const { return filter; }
    void selectFilter(const QString &name);
    int unreadCount() const;
    // The entries the list shows, in order.
    QList<NotificationItemPtr> shownItems() const { return shownList; }
    QList<NotificationCard *> visibleCards() const;

    TopNavbar *navbar() const { return bar; }
    QString title() const;
    QAbstractButton *chip(const QString &name) const;
    QPushButton *markAllButton() const { return markAll; }
    QPushButton *clearAllButton() const { return clearAll; }
    QLabel *unreadPill() const { return pill; }
    QWidget *emptyState() const { return empty; }
    QLabel *emptyLine() const { return emptyLineLabel; }

private:
    CardFrame *buildHeader(QWidget *parent);
    QLayout *buildTitles(QWidget *header);
    QWidget *buildControls(QWidget *header);
    QWidget *buildList(const QMargins &inset);
    QWidget *buildEmptyState();
    void refresh();
    void cardTapped(NotificationCard *card);
    QCoro::Task<> confirmClear();

    AppContext *ctx;
    QString filter = QStringLiteral("All");
    QList<NotificationItemPtr> shownList;
    TopNavbar *bar = nullptr;
    QLabel *pill = nullptr;
    QWidget *unreadPillBox = nullptr;
    QList<QPushButton *> chips;
    QPushButton *markAll = nullptr;
    QPushButton *clearAll = nullptr;
    QStackedWidget *body = nullptr;
    QScrollArea *scroll = nullptr;
    QVBoxLayout *listLayout = nullptr;
    QList<NotificationCard *> cards; // reused from one rebuild to the next
    QWidget *empty = nullptr;
    QLabel *emptyLineLabel = nullptr;
};
