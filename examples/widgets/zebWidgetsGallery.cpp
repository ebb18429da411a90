// Writes a PNG of each of the small widgets, for a person to look at:
// zebWidgetsGallery [folder] (the current folder by default).
#include "zebExampleCommandLine.h"

#include <zebAboutBox.h>
#include <zebAnchoredBar.h>
#include <zebColorButton.h>
#include <zebColorGrid.h>
#include <zebLog.h>
#include <zebNotificationDisplay.h>
#include <zebNotificationQueue.h>
#include <zebPieChart.h>
#include <zebProgressIndicator.h>
#include <zebSearchField.h>
#include <zebSplitter.h>
#include <zebWidgetsLogView.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTextStream>
#include <QThread>
#include <QVBoxLayout>

static QDir folder;
// Counted rather than fatal, so one unwritable file does not keep the other pictures from being
// made.
static int failures = 0;

// Takes the name without its extension. One pass of processEvents() delivers the events that are
// already queued, which is all the wait a widget gets before it is grabbed.
static void save(QWidget *widget, const QString &name)
{
    widget->show();
    QCoreApplication::processEvents();
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    if (widget->grab().save(path, "PNG")) {
        QTextStream(stdout) << path << "\n";
    } else {
        QTextStream(stderr) << "cannot write " << path << "\n";
        ++failures;
    }
}

// The label has no parent yet: the splitter it is added to becomes its owner.
static QLabel *pane(const QString &text, const QColor &color)
{
    QLabel *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    // A label does not paint its Window colour by itself, so without this the palette change below
    // would not show.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, color);
    label->setPalette(palette);
    return label;
}

int main(int argc, char **argv)
{
    // Applies only when the variable is unset or empty, so a platform chosen by the caller wins.
    // It must be set before QApplication is constructed, which reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("zebWidgetsGallery"));
    folder = QDir(zebExampleCommandLine::pictureFolder(
        QStringLiteral("Writes a PNG of each of the small widgets."),
        QStringLiteral("the current folder"), QDir::currentPath()));
    // Creates the chosen folder itself, with any missing parents.
    folder.mkpath(QStringLiteral("."));

    // The log view with a line of every level, one from a worker thread.
    zebLogger::instance().setLevel(zebLog::Trace);
    // Created before the lines are logged, and after the level is lowered to let trace lines
    // through.
    zebWidgetsLogView logView;
    logView.resize(760, 300);
    zebLogTrace() << "entering the main loop";
    zebLogDebug() << "settings read from" << QDir::homePath();
    zebLogInfo() << "42 plug-ins loaded";
    zebLogWarn() << "the cache is nearly full";
    zebLogError() << "cannot open the data file";
    // Passed to write() as one finished line, with level, time and text already joined.
    zebLogger::instance().write(QStringLiteral("FATAL - now - the disk is gone"));
    QThread *worker = QThread::create([] { zebLogInfo() << "a line from a worker thread"; });
    worker->start();
    // The thread must have ended before it is deleted, since destroying a running QThread aborts
    // the program. wait() does not process events, so whatever the worker queued for this thread
    // is delivered only by the processEvents() that follows.
    worker->wait();
    delete worker;
    QCoreApplication::processEvents();
    save(&logView, QStringLiteral("logview"));

    // A display with persistent notifications held and a timed one on show.
    zebNotificationDisplay display;
    display.resize(420, 46);
    // Without a second argument a notification is persistent; the later ones pass 5000 and are
    // timed.
    zebNotify(QStringLiteral("Three jobs are running"));
    zebNotify(QStringLiteral("The cluster is reachable"));
    QCoreApplication::processEvents();
    save(&display, QStringLiteral("notification-persistent"));
    // The same display is used again, so the timed notifications arrive while the two persistent
    // ones have already been issued.
    zebNotify(QStringLiteral("Saved results.h5"), 5000);
    zebNotify(QStringLiteral("Job 17 finished"), 5000);
    QCoreApplication::processEvents();
    save(&display, QStringLiteral("notification-timed"));

    zebColorGrid grid;
    save(&grid, QStringLiteral("colorgrid"));
    // A second grid, so the settings below leave the first one with its defaults.
    zebColorGrid small;
    small.setAutoSize(true);
    small.setScheme(zebColorGrid::defaultColors2());
    small.setCellSize(16);
    save(&small, QStringLiteral("colorgrid-small"));

    zebColorButton button;
    button.resize(140, 32);
    button.setColor(QColor(40, 120, 200));
    save(&button, QStringLiteral("colorbutton"));

    zebPieChart pie(nullptr, 0, 0);
    pie.resize(360, 140);
    // The values add up to 180, so the shares are a sixth, a quarter, a half and a twelfth.
    pie.addPiece(QStringLiteral("Reading"), 30, QColor(200, 60, 40));
    pie.addPiece(QStringLiteral("Assembly"), 45, QColor(60, 150, 60));
    pie.addPiece(QStringLiteral("Solve"), 90, QColor(40, 90, 200));
    pie.addPiece(QStringLiteral("Output"), 15, QColor(220, 180, 0));
    save(&pie, QStringLiteral("piechart"));

    QWidget spinners;
    QHBoxLayout *row = new QHBoxLayout(&spinners);
    for (int side : {20, 40, 64}) {
        zebProgressIndicator *indicator = new zebProgressIndicator;
        indicator->setFixedSize(side, side);
        // No indicator is started here, so each must be told to show itself while stopped.
        indicator->setDisplayedWhenStopped(true);
        // The layout makes the indicator a child of spinners, which deletes it.
        row->addWidget(indicator);
    }
    save(&spinners, QStringLiteral("progressindicator"));

    // Each pass builds the whole arrangement anew, as the mode is a constructor argument, and
    // writes to its own file name.
    for (bool slim : {true, false}) {
        zebSplitter splitter(nullptr, slim);
        splitter.setOrientation(Qt::Vertical);
        splitter.resize(300, 200);
        splitter.addWidget(pane(QStringLiteral("top"), QColor(245, 245, 245)));
        // Keeps its default orientation, unlike the outer splitter, and is owned by that one once
        // added.
        zebSplitter *inner = new zebSplitter(nullptr, slim);
        inner->addWidget(pane(QStringLiteral("left"), QColor(235, 240, 250)));
        inner->addWidget(pane(QStringLiteral("right"), QColor(250, 240, 235)));
        splitter.addWidget(inner);
        save(&splitter, slim ? QStringLiteral("splitter-slim") : QStringLiteral("splitter"));
    }

    QWidget panel;
    panel.resize(260, 120);
    QVBoxLayout *column = new QVBoxLayout(&panel);
    // Zero margins let the search field and the bar reach the panel's edges.
    column->setContentsMargins(0, 0, 0, 0);
    zebSearchField *search = new zebSearchField;
    search->setPlaceholderText(QStringLiteral("Search"));
    column->addWidget(search);
    // The stretch takes up the spare height, which keeps the field at the top and the bar at the
    // bottom.
    column->addStretch();
    zebAnchoredBar *bar = new zebAnchoredBar;
    bar->addAction(QStringLiteral("+"));
    bar->addAction(QStringLiteral("-"));
    column->addWidget(bar);
    save(&panel, QStringLiteral("anchoredbar"));

    zebAboutBox about;
    about.setText(QStringLiteral("zeb widgets gallery"));
    about.setInformativeText(QStringLiteral("A toolkit for modular scientific applications."));
    save(&about, QStringLiteral("aboutbox"));

    // The count itself is not returned: exit statuses are commonly cut to eight bits, where 256
    // failures would read as success.
    return failures ? 1 : 0;
}
