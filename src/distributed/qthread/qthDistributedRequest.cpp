/*
 * Destroying a request frees nothing: data remains the caller's buffer.
 */
#include "qthDistributedRequest.h"

qthDistributedRequest::~qthDistributedRequest() = default;
