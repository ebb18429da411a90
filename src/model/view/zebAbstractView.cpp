/*
 * Keeps a view's animators, navigators and interactors in three maps keyed by identifier, and
 * holds them through smart pointers. Adding a handler only stores it; enabling looks it up and
 * switches it on, after giving this view to an animator or interactor. Data set on the view is
 * passed on to the enabled animators and interactors. The window calls go through the virtual
 * widget(), which is null here, so they do nothing until a subclass provides one. Most other hooks
 * are empty.
 */
#include "zebAbstractView.h"

#include "zebAbstractObject_p.h"
#include "zebAbstractViewAnimator.h"
#include "zebAbstractViewInteractor.h"
#include "zebAbstractViewNavigator.h"
#include "zebSmartPointer.h"

#include <zebLog.h>

#include <QMap>
#include <QWidget>

namespace {

// A map of the view's own: Qt would share the copied map's storage, and the
// handlers would then count one holder for several views.
template <class Map>
Map ownCopy(const Map &other)
{
    // Only the map is duplicated. The smart pointers in it are copied, so both views hold the same
    // handler objects.
    Map copy;
    // The source is walked in key order, so each key belongs at the end of the copy and cend() is
    // the right hint for the insertion.
    for (auto it = other.cbegin(); it != other.cend(); ++it)
        copy.insert(copy.cend(), it.key(), it.value());
    return copy;
}

} // namespace

class zebAbstractViewPrivate : public zebAbstractObjectPrivate
{
public:
    explicit zebAbstractViewPrivate(zebAbstractObject *owner) : zebAbstractObjectPrivate(owner) {}
    // The name stays empty: a copy is another view with a name of its own.
    zebAbstractViewPrivate(const zebAbstractViewPrivate &other, zebAbstractObject *owner)
        : zebAbstractObjectPrivate(other, owner),
          stereo(other.stereo),
          animators(ownCopy(other.animators)),
          navigators(ownCopy(other.navigators)),
          interactors(ownCopy(other.interactors))
    {
    }

    bool stereo = false;
    QString name;
    // In all three maps the key is the identifier the handler gave when it was added, and no entry
    // is null: addHandler() refuses null handlers. setData() relies on this when it uses entries
    // without a test.
    QMap<QString, zebSmartPointer<zebAbstractViewAnimator>> animators;
    QMap<QString, zebSmartPointer<zebAbstractViewNavigator>> navigators;
    QMap<QString, zebSmartPointer<zebAbstractViewInteractor>> interactors;
};

namespace {

// Stores handler under its identifier; refused is the debug text for a
// handler without one (a null handler has none either).
template <class Handler>
void addHandler(QMap<QString, zebSmartPointer<Handler>> &map, Handler *handler, const char *refused,
                const zebAbstractView *view)
{
    // A null handler gets the empty identifier, so the one test below refuses both cases.
    const QString identifier = handler ? handler->identifier() : QString();
    if (identifier.isEmpty()) {
        zebLogDebug() << refused << view->identifier();
        return;
    }
    // Three outcomes: a new identifier is inserted; the same handler added again leaves the map
    // alone; a different handler with a known identifier takes the place of the old one, whose
    // hold by this view ends. Adding A and then B, both called "zoom", leaves only B.
    auto it = map.find(identifier);
    if (it == map.end())
        map.insert(identifier, zebSmartPointer<Handler>(handler));
    else if (it->data() != handler)
        *it = zebSmartPointer<Handler>(handler);
}

// The handler of identifier, held by the returned pointer for the length of
// a call, or null with the debug line.
template <class Handler>
zebSmartPointer<Handler> heldHandler(const QMap<QString, zebSmartPointer<Handler>> &map, const QString &identifier,
                                     const char *missing, const zebAbstractView *view)
{
    // Looked up with constFind() so that a missing identifier can be logged.
    const auto it = map.constFind(identifier);
    if (it == map.constEnd()) {
        zebLogDebug() << view->identifier() << missing << identifier;
        return zebSmartPointer<Handler>();
    }
    return *it;
}

// The list is in identifier order and holds nothing: its raw pointers are good only while a view
// or someone else keeps the handlers.
template <class Handler>
QList<Handler *> handlerList(const QMap<QString, zebSmartPointer<Handler>> &map)
{
    QList<Handler *> result;
    result.reserve(map.size());
    for (const auto &handler : map)
        result.append(handler.data());
    return result;
}

} // namespace

zebAbstractView::zebAbstractView(zebAbstractView *parent)
    : zebAbstractObject(*new zebAbstractViewPrivate(this), parent)
{
}

// The new view shares the source's handlers and calls nothing on them: an animator that was last
// given the source through setView() keeps that view until it is enabled here. The cast holds
// because both constructors install a zebAbstractViewPrivate.
zebAbstractView::zebAbstractView(const zebAbstractView &other)
    : zebAbstractObject(*new zebAbstractViewPrivate(*static_cast<const zebAbstractViewPrivate *>(other.zebAbstractObject::d), this),
                        other.parent())
{
}

