// The VR recognizers' slots, called directly per tracker event, against the
// same formulas written with Eigen and with Qt's QVector3D/QMatrix4x4; and a
// replayed event from a worker thread to a delivered gesture event against
// an empty queued signal plus one posted event. One binary, same data.
#include <zebAbstractView.h>
#include <zebDeprecatedMatrix.h>
#include <zebVrGestureRecognizer.h>
#include <zebVrGestureRecognizer_p.h>
#include <zebVrHeadRecognizer.h>
#include <zebVrHeadRecognizer_p.h>

#include <QApplication>
#include <QGesture>
#include <QGestureEvent>
#include <QMatrix4x4>
#include <QMutex>
#include <QThread>
#include <QVector3D>

#include <Eigen/Dense>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

using zebDeprecated::zebVector3D;
using vec = zebVector3D<double>;

namespace {

// The input shared by slots, reference and peers: points is indexed by hand, point and coordinate.
// placement() leaves tracked at its default of exactly one tracked hand, which is the case in
// which the pan peers read a new position.
struct hands
{
    bool tracked[2] = { true, false };
    float points[2][6][3] = {};
};

// A placement in general position, the same for every peer.
hands placement(unsigned seed)
{
    // The seed alone decides the placement, so placement(7) gives each benchmark the same numbers
    // and the seeds 1 to 2000 give the bit check a repeatable set.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1, 1);
    hands h;
    for (auto &hand : h.points)
        for (auto &point : hand)
            for (float &c : point)
                c = value(random);
    return h;
}

// Opens up d so that the benchmarks can put hands in directly, without a tracker, and reach the
// state kept between gestures.
class benchGestures : public zebVrGestureRecognizer
{
public:
    using zebVrGestureRecognizer::d;
    void place(const hands &h)
    {
        // The copy is made under the recognizer's own mutex. Its size is that of the destination,
        // so d->points must keep the layout of hands::points: two hands, six points, three floats.
        QMutexLocker locker(&d->mutex);
        d->tracked[0] = h.tracked[0];
        d->tracked[1] = h.tracked[1];
        std::memcpy(d->points, h.points, sizeof(d->points));
    }
};

// Opens up d so that BM_Head_zeb can set the position without a tracker.
class benchHead : public zebVrHeadRecognizer
{
public:
    using zebVrHeadRecognizer::d;
};

// Stands in for a real view: update() only counts, so no drawing enters the head timings.
class countingView : public zebAbstractView
{
public:
    void update() override { ++updates; }
    int updates = 0;
};

// Keeps the numbers of the last gesture delivered. events counts whatever event arrives, not just
// gestures, because BM_Replay_floor waits for a plain QEvent::User; the count grows over the
// receiver's whole life and is never reset.
class receiver : public QObject
{
public:
    int events = 0;
    double values[4] = {};

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Gesture) {
            QGesture *g = static_cast<QGestureEvent *>(e)->gestures().first();
            // A pinch fills two values and leaves the others as they were; any other gesture is
            // read through the custom angle properties. Both kinds share values[0] and values[1],
            // so a result must be read before the next gesture is delivered.
            if (auto pinch = qobject_cast<QPinchGesture *>(g)) {
                values[0] = pinch->scaleFactor();
                values[1] = pinch->rotationAngle();
            } else {
                values[0] = g->property("CustomGestureAngleAz").toDouble();
                values[1] = g->property("CustomGestureAngleEl").toDouble();
                values[2] = g->property("CustomGestureAngleRo").toDouble();
            }
        }
        ++events;
        return true;
    }
};

// ---- the reference: the formulas in the vector templates' own form ----

vec scene(const float a[3], const float b[3])
{
    // Takes a - b and turns tracker axes into scene axes, (x, y, z) to (x, z, -y): a = (1, 2, 3)
    // and b = 0 give (1, 3, -2). Each difference is rounded to float before it is widened;
    // subtracting in double would change the low bits that checkBitIdentical() compares.
    return vec(double(float(a[0] - b[0])), double(float(a[2] - b[2])), double(float(b[1] - a[1])));
}

