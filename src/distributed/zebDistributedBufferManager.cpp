/*
 * Defines the destructor out of line; it has no work of its own.
 */
#include "zebDistributedBufferManager.h"

zebDistributedBufferManager::~zebDistributedBufferManager() = default;
