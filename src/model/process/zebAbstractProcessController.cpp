#include "zebAbstractProcessController.h"

#include "zebAbstractProcess.h"

#include <QThread>

class zebAbstractProcessControllerPrivate : public QThread
{
public:
    zebAbstractProcess *process = nullptr;

protected:
    void run() override
    {
        if (process)
            process->run();
    }
};

zebAbstractProcessController::zebAbstractProcessController()
    : zebAbstractObject(nullptr), d_thread(new zebAbstractProcessControllerPrivate)
{
}

zebAbstractProcessController::~zebAbstractProcessController()
{
    d_thread->quit();
    d_thread->wait();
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
    if (!d_thread->isRunning())
        return;
    if (d_thread->process)
        d_thread->process->cancel();
    d_thread->wait();
}
