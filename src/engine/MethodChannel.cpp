/*
 * Turns method calls into standard-codec messages on a BinaryMessenger and turns their replies
 * back into MethodResponse values. On the answering side, each incoming message is decoded and
 * handed to the installed handler together with a MethodResult. That result's shared State
 * forwards at most one envelope to the messenger's reply. On the calling side, the reply envelope
 * is decoded and passed to the caller's callback. Having no messenger, arguments that cannot be
 * encoded and a malformed reply all still reach that callback rather than being dropped.
 */
#include "MethodChannel.h"

#include <QCoreApplication>
#include <QDebug>

#include <atomic>
#include <exception>

struct MethodResult::State
{
    State(BinaryReply reply, QString channel, QString method)
        : reply(std::move(reply)), channel(std::move(channel)), method(std::move(method))
    {
    }
    void send(const QByteArray &envelope)
    {
        // exchange() returns the previous flag, so only the first answer reaches reply, even when
        // copies race on different threads; the atomic makes the test and the set one step.
        if (answered.exchange(true)) {
            qWarning().noquote() << "MethodChannel" << channel << ": method" << method
                                 << "was answered more than once; later answers are dropped";
            return;
        }
        reply(envelope);
    }

    BinaryReply reply;
    QString channel;
    QString method;
    std::atomic<bool> answered{false};
};

void MethodResult::success(const QVariant &result) const
{
    if (!state)
        return;
    const CodecResult<QByteArray> envelope = StandardMethodCodec::encodeSuccessEnvelope(result);
    if (envelope) {
        state->send(envelope.value());
        return;
    }
    // An answer the codec cannot carry must not arrive as a success.
    qWarning().noquote() << "MethodChannel" << state->channel << ": the answer to" << state->method
                         << "cannot be encoded:" << envelope.error();
    // send() has not run yet, so this error becomes the one answer the caller gets.
    error(QStringLiteral("encode-failed"), envelope.error());
}

void MethodResult::error(const QString &code, const QString &message, const QVariant &details) const
{
    if (!state)
        return;
    CodecResult<QByteArray> envelope = StandardMethodCodec::encodeErrorEnvelope(code, message, details);
    if (!envelope) // details the codec cannot carry: keep code and message
        envelope = StandardMethodCodec::encodeErrorEnvelope(code, message);
    if (envelope)
        state->send(envelope.value());
}

void MethodResult::notImplemented() const
{
    if (state)
        state->send(StandardMethodCodec::notImplementedEnvelope());
}

// False both for a result without state and for one not yet answered.
bool MethodResult::isAnswered() const { return state && state->answered.load(); }

MethodChannel::MethodChannel(BinaryMessenger *messenger, const QString &name)
    : binaryMessenger(messenger), channelName(name)
{
}

namespace {

void respond(const MethodResponseCallback &onResponse, const MethodResponse &response)
{
    if (!onResponse)
        return;
    // Exceptions from the caller's callback are logged and swallowed, so they never unwind into
    // the messenger or the event loop.
    try {
        onResponse(response);
    } catch (const std::exception &e) {
        qWarning().noquote() << "MethodChannel: a response callback threw:" << e.what();
    } catch (...) {
        qWarning().noquote() << "MethodChannel: a response callback threw";
    }
}

// Answers later, like the messenger would, when there is no messenger to go through.
void respondLater(MethodResponseCallback onResponse, MethodResponse response)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is no event loop to queue on, so the callback runs at
    // once, inside invokeMethod().
    if (!app) {
        respond(onResponse, response);
        return;
    }
    // Queued on the application object, the callback runs from the event loop of the thread that
    // owns it, after invokeMethod() has returned.
    QMetaObject::invokeMethod(
        app, [onResponse = std::move(onResponse), response = std::move(response)] { respond(onResponse, response); },
        Qt::QueuedConnection);
}

QString missingHandler(const QString &method, const QString &channel)
{
    return QStringLiteral("No handler for method %1 on channel %2").arg(method, channel);
}

} // namespace

void MethodChannel::invokeMethod(const QString &method, const QVariant &arguments, MethodResponseCallback onResponse) const
{
    // A default-constructed channel, or one whose messenger has been destroyed, has a null
    // QPointer here.
    if (!binaryMessenger) {
        respondLater(std::move(onResponse), MethodResponse::notImplemented(missingHandler(method, channelName)));
        return;
    }
    const CodecResult<QByteArray> message = StandardMethodCodec::encodeMethodCall({method, arguments});
    if (!message) {
        respondLater(std::move(onResponse),
                     MethodResponse::invalid(QStringLiteral("The arguments of %1 cannot be encoded: %2").arg(method, message.error())));
        return;
    }
    // The reply lambda captures the method and the channel name by value, so it stays usable after
    // this MethodChannel is gone.
    binaryMessenger->send(channelName, message.value(),
                          [onResponse = std::move(onResponse), method, channel = channelName](const QByteArray &reply) {
                              const CodecResult<MethodResponse> decoded = StandardMethodCodec::decodeEnvelope(reply);
                              if (!decoded) {
                                  respond(onResponse, MethodResponse::invalid(QStringLiteral("The answer to %1 is malformed: %2")
                                                                                  .arg(method, decoded.error())));
                                  return;
                              }
                              MethodResponse response = decoded.value();
                              // Whatever text the envelope held, the message is replaced with one
                              // naming the method and the channel.
                              if (response.kind == MethodResponse::Kind::NotImplemented)
                                  response.errorMessage = missingHandler(method, channel);
                              respond(onResponse, response);
                          });
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const
{
    // Without a messenger the handler is dropped silently.
    if (!binaryMessenger)
        return;
    if (!handler) {
        binaryMessenger->setMessageHandler(channelName, {});
        return;
    }
    binaryMessenger->setMessageHandler(
        channelName, [handler = std::move(handler), channel = channelName](const QByteArray &message, const BinaryReply &reply) {
            const CodecResult<MethodCall> call = StandardMethodCodec::decodeMethodCall(message);
            if (!call) {
                // A message that does not decode still gets an error answer; "?" is the method
                // name shown in any double-answer warning, since no name was decoded.
                MethodResult(std::make_shared<MethodResult::State>(reply, channel, QStringLiteral("?")))
                    .error(QStringLiteral("malformed-call"), call.error());
                return;
            }
            const MethodResult result(std::make_shared<MethodResult::State>(reply, channel, call.value().method));
            // A throwing handler becomes a handler-failed error, unless it answered before
            // throwing, in which case that earlier answer stands.
            try {
                handler(call.value(), result);
            } catch (const std::exception &e) {
                if (!result.isAnswered())
                    result.error(QStringLiteral("handler-failed"), QString::fromLocal8Bit(e.what()));
            } catch (...) {
                if (!result.isAnswered())
                    result.error(QStringLiteral("handler-failed"));
            }
        });
}
