/*
 * Anchors the virtual destructor, so deleting through the base pointer destroys the derived
 * request.
 */
#include "zebDistributedRequest.h"

zebDistributedRequest::~zebDistributedRequest() = default;
