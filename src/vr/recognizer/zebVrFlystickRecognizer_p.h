#pragma once

#include "zebVrDeviceConnection_p.h"
#include "zebVrExport.h"
#include "zebVrMutexLocker_p.h"

#include <zebDeprecatedMatrix.h>

#include <QMutex>


class zebVrFlystickRecognizer;

// The connection to the flystick. The toolkit's own run() returns at once; a
// device client derives from it, loops while `running` is set, writes
// `position` and `orientation` with `mutex` held (a zebVrMutexLocker) and emits the signals from
// its thread.
class ZEBVR_EXPORT zebVrFlystickRecognizerPrivate : public zebVrDeviceConnection
{
    Q_OBJECT

public:
    zebVrFlystickRecognizerPrivate();
    ~zebVrFlystickRecognizerPrivate() override;


    // Device axes x, y, z, and the orientation as reported; guarded by mutex.
    double position[3] = { 0.0, 0.0, 0.0 };
    double orientation[4] = { 0.0, 0.0, 0.0, 1.0 };
    bool active = true;
    zebDeprecated::zebVector3D<double> lastPosition { 0.0, 0.0, 0.0 };
    zebDeprecated::zebQuaternion<double> lastOrientation { 0.0, 0.0, 0.0, 1.0 };
    zebVrFlystickRecognizer *q = nullptr;
    QMutex mutex;

signals:
    void moved();
    void rotated();
    void buttonPressed(int button);
    void buttonReleased(int button);
};