// Multiplies by the reciprocal instead of dividing, which can round differently in the last bit,
// so the form matters to the bit check. A zero vector gives infinity times zero, that is NaN.
vec normalize(const vec &v)
{
    return v * (1.0 / zebDeprecated::norm_func(v));
}

// The size of the angle comes from the unit vectors p and r, its sign from the direction of u x v
// against the axis k. With u = (0, 0, 1), v = (1, 0, 0) and k = (0, 1, 0) the cross product is k
// itself and the factor is +1; swapping u and v makes it -1. An axis that is not parallel to k
// scales the angle by the cosine between them.
double signedAngle(const vec &p, const vec &r, const vec &u, const vec &v, const vec &k)
{
    // Rounding can push the dot product of two unit vectors just past 1, where acos() would return
    // NaN.
    const double angle = std::acos(std::max(-1.0, std::min(1.0, zebDeprecated::dot(p, r))));
    // Parallel vectors have a zero cross product that cannot be normalized, so the unsigned angle
    // is returned for them. The length tests keep a zero u or v out of this case.
    const vec axis = zebDeprecated::cross(u, v);
    if (axis[0] == 0.0 && axis[1] == 0.0 && axis[2] == 0.0 && zebDeprecated::norm_func(u) > 0.0
        && zebDeprecated::norm_func(v) > 0.0)
        return angle;
    return zebDeprecated::dot(normalize(axis), normalize(k)) * angle;
}

// Expresses the two hand-to-hand vectors, from point indices 3 and 4, in a basis standing upright
// along d4, then drops the third component. Scale is the ratio of the lengths that remain, and
// rotation is the signed angle between them in degrees.
void referencePinch(const hands &h, double &scale, double &rotation)
{
    const vec d3 = scene(h.points[1][3], h.points[0][3]);
    const vec d4 = scene(h.points[1][4], h.points[0][4]);
    // Dropping the middle component makes a perpendicular to up, so a, up and c form an
    // orthonormal basis. This needs a d4 that is not parallel to up; otherwise a is NaN.
    const vec a = normalize(vec(d4[0], 0.0, d4[2]));
    const vec up = normalize(vec(0.0, 1.0, 0.0));
    const vec c = normalize(zebDeprecated::cross(a, up));
    const zebVector3D<vec> from(vec(1, 0, 0), vec(0, 1, 0), vec(0, 0, 1));
    const zebVector3D<vec> to(a, up, c);
    const auto m = zebChangeOfBasis<double>(from, to);
    const vec t3 = m * d3;
    const vec t4 = m * d4;
    // d4 lies in the plane of a and up, so its third component is zero but for rounding; for d3
    // this is a real projection.
    const vec w3(t3[0], t3[1], 0.0), w4(t4[0], t4[1], 0.0);
    scale = zebDeprecated::norm_func(w3) / zebDeprecated::norm_func(w4);
    // The short constant and the order, first times 180 and then the division, are part of the
    // expected bits. The minus sign turns the direction round: a signed angle of a quarter turn
    // comes out near -90.
    rotation = (signedAngle(normalize(w3), normalize(w4), w4, w3, c) * 180.0) / -3.141593;
}

// Compares the directions of index 3 with those of index 4 in three planes: az leaves out the
// middle component, el the first and ro the last. The el angle is taken between the cross products
// c2 and c1 rather than between d3 and d4.
void referenceCustom(const hands &h, double &az, double &el, double &ro)
{
    const vec d3 = scene(h.points[1][3], h.points[0][3]);
    const vec d4 = scene(h.points[1][4], h.points[0][4]);
    const vec e1 = scene(h.points[0][1], h.points[0][3]);
    const vec e2 = scene(h.points[0][2], h.points[0][4]);
    const vec c2 = zebDeprecated::cross(e1, d3);
    const vec c1 = zebDeprecated::cross(e2, d4);
    // Passing r before p as the sign vectors fixes the turning direction; peerAngle() uses the
    // same order.
    auto angle = [](const vec &p, const vec &r, const vec &k) { return signedAngle(p, r, r, p, k); };
    az = (angle(normalize(vec(d3[0], 0, d3[2])), normalize(vec(d4[0], 0, d4[2])), vec(0, 1, 0)) * 180.0) / -3.141593;
    el = ((angle(normalize(vec(0, c2[1], c2[2])), normalize(vec(0, c1[1], c1[2])), vec(1, 0, 0)) * 0.0) * 180.0)
        / 3.141593;
    ro = (angle(normalize(vec(d3[0], d3[1], 0)), normalize(vec(d4[0], d4[1], 0)), vec(0, 0, 1)) * 180.0) / 3.141593;
}

