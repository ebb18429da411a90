/*
 * Forwards start-up, settings and parser access to one private object that it owns.
 */
#include "zebCoreApplication.h"

#include "zebApplicationPrivate.h"

zebCoreApplication::zebCoreApplication(int &argc, char **argv)
    : QCoreApplication(argc, argv), d(new zebApplicationPrivate)
{
    d->setApplication(this);
}

zebCoreApplication::~zebCoreApplication()
{
    // The base destructor runs afterwards, so the QCoreApplication part still exists here.
    delete d;
    d = nullptr;
}

void zebCoreApplication::initialize()
{
    d->initialize();
}

QSettings *zebCoreApplication::settings()
{
    return d->settings;
}

QCommandLineParser *zebCoreApplication::parser()
{
    return d->parser;
}
