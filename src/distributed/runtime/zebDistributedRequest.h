#pragma once

#include "zebDistributedExport.h"

// Handle of a non-blocking receive. Each communicator derives the request
// type that holds what it needs to complete the receive in wait(); the
// caller of ireceive() owns the request and deletes it after wait().
class ZEBDISTRIBUTED_EXPORT zebDistributedRequest
{
public:
    zebDistributedRequest() = default;
    virtual ~zebDistributedRequest();

private:
    zebDistributedRequest(const zebDistributedRequest &) = delete;
    zebDistributedRequest &operator=(const zebDistributedRequest &) = delete;
};
