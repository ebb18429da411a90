// Draws the tag-cloud widgets of both generations into PNG files for a person
// to look at: a cloud, the scope with chips, the item list in every theme,
// both pages of the item view, and the switch.
//
//     zebTagCloudGallery [output folder]      (default: the current folder)
//
// The switch is a QtQuick scene and needs an OpenGL context: run under
// xvfb-run (or on a desktop) to get its picture; elsewhere it is skipped.

#include "zebExampleCommandLine.h"

#include <zebItemView.h>
#include <zebItemList.h>
#include <zebSwitch.h>
#include <zebTagCloud.h>
#include <zebTagController.h>
#include <zebTagScope.h>
#include <zebWidgetsTagCloud.h>
#include <zebWidgetsTagCloudController.h>
#include <zebWidgetsTagCloudList.h>
#include <zebWidgetsTagCloudScope.h>
#include <zebWidgetsTagCloudView.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QTextStream>
#include <QTimer>

namespace {

// The texts are plain char strings that gallery() converts with fromLatin1(), so they have to stay
// within Latin-1. A UTF-8 character would come out as several wrong ones.
struct Run
{
    const char *name;
    const char *description;
    QStringList tags;
};

// Tags repeat across the runs, so their counts differ: physics is on three runs, tracker and beam
// on two, the others on one. run-42 and plot-3 carry both physics and beam, the two filters that
// gallery() sets.
const QList<Run> runs{
    {"run-42", "<p>Beam test of the <b>tracker</b>, 4 GeV electrons.</p>", {"physics", "tracker", "beam"}},
    {"run-43", "<p>Cosmics overnight.<br>Trigger on the muon chambers.</p>", {"physics", "cosmics", "muons"}},
    {"mesh-7", "<p>Tetrahedral mesh of the &nbsp;cavity, 2.1 M cells.</p>", {"mesh", "cavity"}},
    {"plot-3", "<p>Energy resolution against beam energy.</p>", {"physics", "beam", "plot"}},
    {"calib-1", "<p>Pedestals and gains of every channel.</p>", {"tracker", "calibration"}},
};

// Set once in main() before the first save(), which resolves each file name against it.
QString folder;

// Shows the widget, lets events run for a moment, then grabs it. main() never enters app.exec(),
// so this local loop is what delivers the pending layout and paint events and lets timers fire.
void save(QWidget *widget, const QString &file)
{
    widget->show();
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    const QString path = QDir(folder).filePath(file);
    widget->grab().save(path);
    QTextStream(stdout) << path << '\n';
}

// Runs one generation of widgets through the same scenes. The two generations are tied only by
// method names: a type passed here needs the calls used below, and Cloud also needs an Alpha
// constant. themes and themeNames are matched by index and must be equally long; a null theme
// leaves the look as it is.
template <class Controller, class Cloud, class Scope, class View>
void gallery(const QString &prefix, const QList<void (*)(View *, Scope *)> &themes, const QStringList &themeNames)
{
    // Declared before the widgets attached to it, so it is destroyed after them.
    Controller controller;
    Cloud cloud;
    cloud.setFontSize(16);
    cloud.setFontRange(8);
    cloud.resize(360, 120);
    Scope scope;
    scope.resize(360, 90);
    View view;
    view.resize(360, 420);
    view.setSpeed(1);
    controller.attach(&cloud);
    controller.attach(&scope);
    controller.attach(&view);
    for (const Run &run : runs)
        controller.addItem(QString::fromLatin1(run.name), QString::fromLatin1(run.description), run.tags, "data", "run");
    // Sorting is the application's: the controller only fills the cloud.
    cloud.setSortingType(Cloud::Alpha);
    // Has to follow the addItem() loop, as there would be no tags to put in order before it, and
    // precede render().
    cloud.sort();
    cloud.render();
    save(&cloud, prefix + "-cloud.png");

    // The scope is grabbed between these filters and clear(), so the chips are there for its
    // picture, and the filters are dropped before the list pictures.
    controller.addFilter(QStringLiteral("physics"));
    controller.addFilter(QStringLiteral("beam"));
    save(&scope, prefix + "-scope.png");
    controller.clear();

    // Themes are applied one after another to the same view with no reset between them. The null
    // entry must therefore come first to show the initial look, and the last theme stays on for
    // the description picture.
    for (int i = 0; i < themes.size(); ++i) {
        if (themes.at(i))
            themes.at(i)(&view, &scope);
        // With prefix "older" and theme name "blue" this gives older-list-blue.png.
        save(&view, prefix + "-list-" + themeNames.at(i) + ".png");
    }
    // Called directly in place of a mouse click; the argument is the description of the item, not
    // its name.
    view.onItemClicked(QString::fromLatin1(runs.first().description));
    QEventLoop loop;
    // The string-based connect is resolved at run time. If the signal is absent, or was already
    // emitted inside onItemClicked(), the timer below still ends the loop after two seconds.
    QObject::connect(&view, SIGNAL(animationFinished()), &loop, SLOT(quit()));
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    save(&view, prefix + "-description.png");
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before QApplication, whose constructor ends the process when no platform plug-in can
    // start.
    zebExampleCommandLine::answerHelpWithoutDisplay(argc, argv);
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("zebTagCloudGallery"));
    folder = zebExampleCommandLine::pictureFolder(
        QStringLiteral("Draws the tag-cloud widgets of both generations into PNG files.\n"
                       "The switch needs an OpenGL context: run under xvfb-run (or on a desktop) for its picture."),
        QStringLiteral("the current folder"), QDir::currentPath());
    // Creates missing parent folders too, and succeeds if the folder already exists.
    QDir().mkpath(folder);

    gallery<zebTagController, zebTagCloud, zebTagScope, zebItemView>(
        QStringLiteral("older"),
        {nullptr, [](zebItemView *v, zebTagScope *) { v->setBlue(); }, [](zebItemView *v, zebTagScope *) { v->setDark(); }},
        {QStringLiteral("default"), QStringLiteral("blue"), QStringLiteral("dark")});
    gallery<zebWidgetsTagCloudController, zebWidgetsTagCloud, zebWidgetsTagCloudScope, zebWidgetsTagCloudView>(
        QStringLiteral("newer"),
        {nullptr, [](zebWidgetsTagCloudView *v, zebWidgetsTagCloudScope *) { v->setDark(); },
         [](zebWidgetsTagCloudView *v, zebWidgetsTagCloudScope *) { v->setDoom(); }},
        {QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("doom")});

    // Tested before the switch is constructed. The widget pictures are already written by now, so
    // skipping the switch still counts as success.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        QTextStream(stdout) << "the switch needs an OpenGL context: run under xvfb-run for its picture\n";
        return 0;
    }
    zebSwitch toggle;
    toggle.setLeftLabel(QStringLiteral("all"));
    toggle.setRightLabel(QStringLiteral("any"));
    toggle.show();
    QEventLoop loop;
    // Gives the scene time to draw its first frame before the grab.
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    toggle.grabWindow().save(QDir(folder).filePath("switch-off.png"));
    toggle.toggle();
    // A finished QEventLoop can be run again. This second wait lets the toggled state be drawn, so
    // that the two pictures differ.
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    toggle.grabWindow().save(QDir(folder).filePath("switch-on.png"));
    QTextStream(stdout) << QDir(folder).filePath("switch-off.png") << '\n' << QDir(folder).filePath("switch-on.png") << '\n';
    return 0;
}
