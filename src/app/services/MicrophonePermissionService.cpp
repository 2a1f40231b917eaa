/*
 * Talks to the host's permissions channel through one awaitable, ChannelCall, which sends a method
 * with no argument and resumes the coroutine with the answer. askDetails, askBool and askDictation
 * each await one call and turn its answer into a plain result: an error, a null or a wrong type
 * becomes defaultDetails or false, mostly with a debug log line. The public methods only choose
 * the method name and log prefix and pass a copy of the channel into the coroutine.
 */
#include "MicrophonePermissionService.h"

#include "LogCategory.h"

#include <coroutine>
#include <optional>

HALVENOR_LOG_CATEGORY(lcMicrophonePermission, "halvenor.services.microphone")

namespace {

// defaultDetails and askDetails both build their maps from these four keys, so a parsed answer and
// the default have one shape.
const QString keyMicrophone = QStringLiteral("microphone");
const QString keySpeech = QStringLiteral("speech");
const QString keyMicrophoneRaw = QStringLiteral("microphoneRaw");
const QString keySpeechRaw = QStringLiteral("speechRaw");

void logPermission(const QString &line)
{
    // Written at debug level, so these lines show only when the category's debug output is on.
    qCDebug(lcMicrophonePermission).noquote() << QStringLiteral("[MicrophonePermissionService] ") + line;
}

// One call on the channel, awaited. The calls take no argument.
class ChannelCall
{
public:
    ChannelCall(MethodChannel channel, QString method) : channel(std::move(channel)), method(std::move(method)) {}

    bool await_ready() const noexcept { return false; }
    // The answer is stored in the awaitable and the coroutine resumed from the callback; this
    // relies on the awaitable living in the suspended coroutine's frame until await_resume moves
    // the response out.
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // The channel answers from the event loop, never from inside invokeMethod().
        channel.invokeMethod(method, QVariant(), [this, waiting](const MethodResponse &answer) {
            response = answer;
            waiting.resume();
        });
    }
    MethodResponse await_resume() { return std::move(response); }

private:
    MethodChannel channel;
    QString method;
    MethodResponse response;
};

QString kindOf(const QVariant &value)
{
    // Names the value's type for error text; any type not listed, such as an unsigned integer or
    // an invalid QVariant, reads as null.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QStringLiteral("a bool");
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QStringLiteral("an integer");
    case QMetaType::Double:
        return QStringLiteral("a real number");
    case QMetaType::QString:
        return QStringLiteral("text");
    case QMetaType::QByteArray:
        return QStringLiteral("bytes");
    case QMetaType::QVariantList:
        return QStringLiteral("a list");
    case QMetaType::QVariantMap:
        return QStringLiteral("a map");
    default:
        return QStringLiteral("null");
    }
}

QString typeError(const QString &what, const QVariant &value, const char *expected)
{
    // For example, what "\"speech\"", value 1 and "a bool" give TypeError("speech" is an integer,
    // expected a bool).
    return QStringLiteral("TypeError(%1 is %2, expected %3)").arg(what, kindOf(value), QLatin1String(expected));
}

// Absent and null read as the default; another type is an error.
std::optional<QVariant> readBool(const QVariantMap &answer, const QString &key, QString *error)
{
    const QVariant value = answer.value(key);
    if (!value.isValid())
        return QVariant(false);
    if (value.typeId() == QMetaType::Bool)
        return value;
    *error = typeError(QLatin1Char('"') + key + QLatin1Char('"'), value, "a bool");
    return std::nullopt;
}

std::optional<QVariant> readInteger(const QVariantMap &answer, const QString &key, QString *error)
{
    const QVariant value = answer.value(key);
    if (!value.isValid())
        return QVariant(0);
    // Only Int and LongLong pass; a Double such as 3.0 is an error, not converted.
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
        return value;
    *error = typeError(QLatin1Char('"') + key + QLatin1Char('"'), value, "an integer");
    return std::nullopt;
}

