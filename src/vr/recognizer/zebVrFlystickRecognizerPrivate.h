#pragma once

#include "zebVrDeviceConnection.h"
#include "zebVrExport.h"

#include <zebDeprecatedMatrix.h>

#include <QMutex>

class zebVrFlystickRecognizer;

// The connection to the flystick of one flystick recognizer, and what a
// device client derives from. The toolkit's own run() returns at once; a
// client overrides it, loops while `running` is set, writes `position` and
// `orientation` with `mutex` held, emits the signals from its thread and
// hands the worker to the recognizer's protected constructor.
class ZEBVR_EXPORT zebVrFlystickRecognizerPrivate : public zebVrDeviceConnection
{
    Q_OBJECT

public:
    zebVrFlystickRecognizerPrivate();
    ~zebVrFlystickRecognizerPrivate() override;

    // Device axes x, y, z, and the orientation as reported; guarded by mutex.
    double position[3] = { 0.0, 0.0, 0.0 };
    double orientation[4] = { 0.0, 0.0, 0.0, 1.0 };
    // Set by a button press, cleared by a release.
    bool active = true;
    zebDeprecated::zebVector3D<double> lastPosition { 0.0, 0.0, 0.0 };
    zebDeprecated::zebQuaternion<double> lastOrientation { 0.0, 0.0, 0.0, 1.0 };
    // Set by the recognizer.
    zebVrFlystickRecognizer *q = nullptr;
    QMutex mutex;

signals:
    // Emitted by the client; the recognizer's slots of the same names with
    // the prefix on (onMoved(), ...) handle them on its thread.
    void moved();
    void rotated();
    void buttonPressed(int button);
    void buttonReleased(int button);
};
