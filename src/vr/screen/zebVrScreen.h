#pragma once

#include "zebVrExport.h"

#include <zebDeprecatedMatrix.h>

class zebVrScreenPrivate;

// A projection screen of an immersive display, given by three corners in the
// tracker's room coordinates (z vertical), with its edge vectors, sizes and
// fourth corner derived from them. `screens` holds the corners of the
// installation's five screens, three entries per screen in the order of the
// constructor's parameters.
class ZEBVR_EXPORT zebVrScreen
{
public:
    zebVrScreen(const zebDeprecated::zebVector3D<double> &lowerLeft,
                const zebDeprecated::zebVector3D<double> &lowerRight,
                const zebDeprecated::zebVector3D<double> &upperLeft);
    zebVrScreen(const zebVrScreen &other);
    ~zebVrScreen();

    // Takes the other screen's corners and derives the rest again; each
    // screen keeps its own private object.
    zebVrScreen &operator=(const zebVrScreen &other);

    // Derives right, up, width, height and the upper-right corner from the
    // stored corners; calling it again changes nothing else.
    void initialize();
    void uninitialize();

    const zebDeprecated::zebVector3D<double> &lowerLeft() const;
    const zebDeprecated::zebVector3D<double> &upperLeft() const;
    const zebDeprecated::zebVector3D<double> &lowerRight() const;
    const zebDeprecated::zebVector3D<double> &upperRight() const;
    // Edge vectors as they come out of the corner differences: not
    // normalised, their lengths are height and width.
    const zebDeprecated::zebVector3D<double> &up() const;
    const zebDeprecated::zebVector3D<double> &right() const;
    double width() const;
    double height() const;

    static const zebDeprecated::zebVector3D<double> screens[15];

private:
    zebVrScreenPrivate *d;
};
