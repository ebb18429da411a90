#pragma once

#include "zebModelExport.h"

#include <zebAbstractObject.h>

class zebAbstractData;
class zebAbstractView;
class zebAbstractViewInteractorPrivate;

// The base of interactors: objects that let the user act on a view's data
// (pick, cut, measure) and draw around the view's own drawing. A view stores
// them by identifier, tells them itself when it enables them and hands its
// data to the enabled ones.
class ZEBMODEL_EXPORT zebAbstractViewInteractor : public zebAbstractObject
{
    Q_OBJECT

public:
    zebAbstractViewInteractor();
    zebAbstractViewInteractor(const zebAbstractViewInteractor &other);
    ~zebAbstractViewInteractor() override;

    // One interaction step; what a step is belongs to the interactor.
    virtual void interact() = 0;
    virtual void enable();
    virtual void disable();
    virtual void setData(zebAbstractData *data);
    virtual void setData(zebAbstractData *data, int channel);
    virtual void setData(zebAbstractData *data, int channel, int frame);
    virtual void setView(zebAbstractView *view);
    // The data held (no reference added for the caller).
    virtual zebAbstractData *data();
    virtual zebAbstractData *output();
    virtual zebAbstractData *output(int channel);
    virtual zebAbstractData *output(int channel, int frame);
    // Null until the view enables it, and once that view is gone.
    virtual zebAbstractView *view();
    virtual void predraw();
    virtual void draw();
    virtual void postdraw();

    bool enabled() const;
};
