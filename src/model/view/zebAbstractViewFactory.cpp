/*
 * Makes views by type name from recorded creators, equips them with handlers and tracks them until
 * they die or are dropped. Registration fills the creator tables; create() reads them, then enters
 * the new view in several tables that must change together: by name, by view, its type and its
 * watch. A view leaves them through forget(), reached from its own destruction or from destroy(),
 * or through clear(), which empties them all. The counters give both the number of recorded views
 * of a type and the first number tried for the next name.
 */
#include "zebAbstractViewFactory.h"

#include "zebAbstractView.h"
#include "zebAbstractViewAnimator.h"
#include "zebAbstractViewInteractor.h"
#include "zebAbstractViewNavigator.h"

#include <zebPluginRegistrations_p.h>

#include <QDebug>
#include <QHash>
#include <QMultiHash>

uint qHash(const QPair<QString, QStringList> &key, uint seed)
{
    // Equal strings cancel and order does not count: only hash quality, and
    // the values are part of what plug-ins and tests may rely on.
    uint list = 0;
    // Each string is hashed without the seed and combined by exclusive or, so {"a", "b"} and {"b",
    // "a"} give the same value, and {"a", "a"} gives 0 like an empty list.
    for (const QString &type : key.second)
        list ^= qHash(type, 0);
    const uint identifier = qHash(key.first, seed);
    // The halves are swapped so that, with seed 0, an identifier equal to the only type in its
    // list does not simply cancel to 0.
    return ((identifier << 16) | (identifier >> 16)) ^ list;
}

class zebAbstractViewFactoryPrivate
{
public:
    // Recorded views by registered type: raised by create(), lowered when a view is forgotten,
    // emptied by clear().
    QHash<QString, unsigned int> counters;
    QHash<QString, zebAbstractView *> views;
    // The registered type of each view, kept here because a view being destroyed can no longer be
    // asked for it.
    QHash<zebAbstractView *, QString> types;
    QHash<QString, zebAbstractViewFactory::zebAbstractViewCreator> creators;
    QHash<zebAbstractViewFactory::zebHandlerKey, zebAbstractViewFactory::zebAbstractViewAnimatorCreator> animators;
    QHash<zebAbstractViewFactory::zebHandlerKey, zebAbstractViewFactory::zebAbstractViewNavigatorCreator> navigators;
    QHash<zebAbstractViewFactory::zebHandlerKey, zebAbstractViewFactory::zebAbstractViewInteractorCreator> interactors;
    // Interface name to view type; one interface may have several types.
    QMultiHash<QString, QString> interfaces;

    // The name each view was recorded under (it may have been renamed since),
    // and the watch that forgets it when it dies.
    QHash<zebAbstractView *, QString> names;
    QHash<zebAbstractView *, QMetaObject::Connection> watches;

    void lowerCounter(const QString &type)
    {
        // Looked up with find() so that an unknown type gains no entry. The test for 0 keeps the
        // unsigned value from wrapping round to its maximum.
        auto it = counters.find(type);
        if (it != counters.end() && it.value() > 0)
            --it.value();
    }
};

