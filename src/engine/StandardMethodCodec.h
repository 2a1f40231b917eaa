#pragma once

#include "StandardMessageCodec.h"

// A call on a method channel: the method's name and its argument (null when absent).
struct MethodCall
{
    QString method;
    QVariant arguments;
};

// What a method call came back with, as the caller sees it.
struct MethodResponse
{
    enum class Kind {
        Success,        // the handler answered a value
        Error,          // the handler answered an error: code, message, details
        NotImplemented, // no handler for the channel, or the handler does not know the method
        Invalid,        // the call or its answer could not be encoded or decoded
    };

    Kind kind = Kind::NotImplemented;
    QVariant result;
    QString errorCode;
    QString errorMessage; // for NotImplemented and Invalid: what happened, in words
    QVariant errorDetails;

    static MethodResponse success(const QVariant &value);
    static MethodResponse error(const QString &code, const QString &message = QString(), const QVariant &details = QVariant());
    static MethodResponse notImplemented(const QString &why = QString());
    static MethodResponse invalid(const QString &why);

    bool isSuccess() const { return kind == Kind::Success; }
    // The answer in words, for log lines, as "PlatformError(code, message, details)" and the like.
    QString toString() const;
};

// Method calls and their answers in the standard message format.
// A call is the name (text) followed by the argument; an answer is an envelope:
// 0 and the value for success, 1 and code, message (text or null) and details
// for an error, and an empty message when the method is not implemented.
class StandardMethodCodec
{
public:
    static CodecResult<QByteArray> encodeMethodCall(const MethodCall &call);
    // A call may leave out its argument; it then decodes as null.
    static CodecResult<MethodCall> decodeMethodCall(const QByteArray &message);

    static CodecResult<QByteArray> encodeSuccessEnvelope(const QVariant &result);
    static CodecResult<QByteArray> encodeErrorEnvelope(const QString &code, const QString &message = QString(),
                                                       const QVariant &details = QVariant());
    static QByteArray notImplementedEnvelope() { return QByteArray(); }

    // Never answers Kind::Invalid: undecodable envelopes are a failure result.
    static CodecResult<MethodResponse> decodeEnvelope(const QByteArray &envelope);
};
