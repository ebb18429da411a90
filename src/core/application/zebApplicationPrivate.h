#pragma once

#include "zebCoreExport.h"

class QCommandLineParser;
class QCoreApplication;
class QSettings;

// State and shared start-up of every application object: console, GUI and
// distributed applications keep their parser and settings here, and derived
// privates declare their own options before calling the base initialize().
class ZEBCORE_EXPORT zebApplicationPrivate
{
public:
    zebApplicationPrivate();
    virtual ~zebApplicationPrivate();

    void setApplication(QCoreApplication *application);

    // Prepares the environment, parses the standard options, opens the
    // settings store, sets the log level and attaches one log destination.
    virtual void initialize();

    QSettings *settings = nullptr;
    QCommandLineParser *parser = nullptr;
    QCoreApplication *app = nullptr;

private:
    zebApplicationPrivate(const zebApplicationPrivate &) = delete;
    zebApplicationPrivate &operator=(const zebApplicationPrivate &) = delete;
};
