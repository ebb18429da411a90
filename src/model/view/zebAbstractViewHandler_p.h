#pragma once

// What the three kinds of view handlers share in their private parts: the
// enabled flag, the data they hold one reference of, and the view they serve.

#include "zebAbstractObject_p.h"

#include <zebAbstractData.h>
#include <zebAbstractView.h>

#include <QPointer>

struct zebViewHandlerState
{
    zebViewHandlerState() = default;
    // A copy serves the same view and takes its own reference of the data.
    zebViewHandlerState(const zebViewHandlerState &other)
        : enabled(other.enabled), data(other.data), view(other.view)
    {
        if (data)
            data->retain();
    }
    ~zebViewHandlerState()
    {
        if (data)
            data->release();
    }
    zebViewHandlerState &operator=(const zebViewHandlerState &) = delete;

    // The new data is retained before the old one is released, so handing
    // the same object again never drops it.
    void setData(zebAbstractData *value)
    {
        if (value == data)
            return;
        zebAbstractData *old = data;
        data = value;
        if (data)
            data->retain();
        if (old)
            old->release();
    }

    bool enabled = false;
    zebAbstractData *data = nullptr;
    // Handlers are shared by copies of a view and may outlive the view that
    // enabled them: the pointer turns null when that view goes.
    QPointer<zebAbstractView> view;
};