// Stricter than ==, which takes 0.0 and -0.0 as equal, and unlike == it accepts two NaNs with the
// same bits.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The slots' results, to the bit, against the reference on random hands.
bool checkBitIdentical()
{
    receiver r;
    benchGestures g;
    g.setReceiver(&r);
    for (unsigned seed = 1; seed <= 2000; ++seed) {
        const hands h = placement(seed);
        g.place(h);
        double scale, rotation, az, el, ro;
        // The reference reads the same h that place() has just copied into the recognizer, so both
        // sides start from identical floats.
        referencePinch(h, scale, rotation);
        g.postPinchEvent(Qt::GestureFinished);
        // The slot only posts its event. Until it is delivered here, r.values still holds the
        // numbers of the previous gesture.
        QCoreApplication::sendPostedEvents();
        if (!sameBits(r.values[0], scale) || !sameBits(r.values[1], rotation))
            return false;
        referenceCustom(h, az, el, ro);
        // Finished reports the change against the previous angles: start
        // from zero each time.
        g.d->lastAzAngle = g.d->lastElAngle = g.d->lastRoAngle = 0.0;
        g.postCustomEvent(Qt::GestureFinished);
        QCoreApplication::sendPostedEvents();
        // Subtracting 0.0 leaves every number as it is, -0.0 included; it spells out the change
        // against the zeroed angles.
        if (!sameBits(r.values[0], az - 0.0) || !sameBits(r.values[1], el - 0.0) || !sameBits(r.values[2], ro - 0.0))
            return false;
    }
    return true;
}

// ---- per tracker event: the slots ----

// Updated calls on unchanged hands: the whole computation, nothing posted.
void BM_Pan_zeb(benchmark::State &state)
{
    receiver r;
    benchGestures g;
    g.setReceiver(&r);
    g.place(placement(7));
    // One Started call outside the loop sets the state that the Updated calls are compared with.
    g.postPanEvent(Qt::GestureStarted);
    for (auto _ : state)
        g.postPanEvent(Qt::GestureUpdated);
    // Delivers the Started event while r and g still exist.
    QCoreApplication::sendPostedEvents();
}

void BM_Pinch_zeb(benchmark::State &state)
{
    receiver r;
    benchGestures g;
    g.setReceiver(&r);
    g.place(placement(7));
    // As in the pan benchmark, the start is not timed, so the loop measures updates alone.
    g.postPinchEvent(Qt::GestureStarted);
    for (auto _ : state)
        g.postPinchEvent(Qt::GestureUpdated);
    QCoreApplication::sendPostedEvents();
}

void BM_Custom_zeb(benchmark::State &state)
{
    receiver r;
    benchGestures g;
    g.setReceiver(&r);
    g.place(placement(7));
    g.postCustomEvent(Qt::GestureStarted);
    for (auto _ : state)
        g.postCustomEvent(Qt::GestureUpdated);
    // The queue is emptied after the loop, so delivery stays out of the timing.
    QCoreApplication::sendPostedEvents();
}

void BM_Head_zeb(benchmark::State &state)
{
    countingView view;
    benchHead head;
    head.setView(&view);
    head.d->position[0] = 0.5;
    head.d->position[1] = -2.0;
    head.d->position[2] = 1.5;
    // The first call takes in the position set above; the timed calls then find the head where it
    // was.
    head.onMoved();
    for (auto _ : state)
        head.onMoved();
}

// ---- the peers: the same formulas, the hands read from the same data ----

template <typename Vector>
Vector sceneOf(const float p[3], Vector *)
{
    return Vector(p[0], p[2], -p[1]);
}

