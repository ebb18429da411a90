/*
 * Each fallback writes one debug line with its own signature and the object's class name, then
 * returns, with a default-constructed vector or quaternion where a result is due. The calls need
 * no order, since none leaves anything behind for another.
 */
#include "zebVrTracker.h"

#include <zebLog.h>

// Kept for the binary layout of subclasses; the interface has no state.
class zebVrTrackerPrivate
{
};

zebVrTracker::zebVrTracker()
    : QObject(nullptr)
    , d(new zebVrTrackerPrivate)
{
}

zebVrTracker::~zebVrTracker()
{
    delete d;
}

// Works only inside member functions, as it calls metaObject(). That call is virtual, so a
// subclass declaring Q_OBJECT is logged under its own name.
#define ZEB_VR_TRACKER_DEFAULT(signature) \
    zebLogDebug() << "Using default implementation of" << signature << "for" << metaObject()->className()

void zebVrTracker::initialize()
{
    ZEB_VR_TRACKER_DEFAULT("virtual void zebVrTracker::initialize()");
}

void zebVrTracker::uninitialize()
{
    ZEB_VR_TRACKER_DEFAULT("virtual void zebVrTracker::uninitialize()");
}

void zebVrTracker::setUrl(const QUrl &url)
{
    // The address is dropped, so a subclass that needs it must override this.
    Q_UNUSED(url)
    ZEB_VR_TRACKER_DEFAULT("virtual void zebVrTracker::setUrl(const QUrl &)");
}

zebDeprecated::zebVector3D<double> zebVrTracker::headPosition()
{
    ZEB_VR_TRACKER_DEFAULT("virtual zebDeprecated::zebVector3D<double> zebVrTracker::headPosition()");
    // The returned value alone does not tell a caller that no device was read.
    return zebDeprecated::zebVector3D<double>();
}

zebDeprecated::zebVector3D<double> zebVrTracker::handPosition()
{
    ZEB_VR_TRACKER_DEFAULT("virtual zebDeprecated::zebVector3D<double> zebVrTracker::handPosition()");
    return zebDeprecated::zebVector3D<double>();
}

zebDeprecated::zebQuaternion<double> zebVrTracker::headOrientation()
{
    ZEB_VR_TRACKER_DEFAULT("virtual zebDeprecated::zebQuaternion<double> zebVrTracker::headOrientation()");
    return zebDeprecated::zebQuaternion<double>();
}
