/*
 * Keeps a list of paths in the application's settings and rebuilds the menu's actions from it.
 * Adding or clearing changes the stored list first and then calls updateRecentFileActions(), which
 * reads it back. A change made through another menu shows here only after the next such call.
 */
#include "zebRecentFilesMenu.h"

#include <QAction>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace {
const char listKey[] = "recentFileList";
}

class zebRecentFilesMenuPrivate
{
public:
    // A negative maximum keeps nothing, as 0 does.
    int limit() const { return qMax(0, maxCount); }

    int maxCount = 8;
};

zebRecentFilesMenu::zebRecentFilesMenu(QWidget *parent) : QMenu(parent), d(new zebRecentFilesMenuPrivate)
{
    init();
}

zebRecentFilesMenu::zebRecentFilesMenu(const QString &title, QWidget *parent)
    : QMenu(title, parent), d(new zebRecentFilesMenuPrivate)
{
    init();
}

zebRecentFilesMenu::~zebRecentFilesMenu()
{
    delete d;
}

void zebRecentFilesMenu::init()
{
    d->maxCount = 8;
    connect(this, SIGNAL(triggered(QAction *)), this, SLOT(menuTriggered(QAction *)));
    updateRecentFileActions();
}

void zebRecentFilesMenu::setMaxCount(int count)
{
    d->maxCount = count;
    updateRecentFileActions();
}

int zebRecentFilesMenu::maxCount() const
{
    return d->maxCount;
}

void zebRecentFilesMenu::addRecentFile(const QString &path)
{
    QSettings settings;
    QStringList files = settings.value(listKey).toStringList();
    // Removed before it is prepended, a path stays in the list once: adding c to a, b, c gives c,
    // a, b.
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > d->limit())
        files.removeLast();
    settings.setValue(listKey, files);
    updateRecentFileActions();
}

void zebRecentFilesMenu::updateRecentFileActions()
{
    const QStringList files = QSettings().value(listKey).toStringList();
    // A lowered maximum only hides the older entries; the stored list is cut by the next
    // addRecentFile().
    const int n = qMin(files.size(), d->limit());

    clear();
    for (int i = 0; i < n; ++i) {
        // "&" marks a mnemonic in an action's text; doubled, a name such as
        // "R&D.txt" shows as it is. The data keeps the path untouched.
        QString text = QStringLiteral("%1").arg(QFileInfo(files.at(i)).fileName());
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *action = addAction(text);
        action->setData(files.at(i));
        action->setVisible(true);
        // The digit keys reach from 1 to 9: entry 0 gets Ctrl+Shift+1, entry 8 Ctrl+Shift+9, later
        // ones no shortcut.
        if (i < 9)
            action->setShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + (Qt::Key_1 + i)));
    }
    addSeparator();
    QAction *clearAction = addAction(tr("Clear Menu"));
    connect(clearAction, SIGNAL(triggered()), this, SLOT(clearMenu()));
    setEnabled(n > 0);
}

void zebRecentFilesMenu::clearMenu()
{
    QSettings().remove(listKey);
    updateRecentFileActions();
}

void zebRecentFilesMenu::menuTriggered(QAction *action)
{
    // The clear action also arrives here, but it carries no data and so is not reported as a file.
    if (action && action->data().isValid())
        emit recentFileTriggered(action->data().toString());
}
