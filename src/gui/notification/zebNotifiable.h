#pragma once

#include "zebGuiExport.h"

#include <QString>

// Anything that shows notifications. The queue drives it through clear(),
// dismissible(), the two counts and display(); next(), previous() and
// dismiss() are how it passes the user's wishes back to the queue.
class ZEBGUI_EXPORT zebNotifiable
{
public:
    virtual ~zebNotifiable() = default;

    virtual void clear() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    virtual void dismiss() = 0;
    virtual void dismissible(bool dismissible) = 0;
    virtual void setPersistentCount(int count) = 0;
    virtual void setNonPersistentCount(int count) = 0;
    virtual void display(const QString &message) = 0;
};
