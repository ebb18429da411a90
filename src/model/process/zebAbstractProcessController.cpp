#include "zebAbstractProcessController.h"

#include "zebAbstractProcess.h"

#include <QThread>

#include <atomic>

class zebAbstractProcessControllerPrivate : public QThread
{
public:
    zebAbstractProcess *process = nullptr;
    // Counts the runs that ended. QThread::wait() orders the run before the
    // waiter inside Qt; reading the count after it makes that order plain to
    // the caller's code as well (and to the thread checker).
    std::atomic<quint64> ended{0};

    void waitForRun()
    {
        wait();
        ended.load(std::memory_order_acquire);
    }

protected:
    void run() override
    {
        if (process)
            process->run();
        ended.fetch_add(1, std::memory_order_release);
    }
};

zebAbstractProcessController::zebAbstractProcessController()
    : zebAbstractObject(nullptr), d_thread(new zebAbstractProcessControllerPrivate)
{
}

zebAbstractProcessController::~zebAbstractProcessController()
{
    d_thread->quit();
    d_thread->waitForRun();
    delete d_thread;
}

zebAbstractProcess *zebAbstractProcessController::process()
{
    return d_thread->process;
}

void zebAbstractProcessController::setProcess(zebAbstractProcess *process)
{
    d_thread->process = process;
}

void zebAbstractProcessController::start()
{
    d_thread->start(QThread::InheritPriority);
}

void zebAbstractProcessController::stop()
{
    // Terminating the thread could kill it inside malloc or while it holds
    // the logger's mutex, and would leave the process's data half-written:
    // ask the process to stop and wait for it instead.
    if (!d_thread->isRunning()) {
        // A run that already ended is ordered before the caller all the same.
        d_thread->ended.load(std::memory_order_acquire);
        return;
    }
    if (d_thread->process)
        d_thread->process->cancel();
    d_thread->waitForRun();
}
