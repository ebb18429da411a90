/*
 * Wraps one gesture in an event and deletes it with the event.
 */
#include "zebVrGestureEvent.h"

#include <QGesture>

zebVrGestureEvent::zebVrGestureEvent(QGesture *gesture)
    : QGestureEvent(QList<QGesture *>() << gesture)
{
}

zebVrGestureEvent::~zebVrGestureEvent()
{
    qDeleteAll(gestures());
}
