#pragma once

#include <zebDistributedBatchCommand.h>

#include <QtGlobal>

// Another limit on the batch commands run while it lives. Cases whose
// command has to be seen not to finish (or a job not to answer) in time take
// a short one: they fail whatever the load. A command that does much before
// it answers, such as an MPI launcher starting its ranks, takes a patient
// one. Every other case keeps the managers' own limit, which no busy machine
// comes near, so a slow start never turns a good submission into "ERROR".
class CommandTimeLimit
{
public:
    enum Limit { Short = 3000, Patient = 120000 };

    explicit CommandTimeLimit(Limit limit)
        : m_before(zebDistributedBatchCommand::timeout())
    {
        zebDistributedBatchCommand::setTimeout(limit);
    }
    ~CommandTimeLimit() { zebDistributedBatchCommand::setTimeout(m_before); }

private:
    Q_DISABLE_COPY(CommandTimeLimit)
    int m_before;
};
