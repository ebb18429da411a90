#include "zebVrGestureRecognizer.h"
#include "zebVrGestureRecognizerPrivate.h"

#include "zebVrGestureEvent.h"
#include "zebVrScreen.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGesture>
#include <zebVrMutexLocker_p.h>

#include <cmath>
#include <cstring>

// The gesture values are computed in place on plain triples, but in exactly
// the order of operations of the vector templates (sums start from 0 and
// run in increasing index, normalisation multiplies by the reciprocal of the
// length), so the results are the same to the bit without their two heap
// blocks per temporary.
namespace {

struct vec3
{
    double v[3];
    double operator[](int i) const { return v[i]; }
};

inline double dot3(const vec3 &a, const vec3 &b)
{
    double sum = 0.0;
    sum = sum + a[0] * b[0];
    sum = sum + a[1] * b[1];
    sum = sum + a[2] * b[2];
    return sum;
}

inline vec3 cross3(const vec3 &a, const vec3 &b)
{
    return { { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] } };
}

inline double length3(const vec3 &v)
{
    return std::sqrt((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2]);
}

// A zero vector gives components that are not numbers.
inline vec3 normalize3(const vec3 &v)
{
    const double s = 1.0 / length3(v);
    return { { s * v[0], s * v[1], s * v[2] } };
}

inline bool isZero3(const vec3 &v)
{
    return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0;
}

// M(i, j) = dot(from[j], to[i]).
inline void changeOfBasis3(const vec3 from[3], const vec3 to[3], double m[3][3])
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m[i][j] = dot3(from[j], to[i]);
    }
}

inline vec3 multiply3(const double m[3][3], const vec3 &x)
{
    vec3 result;
    for (int i = 0; i < 3; ++i) {
        double sum = 0.0;
        sum = sum + m[i][0] * x[0];
        sum = sum + m[i][1] * x[1];
        sum = sum + m[i][2] * x[2];
        result.v[i] = sum;
    }
    return result;
}

const vec3 standardBasis[3] = { { { 1.0, 0.0, 0.0 } }, { { 0.0, 1.0, 0.0 } }, { { 0.0, 0.0, 1.0 } } };

// The angle between the unit vectors p and r, signed by the direction of
// the cross product u x v against the axis k. The cosine is clamped, as
// rounding takes it just past 1 for vectors in line. Vectors in line have no
// rotation axis: their angle is 0 or a half turn, taken as positive.
inline double signedAngle(const vec3 &p, const vec3 &r, const vec3 &u, const vec3 &v, const vec3 &k)
{
    double cosine = dot3(p, r);
    if (cosine > 1.0)
        cosine = 1.0;
    else if (cosine < -1.0)
        cosine = -1.0;
    const double angle = std::acos(cosine);
    const vec3 axis = cross3(u, v);
    double sign;
    if (isZero3(axis) && length3(u) > 0.0 && length3(v) > 0.0)
        sign = 1.0;
    else
        sign = dot3(normalize3(axis), normalize3(k));
    return sign * angle;
}

// The same about the axis k when the cross product is that of r and p.
inline double signedAngle(const vec3 &p, const vec3 &r, const vec3 &k)
{
    return signedAngle(p, r, r, p, k);
}

// Scene vector of point a minus point b: the device's vertical axis becomes
// the scene's second one. The difference is taken in single precision.
inline vec3 sceneDifference(const float a[3], const float b[3])
{
    const float x = a[0] - b[0];
    const float y = a[2] - b[2];
    const float z = b[1] - a[1];
    return { { double(x), double(y), double(z) } };
}

QString stateText(Qt::GestureState state)
{
    switch (state) {
    case Qt::GestureStarted:
        return QStringLiteral("Started");
    case Qt::GestureUpdated:
        return QStringLiteral("Updated");
    case Qt::GestureFinished:
        return QStringLiteral("Finished");
    default:
        return QString();
    }
}

