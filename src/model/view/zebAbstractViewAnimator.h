#pragma once

#include "zebModelExport.h"

#include <zebAbstractObject.h>

class zebAbstractData;
class zebAbstractView;
class zebAbstractViewAnimatorPrivate;

// The base of animators: objects that drive a view over time on its behalf
// (a camera path, a time series played back). A view stores them by
// identifier, tells them itself when it enables them and hands its data to
// the enabled ones.
class ZEBMODEL_EXPORT zebAbstractViewAnimator : public zebAbstractObject
{
    Q_OBJECT

public:
    zebAbstractViewAnimator();
    zebAbstractViewAnimator(const zebAbstractViewAnimator &other);
    ~zebAbstractViewAnimator() override;

    // One step of the animation; what a step is belongs to the animator.
    virtual void animate() = 0;
    virtual void setData(zebAbstractData *data);
    virtual void setView(zebAbstractView *view);
    virtual void start();
    virtual void stop();

    bool enabled() const;
    void enable();
    void disable();

    // The data held (no reference added for the caller), and the view served:
    // null once that view is gone.
    zebAbstractData *data() const;
    zebAbstractView *view() const;
};
