#pragma once

class zebDistributedApplication;
class zebDistributedCommunicator;

// Hooks by which the objects behind the process-wide caches keep them from
// pointing at something already destroyed or replaced.
namespace zebDistributed {
namespace _private {
void forgetApplication(zebDistributedApplication *application);
} // namespace _private
namespace communicator {
namespace _private {
// Clears the cached communicator when it is communicator.
void forget(zebDistributedCommunicator *communicator);
// Makes the cache replacement when it is previous.
void replace(zebDistributedCommunicator *previous, zebDistributedCommunicator *replacement);
} // namespace _private
} // namespace communicator
} // namespace zebDistributed
