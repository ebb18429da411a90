#include "zebAbstractProcessController.h"

#include "zebAbstractProcess.h"

#include <QThread>

#include <atomic>
#include <mutex>

class zebAbstractProcessControllerPrivate : public QThread
{
public:
    zebAbstractProcess *process = nullptr;
    // Counts the runs that ended. QThread::wait() orders the run before the
    // waiter inside Qt; reading the count after it makes that order plain to
    // the caller's code as well (and to the thread checker).
    std::atomic<quint64> ended{0};

    // A stop that comes before the worker begins the run must not be lost: a
    // process may clear its cancel flag as its update() begins, and would
    // then never see it. The worker and stop() meet under the lock: either
    // the run has begun and stop() cancels it, or it never begins. A
    // standard mutex, whose order the thread checker sees.
    std::mutex gate;
    bool stopRequested = false;
    bool runBegun = false;

    void waitForRun()
    {
        wait();
        ended.load(std::memory_order_acquire);
    }

    // A process's own update() (or a slot it calls directly) runs here: a
    // wait from this thread could only wait on itself.
    bool isCurrent() const { return QThread::currentThread() == this; }

protected:
    void run() override
    {
        zebAbstractProcess *running = nullptr;
        {
            std::lock_guard<std::mutex> locker(gate);
            if (!stopRequested) {
                runBegun = true;
                running = process;
            }
        }
        if (running)
            running->run();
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
    if (d_thread->isCurrent()) {
        // Destroyed by its own run: the thread object must outlive the run,
        // and goes through its creator's events once the run has ended.
        QObject::connect(d_thread, &QThread::finished, d_thread, &QObject::deleteLater);
        return;
    }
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
    {
        // A thread still running ignores the start, and keeps its run's state.
        std::lock_guard<std::mutex> locker(d_thread->gate);
        if (d_thread->isRunning())
            return;
        d_thread->stopRequested = false;
        d_thread->runBegun = false;
    }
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
    bool begun;
    {
        std::lock_guard<std::mutex> locker(d_thread->gate);
        d_thread->stopRequested = true;
        begun = d_thread->runBegun;
    }
    zebAbstractProcess *process = begun ? d_thread->process : nullptr;
    if (d_thread->isCurrent()) {
        // Called by the run itself: the run ends when the caller returns,
        // so cancelling is all there is to do.
        if (process)
            process->cancel();
        return;
    }
    if (!process) {
        d_thread->waitForRun();
        return;
    }
    process->cancel();
    // The cancel may still have come before the process cleared its flag
    // (the worker passed the gate, update() had not reset its state yet):
    // tell it again now and then until the run ends. canceled() goes out
    // once; a process that ignores the cancel is waited for as before.
    unsigned long interval = 10;
    while (!d_thread->wait(interval)) {
        process->onCanceled();
        interval = qMin(interval * 2, 1000UL);
    }
    d_thread->ended.load(std::memory_order_acquire);
}
