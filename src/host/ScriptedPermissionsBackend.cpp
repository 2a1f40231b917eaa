/*
 * Plays scripted answers to microphone requests: they complete at once, on a new std::thread, or
 * wait until releaseHeld(), each completion called completionsPerRequest times. Dictation actions
 * and opened addresses are recorded in call order.
 */
#include "ScriptedPermissionsBackend.h"

// Destroying a joinable std::thread ends the program, so the answering threads are joined first.
ScriptedPermissionsBackend::~ScriptedPermissionsBackend() { joinThreads(); }

void ScriptedPermissionsBackend::requestMicrophoneAccess(std::function<void(bool granted)> completion)
{
    ++requests;
    switch (answer) {
    case Answer::AtOnce:
        for (int i = 0; i < completionsPerRequest; ++i)
            completion(grant);
        break;
    case Answer::FromAnotherThread:
        // The grant and count are copied now, so changing grant later does not alter this answer.
        threads.emplace_back([completion = std::move(completion), granted = grant, times = completionsPerRequest] {
            for (int i = 0; i < times; ++i)
                completion(granted);
        });
        break;
    case Answer::Held:
        held.push_back(std::move(completion));
        break;
    }
}

void ScriptedPermissionsBackend::releaseHeld(bool granted)
{
    // Taking the list first leaves any request a completion makes for the next release.
    auto waiting = std::move(held);
    held.clear();
    for (auto &completion : waiting) {
        for (int i = 0; i < completionsPerRequest; ++i)
            completion(granted);
    }
}

void ScriptedPermissionsBackend::joinThreads()
{
    for (std::thread &t : threads) {
        if (t.joinable())
            t.join();
    }
    threads.clear();
}

void ScriptedPermissionsBackend::sendDictationAction(DictationEvent::Action action)
{
    dictationActions << (action == DictationEvent::Action::Start ? QStringLiteral("startDictation:") : QStringLiteral("stopDictation:"));
    if (onDictationAction)
        onDictationAction(action);
}

QUrl ScriptedPermissionsBackend::privacyPaneUrl(const std::optional<QString> &anchor) const
{
    if (!canFormUrls)
        return QUrl();
    QUrl url(QStringLiteral("x-scripted-settings:privacy"));
    if (anchor)
        url.setQuery(QString::fromLatin1(QUrl::toPercentEncoding(*anchor)), QUrl::StrictMode);
    return url;
}

bool ScriptedPermissionsBackend::openUrl(const QUrl &url)
{
    openedUrls << url;
    // Each call uses up one scripted result; e.g. {false} makes the first call false and later
    // ones true.
    return openResults.isEmpty() ? true : openResults.takeFirst();
}