namespace {

bool serves(const QStringList &handled, const QString &type)
{
    // The match is exact and case-sensitive: a list {"2d", "any"} serves "3d" through its second
    // entry, a list {"2d"} does not.
    return handled.contains(type) || handled.contains(QStringLiteral("any"));
}

// Gives view a new handler of every registration serving type. A handler the
// view refuses (no identifier) is nobody's: it is deleted here.
template <class Handler, class Table, class Add>
void addHandlers(zebAbstractView *view, const Table &table, const QString &type, Add add)
{
    // The loop runs over a copy of the keys, so a creator that registers a further handler while
    // it runs cannot invalidate the iteration.
    const auto keys = table.keys();
    for (const auto &key : keys) {
        if (!serves(key.second, type))
            continue;
        Handler *handler = table.value(key)();
        if (!handler)
            continue;
        (view->*add)(handler);
        if (handler->count() == 0)
            delete handler;
    }
}

template <class Handler, class Table>
Handler *createHandler(const QObject *factory, const Table &table, const QString &kind, const QString &identifier,
                       const char *context)
{
    // Only the identifier is compared, not the types served. If it was registered with several
    // lists, the one that comes first in hash order is used, and that order is unspecified.
    const auto keys = table.keys();
    for (const auto &key : keys) {
        if (key.first == identifier)
            return table.value(key)();
    }
    zebPluginRegistrations::reportWithdrawn(factory, kind, identifier, context);
    return nullptr;
}

// Records key in table once, as the factory's own copy, which outlives a
// plug-in's literals; a plug-in's registration is forgotten with its library.
template <class Table, class Creator>
bool registerHandler(QObject *factory, Table &table, const QString &kind, const zebAbstractViewFactory::zebHandlerKey &given,
                     Creator creator)
{
    // Both parts of the key count: ("zoom", {"2d"}) and ("zoom", {"3d"}) are two registrations,
    // while repeating the first one is refused and leaves the earlier creator in place.
    if (table.contains(given))
        return false;
    const zebAbstractViewFactory::zebHandlerKey key(zebPluginRegistrations::ownCopy(given.first),
                                                    zebPluginRegistrations::ownCopy(given.second));
    table.insert(key, creator);
    // The callback holds the table by reference, so the table must be a member of the factory's
    // private part and not a temporary; the key is held by value because the local one ends with
    // this call.
    zebPluginRegistrations::accepted(factory, kind, key.first, zebPluginRegistrations::codeOf(creator),
                                     [&table, key] { table.remove(key); });
    return true;
}

} // namespace

zebAbstractViewFactory *zebAbstractViewFactory::s_instance = nullptr;

zebAbstractViewFactory *zebAbstractViewFactory::instance()
{
    // A function-local static: two racing first calls get one factory, and
    // no registration goes to a factory that is then lost.
    static zebAbstractViewFactory *const factory = (s_instance = new zebAbstractViewFactory);
    return factory;
}

zebAbstractViewFactory::zebAbstractViewFactory() : d(new zebAbstractViewFactoryPrivate)
{
    // Receivers in other threads get created() through a queued connection.
    qRegisterMetaType<zebAbstractView *>("zebAbstractView*");
}

zebAbstractViewFactory::~zebAbstractViewFactory()
{
    // The watches' lambda works on the private part, so they are cut before it is deleted. The
    // views themselves are left alone.
    for (auto it = d->watches.cbegin(); it != d->watches.cend(); ++it)
        disconnect(it.value());
    delete d;
}

zebAbstractView *zebAbstractViewFactory::create(const QString &type)
{
    const auto entry = d->creators.constFind(type);
    // A type recorded with a null creator is treated like one that was never registered.
    if (entry == d->creators.constEnd() || !entry.value()) {
        zebPluginRegistrations::reportWithdrawn(this, QStringLiteral("view type"), type, "zebAbstractViewFactory::create");
        return nullptr;
    }
    // The counters and the type of each view are kept under the factory's
    // own copy of the name: the caller's may be a plug-in's literal.
    const QString registered = entry.key();
    // Name and creator are copied out before the call: a creator that registers another type may
    // make the table grow, after which the iterator must not be used.
    const zebAbstractViewCreator creator = entry.value();
    zebAbstractView *view = creator();
    if (!view)
        return nullptr;

    // Handlers are added before the view is named and announced, so receivers of created() find it
    // fully equipped.
    addHandlers<zebAbstractViewAnimator>(view, d->animators, type, &zebAbstractView::addAnimator);
    addHandlers<zebAbstractViewNavigator>(view, d->navigators, type, &zebAbstractView::addNavigator);
    addHandlers<zebAbstractViewInteractor>(view, d->interactors, type, &zebAbstractView::addInteractor);

    // A creator may choose the stem of the name by setting an object name; otherwise the class
    // name serves.
    QString base = view->objectName();
    if (base.isEmpty())
        base = QString::fromUtf8(view->metaObject()->className());
    unsigned int &counter = d->counters[registered];
    unsigned int index = counter;
    QString name = QStringLiteral("%1%2").arg(base).arg(index);
    // The index may run ahead of the counter, which must remain a count. With "v0" and "v1"
    // recorded and "v0" destroyed, the counter is 1; "v1" is taken, so the new view becomes "v2"
    // and the counter goes to 2, not 3. The test also covers views of other types that share the
    // stem.
    while (d->views.contains(name))
        name = QStringLiteral("%1%2").arg(base).arg(++index);
    view->setObjectName(name);
    ++counter;

    d->views.insert(name, view);
    d->types.insert(view, registered);
    d->names.insert(view, name);
    // The signal comes from the QObject destructor, when the derived parts of the view are already
    // gone, so the lambda uses the pointer only as a key. The counter is lowered first because
    // forget() removes the type it is looked up by.
    d->watches.insert(view, connect(view, &QObject::destroyed, this, [this, view]() {
        if (!d->names.contains(view))
            return;
        d->lowerCounter(d->types.value(view));
        forget(view);
    }));

    // Emitted last, so that a receiver can already find the view by its name.
    emit created(view, type);
    return view;
}