// scene() for the peers' vector types, with the same axes and the same rounding to float. Vector
// appears in no parameter, so the caller has to name it.
template <typename Vector>
Vector sceneDifference(const float a[3], const float b[3])
{
    return Vector(float(a[0] - b[0]), float(a[2] - b[2]), float(b[1] - a[1]));
}

// Keeps acos() within its domain after rounding. NaN fails both comparisons and passes through
// unchanged.
double clampCosine(double c)
{
    return c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
}

void BM_Pan_Eigen(benchmark::State &state)
{
    const hands h = placement(7);
    Eigen::Matrix3d basis = Eigen::Matrix3d::Identity();
    // This is point 3 of hand 0 as the loop computes it, third component already zero. The delta
    // is therefore zero from the first pass on and posted stays 0.
    Eigen::Vector3d last(h.points[0][3][0], h.points[0][3][2], 0.0);
    int posted = 0;
    for (auto _ : state) {
        hands snapshot;
        // h never changes, so without a fresh copy marked as used on every pass the compiler could
        // work the result out once and leave the loop empty.
        std::memcpy(&snapshot, &h, sizeof snapshot);
        benchmark::DoNotOptimize(snapshot);
        Eigen::Vector3d position = last;
        // A pan needs exactly one tracked hand. With none or both, position stays at last and the
        // delta is zero.
        if (snapshot.tracked[0] != snapshot.tracked[1]) {
            const float *p = snapshot.points[snapshot.tracked[0] ? 0 : 1][3];
            position = Eigen::Vector3d(p[0], p[2], -p[1]);
        }
        position.z() = 0.0;
        const Eigen::Vector3d delta = position - last;
        const Eigen::Vector3d offset = basis * delta;
        // Nothing else reads offset, so the matrix product could be dropped without this.
        benchmark::DoNotOptimize(offset);
        posted += delta.norm() > 0.003;
        last = position;
    }
    benchmark::DoNotOptimize(posted);
}

// Eigen with the slot's own snapshot: the same data taken under a mutex.
void BM_Pan_EigenLocked(benchmark::State &state)
{
    const hands h = placement(7);
    QMutex mutex;
    Eigen::Matrix3d basis = Eigen::Matrix3d::Identity();
    Eigen::Vector3d last(h.points[0][3][0], h.points[0][3][2], 0.0);
    int posted = 0;
    for (auto _ : state) {
        // Copies just the two flags and point 3 of each hand, not the whole struct as BM_Pan_Eigen
        // does. No other thread wants the mutex, so what it adds is an uncontended lock and
        // unlock.
        bool tracked[2];
        float points[2][3];
        {
            // The inner block releases the mutex before the arithmetic starts.
            QMutexLocker locker(&mutex);
            tracked[0] = h.tracked[0];
            tracked[1] = h.tracked[1];
            std::memcpy(points[0], h.points[0][3], sizeof(points[0]));
            std::memcpy(points[1], h.points[1][3], sizeof(points[1]));
        }
        benchmark::DoNotOptimize(points);
        Eigen::Vector3d position = last;
        if (tracked[0] != tracked[1]) {
            const float *p = points[tracked[0] ? 0 : 1];
            position = Eigen::Vector3d(p[0], p[2], -p[1]);
        }
        position.z() = 0.0;
        const Eigen::Vector3d delta = position - last;
        const Eigen::Vector3d offset = basis * delta;
        benchmark::DoNotOptimize(offset);
        posted += delta.norm() > 0.003;
        last = position;
    }
    benchmark::DoNotOptimize(posted);
}

// QVector3D stores floats, so this peer computes in single precision where the Eigen ones use
// double.
void BM_Pan_Qt(benchmark::State &state)
{
    const hands h = placement(7);
    QMatrix4x4 basis;
    QVector3D last(h.points[0][3][0], h.points[0][3][2], 0.0f);
    int posted = 0;
    for (auto _ : state) {
        hands snapshot;
        std::memcpy(&snapshot, &h, sizeof snapshot);
        benchmark::DoNotOptimize(snapshot);
        QVector3D position = last;
        if (snapshot.tracked[0] != snapshot.tracked[1]) {
            const float *p = snapshot.points[snapshot.tracked[0] ? 0 : 1][3];
            position = QVector3D(p[0], p[2], -p[1]);
        }
        position.setZ(0.0f);
        const QVector3D delta = position - last;
        // mapVector() leaves translation out, as is right for a difference of two positions.
        const QVector3D offset = basis.mapVector(delta);
        benchmark::DoNotOptimize(offset);
        posted += delta.length() > 0.003f;
        last = position;
    }
    benchmark::DoNotOptimize(posted);
}

