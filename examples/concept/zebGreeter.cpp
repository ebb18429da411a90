/*
 * Function-local statics build the one factory and the one manager on first call; callers share
 * them and must not delete them.
 */
#include "zebGreeter.h"

zebGreeter::zebGreeter(QObject *parent)
    : QObject(parent)
{
}

zebGreeter::~zebGreeter() = default;

zebGreeterPluginFactory *zebGreeterFactory()
{
    static zebGreeterPluginFactory factory;
    return &factory;
}

zebGreeterPluginManager *zebGreeterManager()
{
    static zebGreeterPluginManager manager;
    return &manager;
}
