// zeb::Distributed alone: the default communicator made without an
// application, the communicator factory of zeb::Core's template, and an array.
#include "zebAllHeaders.h"

int main()
{
    zebDistributedCommunicator *communicator = zebDistributed::communicator::instance();
    const bool qthread = zebDistributed::communicator::pluginFactory()->keys().contains(QStringLiteral("qthread"));
    zebArray<qlonglong> ids;
    ids.append(communicator ? communicator->wid() : -1);
    return communicator && qthread && communicator->size() == 1 && ids.at(0) == 0 ? 0 : 1;
}
