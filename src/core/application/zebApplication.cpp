/*
 * Wraps QApplication around a private object that does the start-up work and holds the settings
 * and the parser. That object lives from constructor to destructor, and initialize() has to run
 * before the settings and options are of use.
 */
#include "zebApplication.h"

#include "zebApplicationPrivate.h"

#include <QGuiApplication>

zebApplication::zebApplication(int &argc, char **argv)
    : QApplication(argc, argv), d(new zebApplicationPrivate)
{
    d->setApplication(this);
}

zebApplication::~zebApplication()
{
    delete d;
    d = nullptr;
}

void zebApplication::initialize()
{
    d->initialize();
}

bool zebApplication::noGui()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return true;
    return QGuiApplication::platformName() == QLatin1String("minimal");
}

// initialize() deletes and recreates this object, so a pointer fetched before that call must not
// be kept.
QSettings *zebApplication::settings()
{
    return d->settings;
}

QCommandLineParser *zebApplication::parser()
{
    return d->parser;
}
