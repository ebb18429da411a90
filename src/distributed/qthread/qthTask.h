#pragma once

#include "zebDistributedExport.h"

#include <QRunnable>

class qthDistributedCommunicator;

// One rank's share of an exec(): records the thread's rank, meets the other
// ranks, runs the user's runnable and meets them again, so that no rank asks
// for its rank before all are registered and none leaves while others work.
class ZEBDISTRIBUTED_EXPORT qthTask : public QRunnable
{
public:
    qthTask(qthDistributedCommunicator *communicator, QRunnable *runnable, qlonglong rank);
    void run() override;

private:
    qthDistributedCommunicator *m_communicator;
    QRunnable *m_runnable;
    qlonglong m_rank;
};
