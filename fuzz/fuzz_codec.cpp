// Feeds arbitrary bytes to the message and method decoders. Any input must come back as a
// value or an error, never a crash; what decodes must encode again, and encoding is stable:
// decode(encode(v)) encodes to the same bytes.
#include "engine/StandardMessageCodec.h"
#include "engine/StandardMethodCodec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Reports a broken promise and aborts, so the fuzzer keeps the input as a crash; returning would
// let it pass.
[[noreturn]] void failWith(const char *what, const QString &detail)
{
    std::fprintf(stderr, "fuzz_codec: %s: %s\n", what, qPrintable(detail));
    std::abort();
}

// Refusing bytes is allowed only with a reason; accepted bytes must encode, decode and encode
// again to the same bytes.
void checkValue(const QByteArray &input)
{
    const CodecResult<QVariant> decoded = StandardMessageCodec::decode(input);
    if (!decoded) {
        if (decoded.error().isEmpty())
            failWith("a failure without a reason", QString());
        return;
    }
    // Stability is judged between the first and second encodings, not against the input, so bytes
    // that decode but are not in the encoder's own form still pass.
    const CodecResult<QByteArray> once = StandardMessageCodec::encode(decoded.value());
    if (!once)
        failWith("a decoded value does not encode", once.error());
    const CodecResult<QVariant> again = StandardMessageCodec::decode(once.value());
    if (!again)
        failWith("an encoded value does not decode", again.error());
    const CodecResult<QByteArray> twice = StandardMessageCodec::encode(again.value());
    if (!twice || twice.value() != once.value())
        failWith("encoding is not stable", StandardMessageCodec::toText(decoded.value()));
    (void)StandardMessageCodec::toText(decoded.value());
}

// A refused call needs no reason here, and after the round trip only the method name is compared,
// not the arguments.
void checkCall(const QByteArray &input)
{
    const CodecResult<MethodCall> call = StandardMethodCodec::decodeMethodCall(input);
    if (!call)
        return;
    const CodecResult<QByteArray> once = StandardMethodCodec::encodeMethodCall(call.value());
    if (!once)
        failWith("a decoded call does not encode", once.error());
    const CodecResult<MethodCall> again = StandardMethodCodec::decodeMethodCall(once.value());
    if (!again || again.value().method != call.value().method)
        failWith("a call does not survive encoding", call.value().method);
}

void checkEnvelope(const QByteArray &input)
{
    const CodecResult<MethodResponse> response = StandardMethodCodec::decodeEnvelope(input);
    if (!response)
        return;
    const MethodResponse &r = response.value();
    // The three encoding cases replace this and Invalid aborts; a kind that matched no case would
    // leave it a failure, which the check after the switch reports with an empty reason.
    CodecResult<QByteArray> once = CodecResult<QByteArray>::failure(QString());
    switch (r.kind) {
    case MethodResponse::Kind::Success:
        once = StandardMethodCodec::encodeSuccessEnvelope(r.result);
        break;
    case MethodResponse::Kind::Error:
        once = StandardMethodCodec::encodeErrorEnvelope(r.errorCode, r.errorMessage, r.errorDetails);
        break;
    case MethodResponse::Kind::NotImplemented:
        // The not-implemented envelope takes no fields from the response, so it is wrapped as a
        // successful result.
        once = CodecResult<QByteArray>::ok(StandardMethodCodec::notImplementedEnvelope());
        break;
    case MethodResponse::Kind::Invalid:
        // A decoder that answered a value must not call it Invalid; failWith does not return, so
        // the case needs no break.
        failWith("the envelope decoder answered Invalid", r.errorMessage);
    }
    if (!once)
        failWith("a decoded envelope does not encode", once.error());
    const CodecResult<MethodResponse> again = StandardMethodCodec::decodeEnvelope(once.value());
    // Only the kind must survive; results, codes and messages are not compared.
    if (!again || again.value().kind != r.kind)
        failWith("an envelope does not survive encoding", r.toString());
    (void)r.toString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // The three checks run on the same bytes, each regardless of how the others went.
    checkValue(input);
    checkCall(input);
    checkEnvelope(input);
    return 0;
}