void BM_Pinch_Eigen(benchmark::State &state)
{
    const hands h = placement(7);
    // Starting from 1.0 keeps the first relative change from dividing by zero. From the second
    // pass on the values repeat, so nothing more is counted.
    double lastScale = 1.0, lastRotation = 1.0;
    int posted = 0;
    for (auto _ : state) {
        hands s;
        std::memcpy(&s, &h, sizeof s);
        benchmark::DoNotOptimize(s);
        const Eigen::Vector3d d3 = sceneDifference<Eigen::Vector3d>(s.points[1][3], s.points[0][3]);
        const Eigen::Vector3d d4 = sceneDifference<Eigen::Vector3d>(s.points[1][4], s.points[0][4]);
        const Eigen::Vector3d a = Eigen::Vector3d(d4.x(), 0.0, d4.z()).normalized();
        const Eigen::Vector3d up(0.0, 1.0, 0.0);
        const Eigen::Vector3d c = a.cross(up).normalized();
        // With the basis vectors as rows, m * d3 yields the dot products of d3 with a, up and c,
        // which are its coordinates in that basis.
        Eigen::Matrix3d m;
        m.row(0) = a;
        m.row(1) = up;
        m.row(2) = c;
        const Eigen::Vector3d t3 = m * d3, t4 = m * d4;
        const Eigen::Vector3d w3(t3.x(), t3.y(), 0.0), w4(t4.x(), t4.y(), 0.0);
        const double scale = w3.norm() / w4.norm();
        const double angle = std::acos(clampCosine(w3.normalized().dot(w4.normalized())));
        // Unlike signedAngle(), this has no branch for parallel w3 and w4, whose cross product has
        // no direction.
        const double sign = w4.cross(w3).normalized().dot(c.normalized());
        const double rotation = ((sign * angle) * 180.0) / -3.141593;
        // A scale is a ratio of lengths and cannot be negative, so only the difference needs
        // fabs(). A rotation can be, so there the whole quotient is taken.
        posted += std::fabs(scale - lastScale) / lastScale > 0.01
            || std::fabs((rotation - lastRotation) / lastRotation) > 0.01;
        lastScale = scale;
        lastRotation = rotation;
    }
    benchmark::DoNotOptimize(posted);
}

void BM_Pinch_Qt(benchmark::State &state)
{
    const hands h = placement(7);
    float lastScale = 1.0f, lastRotation = 1.0f;
    int posted = 0;
    for (auto _ : state) {
        hands s;
        std::memcpy(&s, &h, sizeof s);
        benchmark::DoNotOptimize(s);
        const QVector3D d3 = sceneDifference<QVector3D>(s.points[1][3], s.points[0][3]);
        const QVector3D d4 = sceneDifference<QVector3D>(s.points[1][4], s.points[0][4]);
        const QVector3D a = QVector3D(d4.x(), 0.0f, d4.z()).normalized();
        const QVector3D up(0.0f, 1.0f, 0.0f);
        const QVector3D c = QVector3D::crossProduct(a, up).normalized();
        // This constructor takes its values row by row, so the upper left 3 x 3 part equals the
        // Eigen matrix.
        const QMatrix4x4 m(a.x(), a.y(), a.z(), 0, up.x(), up.y(), up.z(), 0, c.x(), c.y(), c.z(), 0, 0, 0, 0, 1);
        const QVector3D t3 = m.mapVector(d3), t4 = m.mapVector(d4);
        const QVector3D w3(t3.x(), t3.y(), 0.0f), w4(t4.x(), t4.y(), 0.0f);
        const float scale = w3.length() / w4.length();
        // clampCosine() works in double; the cast back to float selects the single-precision
        // acos().
        const float angle = std::acos(float(clampCosine(QVector3D::dotProduct(w3.normalized(), w4.normalized()))));
        const float sign = QVector3D::dotProduct(QVector3D::crossProduct(w4, w3).normalized(), c.normalized());
        const float rotation = ((sign * angle) * 180.0f) / -3.141593f;
        posted += std::fabs(scale - lastScale) / lastScale > 0.01f
            || std::fabs((rotation - lastRotation) / lastRotation) > 0.01f;
        lastScale = scale;
        lastRotation = rotation;
    }
    benchmark::DoNotOptimize(posted);
}

