#pragma once

#include "zebVrDeviceConnection_p.h"
#include "zebVrExport.h"
#include "zebVrMutexLocker_p.h"

#include <zebAbstractView.h>
#include <zebDeprecatedMatrix.h>

#include <QMutex>
#include <QPointer>


class zebVrGestureRecognizer;

// The connection to the tracking device of one gesture recognizer. The
// toolkit's own run() returns at once; a tracking client derives from it,
// loops while `running` is set, writes `tracked` and `points` under `mutex`
// (a zebVrMutexLocker) and emits the signals from its thread.
class ZEBVR_EXPORT zebVrGestureRecognizerPrivate : public zebVrDeviceConnection
{
    Q_OBJECT

public:
    zebVrGestureRecognizerPrivate();
    ~zebVrGestureRecognizerPrivate() override;


    // Set when a gesture finishes, for the tracking client to honour.
    bool reset = true;
    // Guards reset, tracked and points: each slot takes one snapshot of the
    // hands under it.
    QMutex mutex;
    bool tracked[2] = { false, false };
    // Two hands, six points, x, y, z in device axes.
    float points[2][6][3] = {};
    int reserved = 3;
    QPointer<QObject> receiver;
    QPointer<zebAbstractView> view;
    zebVrGestureRecognizer *q = nullptr;

    // What the gestures of this recognizer remember between calls; read and
    // written on the recognizer's thread only.
    zebDeprecated::zebVector3D<double> lastPosition { 0.0, 0.0, 0.0 };
    double lastScaleFactor = 0.0;
    double lastRotationAngle = 0.0;
    double lastAzAngle = 0.0;
    double lastElAngle = 0.0;
    double lastRoAngle = 0.0;

    // Change of basis from the pan basis to the standard one, row major.
    double panBasis[3][3] = {};

signals:
    void postPanEvent(Qt::GestureState state);
    void postSwipeEvent(Qt::GestureState state);
    void postPinchEvent(Qt::GestureState state);
    void postCustomEvent(Qt::GestureState state);
    void postClearEvent(Qt::GestureState state);
};
