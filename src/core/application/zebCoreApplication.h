#pragma once

#include "zebCoreExport.h"

#include <QCoreApplication>

class QCommandLineParser;
class QSettings;
class zebApplicationPrivate;

// The application object of console programs: a QCoreApplication that runs
// the toolkit's shared start-up (options, settings, log) in initialize().
class ZEBCORE_EXPORT zebCoreApplication : public QCoreApplication
{
public:
    zebCoreApplication(int &argc, char **argv);
    ~zebCoreApplication() override;

    virtual void initialize();

    QSettings *settings();
    QCommandLineParser *parser();

private:
    zebApplicationPrivate *d;
};
