// Builds a small file browser from the finder's widgets, wired the way an
// application wires them, over a folder of sample files, and writes what it
// shows as PNG files: both views with the side view, path bar and toolbar, a
// context menu and the recent files menu.
//
//     zebFinderDemo [output folder]      (default: finder-shots)
#include "zebExampleCommandLine.h"

#include <zebFinder.h>
#include <zebFinderListView.h>
#include <zebFinderPathBar.h>
#include <zebFinderSideView.h>
#include <zebFinderToolBar.h>
#include <zebFinderTreeView.h>
#include <zebRecentFilesMenu.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenuBar>
#include <QSet>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

static void touch(const QString &path, int size)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(size, 'x'));
}

// Lets the event loop run until the condition holds (at most ten seconds).
template <typename Condition>
static bool waitFor(Condition condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// The finder's model reads a folder on a thread of its own, sorts what it
// got from a timer once it is in, and the views lay the rows out from a
// timer after that. A picture shows the folder as a user sees it: read
// completely, sorted as the tree view's header asks and laid out.
static bool showLoaded(QFileSystemModel *model, const QSet<QString> &loaded, const QString &folder,
                       QTreeView *tree, const QList<QAbstractItemView *> &views)
{
    if (!waitFor([&] { return loaded.contains(folder); })) {
        std::fprintf(stderr, "zebFinderDemo: %s was not read\n", qPrintable(folder));
        return false;
    }
    model->sort(tree->header()->sortIndicatorSection(), tree->header()->sortIndicatorOrder());
    for (QAbstractItemView *view : views)
        view->doItemsLayout();
    return true;
}

static bool save(QWidget *widget, const QDir &out, const QString &name)
{
    const QString path = out.filePath(name);
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

// Opens a modal menu through trigger() and saves it once it shows.
static bool saveMenu(const std::function<void()> &trigger, const QDir &out, const QString &name)
{
    bool ok = false;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget *menu = QApplication::activePopupWidget()) {
            timer.stop();
            ok = save(menu, out, name);
            menu->close();
        }
    });
    timer.start();
    trigger();
    return ok;
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("zebFinderDemo"));
    QDir out(zebExampleCommandLine::pictureFolder(
        QStringLiteral("Builds a small file browser from the finder's widgets and writes what it shows as PNG files."),
        QStringLiteral("finder-shots"), QStringLiteral("finder-shots")));
    if (!out.mkpath(".")) {
        std::fprintf(stderr, "zebFinderDemo: cannot create %s\n", qPrintable(out.path()));
        return 1;
    }

    // Sample files, drives and settings of our own, so that nothing of the
    // user's is read or changed.
    QTemporaryDir scratch;
    const QString root = QFileInfo(scratch.path()).canonicalFilePath();
    QDir dir(root);
    for (const char *folder : {"projects/flow/results", "projects/mesh", "notes", "drives/USB STICK", "drives/Backup.2024"})
        dir.mkpath(folder);
    const QString projects = root + "/projects";
    for (const char *file : {"flow/run.cfg", "flow/solver.log", "mesh/wing.msh", "README.md", "R&D budget.xlsx",
                             "a rather long report title.pdf", ".cache"})
        touch(projects + '/' + file, 2048);
    qputenv("ZEB_FINDER_DRIVE_FOLDER", QFile::encodeName(root + "/drives"));
    QCoreApplication::setOrganizationName("zeb");
    QCoreApplication::setApplicationName("zebFinderDemo");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root + "/settings");

    QWidget window;
    window.setWindowTitle("zeb finder");
    auto toolBar = new zebFinderToolBar;
    auto pathBar = new zebFinderPathBar;
    auto sideView = new zebFinderSideView;
    auto finder = new zebFinder;
    // Listened to from the start: the model begins to read a folder as soon as
    // it is asked for one, and says when it has read it.
    auto model = finder->findChild<QFileSystemModel *>();
    QSet<QString> loaded;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, [&loaded](const QString &path) { loaded << path; });
    auto list = finder->findChild<zebFinderListView *>();
    auto tree = finder->findChild<zebFinderTreeView *>();
    const QList<QAbstractItemView *> views{list, tree};
    auto splitter = new QSplitter;
    splitter->addWidget(sideView);
    splitter->addWidget(finder);
    splitter->setSizes({180, 620});
    auto layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(pathBar);
    layout->addWidget(splitter);

    // The connections that fit together.
    for (QObject *receiver : {static_cast<QObject *>(toolBar), static_cast<QObject *>(pathBar),
                              static_cast<QObject *>(sideView)}) {
        QObject::connect(finder, SIGNAL(changed(const QString &)), receiver, SLOT(setPath(const QString &)));
        QObject::connect(receiver, SIGNAL(changed(const QString &)), finder, SLOT(setPath(QString)));
    }
    QObject::connect(finder, SIGNAL(listView()), toolBar, SLOT(onListView()));
    QObject::connect(finder, SIGNAL(treeView()), toolBar, SLOT(onTreeView()));
    QObject::connect(finder, SIGNAL(showHiddenFiles(bool)), toolBar, SLOT(onShowHiddenFiles(bool)));
    QObject::connect(toolBar, SIGNAL(listView()), finder, SLOT(switchToListView()));
    QObject::connect(toolBar, SIGNAL(treeView()), finder, SLOT(switchToTreeView()));
    QObject::connect(toolBar, SIGNAL(showHiddenFiles(bool)), finder, SLOT(onShowHiddenFiles(bool)));
    QObject::connect(finder, SIGNAL(bookmarked(const QString &)), sideView, SLOT(addBookmark(const QString &)));
    finder->allowFileBookmarking(false);
    QAction open("Open");
    finder->addContextMenuAction(&open);

    sideView->addBookmark(projects);
    sideView->addBookmark(root + "/notes");
    // Show the folder as a user reaching it would: every companion follows.
    finder->setPath(projects);
    toolBar->setPath(projects);
    pathBar->setPath(projects);
    sideView->setPath(projects);

    window.resize(800, 460);
    window.show();
    const QModelIndex shown = model->index(projects);
    if (model->canFetchMore(shown))
        model->fetchMore(shown);
    bool ok = showLoaded(model, loaded, projects, tree, views) && save(&window, out, "finder-icons.png");

    const QModelIndex readme = model->index(projects + "/README.md");
    // A folder selected: with file bookmarking off the menu offers "Bookmark".
    list->setCurrentIndex(model->index(projects + "/flow"));
    const QPoint pos = list->visualRect(model->index(projects + "/flow")).center();
    ok &= saveMenu([&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(list->viewport(), &event);
    }, out, "finder-context-menu.png");

    finder->switchToTreeView();
    tree->expand(model->index(projects + "/flow"));
    tree->setCurrentIndex(readme);
    ok &= showLoaded(model, loaded, projects + "/flow", tree, views) && save(&window, out, "finder-list.png");

    // A path bar too narrow for its path marks the cut with "...".
    zebFinderPathBar narrow;
    narrow.setPath(projects + "/flow/results");
    narrow.resize(260, 23);
    narrow.show();
    ok &= save(&narrow, out, "path-bar-narrow.png");

    QMainWindow main;
    auto recent = new zebRecentFilesMenu("Open Recent", &main);
    main.menuBar()->addMenu(recent);
    for (const char *file : {"mesh/wing.msh", "flow/run.cfg", "R&D budget.xlsx", "README.md"})
        recent->addRecentFile(projects + '/' + file);
    main.resize(300, 200);
    main.show();
    recent->popup(main.mapToGlobal(QPoint(0, 0)));
    waitFor([&] { return recent->isVisible(); });
    ok &= save(recent, out, "recent-files-menu.png");
    recent->close();
    return ok ? 0 : 1;
}
