#pragma once

#include "zebDistributedExport.h"

#include <QtGlobal>

class zebDistributedCommunicatorStatusPrivate;

// What a receive reports about the message it matched: tag, element count,
// sending rank and an error code, for communicators that fill it in.
class ZEBDISTRIBUTED_EXPORT zebDistributedCommunicatorStatus
{
public:
    zebDistributedCommunicatorStatus();
    zebDistributedCommunicatorStatus(const zebDistributedCommunicatorStatus &other);
    zebDistributedCommunicatorStatus &operator=(const zebDistributedCommunicatorStatus &other);
    virtual ~zebDistributedCommunicatorStatus();

    int tag() const;
    qlonglong count() const;
    int source() const;
    int error() const;

    void setTag(int tag);
    void setCount(qlonglong count);
    void setSource(int source);
    void setError(int error);

private:
    zebDistributedCommunicatorStatusPrivate *d;
};
