#pragma once

#include "zebDistributedRequest.h"

#include <QtGlobal>

// A receive of the thread-based communicator that ireceive() has recorded
// and wait() performs.
class ZEBDISTRIBUTED_EXPORT qthDistributedRequest : public zebDistributedRequest
{
public:
    qthDistributedRequest(void *data, qlonglong count, int type, int source, int tag)
        : count(count), source(source), tag(tag), data(data), type(type)
    {
    }
    ~qthDistributedRequest() override;

    qlonglong count;
    int source;
    int tag;
    void *data;
    int type;
};
