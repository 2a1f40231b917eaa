#pragma once

#include "engine/DictationEvent.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// What the permissions channel asks of the platform: the authorisation statuses of the
// microphone and of speech recognition, the microphone request, the dictation actions and
// the privacy settings.
class PermissionsBackend
{
public:
    // Raw status codes, as the channel passes them on.
    // Microphone: 0 not determined, 1 restricted, 2 denied, 3 authorised.
    // Speech recognition: 0 not determined, 1 denied, 2 restricted, 3 authorised.
    static constexpr long notDetermined = 0;
    static constexpr long microphoneRestricted = 1;
    static constexpr long microphoneDenied = 2;
    static constexpr long speechDenied = 1;
    static constexpr long speechRestricted = 2;
    static constexpr long authorised = 3;

    virtual ~PermissionsBackend() = default;

    virtual long microphoneStatus() = 0;
    virtual long speechStatus() = 0;

    // Asks for microphone access. `completion` runs with the granted flag once the user (or
    // the platform) has decided; it may run at once, later, or on another thread.
    virtual void requestMicrophoneAccess(std::function<void(bool granted)> completion) = 0;

    // Sends the dictation action to whatever has the keyboard focus, if anything.
    virtual void sendDictationAction(DictationEvent::Action action) = 0;

    // The address of the privacy settings pane, at `anchor` when one is given (the form
    // with "?" and the anchor), the bare pane otherwise. Invalid when it cannot be formed.
    virtual QUrl privacyPaneUrl(const std::optional<QString> &anchor) const = 0;
    // False when nothing could be opened.
    virtual bool openUrl(const QUrl &url) = 0;
};
