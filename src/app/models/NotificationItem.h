#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

// One in-app notification. Made only by the clinic state; never read from or sent to
// the server.
struct NotificationItem
{
    QString title;    // begins with an emoji
    QString message;  // one line
    QDateTime time;   // creation time
    QString type;     // "emergency", "approval", "consultation", "prescription", "payment", "online_order"
    bool isRead = false;
};

using NotificationItemPtr = std::shared_ptr<NotificationItem>;
