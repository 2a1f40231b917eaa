/*
 * Checks a binary value codec, the method-call codec built on it, and the messenger and channel
 * that carry their bytes. StandardMessageCodec turns QVariant values into tagged bytes and back.
 * StandardMethodCodec pairs a method name with its argument and wraps answers in success, error or
 * not-implemented envelopes. MethodChannel sends those through a BinaryMessenger to a handler
 * registered under a channel name. Each codec call yields a CodecResult that converts to false on
 * failure and carries value() or error(); error tests match only a phrase of error(). Messenger
 * delivery goes through the event loop, so those tests wait with QTest::qWaitFor for up to 2000
 * ms.
 */
#include "engine/BinaryMessenger.h"
#include "engine/MethodChannel.h"
#include "engine/StandardMessageCodec.h"
#include "engine/StandardMethodCodec.h"

#include <QDate>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Wire bytes are written as hex text. Adjacent literals such as "0d01070161" "02" are joined by
// the compiler, so the split only groups one value's bytes for reading.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// Wraps the integer 1 in `depth` single-item lists: depth 0 gives 1, and depth 2 gives [[1]]. It
// is used at maxDepth and maxDepth + 1 to pin the encoder's nesting limit from both sides.
QVariant nested(int depth)
{
    QVariant v = 1;
    for (int i = 0; i < depth; ++i)
        v = QVariantList{v};
    return v;
}

// `depth` lists of one item around a null.
QByteArray nestedListBytes(int depth)
{
    // The bytes are built by hand rather than through encode(), so the decoder can be fed nesting
    // the encoder would refuse. Each level adds two bytes and the null adds one more: depth 3
    // gives 7 bytes, and depth 100000 gives 200001.
    QByteArray bytes;
    for (int i = 0; i < depth; ++i)
        bytes += QByteArray::fromHex("0c01");
    return bytes + QByteArray::fromHex("00");
}

// Sends one call on `channel` and waits for its response.
MethodResponse callAndWait(const MethodChannel &channel, const QString &method, const QVariant &arguments = QVariant())
{
    // An empty optional means no answer yet; any MethodResponse, even an error, fills it.
    std::optional<MethodResponse> response;
    channel.invokeMethod(method, arguments, [&response](const MethodResponse &r) { response = r; });
    // qWaitFor runs the event loop until the answer lands or 2000 ms pass. On timeout a response
    // from MethodResponse::invalid is returned, so the caller's comparison fails on a readable
    // value instead of dereferencing an empty optional.
    if (!QTest::qWaitFor([&] { return response.has_value(); }, 2000))
        return MethodResponse::invalid(QStringLiteral("no response"));
    return *response;
}

} // namespace

// Registers the enum with the meta-type system so it can be a QTest data column in
// channelAnswers_data.
Q_DECLARE_METATYPE(MethodResponse::Kind)

