/*
 * Registers the event type once, on first call, then returns it.
 */
#include "DictationEvent.h"

QEvent::Type DictationEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}
