/*
 * Carries byte messages on named channels to the handlers registered on the messenger, always in a
 * later turn of the messenger's event loop. send copies the bytes and queues deliver. deliver
 * wraps the caller's callback in a shared PendingReply and hands the channel's handler a reply
 * function that forwards to it. PendingReply lets at most one answer through and queues the
 * callback back onto the messenger's thread. If the handler drops every copy of the reply
 * unanswered, it answers with empty bytes. Exceptions from handlers and callbacks are logged and
 * not passed on.
 */
#include "BinaryMessenger.h"

#include <QDebug>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <exception>
#include <memory>

namespace {

// A deep copy: the other side must not share the sender's buffer.
QByteArray ownCopy(const QByteArray &bytes)
{
    return QByteArray(bytes.constData(), bytes.size());
}

// The answer a handler owes for one message.
class PendingReply
{
public:
    PendingReply(BinaryMessenger *messenger, QString channel, BinaryReply onReply)
        : messenger(messenger), ownerThread(messenger->thread()), channel(std::move(channel)), onReply(std::move(onReply))
    {
    }

    ~PendingReply()
    {
        // At shutdown nobody waits any more; otherwise the sender is not left hanging.
        if (!answered.load() && messenger) {
            qWarning().noquote() << "BinaryMessenger: the handler of" << channel << "dropped a message without answering";
            answer(QByteArray());
        }
    }

    void answer(const QByteArray &reply)
    {
        // exchange sets the flag and returns its old value in one step, so two threads answering
        // together cannot both get past here.
        if (answered.exchange(true)) {
            qWarning().noquote() << "BinaryMessenger: a message on" << channel << "was answered more than once; later answers are dropped";
            return;
        }
        if (QThread::currentThread() != ownerThread)
            qWarning().noquote() << "BinaryMessenger: a message on" << channel << "was answered off the messenger's thread";
        if (!onReply || !messenger)
            return;
        // The callback runs later on the messenger's thread, not inside answer; Qt does not run it
        // if the messenger is destroyed before the queued call is reached.
        QMetaObject::invokeMethod(
            messenger.data(),
            [callback = std::move(onReply), copy = ownCopy(reply), channel = channel] {
                try {
                    callback(copy);
                } catch (const std::exception &e) {
                    qWarning().noquote() << "BinaryMessenger: the reply callback of" << channel << "threw:" << e.what();
                } catch (...) {
                    qWarning().noquote() << "BinaryMessenger: the reply callback of" << channel << "threw";
                }
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<BinaryMessenger> messenger;
    QThread *ownerThread;
    QString channel;
    BinaryReply onReply;
    std::atomic<bool> answered{false};
};

} // namespace

BinaryMessenger::~BinaryMessenger() = default;

void BinaryMessenger::send(const QString &channel, const QByteArray &message, BinaryReply onReply)
{
    QMetaObject::invokeMethod(
        this,
        [this, channel, copy = ownCopy(message), onReply = std::move(onReply)]() mutable {
            // Queued, so a handler is never entered from inside the sender's own call to send.
            deliver(channel, copy, std::move(onReply));
        },
        Qt::QueuedConnection);
}

void BinaryMessenger::deliver(const QString &channel, const QByteArray &message, BinaryReply onReply)
{
    // Shared, so every copy of reply points at one PendingReply; it is destroyed with the last
    // copy, and that is when an unanswered message gets its empty answer.
    auto pending = std::make_shared<PendingReply>(this, channel, std::move(onReply));
    const BinaryReply reply = [pending](const QByteArray &bytes) { pending->answer(bytes); };
    auto it = handlers.find(channel);
    if (it == handlers.end()) {
        // With no handler, the sender still gets an answer: empty bytes, queued like any other
        // reply.
        reply(QByteArray());
        return;
    }
    // A copy: the handler may replace or remove itself while it runs.
    const BinaryMessageHandler handler = it->second;
    try {
        handler(message, reply);
    } catch (const std::exception &e) {
        qWarning().noquote() << "BinaryMessenger: the handler of" << channel << "threw:" << e.what();
    } catch (...) {
        qWarning().noquote() << "BinaryMessenger: the handler of" << channel << "threw";
    }
}

void BinaryMessenger::setMessageHandler(const QString &channel, BinaryMessageHandler handler)
{
    // Passing an empty handler unregisters the channel, so later messages on it get empty answers.
    if (handler)
        handlers[channel] = std::move(handler);
    else
        handlers.erase(channel);
}

bool BinaryMessenger::hasMessageHandler(const QString &channel) const
{
    return handlers.find(channel) != handlers.end();
}
