#pragma once

#include "zebModelExport.h"

#include <zebAbstractObject.h>
#include <zebDeprecatedMatrix.h>

#include <QDebug>
#include <QList>
#include <QString>

class QWidget;
class zebAbstractData;
class zebAbstractViewAnimator;
class zebAbstractViewInteractor;
class zebAbstractViewNavigator;
class zebAbstractViewPrivate;

// The base of the model's views: objects that present data in a widget of
// their own, can be linked to other views, fed with data, coloured, shown and
// resized, and in a virtual-reality set-up told the viewer's head pose and
// the screen corners. Besides do-nothing hooks it keeps a display name (apart
// from the object name the view factory gives), a stereo flag and three sets
// of handlers by identifier: animators, navigators and interactors, which a
// copy of the view shares rather than copies.
class ZEBMODEL_EXPORT zebAbstractView : public zebAbstractObject
{
    Q_OBJECT

public:
    explicit zebAbstractView(zebAbstractView *parent = nullptr);
    zebAbstractView(const zebAbstractView &other);
    ~zebAbstractView() override;

    zebAbstractView &operator=(const zebAbstractView &other);

    zebAbstractView *clone() override;
    void copy(const zebAbstractObject &other) override;
    // The display name, not the object name.
    QString name() const override;

    virtual void initialize();
    virtual void uninitialize();
    virtual void link(zebAbstractView *other);
    virtual void unlink(zebAbstractView *other);
    virtual void select(zebAbstractData *data);
    virtual void unselect(zebAbstractData *data);
    virtual void setView(void *view);
    // Feeds the enabled animators, then the enabled interactors; the view
    // keeps nothing itself.
    virtual void setData(zebAbstractData *data);
    virtual void setData(zebAbstractData *data, int channel);
    virtual void setBackgroundColor(int red, int green, int blue);
    virtual void setBackgroundColor(double red, double green, double blue);
    virtual void *view();
    virtual void *data();
    virtual void *data(int channel);
    virtual void clear();
    virtual void reset();
    virtual void update();
    virtual QWidget *widget();

    // Emits closed(); the show and resize operations forward to widget().
    virtual void close();
    virtual void showFullScreen();
    virtual void showMinimized();
    virtual void showMaximized();
    virtual void showNormal();
    virtual void show();
    virtual void resize(int width, int height);

    virtual void setHeadPosition(zebDeprecated::zebVector3D<double> position);
    virtual void setHeadOrientation(zebDeprecated::zebQuaternion<double> orientation);
    virtual void setUpperLeft(zebDeprecated::zebVector3D<double> corner);
    virtual void setLowerLeft(zebDeprecated::zebVector3D<double> corner);
    virtual void setLowerRight(zebDeprecated::zebVector3D<double> corner);

    void setName(const QString &name);
    void setStereo(bool on);
    bool stereo();

    // Handlers are stored under their own identifier with one reference each;
    // a handler without identifier, or a null one, is not stored. The look-ups
    // add no reference for the caller.
    void addAnimator(zebAbstractViewAnimator *animator);
    void enableAnimator(const QString &identifier);
    void disableAnimator(const QString &identifier);
    zebAbstractViewAnimator *animator(const QString &identifier);
    QList<zebAbstractViewAnimator *> animators() const;

    void addNavigator(zebAbstractViewNavigator *navigator);
    void enableNavigator(const QString &identifier);
    void disableNavigator(const QString &identifier);
    zebAbstractViewNavigator *navigator(const QString &identifier);
    QList<zebAbstractViewNavigator *> navigators() const;

    void addInteractor(zebAbstractViewInteractor *interactor);
    void enableInteractor(const QString &identifier);
    void disableInteractor(const QString &identifier);
    zebAbstractViewInteractor *interactor(const QString &identifier);
    QList<zebAbstractViewInteractor *> interactors() const;

signals:
    void nameChanged();
    void closed();
    void focused();
};

// The view's identifier, quoted, then a blank.
ZEBMODEL_EXPORT QDebug operator<<(QDebug debug, const zebAbstractView &view);
ZEBMODEL_EXPORT QDebug operator<<(QDebug debug, zebAbstractView *view);
