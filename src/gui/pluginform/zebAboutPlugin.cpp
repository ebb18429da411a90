/*
 * Builds a read-only form from one plug-in's details. Both constructors end in build(), which
 * reads the plug-in once and does not keep the pointer, so later changes to the plug-in do not
 * show. The description browser is the one widget remembered, because the link accessors need it
 * afterwards.
 */
#include "zebAboutPlugin.h"

#include <zebPlugin.h>
#include <zebPluginManager.h>

#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QTextBrowser>

class zebAboutPluginPrivate
{
public:
    QTextBrowser *description = nullptr;
};

namespace {

QListWidget *listOf(const QStringList &entries, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->addItems(entries);
    return list;
}

} // namespace

zebAboutPlugin::zebAboutPlugin(zebPlugin *plugin, QWidget *parent) : QWidget(parent), d(new zebAboutPluginPrivate)
{
    build(plugin);
}

zebAboutPlugin::zebAboutPlugin(const QString &name, QWidget *parent) : QWidget(parent), d(new zebAboutPluginPrivate)
{
    // build() accepts null, so a lookup that yields no plug-in needs no check here.
    build(zebPluginManager::instance()->plugin(name));
}

zebAboutPlugin::~zebAboutPlugin()
{
    delete d;
}

void zebAboutPlugin::build(zebPlugin *plugin)
{
    // Returning before any widget is made leaves d->description null, which is how the link
    // accessors recognise an empty form.
    if (!plugin)
        return;

    d->description = new QTextBrowser(this);
    // Without this the browser would try to load a clicked web link as its own next page.
    d->description->setOpenExternalLinks(true);
    d->description->setHtml(plugin->description());
    QListWidget *authors = listOf(plugin->authors(), this);
    QListWidget *contributors = listOf(plugin->contributors(), this);
    QListWidget *dependencies = listOf(plugin->dependencies(), this);

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Name"), new QLabel(plugin->name(), this));
    form->addRow(QStringLiteral("Version"), new QLabel(plugin->version(), this));
    form->addRow(QStringLiteral("Description"), d->description);
    form->addRow(QStringLiteral("Authors"), authors);
    form->addRow(QStringLiteral("Contact"), new QLabel(plugin->contact(), this));
    form->addRow(QStringLiteral("Contributors"), contributors);
    form->addRow(QStringLiteral("Dependencies"), dependencies);
}

bool zebAboutPlugin::openExternalLinks()
{
    return d->description && d->description->openExternalLinks();
}

void zebAboutPlugin::setOpenExternalLinks(bool open)
{
    if (d->description)
        d->description->setOpenExternalLinks(open);
}