zebAbstractView::~zebAbstractView() = default;

zebAbstractView &zebAbstractView::operator=(const zebAbstractView &other)
{
    // Virtual, so a subclass's copy() runs for an assignment through a base reference as well.
    copy(other);
    return *this;
}

zebAbstractView *zebAbstractView::clone()
{
    // A subclass must override clone(), or its clone is a plain zebAbstractView.
    return new zebAbstractView(*this);
}

void zebAbstractView::copy(const zebAbstractObject &other)
{
    // Runs before the type check below, so other is handed to the base's copy() whatever its type.
    zebAbstractObject::copy(other);
    // The cast gives null for an object that is no view; comparing identifiers then turns away a
    // view of another kind.
    const zebAbstractView *view = qobject_cast<const zebAbstractView *>(&other);
    if (!view || view->identifier() != identifier()) {
        zebLogWarn() << "Other is not of same type than this, slicing is occuring.";
        return;
    }
    // Copying a view onto itself would only rebuild its maps.
    if (view == this)
        return;
    ZEB_D(zebAbstractView);
    const auto *o = static_cast<const zebAbstractViewPrivate *>(view->zebAbstractObject::d);
    // The three assignments replace this view's handlers rather than merge them, and release the
    // ones held before. The name and the stereo setting stay as they are.
    d->animators = ownCopy(o->animators);
    d->navigators = ownCopy(o->navigators);
    d->interactors = ownCopy(o->interactors);
}

QString zebAbstractView::name() const
{
    ZEB_D(zebAbstractView);
    return d->name;
}

void zebAbstractView::initialize() {}
void zebAbstractView::uninitialize() {}
void zebAbstractView::link(zebAbstractView *) {}
void zebAbstractView::unlink(zebAbstractView *) {}
void zebAbstractView::select(zebAbstractData *) {}
void zebAbstractView::unselect(zebAbstractData *) {}
void zebAbstractView::setView(void *) {}

// Passes data to the enabled animators first, then to the enabled interactors, each group in
// identifier order; navigators get none. The data is not kept, so a handler enabled later does not
// receive it from here. Views made by copying share handlers, so data set on either view can reach
// the same one.
void zebAbstractView::setData(zebAbstractData *data)
{
    ZEB_D(zebAbstractView);
    // Snapshots: a handler may change the view's maps from its setData, and
    // each snapshot entry keeps its handler alive meanwhile.
    const auto animators = d->animators;
    for (const auto &animator : animators) {
        // Asked just before each call, so a handler that an earlier one has disabled is skipped.
        if (animator->enabled())
            animator->setData(data);
    }
    // Taken only now, so it includes interactors that an animator added during the loop above.
    const auto interactors = d->interactors;
    for (const auto &interactor : interactors) {
        if (interactor->enabled())
            interactor->setData(data);
    }
}

// The indexed form reaches no handler unless a subclass makes it do so.
void zebAbstractView::setData(zebAbstractData *, int) {}
// Three ints choose this overload and three doubles the next; a mix such as (0, 0, 0.5) is
// ambiguous and does not compile.
void zebAbstractView::setBackgroundColor(int, int, int) {}
void zebAbstractView::setBackgroundColor(double, double, double) {}

void *zebAbstractView::view()
{
    return nullptr;
}

void *zebAbstractView::data()
{
    return nullptr;
}

void *zebAbstractView::data(int)
{
    return nullptr;
}

void zebAbstractView::clear() {}
void zebAbstractView::reset() {}
void zebAbstractView::update() {}

QWidget *zebAbstractView::widget()
{
    // Null stands for a view without a window; each window call below tests for it.
    return nullptr;
}

void zebAbstractView::close()
{
    // Only announces the closing: neither the widget nor the handlers are touched here.
    emit closed();
}

void zebAbstractView::showFullScreen()
{
    if (QWidget *w = widget())
        w->showFullScreen();
}

void zebAbstractView::showMinimized()
{
    if (QWidget *w = widget())
        w->showMinimized();
}

void zebAbstractView::showMaximized()
{
    if (QWidget *w = widget())
        w->showMaximized();
}

void zebAbstractView::showNormal()
{
    if (QWidget *w = widget())
        w->showNormal();
}

void zebAbstractView::show()
{
    if (QWidget *w = widget())
        w->show();
}

void zebAbstractView::resize(int width, int height)
{
    if (QWidget *w = widget())
        w->resize(QSize(width, height));
}

void zebAbstractView::setHeadPosition(zebDeprecated::zebVector3D<double>) {}
void zebAbstractView::setHeadOrientation(zebDeprecated::zebQuaternion<double>) {}
void zebAbstractView::setUpperLeft(zebDeprecated::zebVector3D<double>) {}
void zebAbstractView::setLowerLeft(zebDeprecated::zebVector3D<double>) {}
void zebAbstractView::setLowerRight(zebDeprecated::zebVector3D<double>) {}

