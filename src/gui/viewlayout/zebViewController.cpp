/*
 * Keeps a by-name table of view widgets as weak pointers, so that a widget destroyed elsewhere
 * leaves a null entry, not a dangling one. Inserting and listing purge such entries first; a
 * lookup does not and gives null for them, as it does for unknown names. Inserting ends with a
 * signal that carries the name used.
 */
#include "zebViewController.h"

#include "zebViewWidget.h"

#include <QDebug>
#include <QHash>
#include <QPointer>

class zebViewControllerPrivate
{
public:
    QHash<QString, QPointer<zebViewWidget>> views;

    void dropDestroyed()
    {
        for (auto it = views.begin(); it != views.end();) {
            if (it.value().isNull())
                it = views.erase(it);
            else
                ++it;
        }
    }
};

zebViewController *zebViewController::instance()
{
    static zebViewController *controller = new zebViewController;
    return controller;
}

zebViewController::zebViewController() : QObject(nullptr), d(new zebViewControllerPrivate)
{
}

zebViewController::~zebViewController()
{
    delete d;
}

void zebViewController::insert(zebViewWidget *view)
{
    if (!view) {
        qDebug() << "void zebViewController::insert(zebViewWidget *)" << "No view widget given.";
        return;
    }
    d->dropDestroyed();
    QString name = view->objectName();
    if (name.isEmpty()) {
        // A plain count + 1 can name a widget that is registered already,
        // which would then be replaced without a word.
        int number = d->views.size() + 1;
        // With View 1 and View 3 registered the search starts at View 3, which is taken, so the
        // widget becomes View 4. Its own object name stays empty.
        do {
            name = QStringLiteral("View %1").arg(number++);
        } while (d->views.contains(name));
    }
    d->views.insert(name, view);
    emit inserted(view, name);
}

zebViewWidget *zebViewController::view(const QString &name)
{
    return d->views.value(name);
}

QStringList zebViewController::viewNames()
{
    d->dropDestroyed();
    return d->views.keys();
}