QCoro::Task<QVariantMap> askDetails(MethodChannel channel)
{
    const MethodResponse response = co_await ChannelCall(std::move(channel), QStringLiteral("checkDetailedPermissions"));
    // Three ways out without parsing: a failed call logs its response; a null result returns the
    // default silently; a result that is not a map logs a type error.
    if (!response.isSuccess()) {
        logPermission(QStringLiteral("Error: ") + response.toString());
        co_return MicrophonePermissionService::defaultDetails();
    }
    if (!response.result.isValid())
        co_return MicrophonePermissionService::defaultDetails();
    if (response.result.typeId() != QMetaType::QVariantMap) {
        logPermission(QStringLiteral("Error: ") + typeError(QStringLiteral("the answer"), response.result, "a map"));
        co_return MicrophonePermissionService::defaultDetails();
    }
    const QVariantMap answer = response.result.toMap();
    logPermission(QStringLiteral("Raw permission response: ") + StandardMessageCodec::toText(answer));

    QString error;
    const auto microphone = readBool(answer, keyMicrophone, &error);
    // Each key is read only if the one before it succeeded, so error holds the first failure and
    // only it is logged. With microphone true and speech "yes", reading stops at speech with
    // "TypeError("speech" is text, expected a bool)", and the default map is returned.
    const auto speech = microphone ? readBool(answer, keySpeech, &error) : std::nullopt;
    const auto microphoneRaw = speech ? readInteger(answer, keyMicrophoneRaw, &error) : std::nullopt;
    const auto speechRaw = microphoneRaw ? readInteger(answer, keySpeechRaw, &error) : std::nullopt;
    if (!speechRaw) {
        logPermission(QStringLiteral("Error: ") + error);
        co_return MicrophonePermissionService::defaultDetails();
    }
    // Only the four keys; anything else the host sent is dropped.
    co_return QVariantMap{{keyMicrophone, *microphone}, {keySpeech, *speech}, {keyMicrophoneRaw, *microphoneRaw}, {keySpeechRaw, *speechRaw}};
}

// A platform error is logged; a missing handler, a null or a wrong-typed answer is false, silently.
QCoro::Task<bool> askBool(MethodChannel channel, QString method, QString errorPrefix)
{
    const MethodResponse response = co_await ChannelCall(std::move(channel), std::move(method));
    if (response.kind == MethodResponse::Kind::Error) {
        logPermission(errorPrefix + response.toString());
        co_return false;
    }
    // True only for a successful bool true; an integer 1, for instance, gives false.
    co_return response.isSuccess() && response.result.typeId() == QMetaType::Bool && response.result.toBool();
}

// The answer is not used; every failure is logged.
QCoro::Task<> askDictation(MethodChannel channel, QString method, QString errorPrefix)
{
    const MethodResponse response = co_await ChannelCall(std::move(channel), std::move(method));
    // Unlike askBool, every unsuccessful kind of response is logged here, not only an error.
    if (!response.isSuccess())
        logPermission(errorPrefix + response.toString());
}

} // namespace

// The channel is built from the messenger and channelName; the service keeps no other state.
MicrophonePermissionService::MicrophonePermissionService(BinaryMessenger *messenger) : channel(messenger, channelName) {}

QVariantMap MicrophonePermissionService::defaultDetails()
{
    return QVariantMap{{keyMicrophone, false}, {keySpeech, false}, {keyMicrophoneRaw, 0}, {keySpeechRaw, 0}};
}

// Each operation hands a copy of the channel to its coroutine, so a call in flight does
// not depend on this object.
QCoro::Task<QVariantMap> MicrophonePermissionService::checkDetailedPermissions() const { return askDetails(channel); }

QCoro::Task<bool> MicrophonePermissionService::requestMicrophoneAccess() const
{
    return askBool(channel, QStringLiteral("requestMicrophoneAccess"), QStringLiteral("Error requesting mic: "));
}

QCoro::Task<bool> MicrophonePermissionService::canUseSpeechRecognizer() const
{
    return askBool(channel, QStringLiteral("canUseSpeechRecognizer"), QStringLiteral("Error checking canUse: "));
}

QCoro::Task<> MicrophonePermissionService::startDictation() const
{
    return askDictation(channel, QStringLiteral("startDictation"), QStringLiteral("Error starting dictation: "));
}

QCoro::Task<> MicrophonePermissionService::stopDictation() const
{
    return askDictation(channel, QStringLiteral("stopDictation"), QStringLiteral("Error stopping dictation: "));
}
