/*
 * Lists drives, standard places and stored bookmarks in a tree, and announces the path of a
 * clicked entry. QSettings holds the bookmarks and is read afresh for each operation; a change is
 * written there first, and populate() then rebuilds the whole tree from it. Every entry carries
 * its path in Qt::UserRole, which setPath(), clicks and the context menu rely on. Drops of folders
 * end in addBookmark().
 */
#include "zebFinderSideView.h"

#include <QBrush>
#include <QColor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <pwd.h>
#include <unistd.h>

namespace {
const char bookmarksKey[] = "zebFinderBookmarks";

QString userName()
{
    // The environment comes first, then the password database; the result is empty if neither
    // gives a name.
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty()) {
        if (const passwd *entry = getpwuid(getuid()))
            name = QString::fromLocal8Bit(entry->pw_name);
    }
    return name;
}

// macOS mounts every volume under /Volumes. Elsewhere the desktop mounts
// removable drives in a folder per user; ZEB_FINDER_DRIVE_FOLDER replaces the
// folder (tests and demonstrations point it at a folder of their own).
QString driveFolder()
{
    const QString forced = qEnvironmentVariable("ZEB_FINDER_DRIVE_FOLDER");
    if (!forced.isEmpty())
        return forced;
#ifdef Q_OS_MACOS
    return QStringLiteral("/Volumes");
#else
    const QString user = userName();
    const QString run = QStringLiteral("/run/media/") + user;
    // Without a user name the path would be /run/media/ itself, which may well exist but is not
    // the user's folder.
    if (!user.isEmpty() && QFileInfo(run).isDir())
        return run;
    return QStringLiteral("/media/") + user;
#endif
}

// The first local file of a drag's URLs, or an empty string without URLs.
QString firstLocalFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    // toLocalFile() gives an empty string for a URL that is not a local file, and isDirectory()
    // then turns it down.
    return urls.isEmpty() ? QString() : urls.first().toLocalFile();
}

bool isDirectory(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// A bookmark only records the folder's path: the drop is taken as a link, or
// as a copy where the source offers no link, never as a move that would let
// the source delete what was dropped.
Qt::DropAction harmlessAction(Qt::DropActions possible)
{
    if (possible & Qt::LinkAction)
        return Qt::LinkAction;
    if (possible & Qt::CopyAction)
        return Qt::CopyAction;
    return Qt::IgnoreAction;
}
}

class zebFinderSideViewPrivate
{
public:
    // Borrowed pointers: the tree owns the items. The section headings are not in this list.
    QList<QTreeWidgetItem *> entries;
    int headerFontSize = 12;
};

zebFinderSideView::zebFinderSideView(QWidget *parent) : QTreeWidget(parent), d(new zebFinderSideViewPrivate)
{
    header()->hide();
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setIndentation(10);
    setFrameStyle(0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFocusPolicy(Qt::NoFocus);
    populate();
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, SIGNAL(customContextMenuRequested(const QPoint &)), this, SLOT(onContextMenu(const QPoint &)));
    connect(this, SIGNAL(itemClicked(QTreeWidgetItem *, int)), this, SLOT(onItemCicked(QTreeWidgetItem *, int)));
}

zebFinderSideView::~zebFinderSideView()
{
    delete d;
}

void zebFinderSideView::populate()
{
    clear();
    // clear() has just deleted the items, so the pointers to them must go too before anything
    // walks the list.
    d->entries.clear();

    QFont font;
    font.setPointSize(d->headerFontSize);
    font.setWeight(75);
    font.setCapitalization(QFont::AllUppercase);
    const QBrush brush(QColor(QStringLiteral("#758192")));
    QFileIconProvider provider;

    auto section = [&](const QString &title) {
        QTreeWidgetItem *item = new QTreeWidgetItem(this, QStringList(title));
        // Without the selectable flag a heading cannot be selected. It also has no path in
        // Qt::UserRole.
        item->setFlags(Qt::ItemIsEnabled);
        item->setFont(0, font);
        item->setForeground(0, brush);
        return item;
    };
    auto entry = [&](QTreeWidgetItem *parent, const QString &text, const QString &path, const QIcon &icon) {
        QTreeWidgetItem *item = new QTreeWidgetItem(parent, QStringList(text));
        item->setData(0, Qt::UserRole, path);
        item->setIcon(0, icon);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        d->entries << item;
    };

    QTreeWidgetItem *drives = section(QStringLiteral("Drives"));
    const QFileInfoList volumes = QDir(driveFolder()).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDot | QDir::NoDotDot, QDir::NoSort);
    for (const QFileInfo &volume : volumes) {
        QString label = driveLabel(volume.absoluteFilePath());
        if (label.isEmpty())
            label = QStringLiteral("HD");
        entry(drives, label, volume.absoluteFilePath(), provider.icon(QFileIconProvider::Drive));
    }

    QTreeWidgetItem *places = section(QStringLiteral("Places"));
    const struct {
        const char *text;
        QStandardPaths::StandardLocation location;
    } standard[] = {{"Desktop", QStandardPaths::DesktopLocation},
                    {"Home", QStandardPaths::HomeLocation},
                    {"Documents", QStandardPaths::DocumentsLocation}};
    for (const auto &place : standard) {
        const QString path = QStandardPaths::writableLocation(place.location);
        entry(places, QString::fromLatin1(place.text), path, provider.icon(QFileInfo(path)));
    }

    QTreeWidgetItem *bookmarks = section(QStringLiteral("Bookmarks"));
    const QStringList stored = QSettings().value(bookmarksKey).toStringList();
    for (const QString &path : stored) {
        const QFileInfo info(path);
        // A missing folder is left out of the tree but stays in the settings, so its bookmark
        // returns once the folder does, for example when a drive is mounted again.
        if (!info.exists())
            continue;
        entry(bookmarks, info.baseName(), info.absoluteFilePath(), provider.icon(info));
    }

    drives->setExpanded(true);
    places->setExpanded(true);
    bookmarks->setExpanded(true);
}

