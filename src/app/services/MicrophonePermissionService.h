#pragma once

#include "engine/MethodChannel.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

class BinaryMessenger;

// The app's client of the host's permissions channel: whether the microphone and speech
// recognition may be used, the host's microphone request, and the system dictation.
// Every operation sends one call and reads its answer; none keeps state and none fails
// towards its caller: whatever goes wrong becomes the default answer and, mostly, a log line.
class MicrophonePermissionService
{
public:
    static inline const QString channelName = QStringLiteral("com.halvenor.halvenorApp/permissions");

    // Without a messenger every call answers its default, as on a host with no handler.
    explicit MicrophonePermissionService(BinaryMessenger *messenger);

    // "microphone" and "speech" false, "microphoneRaw" and "speechRaw" 0.
    static QVariantMap defaultDetails();

    // "microphone" (bool), "speech" (bool), "microphoneRaw" (integer), "speechRaw" (integer).
    QCoro::Task<QVariantMap> checkDetailedPermissions() const;
    // Completes once the user has answered the system's prompt, or at once when settled.
    QCoro::Task<bool> requestMicrophoneAccess() const;
    // True only when the microphone and speech recognition are both authorised.
    QCoro::Task<bool> canUseSpeechRecognizer() const;
    // The system dictation into the field that has the keyboard focus.
    QCoro::Task<> startDictation() const;
    // May be called when no dictation runs; each call is sent.
    QCoro::Task<> stopDictation() const;

private:
    MethodChannel channel;
};
