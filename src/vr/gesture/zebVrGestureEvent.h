#pragma once

#include "zebVrExport.h"

#include <QGestureEvent>

// A gesture event that owns its gestures: they go with the event, whether it
// is delivered or dropped because its receiver died first.
class ZEBVR_EXPORT zebVrGestureEvent : public QGestureEvent
{
public:
    explicit zebVrGestureEvent(QGesture *gesture);
    ~zebVrGestureEvent() override;

private:
    Q_DISABLE_COPY(zebVrGestureEvent)
};
