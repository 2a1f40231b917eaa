#pragma once

#include "BinaryMessenger.h"
#include "StandardMethodCodec.h"

#include <QPointer>

#include <functional>
#include <memory>

// The answer a method-call handler owes: success, error or not-implemented, once.
// Copies share one answer; it may be kept and given later, on the messenger's thread.
// When the last copy goes unanswered the caller is told not-implemented.
class MethodResult
{
public:
    void success(const QVariant &result = QVariant()) const;
    void error(const QString &code, const QString &message = QString(), const QVariant &details = QVariant()) const;
    void notImplemented() const;
    bool isAnswered() const;

private:
    friend class MethodChannel;
    struct State;
    explicit MethodResult(std::shared_ptr<State> state) : state(std::move(state)) {}
    std::shared_ptr<State> state;
};

using MethodCallHandler = std::function<void(const MethodCall &call, const MethodResult &result)>;
using MethodResponseCallback = std::function<void(const MethodResponse &response)>;

// A named channel of method calls over a BinaryMessenger, in the standard method codec.
// A plain value: copies talk on the same channel.
class MethodChannel
{
public:
    MethodChannel() = default;
    MethodChannel(BinaryMessenger *messenger, const QString &name);

    const QString &name() const { return channelName; }
    BinaryMessenger *messenger() const { return binaryMessenger.data(); }

    // Sends the call; `onResponse` runs once, later, from the event loop. Without a messenger,
    // or without a handler on the other side, the response is NotImplemented.
    void invokeMethod(const QString &method, const QVariant &arguments, MethodResponseCallback onResponse) const;

    // Installs the handler that answers calls on this channel; an empty one removes it.
    // The messenger keeps it for as long as it lives or until it is replaced.
    void setMethodCallHandler(MethodCallHandler handler) const;

private:
    QPointer<BinaryMessenger> binaryMessenger;
    QString channelName;
};
