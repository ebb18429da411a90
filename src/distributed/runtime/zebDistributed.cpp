#include "zebDistributed.h"

#include "zebDistributedApplication.h"
#include "zebDistributedCommunicator.h"
#include "zebDistributedCommunicatorPluginFactory.h"
#include "zebDistributedSettings.h"
#include "zebDistributed_p.h"

#include <zebLog.h>

#include <QCoreApplication>
#include <QRunnable>
#include <QtGlobal>

#include <atomic>
#include <cstring>
#include <mutex>

namespace zebDistributed {
namespace _private {
std::atomic<int> mode{0};
// Rank threads look both caches up at once, so they are atomic; the slow
// path that fills them runs under one lock.
std::atomic<zebDistributedApplication *> app{nullptr};
} // namespace _private

namespace communicator {
namespace _private {
std::atomic<zebDistributedCommunicator *> communicator{nullptr};
std::recursive_mutex mutex;

void forget(zebDistributedCommunicator *communicator)
{
    zebDistributedCommunicator *expected = communicator;
    _private::communicator.compare_exchange_strong(expected, nullptr);
}

// A cached communicator that is deleted, by whoever owns it, leaves the cache
// instead of being handed out afterwards.
static void watch(zebDistributedCommunicator *communicator)
{
    if (communicator)
        QObject::connect(communicator, &QObject::destroyed, [communicator] { forget(communicator); });
}

void replace(zebDistributedCommunicator *previous, zebDistributedCommunicator *replacement)
{
    zebDistributedCommunicator *expected = previous;
    if (_private::communicator.compare_exchange_strong(expected, replacement))
        watch(replacement);
}
} // namespace _private
} // namespace communicator

namespace _private {
void forgetApplication(zebDistributedApplication *application)
{
    zebDistributedApplication *expected = application;
    app.compare_exchange_strong(expected, nullptr);
}

static zebDistributedApplication *lookup()
{
    zebDistributedApplication *found = app.load(std::memory_order_acquire);
    if (found)
        return found;
    // Only the console flavour is found here; a GUI distributed application
    // or a plain one is not a zebDistributedApplication.
    found = dynamic_cast<zebDistributedApplication *>(QCoreApplication::instance());
    app.store(found, std::memory_order_release);
    return found;
}
} // namespace _private

zebDistributedApplication *create(int &argc, char **argv)
{
    static const char *const windowless[] = {"-nw", "--nw", "-no-window", "--no-window", "-h", "--help", "--version"};
    for (int i = 0; i < argc; ++i) {
        if (!argv[i])
            continue;
        for (const char *option : windowless) {
            if (std::strcmp(argv[i], option) == 0) {
                qputenv("QT_QPA_PLATFORM", "minimal");
                break;
            }
        }
    }
    auto *application = new zebDistributedApplication(argc, argv);
    _private::app.store(application, std::memory_order_release);
    return application;
}

zebDistributedApplication *app()
{
    return _private::lookup();
}

zebDistributedPolicy *policy()
{
    zebDistributedApplication *application = _private::lookup();
    return application ? application->policy() : nullptr;
}

void spawn()
{
    if (zebDistributedApplication *application = _private::lookup())
        application->spawn(QMap<QString, QString>());
}

void exec(QRunnable *runnable)
{
    if (zebDistributedApplication *application = _private::lookup())
        application->exec(runnable);
}

void unspawn()
{
    if (zebDistributedApplication *application = _private::lookup())
        application->unspawn();
}

void setMode(Mode mode)
{
    _private::mode.store(int(mode));
}

Mode mode()
{
    return Mode(_private::mode.load());
}

namespace communicator {

zebDistributedCommunicator *instance()
{
    // Every container asks on construction, on every rank: a filled cache
    // answers without the application lookup.
    zebDistributedCommunicator *cached = _private::communicator.load(std::memory_order_acquire);
    if (cached)
        return cached;
    zebDistributedApplication *application = zebDistributed::_private::lookup();

    // The first calls may come from every rank thread at once: one of them
    // fills the cache, the others find it filled.
    std::lock_guard<std::recursive_mutex> lock(_private::mutex);
    cached = _private::communicator.load(std::memory_order_acquire);
    if (cached)
        return cached;
    if (application) {
        cached = application->communicator();
        _private::watch(cached);
        _private::communicator.store(cached, std::memory_order_release);
        return cached;
    }

    zebLogInfo() << "no communicator, no application: create a default qthread communicator";
    {
        zebDistributedSettings settings;
        settings.beginGroup(QStringLiteral("communicator"));
        const QString path = settings.value(QStringLiteral("plugins")).toString();
        settings.endGroup();
        initialize(path);
    }
    cached = pluginFactory()->create(QStringLiteral("qthread"));
    _private::watch(cached);
    _private::communicator.store(cached, std::memory_order_release);
    return cached;
}

void setInstance(zebDistributedCommunicator *communicator)
{
    std::lock_guard<std::recursive_mutex> lock(_private::mutex);
    _private::watch(communicator);
    _private::communicator.store(communicator, std::memory_order_release);
}

} // namespace communicator
} // namespace zebDistributed