class CodecTest : public QObject
{
    Q_OBJECT
private slots:
    // Each row must come back equal and of the same QVariant type. The int32 limits must stay
    // int32, while 1 << 40 needs int64. 3.0 must stay a double rather than become an integer. The
    // text lengths come in pairs on either side of a change in how the size is written, and both
    // sides of each pair must survive.
    void valuesRoundTrip_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("null") << QVariant();
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("zero") << QVariant(0);
        QTest::newRow("int32 min") << QVariant(std::numeric_limits<qint32>::min());
        QTest::newRow("int32 max") << QVariant(std::numeric_limits<qint32>::max());
        QTest::newRow("int64 above int32") << QVariant(qlonglong(1) << 40);
        QTest::newRow("int64 min") << QVariant(std::numeric_limits<qlonglong>::min());
        QTest::newRow("int64 max") << QVariant(std::numeric_limits<qlonglong>::max());
        QTest::newRow("double") << QVariant(0.1);
        QTest::newRow("double integral") << QVariant(3.0);
        QTest::newRow("negative zero") << QVariant(-0.0);
        QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity());
        QTest::newRow("empty text") << QVariant(QString(""));
        QTest::newRow("unicode text") << QVariant(QStringLiteral("Dr. Müller ₹1,00,000 🎉"));
        QTest::newRow("text of 253 bytes") << QVariant(QString(253, QLatin1Char('a')));
        QTest::newRow("text of 254 bytes") << QVariant(QString(254, QLatin1Char('a')));
        QTest::newRow("text of 65535 bytes") << QVariant(QString(65535, QLatin1Char('b')));
        QTest::newRow("text of 65536 bytes") << QVariant(QString(65536, QLatin1Char('c')));
        // The explicit length of 4 keeps the embedded zero byte; without it the literal would end
        // at the first \0.
        QTest::newRow("bytes with zeros") << QVariant(QByteArray("\0\1\2\xff", 4));
        QTest::newRow("empty list") << QVariant(QVariantList{});
        QTest::newRow("empty map") << QVariant(QVariantMap{});
        QTest::newRow("mixed list") << QVariant(QVariantList{1, QString("a"), QVariant(), 2.5, QVariantList{true}});
        // The map carries an empty key and a null value, and the format must keep both.
        QTest::newRow("map of everything")
            << QVariant(QVariantMap{{"microphone", true}, {"speechRaw", 3}, {"", QVariant()}, {"nested", QVariantMap{{"k", QByteArray("x")}}}});
        // Exactly at the limit, so it must still encode; one level more is an encode error further
        // down.
        QTest::newRow("nesting at the limit") << nested(StandardMessageCodec::maxDepth);
    }

    // The type comparison is needed because QVariant treats numbers of different types as equal.
    // An int coming back as qlonglong would pass the value comparison alone.
    void valuesRoundTrip()
    {
        QFETCH(QVariant, value);
        const CodecResult<QByteArray> bytes = StandardMessageCodec::encode(value);
        QVERIFY2(bytes, qPrintable(bytes.error()));
        const CodecResult<QVariant> back = StandardMessageCodec::decode(bytes.value());
        QVERIFY2(back, qPrintable(back.error()));
        QCOMPARE(back.value(), value);
        QCOMPARE(back.value().typeId(), value.typeId());
    }

    // NaN is kept out of the round-trip table because NaN never compares equal to itself, so only
    // the NaN-ness of the decoded double is checked.
    void nanRoundTrips()
    {
        const CodecResult<QVariant> back = StandardMessageCodec::decode(StandardMessageCodec::encode(std::nan("")).value());
        QVERIFY(back);
        QVERIFY(std::isnan(back.value().toDouble()));
    }

    // Types the format has no tag of their own for, and what they decode as. 4000000000 is above
    // the int32 maximum of 2147483647, so it comes back as qlonglong. qulonglong 7 and qlonglong
    // -5 fit in int32 and come back as int. The float widens to double, and the string list and
    // the hash come back as the general list and map types.
    void otherIntegerTypesAndHashesEncode_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("decoded");
        QTest::newRow("unsigned") << QVariant(4000000000u) << QVariant(qlonglong(4000000000u));
        QTest::newRow("unsigned 64 in range") << QVariant(qulonglong(7)) << QVariant(7);
        QTest::newRow("small long long") << QVariant(qlonglong(-5)) << QVariant(-5);
        QTest::newRow("float") << QVariant(1.5f) << QVariant(1.5);
        QTest::newRow("string list") << QVariant(QStringList{"a", "b"}) << QVariant(QVariantList{"a", "b"});
        // The hash lists b before a. QVariantMap is ordered by key, so the comparison does not
        // depend on the hash's iteration order.
        QTest::newRow("hash") << QVariant(QVariantHash{{"b", 2}, {"a", 1}}) << QVariant(QVariantMap{{"a", 1}, {"b", 2}});
    }

    void otherIntegerTypesAndHashesEncode()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, decoded);
        const CodecResult<QVariant> back = StandardMessageCodec::decode(StandardMessageCodec::encode(value).value());
        QVERIFY2(back, qPrintable(back.error()));
        QCOMPARE(back.value(), decoded);
        QCOMPARE(back.value().typeId(), decoded.typeId());
    }

    // Each value is its type byte followed by its payload. Integers are little-endian: 3 is 03
    // then 03 00 00 00, and 1 << 32 is 04 then 00 00 00 00 01 00 00 00. The double 1.0 is 06 then
    // its IEEE 754 bytes lowest first, ending f0 3f.
    void wireFormat_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("null") << QVariant() << hex("00");
        QTest::newRow("true") << QVariant(true) << hex("01");
        QTest::newRow("false") << QVariant(false) << hex("02");
        QTest::newRow("int32") << QVariant(3) << hex("0303000000");
        // -2 is two's complement: fe ff ff ff.
        QTest::newRow("int32 negative") << QVariant(-2) << hex("03feffffff");
        QTest::newRow("int64") << QVariant(qlonglong(1) << 32) << hex("040000000001000000");
        QTest::newRow("double") << QVariant(1.0) << hex("06000000000000f03f");
        // The size counts bytes, not characters: hé is three bytes in UTF-8, because é takes c3
        // a9.
        QTest::newRow("text") << QVariant(QStringLiteral("hé")) << hex("070368c3a9");
        // At 300 bytes the size no longer fits one byte. fe introduces a two-byte size, 2c 01,
        // which is 0x012c = 300.
        QTest::newRow("text with 16-bit size") << QVariant(QString(300, 'x')) << (hex("07fe2c01") + QByteArray(300, 'x'));
        QTest::newRow("bytes") << QVariant(QByteArray("\x01\x02")) << hex("08020102");
        QTest::newRow("list") << QVariant(QVariantList{true, QVariant()}) << hex("0c020100");
        // A map is its type byte and entry count, then each key written as text, just as in the
        // text row, followed by its value (here false).
        QTest::newRow("map") << QVariant(QVariantMap{{"a", false}}) << hex("0d01070161" "02");
    }

    // The bytes are compared as hex so a failure prints them readably. Decoding the same bytes
    // must also give the value back, which pins both directions.
    void wireFormat()
    {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, bytes);
        QCOMPARE(StandardMessageCodec::encode(value).value().toHex(), bytes.toHex());
        QCOMPARE(StandardMessageCodec::decode(bytes).value(), value);
    }

    // Each row must fail to decode, and `why` only has to appear somewhere in the error text. The
    // huge sizes declare far more items or bytes than the message holds. They must be reported as
    // running past its end, the same as a message that is simply short.
    void malformedInputIsAnError_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        QTest::newRow("empty message") << QByteArray() << "message ends inside a value";
        QTest::newRow("unknown type") << hex("63") << "unknown type 99";
        QTest::newRow("typed list the format does not carry") << hex("0900") << "unknown type 9";
        QTest::newRow("int32 cut short") << hex("03010203") << "inside an integer";
        QTest::newRow("int64 cut short") << hex("0401020304050607") << "inside an integer";
        QTest::newRow("double cut short") << hex("06000000") << "inside a double";
        QTest::newRow("text longer than the message") << hex("070561") << "inside a text";
        QTest::newRow("16-bit size cut short") << hex("07fe01") << "inside a size";
        QTest::newRow("32-bit size cut short") << hex("07ff010000") << "inside a size";
        QTest::newRow("huge text size") << hex("07ffffffffff61") << "inside a text";
        QTest::newRow("huge byte array") << hex("08ffffffff7f00") << "inside a byte array";
        QTest::newRow("list of four billion") << hex("0cffffffffff0000") << "inside a list";
        QTest::newRow("map of four billion") << hex("0dffffffffff070161") << "inside a map";
        QTest::newRow("list longer than the message") << hex("0c0201") << "inside a list";
        QTest::newRow("list item cut short") << hex("0c020301") << "inside an integer";
        QTest::newRow("invalid UTF-8") << hex("0702c328") << "not valid UTF-8";
        QTest::newRow("overlong UTF-8") << hex("0702c080") << "not valid UTF-8";
        QTest::newRow("UTF-8 surrogate") << hex("0703eda080") << "not valid UTF-8";
        // The key here is an int32, and a map key must be text.
        QTest::newRow("map key not text") << hex("0d010301000000" "01") << "is not text";
        // A repeated key is refused rather than letting the later value replace the earlier.
        QTest::newRow("map key twice") << hex("0d02070161" "01" "070161" "02") << "appears twice";
        QTest::newRow("map value missing") << hex("0d01070161") << "inside a value";
        // A complete true followed by one more byte fails, so decode must use up the whole
        // message.
        QTest::newRow("bytes after the value") << hex("0100") << "1 bytes left";
        // maxDepth + 1 levels is the first refused depth; 100000 levels checks that input far
        // deeper gets the same error.
        QTest::newRow("nesting one beyond the limit") << nestedListBytes(StandardMessageCodec::maxDepth + 1) << "nesting deeper than 64";
        QTest::newRow("nesting far beyond the limit") << nestedListBytes(100000) << "nesting deeper than 64";
    }

    void malformedInputIsAnError()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        const CodecResult<QVariant> decoded = StandardMessageCodec::decode(bytes);
        QVERIFY(!decoded);
        QVERIFY2(decoded.error().contains(why), qPrintable(decoded.error()));
    }

    // Together with the maxDepth + 1 row above, this pins the decoder's limit to exactly maxDepth.
    void nestingAtTheLimitDecodes()
    {
        QVERIFY(StandardMessageCodec::decode(nestedListBytes(StandardMessageCodec::maxDepth)));
    }

    // Values encode() must refuse, each with a phrase its error must contain. A QDate buried in a
    // map and a list is still reported by its type. The largest qulonglong does not fit a signed
    // 64-bit integer.
    void valuesTheFormatCannotCarryAreEncodeErrors_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("why");
        QTest::newRow("date") << QVariant(QDate(2024, 1, 1)) << "cannot encode a value of type QDate";
        QTest::newRow("date inside a map") << QVariant(QVariantMap{{"a", QVariantList{QDate(2024, 1, 1)}}}) << "QDate";
        QTest::newRow("unsigned beyond 63 bits") << QVariant(std::numeric_limits<qulonglong>::max()) << "does not fit";
        QTest::newRow("nesting beyond the limit") << nested(StandardMessageCodec::maxDepth + 1) << "nesting deeper than 64";
    }

    void valuesTheFormatCannotCarryAreEncodeErrors()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, why);
        const CodecResult<QByteArray> encoded = StandardMessageCodec::encode(value);
        QVERIFY(!encoded);
        QVERIFY2(encoded.error().contains(why), qPrintable(encoded.error()));
    }

    // toText gives a readable form. Maps print as {key: value} and strings print unquoted. Null
    // prints as null, and an integral double keeps its .0. Bytes are listed as unsigned numbers,
    // so 0xff reads 255.
    void textForm_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("map") << QVariant(QVariantMap{{"microphone", true}, {"speechRaw", 0}}) << "{microphone: true, speechRaw: 0}";
        QTest::newRow("list") << QVariant(QVariantList{QVariant(), "a", 2.5, 3.0}) << "[null, a, 2.5, 3.0]";
        QTest::newRow("bytes") << QVariant(QByteArray("\x01\xff")) << "[1, 255]";
    }

    void textForm()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(StandardMessageCodec::toText(value), text);
    }

    // An empty method name and a missing argument must both survive encoding and decoding.
    void methodCallsRoundTrip_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("arguments");
        QTest::newRow("no argument") << "canUseSpeechRecognizer" << QVariant();
        QTest::newRow("text argument") << "openSettings" << QVariant(QStringLiteral("Privacy_Microphone"));
        QTest::newRow("map argument") << "x" << QVariant(QVariantMap{{"a", QVariantList{1, 2}}});
        QTest::newRow("empty name") << "" << QVariant(42);
    }

    void methodCallsRoundTrip()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, arguments);
        const CodecResult<MethodCall> call =
            StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall({method, arguments}).value());
        QVERIFY2(call, qPrintable(call.error()));
        QCOMPARE(call.value().method, method);
        QCOMPARE(call.value().arguments, arguments);
    }

    // isCall picks which decoder reads the row. A call is the method name as text followed by its
    // argument. An envelope begins with its kind; an error envelope then carries a text code and a
    // message that may be text or null. A bad argument inside a call surfaces the value decoder's
    // own error.
    void malformedCallsAndEnvelopes_data()
    {
        QTest::addColumn<bool>("isCall");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        QTest::newRow("call: empty") << true << QByteArray() << "ends inside a value";
        QTest::newRow("call: name not text") << true << hex("0300000000") << "method name is not text";
        QTest::newRow("call: bytes after the argument") << true << hex("07016100" "00") << "1 bytes left";
        QTest::newRow("call: bad argument") << true << hex("07016109") << "unknown type 9";
        QTest::newRow("envelope: unknown kind") << false << hex("0200") << "unknown envelope 2";
        QTest::newRow("envelope: success without value") << false << hex("00") << "ends inside a value";
        QTest::newRow("envelope: success and more") << false << hex("000101") << "1 bytes left";
        QTest::newRow("envelope: error code not text") << false << hex("01" "01" "00" "00") << "error code is not text";
        QTest::newRow("envelope: error message a number") << false << hex("01" "070178" "0300000000" "00") << "neither text nor null";
        QTest::newRow("envelope: error cut short") << false << hex("01" "070178") << "ends inside a value";
    }

    void malformedCallsAndEnvelopes()
    {
        QFETCH(bool, isCall);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        // Only the error text is read. Every row must fail, so its phrase must be present.
        const QString error = isCall ? StandardMethodCodec::decodeMethodCall(bytes).error() : StandardMethodCodec::decodeEnvelope(bytes).error();
        QVERIFY2(error.contains(why), qPrintable(error));
    }

    // The argument may be left off a call entirely, and it then decodes as an invalid QVariant. A
    // success envelope, by contrast, must carry its value, as the row success without value shows.
    void callWithoutArgumentDecodesAsNull()
    {
        const CodecResult<MethodCall> call = StandardMethodCodec::decodeMethodCall(hex("070161"));
        QVERIFY(call);
        QCOMPARE(call.value().method, QStringLiteral("a"));
        QVERIFY(!call.value().arguments.isValid());
    }

    // Each kind of envelope is encoded and read back. An error with details prints as
    // PlatformError(code, message, details).
    void envelopesRoundTrip()
    {
        const auto success = StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeSuccessEnvelope(QVariantMap{{"a", 1}}).value());
        QCOMPARE(success.value().kind, MethodResponse::Kind::Success);
        QCOMPARE(success.value().result, QVariant(QVariantMap{{"a", 1}}));

        const auto error = StandardMethodCodec::decodeEnvelope(
            StandardMethodCodec::encodeErrorEnvelope("denied", "No access", QVariantList{1}).value());
        QCOMPARE(error.value().kind, MethodResponse::Kind::Error);
        QCOMPARE(error.value().errorCode, QStringLiteral("denied"));
        QCOMPARE(error.value().errorMessage, QStringLiteral("No access"));
        QCOMPARE(error.value().errorDetails, QVariant(QVariantList{1}));
        QCOMPARE(error.value().toString(), QStringLiteral("PlatformError(denied, No access, [1])"));

        // With only a code given, the message decodes as a null string, and both missing parts
        // print as null.
        const auto bare = StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeErrorEnvelope("E").value());
        QVERIFY(bare.value().errorMessage.isNull());
        QCOMPARE(bare.value().toString(), QStringLiteral("PlatformError(E, null, null)"));

        // The prepared not-implemented envelope is already bytes, so it is decoded directly.
        QCOMPARE(StandardMethodCodec::decodeEnvelope(StandardMethodCodec::notImplementedEnvelope()).value().kind,
                 MethodResponse::Kind::NotImplemented);
    }

    // ---- messenger and channel ----

    void messagesAndRepliesArriveLaterAsOwnCopies()
    {
        // Nothing is shared in memory: each side reads its own copy, not the other's buffer.
        BinaryMessenger messenger;
        // The data pointers of the sent and answering buffers are compared with what each side
        // receives, to show that each side got a separate copy.
        const QByteArray message("ping");
        const QByteArray answer("pong");
        const char *received = nullptr;
        bool handlerRan = false;
        messenger.setMessageHandler("c", [&](const QByteArray &m, const BinaryReply &reply) {
            handlerRan = true;
            received = m.constData();
            QCOMPARE(m, message);
            reply(answer);
        });
        std::optional<QByteArray> reply;
        const char *replied = nullptr;
        messenger.send("c", message, [&](const QByteArray &r) {
            reply = r;
            replied = r.constData();
        });
        // send() returns before the handler has run, because delivery is queued on the event loop.
        QVERIFY(!handlerRan); // not from inside send()
        QVERIFY(QTest::qWaitFor([&] { return reply.has_value(); }, 2000));
        QCOMPARE(*reply, answer);
        // Different data pointers show that the handler and the reply callback each read their own
        // copy.
        QVERIFY(received != message.constData());
        QVERIFY(replied != answer.constData());
    }

    void replyIsNotDeliveredFromInsideTheHandler()
    {
        // Even a reply given synchronously inside the handler reaches the sender later: the flag
        // is still false right after reply() returns.
        BinaryMessenger messenger;
        bool replied = false;
        bool repliedInsideHandler = false;
        messenger.setMessageHandler("c", [&](const QByteArray &, const BinaryReply &reply) {
            reply("x");
            repliedInsideHandler = replied;
        });
        messenger.send("c", "m", [&](const QByteArray &) { replied = true; });
        QVERIFY(QTest::qWaitFor([&] { return replied; }, 2000));
        QVERIFY(!repliedInsideHandler);
    }

    void channelAnswers_data()
    {
        // behaviour selects what the host handler does; kind and text are the response the caller
        // must see. A not-implemented answer, no handler at all and a handler that never answers
        // must all look the same to the caller. A thrown exception becomes a handler-failed error
        // carrying what(). An answer the codec cannot encode becomes an encode-failed error
        // carrying the codec's message. A second answer is ignored.
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<MethodResponse::Kind>("kind");
        QTest::addColumn<QString>("text");
        // 0 success, 1 error, 2 not implemented, 3 no handler, 4 answer dropped, 5 handler throws,
        // 6 unencodable answer, 7 answered twice
        QTest::newRow("success") << 0 << MethodResponse::Kind::Success << "Success({ok: true})";
        QTest::newRow("error") << 1 << MethodResponse::Kind::Error << "PlatformError(E1, went wrong, 7)";
        QTest::newRow("not implemented") << 2 << MethodResponse::Kind::NotImplemented
                                         << "NotImplemented(No handler for method m on channel ch)";
        QTest::newRow("no handler") << 3 << MethodResponse::Kind::NotImplemented << "NotImplemented(No handler for method m on channel ch)";
        QTest::newRow("answer dropped") << 4 << MethodResponse::Kind::NotImplemented
                                        << "NotImplemented(No handler for method m on channel ch)";
        QTest::newRow("handler throws") << 5 << MethodResponse::Kind::Error << "PlatformError(handler-failed, boom, null)";
        QTest::newRow("unencodable answer") << 6 << MethodResponse::Kind::Error
                                            << "PlatformError(encode-failed, cannot encode a value of type QDate, null)";
        QTest::newRow("answered twice, first counts") << 7 << MethodResponse::Kind::Success << "Success(1)";
    }

    void channelAnswers()
    {
        QFETCH(int, behaviour);
        QFETCH(MethodResponse::Kind, kind);
        QFETCH(QString, text);
        // ignoreMessage both silences a warning and requires it: if the expected message is never
        // emitted, the test fails. These rows therefore also check that the dropped, unencodable
        // and doubled answers are logged.
        if (behaviour == 4)
            QTest::ignoreMessage(QtWarningMsg, "BinaryMessenger: the handler of ch dropped a message without answering");
        if (behaviour == 6)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be encoded"));
        if (behaviour == 7)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("answered more than once"));

        BinaryMessenger messenger;
        MethodChannel host(&messenger, "ch");
        if (behaviour != 3) {
            // Row 3 leaves the channel without a handler. behaviour is captured by value, so the
            // handler does not depend on the test's locals.
            host.setMethodCallHandler([behaviour](const MethodCall &, const MethodResult &result) {
                switch (behaviour) {
                case 0: result.success(QVariantMap{{"ok", true}}); break;
                case 1: result.error("E1", "went wrong", 7); break;
                case 2: result.notImplemented(); break;
                case 4: break;
                case 5: throw std::runtime_error("boom");
                case 6: result.success(QDate(2024, 1, 1)); break;
                case 7: result.success(1); result.success(2); break;
                }
            });
        }
        // The call goes through a second channel object with the same name on the same messenger,
        // so caller and host are separate objects.
        const MethodResponse response = callAndWait(MethodChannel(&messenger, "ch"), "m");
        QCOMPARE(response.kind, kind);
        QCOMPARE(response.toString(), text);
    }

    void eachAnswerCompletesItsOwnCall()
    {
        // Answered in the reverse order of the calls.
        BinaryMessenger messenger;
        MethodChannel host(&messenger, "ch");
        // Each MethodResult is kept after its handler returns and answered later, so a result must
        // stay usable beyond the handler call.
        QList<std::pair<QVariant, MethodResult>> held;
        host.setMethodCallHandler([&](const MethodCall &call, const MethodResult &result) { held.append({call.arguments, result}); });
        QMap<int, QVariant> answers;
        MethodChannel client(&messenger, "ch");
        // Three calls with arguments 0, 1 and 2; each callback writes its own key.
        for (int i = 0; i < 3; ++i)
            client.invokeMethod("echo", i, [&answers, i](const MethodResponse &r) { answers[i] = r.result; });
        QVERIFY(QTest::qWaitFor([&] { return held.size() == 3; }, 2000));
        // The held results are answered from last to first. Each answer must still reach the call
        // it belongs to, so argument 2 gets 20, not 0.
        for (auto it = held.crbegin(); it != held.crend(); ++it)
            it->second.success(it->first.toInt() * 10);
        QVERIFY(QTest::qWaitFor([&] { return answers.size() == 3; }, 2000));
        QCOMPARE(answers.value(0), QVariant(0));
        QCOMPARE(answers.value(1), QVariant(10));
        QCOMPARE(answers.value(2), QVariant(20));
    }

    void garbageOnAChannelIsAnErrorAnswer()
    {
        // Raw bytes that do not decode as a call must be answered with a malformed-call error
        // envelope, and the handler must not run.
        BinaryMessenger messenger;
        bool handlerRan = false;
        // The channel object is a temporary that ends with this statement. The test still expects
        // the handler it registered to remain on the messenger.
        MethodChannel(&messenger, "ch").setMethodCallHandler([&](const MethodCall &, const MethodResult &r) {
            handlerRan = true;
            r.success();
        });
        std::optional<QByteArray> reply;
        // A list claiming far more items than the message holds, as in the malformed-input rows.
        messenger.send("ch", hex("0cffffffffff"), [&](const QByteArray &r) { reply = r; });
        QVERIFY(QTest::qWaitFor([&] { return reply.has_value(); }, 2000));
        QVERIFY(!handlerRan);
        const auto response = StandardMethodCodec::decodeEnvelope(*reply);
        QCOMPARE(response.value().kind, MethodResponse::Kind::Error);
        QCOMPARE(response.value().errorCode, QStringLiteral("malformed-call"));
    }

    void garbageAsAnAnswerIsInvalid()
    {
        // The raw reply is a success kind followed by a type the codec does not know, so it cannot
        // be decoded. The caller gets an Invalid response naming the method.
        BinaryMessenger messenger;
        messenger.setMessageHandler("ch", [](const QByteArray &, const BinaryReply &reply) { reply(hex("00ff")); });
        const MethodResponse response = callAndWait(MethodChannel(&messenger, "ch"), "m");
        QCOMPARE(response.kind, MethodResponse::Kind::Invalid);
        QVERIFY2(response.errorMessage.contains("The answer to m is malformed"), qPrintable(response.errorMessage));
    }

    void unencodableArgumentsAndNoMessengerAnswerLater()
    {
        // An argument the codec cannot encode is answered Invalid without any message being sent,
        // so the handler never runs.
        BinaryMessenger messenger;
        bool handlerRan = false;
        MethodChannel(&messenger, "ch").setMethodCallHandler([&](const MethodCall &, const MethodResult &r) {
            handlerRan = true;
            r.success();
        });
        const MethodResponse bad = callAndWait(MethodChannel(&messenger, "ch"), "m", QDate(2024, 1, 1));
        QCOMPARE(bad.kind, MethodResponse::Kind::Invalid);
        QVERIFY(!handlerRan);

        bool answered = false;
        // With no messenger the call is answered NotImplemented, but not from inside invokeMethod:
        // answered is still false right after it returns.
        MethodChannel(nullptr, "ch").invokeMethod("m", QVariant(), [&](const MethodResponse &r) {
            answered = true;
            QCOMPARE(r.kind, MethodResponse::Kind::NotImplemented);
        });
        QVERIFY(!answered);
        QVERIFY(QTest::qWaitFor([&] { return answered; }, 2000));
    }

    void removingTheHandlerLeavesCallsUnhandled()
    {
        // Clearing the call handler with an empty function removes the messenger's handler for the
        // name. A call then gets NotImplemented, just as when no handler was ever set.
        BinaryMessenger messenger;
        MethodChannel host(&messenger, "ch");
        host.setMethodCallHandler([](const MethodCall &, const MethodResult &r) { r.success(true); });
        QVERIFY(messenger.hasMessageHandler("ch"));
        host.setMethodCallHandler({});
        QVERIFY(!messenger.hasMessageHandler("ch"));
        QCOMPARE(callAndWait(host, "m").kind, MethodResponse::Kind::NotImplemented);
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT test class is
// declared in this .cpp.
QTEST_MAIN(CodecTest)
#include "test_codec.moc"
