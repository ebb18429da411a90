#pragma once

#include "zebModelExport.h"

#include <zebAbstractFactory.h>
#include <zebSmartPointer.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class zebAbstractView;
class zebAbstractViewAnimator;
class zebAbstractViewFactoryPrivate;
class zebAbstractViewInteractor;
class zebAbstractViewNavigator;

// The key of a handler registration: its identifier and the view types it
// serves ("any" serves every type). Two keys are equal when both parts are;
// the hash ignores the order of the list. Declared ahead of the tables so
// that it is chosen over Qt's generic hash of a QPair and a QList.
ZEBMODEL_EXPORT uint qHash(const QPair<QString, QStringList> &key, uint seed = 0);

// The process-wide registry of views. Plug-ins record creators of view types
// and of view handlers (animators, navigators, interactors) for the view
// types they serve; create(type) makes a view with a fresh handler of every
// registration serving its type, gives it an object name no recorded view
// bears, records it under that name and announces it. The view layout finds
// views here by name (viewNames(), view(name)) and follows created() and
// cleared().
//
// Views are recorded, not owned: they live by their reference count. A
// recorded view that dies (its last release, its QObject parent) is
// forgotten at once, so nothing here hands out or touches a freed view.
class ZEBMODEL_EXPORT zebAbstractViewFactory : public zebAbstractFactory
{
    Q_OBJECT

public:
    typedef zebAbstractView *(*zebAbstractViewCreator)();
    typedef zebAbstractViewAnimator *(*zebAbstractViewAnimatorCreator)();
    typedef zebAbstractViewNavigator *(*zebAbstractViewNavigatorCreator)();
    typedef zebAbstractViewInteractor *(*zebAbstractViewInteractorCreator)();
    typedef QPair<QString, QStringList> zebHandlerKey;

    static zebAbstractViewFactory *instance();

    zebAbstractView *create(const QString &type);
    zebSmartPointer<zebAbstractView> createSmartPointer(const QString &type);

    // New handlers by registration identifier; nothing is named or recorded.
    zebAbstractViewAnimator *animator(const QString &identifier);
    zebSmartPointer<zebAbstractViewAnimator> animatorSmartPointer(const QString &identifier);
    zebAbstractViewNavigator *navigator(const QString &identifier);
    zebSmartPointer<zebAbstractViewNavigator> navigatorSmartPointer(const QString &identifier);
    zebAbstractViewInteractor *interactor(const QString &identifier);
    zebSmartPointer<zebAbstractViewInteractor> interactorSmartPointer(const QString &identifier);

    bool registerViewType(const QString &type, zebAbstractViewCreator creator);
    bool registerViewType(const QString &type, zebAbstractViewCreator creator, const QString &interface);
    bool registerViewAnimatorType(const QString &identifier, const QStringList &handled,
                                  zebAbstractViewAnimatorCreator creator);
    bool registerViewNavigatorType(const QString &identifier, const QStringList &handled,
                                   zebAbstractViewNavigatorCreator creator);
    bool registerViewInteractorType(const QString &identifier, const QStringList &handled,
                                    zebAbstractViewInteractorCreator creator);

    unsigned int size(const QString &type) const;
    QStringList viewNames() const;
    QList<zebAbstractView *> views();
    zebAbstractView *view(const QString &name);

    QStringList creators() const;
    QList<zebHandlerKey> animators() const;
    QList<zebHandlerKey> navigators() const;
    QList<zebHandlerKey> interactors() const;
    QStringList implementations();
    QStringList implementations(const QString &interface);
    QStringList interfaces();

    // Forgets the view; it is deleted at the next loop turn unless someone
    // still holds it, in which case it goes with its last release.
    void destroy(zebAbstractView *view);

public slots:
    // Forgets every view and name counter (the registrations stay), deletes
    // at the next loop turn the views nobody holds, then emits cleared().
    void clear() override;

signals:
    void created(zebAbstractView *view, const QString &type);
    void cleared();

protected:
    zebAbstractViewFactory();
    ~zebAbstractViewFactory() override;

private:
    void forget(zebAbstractView *view);

    zebAbstractViewFactoryPrivate *d;
    static zebAbstractViewFactory *s_instance;
};
