#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <map>

// Answers one message, once. An empty reply means nobody handled it.
using BinaryReply = std::function<void(const QByteArray &reply)>;
// Receives the messages of one channel. It may answer at once or keep `reply` and answer
// later, from the messenger's thread; dropping it unanswered answers empty.
using BinaryMessageHandler = std::function<void(const QByteArray &message, const BinaryReply &reply)>;

// Carries encoded messages between the app and the host by channel name. The engine owns one.
// Like an engine between two runtimes, nothing is shared: the receiving side gets its own copy
// of every message and reply, and both are delivered later from the event loop, never from
// inside send() or reply().
class BinaryMessenger : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~BinaryMessenger() override;

    // Queues `message` for the channel's handler; `onReply` runs once with the answer.
    void send(const QString &channel, const QByteArray &message, BinaryReply onReply = {});

    // Installs the channel's handler, replacing any; an empty handler removes it.
    void setMessageHandler(const QString &channel, BinaryMessageHandler handler);
    bool hasMessageHandler(const QString &channel) const;

private:
    void deliver(const QString &channel, const QByteArray &message, BinaryReply onReply);

    std::map<QString, BinaryMessageHandler> handlers;
};
