#pragma once

#include "zebCoreExport.h"

#include <QApplication>

class QCommandLineParser;
class QSettings;
class zebApplicationPrivate;

// The application object of GUI programs: a QApplication that runs the
// toolkit's shared start-up (options, settings, log) in initialize().
class ZEBCORE_EXPORT zebApplication : public QApplication
{
public:
    zebApplication(int &argc, char **argv);
    ~zebApplication() override;

    virtual void initialize();
    // True when the process has no usable window system: no Qt application,
    // no GUI application, or the "minimal" platform plug-in.
    virtual bool noGui();

    QSettings *settings();
    QCommandLineParser *parser();

private:
    zebApplicationPrivate *d;
};
