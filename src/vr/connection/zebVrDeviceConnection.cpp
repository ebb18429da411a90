/*
 * Starts, stops and joins a device thread, with an atomic flag as the request to end.
 */
#include "zebVrDeviceConnection.h"

zebVrDeviceConnection::zebVrDeviceConnection() = default;

zebVrDeviceConnection::~zebVrDeviceConnection()
{
    finish();
}

void zebVrDeviceConnection::run()
{
}

void zebVrDeviceConnection::stop()
{
    running = false;
}

void zebVrDeviceConnection::restart(const QUrl &address)
{
    if (isRunning())
        finish();
    // Set before start(), or the new thread's loop could see false and end at once.
    running = true;
    url = address;
    start(QThread::InheritPriority);
}

void zebVrDeviceConnection::finish()
{
    stop();
    wait();
}