// The angle from p to r about k, shared by both libraries through the dot and cross callables.
// Vector and Real are named by the caller, double for Eigen and float for Qt; the callables' types
// are deduced. As in BM_Pinch_Eigen, parallel vectors get no branch of their own.
template <typename Vector, typename Real, typename Dot, typename Cross>
Real peerAngle(const Vector &p, const Vector &r, const Vector &k, Dot dot, Cross cross)
{
    const Real angle = std::acos(Real(clampCosine(dot(p, r))));
    return dot(cross(r, p).normalized(), k.normalized()) * angle;
}

void BM_Custom_Eigen(benchmark::State &state)
{
    const hands h = placement(7);
    double last[3] = { 1.0, 1.0, 1.0 };
    int posted = 0;
    auto dot = [](const Eigen::Vector3d &a, const Eigen::Vector3d &b) { return a.dot(b); };
    // Naming Vector3d makes the result a plain vector, whatever type cross() itself returns.
    auto cross = [](const Eigen::Vector3d &a, const Eigen::Vector3d &b) { return Eigen::Vector3d(a.cross(b)); };
    using V = Eigen::Vector3d;
    for (auto _ : state) {
        hands s;
        std::memcpy(&s, &h, sizeof s);
        benchmark::DoNotOptimize(s);
        const V d3 = sceneDifference<V>(s.points[1][3], s.points[0][3]);
        const V d4 = sceneDifference<V>(s.points[1][4], s.points[0][4]);
        const V e1 = sceneDifference<V>(s.points[0][1], s.points[0][3]);
        const V e2 = sceneDifference<V>(s.points[0][2], s.points[0][4]);
        const V c2 = e1.cross(d3), c1 = e2.cross(d4);
        const double az = (peerAngle<V, double>(V(d3.x(), 0, d3.z()).normalized(), V(d4.x(), 0, d4.z()).normalized(),
                                                V(0, 1, 0), dot, cross)
                           * 180.0)
            / -3.141593;
        const double el = ((peerAngle<V, double>(V(0, c2.y(), c2.z()).normalized(), V(0, c1.y(), c1.z()).normalized(),
                                                 V(1, 0, 0), dot, cross)
                            * 0.0)
                           * 180.0)
            / 3.141593;
        const double ro = (peerAngle<V, double>(V(d3.x(), d3.y(), 0).normalized(), V(d4.x(), d4.y(), 0).normalized(),
                                                V(0, 0, 1), dot, cross)
                           * 180.0)
            / 3.141593;
        // el is zero after its factor of 0.0, so from the second pass its term is 0 / 0. NaN >
        // 0.01 is false, and the term counts as no change. With unchanged angles no term cuts the
        // || short, so all three are evaluated.
        posted += std::fabs((az - last[0]) / last[0]) > 0.01 || std::fabs((el - last[1]) / last[1]) > 0.01
            || std::fabs((ro - last[2]) / last[2]) > 0.01;
        last[0] = az;
        last[1] = el;
        last[2] = ro;
    }
    benchmark::DoNotOptimize(posted);
}

