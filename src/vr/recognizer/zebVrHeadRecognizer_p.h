#pragma once

#include "zebVrExport.h"
#include "zebVrMutexLocker_p.h"

#include <zebAbstractView.h>
#include <zebDeprecatedMatrix.h>

#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <atomic>

class zebVrHeadRecognizer;

// The connection to the head tracker. The toolkit's own run() returns at
// once; a device client derives from it, loops while `running` is set,
// writes `position` with `mutex` held (a zebVrMutexLocker) and emits the signals from its thread.
class ZEBVR_EXPORT zebVrHeadRecognizerPrivate : public QThread
{
    Q_OBJECT

public:
    zebVrHeadRecognizerPrivate();
    ~zebVrHeadRecognizerPrivate() override;

    void run() override;
    void stop();

    // Device axes x, y, z; guarded by mutex.
    double position[3] = { 0.0, 0.0, 0.0 };
    bool active = true;
    // Scene position at the last update.
    zebDeprecated::zebVector3D<double> lastPosition { 0.0, 0.0, 0.0 };
    std::atomic<bool> running { false };
    QUrl url;
    QPointer<zebAbstractView> view;
    zebVrHeadRecognizer *q = nullptr;
    QMutex mutex;

signals:
    void moved();
    void buttonPressed(int button);
    void buttonReleased(int button);
};
