#include "zebViewList.h"

#include <zebAbstractView.h>
#include <zebAbstractViewFactory.h>

#include <QHash>
#include <QMimeData>
#include <QVector>

namespace {

// What an entry shows, remembered to tell which entries a new pass changes.
struct Entry
{
    QString name;
    QString text;
};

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
    QVector<Entry> entries;
};

zebViewList::zebViewList(QWidget *parent) : QListWidget(parent), d(new zebViewListPrivate)
{
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setDragEnabled(true);
    setFrameStyle(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(100);

    zebAbstractViewFactory *factory = zebAbstractViewFactory::instance();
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

// Every call gives the entries a full rebuild would give, but touches only
// what changed: the list follows each created view and each new title, and
// rebuilding 10^3 entries on each of 10^3 creations would cost a million
// items.
void zebViewList::update()
{
    zebAbstractViewFactory *factory = zebAbstractViewFactory::instance();
    const QStringList names = factory->viewNames();

    QVector<Entry> wanted;
    wanted.reserve(names.size());
    for (const QString &name : names) {
        zebAbstractView *view = factory->view(name);
        wanted.append(Entry{name, entryText(name, view)});
        if (view && !d->followed.contains(view)) {
            connect(view, SIGNAL(nameChanged()), this, SLOT(update()));
            d->followed.insert(view, connect(view, &QObject::destroyed, this, [this, view]() {
                d->followed.remove(view);
            }));
        }
    }

    // The common change is one view more (or a new title): keep every entry
    // that is still right, add or drop the one that is not; any other change
    // rebuilds all.
    const int have = d->entries.size();
    const int want = wanted.size();
    int i = 0;
    while (i < have && i < want && d->entries[i].name == wanted[i].name)
        ++i;
    int tail = 0;
    while (tail < have - i && tail < want - i
           && d->entries[have - 1 - tail].name == wanted[want - 1 - tail].name)
        ++tail;

    if (have != count() || have - i - tail > 1 || want - i - tail > 1) {
        QListWidget::clear();
        for (const Entry &entry : wanted) {
            auto *item = new QListWidgetItem(entry.text);
            item->setData(Qt::UserRole, entry.name);
            addItem(item);
        }
    } else {
        if (have - i - tail == 1)
            delete takeItem(i);
        if (want - i - tail == 1) {
            auto *item = new QListWidgetItem(wanted[i].text);
            item->setData(Qt::UserRole, wanted[i].name);
            insertItem(i, item);
        }
        for (int k = 0; k < want; ++k) {
            if (k == i && want - i - tail == 1)
                continue;
            const int old = k < i ? k : k - (want - have);
            if (d->entries[old].text != wanted[k].text)
                item(k)->setText(wanted[k].text);
        }
    }
    d->entries = wanted;
}

void zebViewList::clear()
{
    QListWidget::clear();
    d->entries.clear();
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