zebSmartPointer<zebAbstractView> zebAbstractViewFactory::createSmartPointer(const QString &type)
{
    return zebSmartPointer<zebAbstractView>(create(type));
}

zebAbstractViewAnimator *zebAbstractViewFactory::animator(const QString &identifier)
{
    return createHandler<zebAbstractViewAnimator>(this, d->animators, QStringLiteral("animator"), identifier,
                                                  "zebAbstractViewFactory::animator");
}

zebSmartPointer<zebAbstractViewAnimator> zebAbstractViewFactory::animatorSmartPointer(const QString &identifier)
{
    return zebSmartPointer<zebAbstractViewAnimator>(animator(identifier));
}

zebAbstractViewNavigator *zebAbstractViewFactory::navigator(const QString &identifier)
{
    return createHandler<zebAbstractViewNavigator>(this, d->navigators, QStringLiteral("navigator"), identifier,
                                                   "zebAbstractViewFactory::navigator");
}

zebSmartPointer<zebAbstractViewNavigator> zebAbstractViewFactory::navigatorSmartPointer(const QString &identifier)
{
    return zebSmartPointer<zebAbstractViewNavigator>(navigator(identifier));
}

zebAbstractViewInteractor *zebAbstractViewFactory::interactor(const QString &identifier)
{
    return createHandler<zebAbstractViewInteractor>(this, d->interactors, QStringLiteral("interactor"), identifier,
                                                    "zebAbstractViewFactory::interactor");
}

zebSmartPointer<zebAbstractViewInteractor> zebAbstractViewFactory::interactorSmartPointer(const QString &identifier)
{
    return zebSmartPointer<zebAbstractViewInteractor>(interactor(identifier));
}

bool zebAbstractViewFactory::registerViewType(const QString &type, zebAbstractViewCreator creator)
{
    // The first registration of a name wins; a later one changes nothing and reports false.
    if (d->creators.contains(type))
        return false;
    // The factory's own copy: its tables outlive a plug-in's literals.
    const QString key = zebPluginRegistrations::ownCopy(type);
    d->creators.insert(key, creator);
    // The callback withdraws only the creator. Views already made, with their types and counters,
    // stay recorded.
    zebPluginRegistrations::accepted(this, QStringLiteral("view type"), key, zebPluginRegistrations::codeOf(creator),
                                     [this, key] { d->creators.remove(key); });
    return true;
}

bool zebAbstractViewFactory::registerViewType(const QString &type, zebAbstractViewCreator creator,
                                              const QString &interface)
{
    // A refused type adds no interface entry either, so a repeated registration cannot list it
    // twice.
    if (!registerViewType(type, creator))
        return false;
    zebPluginRegistrations::addInterfaceEntry(this, d->interfaces, interface, type,
                                              zebPluginRegistrations::codeOf(creator));
    return true;
}

bool zebAbstractViewFactory::registerViewAnimatorType(const QString &identifier, const QStringList &handled,
                                                      zebAbstractViewAnimatorCreator creator)
{
    return registerHandler(this, d->animators, QStringLiteral("animator"), zebHandlerKey(identifier, handled), creator);
}

