#pragma once

#include "zebDistributedExport.h"

#include <QString>

class QRunnable;
class zebDistributedApplication;
class zebDistributedCommunicator;
class zebDistributedCommunicatorPluginFactory;
class zebDistributedCommunicatorPluginManager;
class zebDistributedPolicy;

// The short way into the distributed runtime for code that does not hold the
// application object: create the distributed application once, then reach it,
// its policy and the process-wide communicator from anywhere.
namespace zebDistributed {

enum Mode : int {
    Default = 0
};

// Makes the console distributed application; the caller owns it and calls its
// initialize(). Window-less arguments switch Qt to the "minimal" platform.
ZEBDISTRIBUTED_EXPORT zebDistributedApplication *create(int &argc, char **argv);
ZEBDISTRIBUTED_EXPORT zebDistributedApplication *app();
ZEBDISTRIBUTED_EXPORT zebDistributedPolicy *policy();
ZEBDISTRIBUTED_EXPORT void spawn();
ZEBDISTRIBUTED_EXPORT void exec(QRunnable *runnable);
ZEBDISTRIBUTED_EXPORT void unspawn();
ZEBDISTRIBUTED_EXPORT void setMode(Mode mode);
ZEBDISTRIBUTED_EXPORT Mode mode();

namespace communicator {

// The communicator every rank's code uses: the application's, or with no
// distributed application at all a default "qthread" one made once.
ZEBDISTRIBUTED_EXPORT zebDistributedCommunicator *instance();
// Replaces the cached communicator without taking it; null makes the next
// instance() look again.
ZEBDISTRIBUTED_EXPORT void setInstance(zebDistributedCommunicator *communicator);

ZEBDISTRIBUTED_EXPORT zebDistributedCommunicatorPluginFactory *pluginFactory();
ZEBDISTRIBUTED_EXPORT zebDistributedCommunicatorPluginManager *pluginManager();
ZEBDISTRIBUTED_EXPORT void setVerboseLoading(bool verbose);
// Records the built-in "qthread" communicator, then loads the communicator
// plug-ins of path (directories joined by ":"), or of the configured
// directory, or of the default one below the installation prefix.
ZEBDISTRIBUTED_EXPORT void initialize(const QString &path);

} // namespace communicator
} // namespace zebDistributed
