/*
 * Defines the virtual destructor that lets managers delete typed arithmetic through the base.
 */
#include "zebDistributedBufferOperationManager.h"

zebDistributedBufferOperationManager::~zebDistributedBufferOperationManager() = default;