void BM_Custom_Qt(benchmark::State &state)
{
    const hands h = placement(7);
    // The same starting values and comparisons as in BM_Custom_Eigen, carried out in float.
    float last[3] = { 1.0f, 1.0f, 1.0f };
    int posted = 0;
    auto dot = [](const QVector3D &a, const QVector3D &b) { return QVector3D::dotProduct(a, b); };
    auto cross = [](const QVector3D &a, const QVector3D &b) { return QVector3D::crossProduct(a, b); };
    using V = QVector3D;
    for (auto _ : state) {
        hands s;
        std::memcpy(&s, &h, sizeof s);
        benchmark::DoNotOptimize(s);
        const V d3 = sceneDifference<V>(s.points[1][3], s.points[0][3]);
        const V d4 = sceneDifference<V>(s.points[1][4], s.points[0][4]);
        const V e1 = sceneDifference<V>(s.points[0][1], s.points[0][3]);
        const V e2 = sceneDifference<V>(s.points[0][2], s.points[0][4]);
        const V c2 = V::crossProduct(e1, d3), c1 = V::crossProduct(e2, d4);
        const float az = (peerAngle<V, float>(V(d3.x(), 0, d3.z()).normalized(), V(d4.x(), 0, d4.z()).normalized(),
                                              V(0, 1, 0), dot, cross)
                          * 180.0f)
            / -3.141593f;
        const float el = ((peerAngle<V, float>(V(0, c2.y(), c2.z()).normalized(), V(0, c1.y(), c1.z()).normalized(),
                                               V(1, 0, 0), dot, cross)
                           * 0.0f)
                          * 180.0f)
            / 3.141593f;
        const float ro = (peerAngle<V, float>(V(d3.x(), d3.y(), 0).normalized(), V(d4.x(), d4.y(), 0).normalized(),
                                              V(0, 0, 1), dot, cross)
                          * 180.0f)
            / 3.141593f;
        posted += std::fabs((az - last[0]) / last[0]) > 0.01f || std::fabs((el - last[1]) / last[1]) > 0.01f
            || std::fabs((ro - last[2]) / last[2]) > 0.01f;
        last[0] = az;
        last[1] = el;
        last[2] = ro;
    }
    benchmark::DoNotOptimize(posted);
}

void BM_Head_Eigen(benchmark::State &state)
{
    const double position[3] = { 0.5, -2.0, 1.5 };
    // This is the scene form of the position above: (0.5, -2.0, 1.5) becomes (0.5, 1.5, 2.0). The
    // ratio is therefore 0 on every pass and the update branch is not taken.
    Eigen::Vector3d last(0.5, 1.5, 2.0);
    int updates = 0;
    for (auto _ : state) {
        double p[3];
        std::memcpy(p, position, sizeof p);
        benchmark::DoNotOptimize(p);
        const Eigen::Vector3d scene(p[0], p[2], -p[1]);
        const double ratio = (scene - last).norm() / last.norm();
        // Written as a negated "less than" so that a NaN ratio, as from a zero last and a zero
        // scene, counts as a movement.
        if (!(ratio < 0.005)) {
            ++updates;
            last = scene;
        }
    }
    benchmark::DoNotOptimize(updates);
}

void BM_Head_EigenLocked(benchmark::State &state)
{
    const double position[3] = { 0.5, -2.0, 1.5 };
    QMutex mutex;
    Eigen::Vector3d last(0.5, 1.5, 2.0);
    int updates = 0;
    for (auto _ : state) {
        double p[3];
        {
            // Only the copy is made under the lock, as in BM_Pan_EigenLocked.
            QMutexLocker locker(&mutex);
            std::memcpy(p, position, sizeof p);
        }
        benchmark::DoNotOptimize(p);
        const Eigen::Vector3d scene(p[0], p[2], -p[1]);
        const double ratio = (scene - last).norm() / last.norm();
        if (!(ratio < 0.005)) {
            ++updates;
            last = scene;
        }
    }
    benchmark::DoNotOptimize(updates);
}

void BM_Head_Qt(benchmark::State &state)
{
    const double position[3] = { 0.5, -2.0, 1.5 };
    QVector3D last(0.5f, 1.5f, 2.0f);
    int updates = 0;
    for (auto _ : state) {
        double p[3];
        std::memcpy(p, position, sizeof p);
        benchmark::DoNotOptimize(p);
        // Braces do not allow narrowing from double, hence the casts. All three numbers are exact
        // in float, so the difference to last is exactly zero.
        const QVector3D scene { float(p[0]), float(p[2]), float(-p[1]) };
        const float ratio = (scene - last).length() / last.length();
        if (!(ratio < 0.005f)) {
            ++updates;
            last = scene;
        }
    }
    benchmark::DoNotOptimize(updates);
}