void zebAbstractView::setName(const QString &name)
{
    ZEB_D(zebAbstractView);
    // Stored before the signal, so a slot that reads name() gets the new one. The signal goes out
    // even when the name has not changed.
    d->name = name;
    emit nameChanged();
}

void zebAbstractView::setStereo(bool on)
{
    ZEB_D(zebAbstractView);
    // Only remembered: no signal goes out and nothing is redrawn from here.
    d->stereo = on;
}

bool zebAbstractView::stereo()
{
    ZEB_D(zebAbstractView);
    return d->stereo;
}

void zebAbstractView::addAnimator(zebAbstractViewAnimator *animator)
{
    ZEB_D(zebAbstractView);
    // The animator is not enabled and does not learn of the view yet; enableAnimator() does both.
    addHandler(d->animators, animator, "No identifier specified for animator. Not add to", this);
}

void zebAbstractView::enableAnimator(const QString &identifier)
{
    ZEB_D(zebAbstractView);
    if (const auto animator = heldHandler(d->animators, identifier, " has no such animator: ", this)) {
        // The view is set first, so that enable() can already use it. For an animator shared with
        // another view, this call hands it over to this one.
        animator->setView(this);
        animator->enable();
    }
}

void zebAbstractView::disableAnimator(const QString &identifier)
{
    ZEB_D(zebAbstractView);
    // An unknown identifier is passed over without the debug line that enabling writes. The local
    // smart pointer keeps the animator alive through disable(), and its view is not reset.
    if (const auto animator = d->animators.value(identifier))
        animator->disable();
}

zebAbstractViewAnimator *zebAbstractView::animator(const QString &identifier)
{
    ZEB_D(zebAbstractView);
    // Null when the identifier is unknown. The temporary smart pointer ends here, so the raw
    // pointer lasts only as long as the map or another holder keeps the animator.
    return d->animators.value(identifier).data();
}

QList<zebAbstractViewAnimator *> zebAbstractView::animators() const
{
    ZEB_D(zebAbstractView);
    return handlerList(d->animators);
}

void zebAbstractView::addNavigator(zebAbstractViewNavigator *navigator)
{
    ZEB_D(zebAbstractView);
    addHandler(d->navigators, navigator, "No identifier specified for navigator. Not add to", this);
}

void zebAbstractView::enableNavigator(const QString &identifier)
{
    ZEB_D(zebAbstractView);
    // A navigator is not told the view.
    if (const auto navigator = heldHandler(d->navigators, identifier, " has no such navigator: ", this))
        navigator->enable();
}

void zebAbstractView::disableNavigator(const QString &identifier)
{
    ZEB_D(zebAbstractView);
    // value() gives a null smart pointer for an unknown identifier, so the call then does nothing.
    if (const auto navigator = d->navigators.value(identifier))
        navigator->disable();
}

zebAbstractViewNavigator *zebAbstractView::navigator(const QString &identifier)
{
    ZEB_D(zebAbstractView);
    return d->navigators.value(identifier).data();
}

QList<zebAbstractViewNavigator *> zebAbstractView::navigators() const
{
    ZEB_D(zebAbstractView);
    return handlerList(d->navigators);
}

void zebAbstractView::addInteractor(zebAbstractViewInteractor *interactor)
{
    ZEB_D(zebAbstractView);
    // As with animators, the interactor stays without this view until enableInteractor() is
    // called.
    addHandler(d->interactors, interactor, "No identifier specified for interactor. Not add to", this);
}

void zebAbstractView::enableInteractor(const QString &identifier)
{
    ZEB_D(zebAbstractView);
    if (const auto interactor = heldHandler(d->interactors, identifier, " has no such interactor: ", this)) {
        // Set before enabling, for the same reason as with an animator.
        interactor->setView(this);
        interactor->enable();
    }
}

void zebAbstractView::disableInteractor(const QString &identifier)
{
    ZEB_D(zebAbstractView);
    if (const auto interactor = d->interactors.value(identifier))
        interactor->disable();
}

zebAbstractViewInteractor *zebAbstractView::interactor(const QString &identifier)
{
    ZEB_D(zebAbstractView);
    // Hands out no hold: a caller that keeps the pointer beyond the map's entry needs a smart
    // pointer of its own.
    return d->interactors.value(identifier).data();
}

QList<zebAbstractViewInteractor *> zebAbstractView::interactors() const
{
    ZEB_D(zebAbstractView);
    return handlerList(d->interactors);
}

QDebug operator<<(QDebug debug, const zebAbstractView &view)
{
    debug.nospace() << view.identifier();
    return debug.space();
}

QDebug operator<<(QDebug debug, zebAbstractView *view)
{
    // Null is printed as text here, because the overload for references needs an object.
    if (!view) {
        debug.nospace() << "zebAbstractView(nullptr)";
        return debug.space();
    }
    return debug << *view;
}
