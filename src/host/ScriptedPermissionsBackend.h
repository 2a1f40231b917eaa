#pragma once

#include "PermissionsBackend.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <thread>
#include <vector>

// A permissions backend that plays a script, for tests: set statuses, microphone requests
// answered at once, from another thread or held until released, and a record of every
// dictation action and every address it was asked to open.
class ScriptedPermissionsBackend : public PermissionsBackend
{
public:
    enum class Answer { AtOnce, FromAnotherThread, Held };

    long micStatus = notDetermined;
    long speech = notDetermined;

    Answer answer = Answer::AtOnce;
    bool grant = false;
    // How often a request's completion is called (a misbehaving platform may call twice).
    int completionsPerRequest = 1;

    // Whether privacyPaneUrl() can form an address, and what each openUrl() reports in turn
    // (true once the list runs out).
    bool canFormUrls = true;
    QList<bool> openResults;

    // What happened, in order.
    QStringList dictationActions; // "startDictation:" / "stopDictation:"
    QList<QUrl> openedUrls;
    int requests = 0;
    // Runs inside each dictation action, to see what the app had by then.
    std::function<void(DictationEvent::Action)> onDictationAction;

    long microphoneStatus() override { return micStatus; }
    long speechStatus() override { return speech; }
    void requestMicrophoneAccess(std::function<void(bool granted)> completion) override;
    void sendDictationAction(DictationEvent::Action action) override;
    QUrl privacyPaneUrl(const std::optional<QString> &anchor) const override;
    bool openUrl(const QUrl &url) override;

    // Answers every held request with `granted`.
    void releaseHeld(bool granted);
    int heldCount() const { return int(held.size()); }
    // Waits for the threads of FromAnotherThread answers.
    void joinThreads();

    ~ScriptedPermissionsBackend() override;

private:
    std::vector<std::function<void(bool)>> held;
    std::vector<std::thread> threads;
};
