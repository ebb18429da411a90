#include "zebViewList.h"

#include <zebAbstractView.h>
#include <zebAbstractViewFactory.h>

#include <QHash>
#include <QMimeData>
#include <QSet>

namespace {

QString entryText(const QString &name, zebAbstractView *view)
{
    const QString title = view ? view->name() : QString();
    return title.isEmpty() ? name : name + QStringLiteral(" - ") + title;
}

} // namespace

class zebViewListPrivate
{
public:
    // The views whose nameChanged() is connected. A view leaves when it is
    // destroyed, so a later view at the same address is followed anew.
    QHash<zebAbstractView *, QMetaObject::Connection> followed;
    // The views, factory names and texts of the entries, row by row.
    QList<zebAbstractView *> views;
    QStringList names;
    QStringList texts;
    // The view just announced by the factory, while update() runs for it.
    zebAbstractView *created = nullptr;

    void follow(zebViewList *list, zebAbstractView *view);
    void append(zebViewList *list, zebAbstractView *view, const QString &name);
    void removeRow(zebViewList *list, int row);
};

void zebViewListPrivate::follow(zebViewList *list, zebAbstractView *view)
{
    if (!view || followed.contains(view))
        return;
    QObject::connect(view, SIGNAL(nameChanged()), list, SLOT(update()));
    // A destroyed view leaves the rows too: a rebuild would no longer list it.
    followed.insert(view, QObject::connect(view, &QObject::destroyed, list, [this, list, view]() {
        followed.remove(view);
        const int row = views.indexOf(view);
        if (row >= 0)
            removeRow(list, row);
    }));
}

void zebViewListPrivate::append(zebViewList *list, zebAbstractView *view, const QString &name)
{
    follow(list, view);
    views.append(view);
    names.append(name);
    texts.append(entryText(name, view));
    auto *item = new QListWidgetItem(texts.last());
    item->setData(Qt::UserRole, name);
    list->addItem(item);
}

void zebViewListPrivate::removeRow(zebViewList *list, int row)
{
    delete list->takeItem(row);
    views.removeAt(row);
    names.removeAt(row);
    texts.removeAt(row);
}

zebViewList::zebViewList(QWidget *parent) : QListWidget(parent), d(new zebViewListPrivate)
{
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setDragEnabled(true);
    setFrameStyle(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(100);

    zebAbstractViewFactory *factory = zebAbstractViewFactory::instance();
    // The slot takes no arguments; the view it is called for is noted first,
    // so that its entry alone is brought up to date.
    connect(factory, &zebAbstractViewFactory::created, this, [this](zebAbstractView *view) { d->created = view; });
    connect(factory, SIGNAL(created(zebAbstractView *, const QString&)), this, SLOT(update()));
    connect(factory, SIGNAL(cleared()), this, SLOT(clear()));
    update();
}

zebViewList::~zebViewList()
{
    for (auto it = d->followed.cbegin(); it != d->followed.cend(); ++it) {
        disconnect(it.key(), SIGNAL(nameChanged()), this, SLOT(update()));
        disconnect(it.value());
    }
    delete d;
}

QString zebViewList::factoryName(const QListWidgetItem *item)
{
    if (!item)
        return QString();
    const QVariant stored = item->data(Qt::UserRole);
    if (stored.isValid())
        return stored.toString();
    const QString text = item->text();
    return text.left(text.indexOf(QLatin1Char(' ')));
}

// The rows are the factory's views, each once, with the texts a rebuild
// gives; they keep their places, and views new to the list are added at the
// end in the factory's order. Reordering every row to the factory's name
// table on each creation would shuffle the list whenever the table grows and
// cost a walk of all views per view created; a creation adds one row.
void zebViewList::update()
{
    zebAbstractViewFactory *factory = zebAbstractViewFactory::instance();
    zebAbstractView *created = d->created;
    d->created = nullptr;

    if (count() != d->views.size()) {
        // Rows added from outside: start again.
        QListWidget::clear();
        d->views.clear();
        d->names.clear();
        d->texts.clear();
    } else if (created && d->views.indexOf(created) < 0 && factory->view(created->objectName()) == created) {
        d->append(this, created, created->objectName());
        return;
    }

    for (int row = d->views.size() - 1; row >= 0; --row) {
        zebAbstractView *view = d->views.at(row);
        if (factory->view(d->names.at(row)) != view) {
            d->removeRow(this, row);
            continue;
        }
        const QString text = entryText(d->names.at(row), view);
        if (text != d->texts.at(row)) {
            d->texts[row] = text;
            item(row)->setText(text);
        }
    }
    const QStringList names = factory->viewNames();
    if (names.size() == d->views.size())
        return;
    const QSet<QString> listed(d->names.cbegin(), d->names.cend());
    for (const QString &name : names)
        if (!listed.contains(name))
            d->append(this, factory->view(name), name);
}

void zebViewList::clear()
{
    QListWidget::clear();
    d->views.clear();
    d->names.clear();
    d->texts.clear();
}

QStringList zebViewList::mimeTypes() const
{
    return QStringList{QStringLiteral("text/plain")};
}

QMimeData *zebViewList::mimeData(const QList<QListWidgetItem *> items) const
{
    if (items.isEmpty() || !items.first())
        return nullptr;
    auto *data = new QMimeData;
    data->setText(factoryName(items.first()));
    return data;
}
