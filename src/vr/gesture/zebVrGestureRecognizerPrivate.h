#pragma once

#include "zebVrDeviceConnection.h"
#include "zebVrExport.h"

#include <zebAbstractView.h>
#include <zebDeprecatedMatrix.h>

#include <QMutex>
#include <QPointer>

class zebVrGestureRecognizer;

// The connection to the tracking device of one gesture recognizer, and what
// a tracking client derives from. The toolkit's own run() returns at once; a
// client overrides it, loops while `running` is set, writes `tracked` and
// `points` with `mutex` held, emits the signals from its thread and hands
// the worker to the recognizer's protected constructor:
//
//     class myHands : public zebVrGestureRecognizerPrivate { void run() override; };
//     class myGestures : public zebVrGestureRecognizer
//     {
//     public:
//         myGestures() : zebVrGestureRecognizer(new myHands) {}
//     };
class ZEBVR_EXPORT zebVrGestureRecognizerPrivate : public zebVrDeviceConnection
{
    Q_OBJECT

public:
    zebVrGestureRecognizerPrivate();
    ~zebVrGestureRecognizerPrivate() override;

    // Set when a gesture finishes, for the tracking client to honour (and
    // clear) before it starts the next one.
    bool reset = true;
    // Guards reset, tracked and points: each slot takes one snapshot of the
    // hands under it.
    QMutex mutex;
    // Whether hand 0 and hand 1 are tracked.
    bool tracked[2] = { false, false };
    // Two hands, six points, x, y, z in device axes. The gestures read
    // points 1 to 4 of hand 0 and points 3 and 4 of hand 1.
    float points[2][6][3] = {};
    int reserved = 3;

    // Set by the recognizer.
    QPointer<QObject> receiver;
    QPointer<zebAbstractView> view;
    zebVrGestureRecognizer *q = nullptr;

    // What the gestures of this recognizer remember between calls; read and
    // written on the recognizer's thread only, never by a client.
    zebDeprecated::zebVector3D<double> lastPosition { 0.0, 0.0, 0.0 };
    double lastScaleFactor = 0.0;
    double lastRotationAngle = 0.0;
    double lastAzAngle = 0.0;
    double lastElAngle = 0.0;
    double lastRoAngle = 0.0;

    // Change of basis from the pan basis to the standard one, row major.
    double panBasis[3][3] = {};

signals:
    // Emitted by the client with the gesture's state; the recognizer's slots
    // of the same names post the gesture events on its own thread.
    void postPanEvent(Qt::GestureState state);
    void postSwipeEvent(Qt::GestureState state);
    void postPinchEvent(Qt::GestureState state);
    void postCustomEvent(Qt::GestureState state);
    void postClearEvent(Qt::GestureState state);
};
