#include "zebDistributedCommunicatorPluginManager.h"

#include "qthDistributedCommunicator.h"
#include "zebDistributed.h"
#include "zebDistributedCommunicatorPluginFactory.h"
#include "zebDistributedSettings.h"

#include <zebLog.h>

#include <QDir>

static const QString installPrefix = QStringLiteral(ZEB_INSTALL_PREFIX);

namespace zebDistributed {
namespace communicator {
namespace _private {
// Constructed in this order when the library is loaded; the manager does not
// unload plug-ins when it is destroyed.
zebDistributedCommunicatorPluginFactory factory;
zebDistributedCommunicatorPluginManager manager;
} // namespace _private

static zebDistributedCommunicator *createQthread()
{
    return new qthDistributedCommunicator;
}

zebDistributedCommunicatorPluginFactory *pluginFactory()
{
    return &_private::factory;
}

zebDistributedCommunicatorPluginManager *pluginManager()
{
    return &_private::manager;
}

void setVerboseLoading(bool verbose)
{
    _private::manager.setVerboseLoading(verbose);
}

void initialize(const QString &path)
{
    // Recorded before any plug-in loads, so no plug-in can take the key.
    _private::factory.record(QStringLiteral("qthread"), &createQthread);
    if (!path.isEmpty()) {
        _private::manager.initialize(path);
        return;
    }
    zebDistributedSettings settings;
    settings.beginGroup(QStringLiteral("communicator"));
    QString directory = settings.value(QStringLiteral("plugins")).toString();
    settings.endGroup();
    if (directory.isEmpty()) {
        directory = QDir(installPrefix).filePath(QStringLiteral("plugins/zebDistributed"));
        zebLogDebug() << "no plugin path configured, use default:" << directory;
    }
    _private::manager.initialize(directory);
}

} // namespace communicator
} // namespace zebDistributed