// ---- a replayed event, worker thread to delivered gesture event ----

// Lives on the worker thread; each trigger makes it emit once from there.
class emitter : public QObject
{
    Q_OBJECT

public:
    // Not owned; it has to be set before replay() is triggered.
    zebVrGestureRecognizerPrivate *worker = nullptr;

public slots:
    // Emits the private object's signal from whichever thread runs this slot, which is the worker
    // once the emitter has been moved there.
    void replay() { emit worker->postPinchEvent(Qt::GestureStarted); }
    void ping() { emit pinged(); }

signals:
    void pinged();
};

// The floor: an empty queued signal whose slot posts one event.
class poster : public QObject
{
    Q_OBJECT

public:
    QObject *target = nullptr;

public slots:
    // The event queue takes ownership and deletes the event after delivery, so it must come from
    // the heap.
    void post() { QCoreApplication::postEvent(target, new QEvent(QEvent::User)); }
};

void waitFor(const receiver &r, int events)
{
    while (r.events < events)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_Replay_zeb(benchmark::State &state)
{
    receiver r;
    benchGestures g;
    g.setReceiver(&r);
    g.place(placement(7));
    QThread thread;
    emitter e;
    e.worker = g.d;
    e.moveToThread(&thread);
    thread.start();
    for (auto _ : state) {
        const int before = r.events;
        // Queued, so the call runs on the worker thread, where e lives, and not here.
        QMetaObject::invokeMethod(&e, "replay", Qt::QueuedConnection);
        waitFor(r, before + 1);
    }
    // The thread has to be finished before its QThread object is destroyed, and e goes before it,
    // being declared later.
    thread.quit();
    thread.wait();
}

void BM_Replay_floor(benchmark::State &state)
{
    receiver r;
    poster p;
    p.target = &r;
    QThread thread;
    emitter e;
    // The connection type is settled at each emission. e emits on the worker while p stays on this
    // thread, so post() is queued even though the connection is made before the move.
    QObject::connect(&e, &emitter::pinged, &p, &poster::post);
    e.moveToThread(&thread);
    thread.start();
    for (auto _ : state) {
        const int before = r.events;
        QMetaObject::invokeMethod(&e, "ping", Qt::QueuedConnection);
        waitFor(r, before + 1);
    }
    thread.quit();
    thread.wait();
}

} // namespace

// Results are printed in order of registration, which puts each slot directly above its peers.
BENCHMARK(BM_Pan_zeb);
BENCHMARK(BM_Pan_Eigen);
BENCHMARK(BM_Pan_EigenLocked);
BENCHMARK(BM_Pan_Qt);
BENCHMARK(BM_Pinch_zeb);
BENCHMARK(BM_Pinch_Eigen);
BENCHMARK(BM_Pinch_Qt);
BENCHMARK(BM_Custom_zeb);
BENCHMARK(BM_Custom_Eigen);
BENCHMARK(BM_Custom_Qt);
BENCHMARK(BM_Head_zeb);
BENCHMARK(BM_Head_Eigen);
BENCHMARK(BM_Head_EigenLocked);
BENCHMARK(BM_Head_Qt);
BENCHMARK(BM_Replay_zeb);
BENCHMARK(BM_Replay_floor);

// The custom slot's debug line on every started gesture would drown the table.
void quietDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // An installed handler replaces Qt's own output, so warnings and errors have to be printed
    // here or they would be lost.
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Sets up Qt, then runs the bit check before any timing: if the slots and the reference disagree,
// the program prints NO and exits with 1 without running a benchmark.
int main(int argc, char **argv)
{
    // Installed first, so that messages from the application's start pass through it too.
    qInstallMessageHandler(quietDebug);
    // Replaces any platform the caller has set, and must come before QApplication reads it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool identical = checkBitIdentical();
    std::printf("pinch and custom slots bit-identical to the template reference on 2000 placements: %s\n",
                identical ? "yes" : "NO");
    if (!identical)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_zebVr.moc"
