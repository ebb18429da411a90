#include "zebCorePluginFactoryBase.h"

#include <QVector>

#include <algorithm>
#include <mutex>

#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#endif

namespace {

// Every factory alive in the process. Never destroyed: factories are static
// objects of many libraries, and the last of them may go after this one's
// static objects.
struct factoryTable
{
    std::mutex mutex;
    QVector<zebCorePluginFactoryBase *> factories;
};

factoryTable &table()
{
    static factoryTable *const instance = new factoryTable;
    return *instance;
}

} // namespace

zebCorePluginFactoryBase::zebCorePluginFactoryBase()
{
    factoryTable &t = table();
    std::lock_guard<std::mutex> locker(t.mutex);
    t.factories.append(this);
}

zebCorePluginFactoryBase::zebCorePluginFactoryBase(const zebCorePluginFactoryBase &other)
    : zebCorePluginFactoryBase()
{
    Q_UNUSED(other)
}

zebCorePluginFactoryBase::~zebCorePluginFactoryBase()
{
    factoryTable &t = table();
    std::lock_guard<std::mutex> locker(t.mutex);
    t.factories.removeOne(this);
}

void zebCorePluginFactoryBase::forget(const void *library, const QString &plugin)
{
    Q_UNUSED(library)
    Q_UNUSED(plugin)
}

void zebCorePluginFactoryBase::forgetLibrary(const void *library, const QString &plugin)
{
    if (!library)
        return;
    factoryTable &t = table();
    QVector<zebCorePluginFactoryBase *> factories;
    {
        std::lock_guard<std::mutex> locker(t.mutex);
        factories = t.factories;
    }
    // A factory forgets without the table locked: deleting a plug-in object
    // it held may make or destroy factories. One destroyed meanwhile is skipped.
    for (zebCorePluginFactoryBase *factory : qAsConst(factories)) {
        {
            std::lock_guard<std::mutex> locker(t.mutex);
            if (!t.factories.contains(factory))
                continue;
        }
        factory->forget(library, plugin);
    }
}

const void *zebCorePluginFactoryBase::libraryOf(const void *address)
{
#if defined(Q_OS_UNIX)
    Dl_info info;
    if (address && dladdr(address, &info) != 0)
        return info.dli_fbase;
#else
    Q_UNUSED(address)
#endif
    return nullptr;
}
