#pragma once

#include "zebModelExport.h"

#include <zebAbstractObject.h>

class zebAbstractProcess;
class zebAbstractProcessControllerPrivate;

// Runs one process on a worker thread of its own, so that a long update()
// does not block the caller. The process is neither owned nor retained: the
// caller keeps it alive, and does not replace it, while a run is in progress.
class ZEBMODEL_EXPORT zebAbstractProcessController : public zebAbstractObject
{
    Q_OBJECT

public:
    zebAbstractProcessController();
    // Waits for a run in progress to end; the process is left alone.
    ~zebAbstractProcessController() override;

    zebAbstractProcess *process();
    void setProcess(zebAbstractProcess *process);

    // Runs the process's run() once on the worker thread; nothing when a run
    // is still in progress or no process is set.
    void start();
    // Cancels the run in progress through the process's cancel() and waits
    // until its run() has returned; a run that has not begun yet never
    // begins. While it waits it repeats the process's onCanceled() now and
    // then, for a process that cleared its flag as its run began. A process
    // whose update() ignores the cancellation finishes its run first. The
    // thread is idle afterwards.
    void stop();

private:
    Q_DISABLE_COPY(zebAbstractProcessController)
    zebAbstractProcessControllerPrivate *d_thread;
};
