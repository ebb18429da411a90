/*
 * Supplies the default directBuffer(): null, so readers must go through get().
 */
#include "zebDistributedBufferManager.h"

zebDistributedBufferManager::~zebDistributedBufferManager() = default;

void *zebDistributedBufferManager::directBuffer(qint32)
{
    return nullptr;
}
