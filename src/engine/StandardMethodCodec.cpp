/*
 * Turns method calls and their answers into bytes of the standard message format and back, through
 * the message codec's Writer and Reader. A call is the name, then the argument. An answer is an
 * envelope whose lead byte picks success or error, and an empty envelope means not implemented.
 * Problems come back as a CodecResult failure carrying the Writer's or Reader's error text, and
 * the decoders refuse bytes left over at the end.
 */
#include "StandardMethodCodec.h"

namespace {
// Lead bytes of an answer envelope; decodeEnvelope fails on any other lead byte, and "not
// implemented" has no byte because it is the empty envelope.
constexpr quint8 envelopeSuccess = 0;
constexpr quint8 envelopeError = 1;
}

MethodResponse MethodResponse::success(const QVariant &value)
{
    MethodResponse r;
    r.kind = Kind::Success;
    r.result = value;
    return r;
}

MethodResponse MethodResponse::error(const QString &code, const QString &message, const QVariant &details)
{
    MethodResponse r;
    r.kind = Kind::Error;
    r.errorCode = code;
    r.errorMessage = message;
    r.errorDetails = details;
    return r;
}

MethodResponse MethodResponse::notImplemented(const QString &why)
{
    MethodResponse r;
    r.kind = Kind::NotImplemented;
    r.errorMessage = why;
    return r;
}

MethodResponse MethodResponse::invalid(const QString &why)
{
    MethodResponse r;
    r.kind = Kind::Invalid;
    r.errorMessage = why;
    return r;
}

QString MethodResponse::toString() const
{
    switch (kind) {
    case Kind::Success:
        return QStringLiteral("Success(%1)").arg(StandardMessageCodec::toText(result));
    case Kind::Error:
        // A null message prints as null, so error("E") and error("E", "") can be told apart in a
        // log line.
        return QStringLiteral("PlatformError(%1, %2, %3)")
            .arg(errorCode, errorMessage.isNull() ? QStringLiteral("null") : errorMessage,
                 StandardMessageCodec::toText(errorDetails));
    case Kind::NotImplemented:
        return QStringLiteral("NotImplemented(%1)").arg(errorMessage);
    case Kind::Invalid:
        return QStringLiteral("InvalidMessage(%1)").arg(errorMessage);
    }
    return QString();
}

CodecResult<QByteArray> StandardMethodCodec::encodeMethodCall(const MethodCall &call)
{
    QByteArray out;
    StandardMessageCodec::Writer writer(out);
    QString error;
    // The || stops at the first failed write, so no argument is written after a bad name, and the
    // partly filled buffer is dropped with the failure.
    if (!writer.writeValue(call.method, &error) || !writer.writeValue(call.arguments, &error))
        return CodecResult<QByteArray>::failure(error);
    return CodecResult<QByteArray>::ok(out);
}

CodecResult<MethodCall> StandardMethodCodec::decodeMethodCall(const QByteArray &message)
{
    StandardMessageCodec::Reader reader(message);
    QVariant name;
    QString error;
    if (!reader.readValue(&name, &error))
        return CodecResult<MethodCall>::failure(error);
    // A name that decodes to any other type, such as a number, is refused.
    if (name.typeId() != QMetaType::QString)
        return CodecResult<MethodCall>::failure(QStringLiteral("the method name is not text"));
    MethodCall call;
    call.method = name.toString();
    // The argument is optional: a message holding just the name leaves arguments as a null
    // QVariant.
    if (!reader.atEnd() && !reader.readValue(&call.arguments, &error))
        return CodecResult<MethodCall>::failure(error);
    // Stray bytes fail the whole call; e.g. a name, an argument and 3 more bytes gives "3 bytes
    // left after the call".
    if (!reader.atEnd())
        return CodecResult<MethodCall>::failure(QStringLiteral("%1 bytes left after the call").arg(reader.remaining()));
    return CodecResult<MethodCall>::ok(call);
}

CodecResult<QByteArray> StandardMethodCodec::encodeSuccessEnvelope(const QVariant &result)
{
    QByteArray out;
    StandardMessageCodec::Writer writer(out);
    writer.writeByte(envelopeSuccess);
    QString error;
    if (!writer.writeValue(result, &error))
        return CodecResult<QByteArray>::failure(error);
    return CodecResult<QByteArray>::ok(out);
}

CodecResult<QByteArray> StandardMethodCodec::encodeErrorEnvelope(const QString &code, const QString &message,
                                                                 const QVariant &details)
{
    QByteArray out;
    StandardMessageCodec::Writer writer(out);
    writer.writeByte(envelopeError);
    QString error;
    // A null message is written as the null value and an empty one as empty text, so decoding
    // gives back null and "" respectively.
    if (!writer.writeValue(code, &error) || !writer.writeValue(message.isNull() ? QVariant() : QVariant(message), &error)
        || !writer.writeValue(details, &error))
        return CodecResult<QByteArray>::failure(error);
    return CodecResult<QByteArray>::ok(out);
}

CodecResult<MethodResponse> StandardMethodCodec::decodeEnvelope(const QByteArray &envelope)
{
    using Result = CodecResult<MethodResponse>;
    // An empty array is what notImplementedEnvelope() produces; it decodes successfully, not as a
    // failure.
    if (envelope.isEmpty())
        return Result::ok(MethodResponse::notImplemented());
    StandardMessageCodec::Reader reader(envelope);
    quint8 kind = 0;
    QString error;
    reader.readByte(&kind, &error);
    MethodResponse response;
    if (kind == envelopeSuccess) {
        QVariant value;
        if (!reader.readValue(&value, &error))
            return Result::failure(error);
        response = MethodResponse::success(value);
    } else if (kind == envelopeError) {
        QVariant code, message, details;
        if (!reader.readValue(&code, &error) || !reader.readValue(&message, &error) || !reader.readValue(&details, &error))
            return Result::failure(error);
        // The code must be text and the message text or null; the details may be any value.
        if (code.typeId() != QMetaType::QString)
            return Result::failure(QStringLiteral("the error code is not text"));
        if (message.isValid() && message.typeId() != QMetaType::QString)
            return Result::failure(QStringLiteral("the error message is neither text nor null"));
        response = MethodResponse::error(code.toString(), message.isValid() ? message.toString() : QString(), details);
    } else {
        return Result::failure(QStringLiteral("unknown envelope %1").arg(kind));
    }
    // Checked after either branch, so a well-formed answer followed by stray bytes fails as a
    // whole.
    if (!reader.atEnd())
        return Result::failure(QStringLiteral("%1 bytes left after the envelope").arg(reader.remaining()));
    return Result::ok(response);
}
