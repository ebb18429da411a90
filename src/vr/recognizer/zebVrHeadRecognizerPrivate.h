#pragma once

#include "zebVrDeviceConnection.h"
#include "zebVrExport.h"

#include <zebAbstractView.h>
#include <zebDeprecatedMatrix.h>

#include <QMutex>
#include <QPointer>

class zebVrHeadRecognizer;

// The connection to the head tracker of one head recognizer, and what a
// device client derives from. The toolkit's own run() returns at once; a
// client overrides it, loops while `running` is set, writes `position` with
// `mutex` held, emits the signals from its thread and hands the worker to
// the recognizer's protected constructor.
class ZEBVR_EXPORT zebVrHeadRecognizerPrivate : public zebVrDeviceConnection
{
    Q_OBJECT

public:
    zebVrHeadRecognizerPrivate();
    ~zebVrHeadRecognizerPrivate() override;

    // The head in device axes x, y, z; guarded by mutex.
    double position[3] = { 0.0, 0.0, 0.0 };
    // The recognizer reacts only while it is set.
    bool active = true;
    // Scene position at the last update, the recognizer's own.
    zebDeprecated::zebVector3D<double> lastPosition { 0.0, 0.0, 0.0 };
    // Set by the recognizer.
    QPointer<zebAbstractView> view;
    zebVrHeadRecognizer *q = nullptr;
    QMutex mutex;

signals:
    // Emitted by the client; the recognizer's slots onMoved(),
    // onButtonPressed() and onButtonReleased() handle them on its thread.
    void moved();
    void buttonPressed(int button);
    void buttonReleased(int button);
};
