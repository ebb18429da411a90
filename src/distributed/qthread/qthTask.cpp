/*
 * Wraps the shared runnable for one rank, with a barrier on either side.
 */
#include "qthTask.h"

#include "qthDistributedCommunicator.h"

#include <zebLog.h>

qthTask::qthTask(qthDistributedCommunicator *communicator, QRunnable *runnable, qlonglong rank)
    : m_communicator(communicator), m_runnable(runnable), m_rank(rank)
{
    // The thread pool deletes the task after run(); the runnable is not deleted here.
    setAutoDelete(true);
}

void qthTask::run()
{
    m_communicator->setWid(int(m_rank));
    zebLogTrace() << "run task wid" << m_rank;
    m_communicator->barrier();
    m_runnable->run();
    m_communicator->barrier();
}
