#pragma once

#include "zebVrDeviceConnection_p.h"
#include "zebVrExport.h"
#include "zebVrMutexLocker_p.h"

#include <zebAbstractView.h>
#include <zebDeprecatedMatrix.h>

#include <QMutex>
#include <QPointer>


class zebVrHeadRecognizer;

// The connection to the head tracker. The toolkit's own run() returns at
// once; a device client derives from it, loops while `running` is set,
// writes `position` with `mutex` held (a zebVrMutexLocker) and emits the signals from its thread.
class ZEBVR_EXPORT zebVrHeadRecognizerPrivate : public zebVrDeviceConnection
{
    Q_OBJECT

public:
    zebVrHeadRecognizerPrivate();
    ~zebVrHeadRecognizerPrivate() override;


    // Device axes x, y, z; guarded by mutex.
    double position[3] = { 0.0, 0.0, 0.0 };
    bool active = true;
    // Scene position at the last update.
    zebDeprecated::zebVector3D<double> lastPosition { 0.0, 0.0, 0.0 };
    QPointer<zebAbstractView> view;
    zebVrHeadRecognizer *q = nullptr;
    QMutex mutex;

signals:
    void moved();
    void buttonPressed(int button);
    void buttonReleased(int button);
};
