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
    // Waits for a run in progress to end; the process is left alone. Called
    // from that run (the process's update() on the worker thread), it cannot
    // wait: the thread object is then released once the run has ended,
    // through the events of the thread that made the controller.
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
    // thread is idle afterwards. Called from the run itself (the process's
    // update() on the worker thread), it only cancels and returns: the run
    // ends when update() does.
    void stop();

private:
    Q_DISABLE_COPY(zebAbstractProcessController)
    zebAbstractProcessControllerPrivate *d_thread;
};