bool zebAbstractViewFactory::registerViewNavigatorType(const QString &identifier, const QStringList &handled,
                                                       zebAbstractViewNavigatorCreator creator)
{
    return registerHandler(this, d->navigators, QStringLiteral("navigator"), zebHandlerKey(identifier, handled), creator);
}

bool zebAbstractViewFactory::registerViewInteractorType(const QString &identifier, const QStringList &handled,
                                                        zebAbstractViewInteractorCreator creator)
{
    return registerHandler(this, d->interactors, QStringLiteral("interactor"), zebHandlerKey(identifier, handled),
                           creator);
}

unsigned int zebAbstractViewFactory::size(const QString &type) const
{
    // An unknown type gives 0 without an entry being added for it.
    return d->counters.value(type, 0);
}

QStringList zebAbstractViewFactory::viewNames() const
{
    // These are the names given at creation; a view renamed later is still listed and found under
    // its recorded one.
    return d->views.keys();
}

QList<zebAbstractView *> zebAbstractViewFactory::views()
{
    return d->views.values();
}

zebAbstractView *zebAbstractViewFactory::view(const QString &name)
{
    return d->views.value(name, nullptr);
}

QStringList zebAbstractViewFactory::creators() const
{
    return d->creators.keys();
}

QList<zebAbstractViewFactory::zebHandlerKey> zebAbstractViewFactory::animators() const
{
    return d->animators.keys();
}

QList<zebAbstractViewFactory::zebHandlerKey> zebAbstractViewFactory::navigators() const
{
    return d->navigators.keys();
}

QList<zebAbstractViewFactory::zebHandlerKey> zebAbstractViewFactory::interactors() const
{
    return d->interactors.keys();
}

QStringList zebAbstractViewFactory::implementations()
{
    return d->interfaces.values();
}

QStringList zebAbstractViewFactory::implementations(const QString &interface)
{
    // An unknown interface is reported in the debug output and gives an empty list.
    if (!d->interfaces.contains(interface)) {
        qDebug() << "There is no available implementation of " << interface;
        return QStringList();
    }
    return d->interfaces.values(interface);
}

QStringList zebAbstractViewFactory::interfaces()
{
    return d->interfaces.keys();
}

// Drops the view from the tables and cuts its watch without touching the object, which may already
// be half destroyed. The counter is left to the caller, which must lower it beforehand, while the
// type is still known.
void zebAbstractViewFactory::forget(zebAbstractView *view)
{
    const auto name = d->names.find(view);
    if (name != d->names.end()) {
        // The entry under the recorded name is this view's only if no other
        // view has taken the name since this one was renamed.
        const auto entry = d->views.find(name.value());
        if (entry != d->views.end() && entry.value() == view)
            d->views.erase(entry);
        d->names.erase(name);
    }
    d->types.remove(view);
    disconnect(d->watches.take(view));
}

void zebAbstractViewFactory::destroy(zebAbstractView *view)
{
    if (!view)
        return;
    // An unrecorded view skips the bookkeeping but is still deleted below if nobody holds it. For
    // a recorded one the watch goes too, so its later death does not lower the counter again.
    if (d->names.contains(view)) {
        d->lowerCounter(d->types.value(view));
        forget(view);
    }
    // A held view goes with its last release.
    if (view->count() == 0)
        view->deleteLater();
}

void zebAbstractViewFactory::clear()
{
    // Every recorded view has an entry here, whatever it has been renamed to. The list is a copy,
    // and deleteLater() keeps the views alive through the loop.
    const QList<zebAbstractView *> views = d->names.keys();
    for (zebAbstractView *view : views) {
        // Cut first, so that a view dying later cannot reach the tables, which may by then hold
        // new views.
        disconnect(d->watches.take(view));
        if (view->count() == 0)
            view->deleteLater();
    }
    d->views.clear();
    d->types.clear();
    d->names.clear();
    // Numbering starts at 0 again for each type.
    d->counters.clear();
    // Receivers run when the tables are already empty, so they may create new views at once.
    emit cleared();
}
