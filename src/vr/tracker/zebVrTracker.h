#pragma once

#include "zebVrExport.h"

#include <zebDeprecatedMatrix.h>

#include <QObject>
#include <QUrl>

class zebVrTrackerPrivate;

// The interface of a tracking device reached by URL. Every operation has a
// default that only logs its use at debug level, so that a subclass for a
// real device overrides what it supports and an unsupported call shows up in
// the log.
class ZEBVR_EXPORT zebVrTracker : public QObject
{
    Q_OBJECT

public:
    zebVrTracker();
    ~zebVrTracker() override;

    virtual void initialize();
    virtual void uninitialize();
    virtual void setUrl(const QUrl &url);
    virtual zebDeprecated::zebVector3D<double> headPosition();
    virtual zebDeprecated::zebVector3D<double> handPosition();
    virtual zebDeprecated::zebQuaternion<double> headOrientation();

private:
    Q_DISABLE_COPY(zebVrTracker)
    zebVrTrackerPrivate *d;
};