void setState(QGesture *gesture, Qt::GestureState state)
{
    const QString text = stateText(state);
    if (!text.isEmpty())
        gesture->setProperty("State", text);
}

struct handSnapshot
{
    bool tracked[2];
    float points[2][6][3];
};

} // namespace

zebVrGestureRecognizerPrivate::zebVrGestureRecognizerPrivate() = default;

zebVrGestureRecognizerPrivate::~zebVrGestureRecognizerPrivate()
{
    // The device loop may still use this worker's members.
    finish();
}

zebVrGestureRecognizer::zebVrGestureRecognizer()
    : zebVrGestureRecognizer(new zebVrGestureRecognizerPrivate)
{
}

zebVrGestureRecognizer::zebVrGestureRecognizer(zebVrGestureRecognizerPrivate *worker)
    : QObject(nullptr)
    , d(worker)
{
    qRegisterMetaType<Qt::GestureState>("Qt::GestureState");
    d->q = this;

    // The pan basis is screen 4, the separate wall, in scene axes: its up
    // edge and its normal towards the viewer, so that the basis is the
    // wall's (right, up, normal) and a hand moving along the wall pans
    // along it.
    const zebVrScreen wall(zebVrScreen::screens[12], zebVrScreen::screens[13], zebVrScreen::screens[14]);
    const vec3 right = { { wall.right()[0], wall.right()[2], -wall.right()[1] } };
    const vec3 a = { { wall.up()[0], wall.up()[2], -wall.up()[1] } };
    const vec3 b = cross3(right, a);
    const vec3 from[3] = { normalize3(cross3(a, b)), normalize3(a), normalize3(b) };
    changeOfBasis3(from, standardBasis, d->panBasis);

    connect(d, SIGNAL(postPanEvent(Qt::GestureState)), this, SLOT(postPanEvent(Qt::GestureState)));
    connect(d, SIGNAL(postSwipeEvent(Qt::GestureState)), this, SLOT(postSwipeEvent(Qt::GestureState)));
    connect(d, SIGNAL(postPinchEvent(Qt::GestureState)), this, SLOT(postPinchEvent(Qt::GestureState)));
    connect(d, SIGNAL(postCustomEvent(Qt::GestureState)), this, SLOT(postCustomEvent(Qt::GestureState)));
    connect(d, SIGNAL(postClearEvent(Qt::GestureState)), this, SLOT(postClearEvent(Qt::GestureState)));
}

zebVrGestureRecognizer::~zebVrGestureRecognizer()
{
    d->finish();
    delete d;
}

void zebVrGestureRecognizer::setReceiver(QObject *receiver)
{
    d->receiver = receiver;
}

void zebVrGestureRecognizer::setView(zebAbstractView *view)
{
    d->view = view;
}

void zebVrGestureRecognizer::startConnection(const QUrl &url)
{
    d->restart(url);
}

void zebVrGestureRecognizer::stopConnection()
{
    d->stop();
}

namespace {

// Common start of pan, pinch and custom: false when there is nobody to post
// to. Takes the hands' snapshot under the worker's mutex.
bool beginGesture(zebVrGestureRecognizerPrivate *d, Qt::GestureState state, handSnapshot &hands)
{
    if (!d->receiver)
        return false;
    zebVrMutexLocker locker(&d->mutex);
    if (state == Qt::GestureFinished)
        d->reset = true;
    hands.tracked[0] = d->tracked[0];
    hands.tracked[1] = d->tracked[1];
    std::memcpy(hands.points, d->points, sizeof(hands.points));
    return true;
}

void post(QObject *receiver, QGesture *gesture)
{
    QCoreApplication::postEvent(receiver, new zebVrGestureEvent(gesture), Qt::NormalEventPriority);
}

inline bool isStartedOrFinished(Qt::GestureState state)
{
    return state == Qt::GestureStarted || state == Qt::GestureFinished;
}

} // namespace

