#pragma once

#include <QEvent>

// The system dictation's start and stop actions, sent to the widget with the keyboard
// focus. A text field that can take dictated text handles the event and accepts it.
class DictationEvent : public QEvent
{
public:
    enum class Action { Start, Stop };

    explicit DictationEvent(Action action) : QEvent(eventType()), dictationAction(action) { setAccepted(false); }
    Action action() const { return dictationAction; }

    // One type for the whole process, shared by the host and the app library.
    static QEvent::Type eventType();

private:
    Action dictationAction;
};
