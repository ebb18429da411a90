#pragma once

#include "zebVrExport.h"

#include <QThread>
#include <QUrl>

#include <atomic>

// The thread of one recognizer's connection to its device, the base of the
// three recognizers' workers. The toolkit's own run() returns at once; a
// device client derives from a worker, overrides run() and loops while
// `running` is set. `url` is read on that thread, so it only changes while
// no connection runs.
class ZEBVR_EXPORT zebVrDeviceConnection : public QThread
{
public:
    zebVrDeviceConnection();
    // Each worker also finishes in its own destructor, before its members
    // go; the recognizer finishes before deleting it.
    ~zebVrDeviceConnection() override;

    void run() override;
    void stop();

    // Ends a former connection, then starts one to url.
    void restart(const QUrl &url);
    // Stops and waits: destroying a thread that still runs aborts the
    // process, and even the empty run() may not have returned yet.
    void finish();

    // Set while the connection is wanted; the device loop ends once it is
    // cleared.
    std::atomic<bool> running { false };
    // The device's address, as given to startConnection().
    QUrl url;
};