void zebVrGestureRecognizer::postPanEvent(Qt::GestureState state)
{
    if (!d->receiver)
        return;
    // The pan reads only point 3 of each hand: a smaller snapshot.
    bool tracked[2];
    float points[2][3];
    {
        zebVrMutexLocker locker(&d->mutex);
        if (state == Qt::GestureFinished)
            d->reset = true;
        tracked[0] = d->tracked[0];
        tracked[1] = d->tracked[1];
        std::memcpy(points[0], d->points[0][3], sizeof(points[0]));
        std::memcpy(points[1], d->points[1][3], sizeof(points[1]));
    }

    vec3 position;
    if (tracked[0] != tracked[1]) {
        const float *p = points[tracked[0] ? 0 : 1];
        position = { { double(p[0]), double(p[2]), double(-p[1]) } };
    } else {
        position = { { d->lastPosition[0], d->lastPosition[1], d->lastPosition[2] } };
    }
    position.v[2] = 0.0;

    if (state == Qt::GestureStarted) {
        d->lastPosition[0] = position[0];
        d->lastPosition[1] = position[1];
        d->lastPosition[2] = position[2];
    }
    const vec3 delta = { { position[0] - d->lastPosition[0], position[1] - d->lastPosition[1],
                           position[2] - d->lastPosition[2] } };
    const vec3 offset = multiply3(d->panBasis, delta);

    bool posting = isStartedOrFinished(state);
    if (state == Qt::GestureUpdated) {
        double sum = 0.0;
        sum = sum + delta[0] * delta[0];
        sum = sum + delta[1] * delta[1];
        sum = sum + delta[2] * delta[2];
        posting = std::sqrt(sum) > 0.003;
    }

    d->lastPosition[0] = position[0];
    d->lastPosition[1] = position[1];
    d->lastPosition[2] = position[2];

    // A gesture that would not be posted is never made.
    if (!posting)
        return;
    QPanGesture *gesture = new QPanGesture;
    setState(gesture, state);
    const bool started = state == Qt::GestureStarted;
    gesture->setProperty("PanGestureOffsetX", started ? 0.0 : offset[0]);
    gesture->setProperty("PanGestureOffsetY", started ? 0.0 : offset[1]);
    gesture->setProperty("PanGestureOffsetZ", started ? 0.0 : offset[2]);
    post(d->receiver, gesture);
}

void zebVrGestureRecognizer::postSwipeEvent(Qt::GestureState state)
{
    if (state != Qt::GestureFinished || !d->receiver)
        return;
    zebVrMutexLocker locker(&d->mutex);
    d->reset = true;
}

void zebVrGestureRecognizer::postPinchEvent(Qt::GestureState state)
{
    handSnapshot hands;
    if (!beginGesture(d, state, hands))
        return;

    const vec3 d3 = sceneDifference(hands.points[1][3], hands.points[0][3]);
    const vec3 d4 = sceneDifference(hands.points[1][4], hands.points[0][4]);

    const vec3 a = normalize3({ { d4[0], 0.0, d4[2] } });
    const vec3 up = normalize3({ { 0.0, 1.0, 0.0 } });
    const vec3 c = normalize3(cross3(a, up));
    const vec3 handBasis[3] = { a, up, c };
    double m[3][3];
    changeOfBasis3(standardBasis, handBasis, m);

    const vec3 t3 = multiply3(m, d3);
    const vec3 t4 = multiply3(m, d4);
    const vec3 w3 = { { t3[0], t3[1], 0.0 } };
    const vec3 w4 = { { t4[0], t4[1], 0.0 } };

    const double scale = length3(w3) / length3(w4);
    if (state == Qt::GestureStarted)
        d->lastScaleFactor = scale;

    // n lies in the hand basis and c in scene axes, as the gesture has
    // always compared them.
    const double rotation = (signedAngle(normalize3(w3), normalize3(w4), w4, w3, c) * 180.0) / -3.141593;
    if (state == Qt::GestureStarted)
        d->lastRotationAngle = rotation;

    bool posting = isStartedOrFinished(state);
    if (state == Qt::GestureUpdated) {
        posting = std::fabs(scale - d->lastScaleFactor) / d->lastScaleFactor > 0.01
            || std::fabs((rotation - d->lastRotationAngle) / d->lastRotationAngle) > 0.01;
    }
    const double lastScale = d->lastScaleFactor;
    const double lastRotation = d->lastRotationAngle;
    d->lastScaleFactor = scale;
    d->lastRotationAngle = rotation;

    if (!posting)
        return;
    QPinchGesture *gesture = new QPinchGesture;
    setState(gesture, state);
    gesture->setScaleFactor(scale);
    gesture->setLastScaleFactor(lastScale);
    gesture->setRotationAngle(rotation);
    gesture->setLastRotationAngle(lastRotation);
    post(d->receiver, gesture);
}

