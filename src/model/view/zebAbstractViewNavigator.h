#pragma once

#include "zebModelExport.h"

#include <zebAbstractObject.h>

class zebAbstractData;
class zebAbstractView;
class zebAbstractViewNavigatorPrivate;

// The base of navigators: objects that move a view's camera or viewpoint on
// its behalf and offer what they produce as outputs. A view stores them by
// identifier and enables them, but never tells them itself nor hands them its
// data.
class ZEBMODEL_EXPORT zebAbstractViewNavigator : public zebAbstractObject
{
    Q_OBJECT

public:
    zebAbstractViewNavigator();
    zebAbstractViewNavigator(const zebAbstractViewNavigator &other);
    ~zebAbstractViewNavigator() override;

    // One navigation step; what a step is belongs to the navigator.
    virtual void navigate() = 0;
    virtual void enable();
    virtual void disable();
    virtual void setData(zebAbstractData *data);
    virtual void setView(zebAbstractView *view);
    // The data held (no reference added for the caller).
    virtual zebAbstractData *data();
    virtual zebAbstractData *output();
    virtual zebAbstractData *output(int channel);
    virtual zebAbstractData *output(int channel, int frame);
    // Null until someone sets it, and once that view is gone.
    virtual zebAbstractView *view();

    bool enabled() const;
};
