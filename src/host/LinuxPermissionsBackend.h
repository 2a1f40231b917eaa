#pragma once

#include "PermissionsBackend.h"

#include <QStringList>

#include <functional>

// The Linux stand-ins for the platform's permission statuses. Linux has no per-app
// microphone or speech authorisation, so the statuses say whether the thing can work:
// the microphone is authorised when an audio input device is present (restricted
// otherwise), speech recognition when the recogniser's model is installed (restricted
// otherwise), and a microphone request is granted on the same fact, without a prompt.
class LinuxPermissionsBackend : public PermissionsBackend
{
public:
    // The facts the statuses come from, and how a settings program is started.
    struct Facts
    {
        std::function<bool()> audioInputPresent;
        std::function<bool()> recognizerModelInstalled;
        // Starts `program` with `arguments` detached; false when it could not be started.
        std::function<bool(const QString &program, const QStringList &arguments)> launch;
    };
    static Facts systemFacts();

    explicit LinuxPermissionsBackend(Facts facts = systemFacts());

    long microphoneStatus() override;
    long speechStatus() override;
    void requestMicrophoneAccess(std::function<void(bool granted)> completion) override;
    void sendDictationAction(DictationEvent::Action action) override;
    QUrl privacyPaneUrl(const std::optional<QString> &anchor) const override;
    bool openUrl(const QUrl &url) override;

    // The recogniser's English model: HALVENOR_SPEECH_MODEL_DIR, else the Debian package's folder.
    static QString recognizerModelDir();
    static bool recognizerModelInstalledIn(const QString &dir);

    static inline const QString settingsScheme = QStringLiteral("x-halvenor-settings");
    static inline const QString privacyPane = QStringLiteral("privacy");

private:
    Facts facts;
};
