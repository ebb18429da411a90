/*
 * Keeps a projection screen as three corners and works out its edges, sizes and fourth corner from
 * them. Both constructors and the assignment store the corners first and then call initialize(),
 * which reads them. The accessors return references into the screen's private object, so such a
 * reference lasts only as long as the screen and shows new values after an assignment.
 */
#include "zebVrScreen.h"

#include <cmath>

using zebDeprecated::zebVector3D;

class zebVrScreenPrivate
{
public:
    // The edges, sizes and upperRight are derived by initialize(); a changed corner leaves them
    // stale until it runs again.
    zebVector3D<double> right;
    zebVector3D<double> up;
    zebVector3D<double> lowerLeft;
    zebVector3D<double> upperLeft;
    zebVector3D<double> lowerRight;
    zebVector3D<double> upperRight;
    double width = 0.0;
    double height = 0.0;
};

// Left wall, front wall, right wall and floor of a room 3.2 wide, 3.2 deep
// and 2.4 high, and a separate wall 4.1 by 1.4 at y = 1.5.
const zebVector3D<double> zebVrScreen::screens[15] = {
    zebVector3D<double>(-1.6, -0.8, -0.05),
    zebVector3D<double>(-1.6, 2.4, -0.05),
    zebVector3D<double>(-1.6, -0.8, 2.35),
    zebVector3D<double>(-1.6, 2.4, -0.05),
    zebVector3D<double>(1.6, 2.4, -0.05),
    zebVector3D<double>(-1.6, 2.4, 2.35),
    zebVector3D<double>(1.6, 2.4, -0.05),
    zebVector3D<double>(1.6, -0.8, -0.05),
    zebVector3D<double>(1.6, 2.4, 2.35),
    zebVector3D<double>(-1.6, 0.0, -0.05),
    zebVector3D<double>(1.6, 0.0, -0.05),
    zebVector3D<double>(-1.6, 2.4, -0.05),
    zebVector3D<double>(-2.05, 1.5, 0.76),
    zebVector3D<double>(2.05, 1.5, 0.76),
    zebVector3D<double>(-2.05, 1.5, 2.16),
};

// The lower-right corner comes before the upper-left one, as in `screens`. Its first three entries
// give right (0, 3.2, 0), up (0, 0, 2.4), width 3.2, height 2.4 and the upper-right corner (-1.6,
// 2.4, 2.35).
zebVrScreen::zebVrScreen(const zebVector3D<double> &lowerLeft, const zebVector3D<double> &lowerRight,
                         const zebVector3D<double> &upperLeft)
    : d(new zebVrScreenPrivate)
{
    d->lowerLeft = lowerLeft;
    d->lowerRight = lowerRight;
    d->upperLeft = upperLeft;
    initialize();
}

// Allocates a private object of its own: sharing the pointer would make both destructors delete
// the same one.
zebVrScreen::zebVrScreen(const zebVrScreen &other)
    : d(new zebVrScreenPrivate)
{
    d->lowerLeft = other.d->lowerLeft;
    d->upperLeft = other.d->upperLeft;
    d->lowerRight = other.d->lowerRight;
    initialize();
}

zebVrScreen::~zebVrScreen()
{
    delete d;
}

zebVrScreen &zebVrScreen::operator=(const zebVrScreen &other)
{
    if (this == &other)
        return *this;
    d->lowerLeft = other.d->lowerLeft;
    d->upperLeft = other.d->upperLeft;
    d->lowerRight = other.d->lowerRight;
    initialize();
    return *this;
}

// Coinciding corners give a zero edge and a size of 0; nothing here divides by a length.
void zebVrScreen::initialize()
{
    d->right = d->lowerRight - d->lowerLeft;
    const zebVector3D<double> &r = d->right;
    d->width = std::sqrt((r[0] * r[0] + r[1] * r[1]) + r[2] * r[2]);
    d->up = d->upperLeft - d->lowerLeft;
    const zebVector3D<double> &u = d->up;
    d->height = std::sqrt((u[0] * u[0] + u[1] * u[1]) + u[2] * u[2]);
    // The screen is a parallelogram: the fourth corner lies one up edge above
    // the lower-right one.
    d->upperRight = d->lowerRight + d->up;
}

// Holds nothing to release; the destructor frees the private object.
void zebVrScreen::uninitialize()
{
}

const zebVector3D<double> &zebVrScreen::lowerLeft() const { return d->lowerLeft; }
const zebVector3D<double> &zebVrScreen::upperLeft() const { return d->upperLeft; }
const zebVector3D<double> &zebVrScreen::lowerRight() const { return d->lowerRight; }
const zebVector3D<double> &zebVrScreen::upperRight() const { return d->upperRight; }
const zebVector3D<double> &zebVrScreen::up() const { return d->up; }
const zebVector3D<double> &zebVrScreen::right() const { return d->right; }
double zebVrScreen::width() const { return d->width; }
double zebVrScreen::height() const { return d->height; }