void zebVrGestureRecognizer::postCustomEvent(Qt::GestureState state)
{
    handSnapshot hands;
    if (!beginGesture(d, state, hands))
        return;

    const vec3 d3 = sceneDifference(hands.points[1][3], hands.points[0][3]);
    const vec3 d4 = sceneDifference(hands.points[1][4], hands.points[0][4]);
    const vec3 e1 = sceneDifference(hands.points[0][1], hands.points[0][3]);
    const vec3 e2 = sceneDifference(hands.points[0][2], hands.points[0][4]);
    const vec3 c2 = cross3(e1, d3);
    const vec3 c1 = cross3(e2, d4);

    const double az = (signedAngle(normalize3({ { d3[0], 0.0, d3[2] } }), normalize3({ { d4[0], 0.0, d4[2] } }),
                                   { { 0.0, 1.0, 0.0 } })
                       * 180.0)
        / -3.141593;
    // The elevation is switched off by its factor 0.0; it is still computed
    // so that a degenerate placement shows in it.
    const double el = ((signedAngle(normalize3({ { 0.0, c2[1], c2[2] } }), normalize3({ { 0.0, c1[1], c1[2] } }),
                                    { { 1.0, 0.0, 0.0 } })
                        * 0.0)
                       * 180.0)
        / 3.141593;
    const double ro = (signedAngle(normalize3({ { d3[0], d3[1], 0.0 } }), normalize3({ { d4[0], d4[1], 0.0 } }),
                                   { { 0.0, 0.0, 1.0 } })
                       * 180.0)
        / 3.141593;

    if (state == Qt::GestureStarted) {
        d->lastAzAngle = az;
        d->lastElAngle = el;
        d->lastRoAngle = ro;
    }

    bool posting = isStartedOrFinished(state);
    if (state == Qt::GestureUpdated) {
        posting = std::fabs((az - d->lastAzAngle) / d->lastAzAngle) > 0.01
            || std::fabs((el - d->lastElAngle) / d->lastElAngle) > 0.01
            || std::fabs((ro - d->lastRoAngle) / d->lastRoAngle) > 0.01;
    }
    const double azChange = az - d->lastAzAngle;
    const double elChange = el - d->lastElAngle;
    const double roChange = ro - d->lastRoAngle;
    d->lastAzAngle = az;
    d->lastElAngle = el;
    d->lastRoAngle = ro;

    if (!posting)
        return;
    QGesture *gesture = new QGesture;
    setState(gesture, state);
    gesture->setProperty("Type", QStringLiteral("Custom"));
    gesture->setProperty("CustomGestureAngleAz", azChange);
    gesture->setProperty("CustomGestureAngleEl", elChange);
    gesture->setProperty("CustomGestureAngleRo", roChange);
    qDebug() << "posting sutom gesture";
    post(d->receiver, gesture);
}

void zebVrGestureRecognizer::postClearEvent(Qt::GestureState state)
{
    Q_UNUSED(state)
    if (!d->receiver)
        return;
    post(d->receiver, new QGesture);
}