void zebFinderSideView::setHeaderFontSize(int size)
{
    d->headerFontSize = size;
    // The font is given to the headings as they are built, so a new size needs a rebuild. This
    // drops the selection until the next setPath().
    populate();
}

int zebFinderSideView::headerFontSize() const
{
    return d->headerFontSize;
}

void zebFinderSideView::setPath(const QString &path)
{
    // Paths are compared as plain strings, so "/usr/" does not match "/usr". When no entry
    // matches, all end up unselected. Selecting in code does not emit itemClicked(), so changed()
    // is not sent back to the caller.
    for (QTreeWidgetItem *item : qAsConst(d->entries))
        item->setSelected(item->data(0, Qt::UserRole).toString() == path);
}

void zebFinderSideView::addBookmark(const QString &path)
{
    if (!isDirectory(path))
        return;
    QSettings settings;
    QStringList stored = settings.value(bookmarksKey).toStringList();
    // Removing before appending keeps a path from being stored twice and moves a repeated one to
    // the end: adding a to (a, b) gives (b, a).
    stored.removeAll(path);
    stored << path;
    settings.setValue(bookmarksKey, stored);
    populate();
}

void zebFinderSideView::removeBookmark(const QString &path)
{
    // A bookmark whose folder was deleted must still be removable: it is
    // skipped in the section, so this is the only way to forget it alone.
    QSettings settings;
    QStringList stored = settings.value(bookmarksKey).toStringList();
    const bool wasStored = stored.removeAll(path) > 0;
    if (!wasStored && !isDirectory(path))
        return;
    settings.setValue(bookmarksKey, stored);
    populate();
}

void zebFinderSideView::clearBookmarks()
{
    QSettings().remove(bookmarksKey);
    populate();
}

QString zebFinderSideView::driveLabel(QString path)
{
    // Takes the name up to its first dot: a volume disk.old is labelled "disk", while its entry
    // keeps the full path.
    return QFileInfo(path).baseName();
}

QSize zebFinderSideView::sizeHint() const
{
    // An invalid size states no preference to the layout.
    return QSize();
}

void zebFinderSideView::onItemCicked(QTreeWidgetItem *item, int)
{
    // A heading has no path, so clicking one announces an empty string, which receivers must
    // expect.
    emit changed(item ? item->data(0, Qt::UserRole).toString() : QString());
}

void zebFinderSideView::onContextMenu(const QPoint &pos)
{
    QTreeWidgetItem *item = itemAt(pos);
    if (!item)
        return;
    // Copied out before the menu opens, because removeBookmark() rebuilds the tree and deletes the
    // item.
    const QString path = item->data(0, Qt::UserRole).toString();
    const QStringList stored = QSettings().value(bookmarksKey).toStringList();
    // The test goes by path and not by section, so a drive or place that is also bookmarked offers
    // the menu too.
    if (!stored.contains(path))
        return;
    QMenu menu;
    QAction *remove = menu.addAction(tr("Remove bookmark"));
    // exec() waits for the choice and returns null when the menu is dismissed, which matches no
    // action.
    if (menu.exec(viewport()->mapToGlobal(pos)) == remove)
        removeBookmark(path);
}

void zebFinderSideView::dragEnterEvent(QDragEnterEvent *event)
{
    // The same test decides on entering; a drag refused here would bring no moves or drop.
    dragMoveEvent(event);
}

void zebFinderSideView::dragMoveEvent(QDragMoveEvent *event)
{
    const Qt::DropAction action = harmlessAction(event->possibleActions());
    // The position is not looked at, so the whole view is one target. A source offering copy and
    // move gets a copy; one offering only a move is refused.
    if (!isDirectory(firstLocalFile(event->mimeData())) || action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void zebFinderSideView::dropEvent(QDropEvent *event)
{
    const QString path = firstLocalFile(event->mimeData());
    const Qt::DropAction action = harmlessAction(event->possibleActions());
    if (!isDirectory(path) || action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    // Stored as an absolute path, the form the entries carry, so the context menu can find the
    // bookmark again by comparing strings.
    addBookmark(QFileInfo(path).absoluteFilePath());
    // Tells the source which action was carried out, so that it does not take the drop for a move.
    event->setDropAction(action);
    event->accept();
}
