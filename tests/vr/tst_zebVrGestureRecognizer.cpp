/*
 * Checks how the positions of two hands turn into Qt gesture events. A test copies hand data into
 * the recognizer's worker under its mutex, calls a post slot with a gesture state, delivers the
 * queued events and compares what the receiver recorded. The recognizer remembers values from
 * earlier calls, so the order of calls matters: an update is judged against what was stored before
 * it, and a new recognizer starts from zeros. The later tests cover the reset flag, the lifetime
 * of gestures, receivers and recognizers, and the connection.
 */
#include <zebVrGestureRecognizer.h>
#include <zebVrGestureRecognizer_p.h>

#include "vrFixtures.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Hand data in device axes, as a tracking client writes it.
struct handPlacement
{
    bool tracked[2] = { false, false };
    // Indexed by hand, point and axis. Points that a test does not set stay at the origin. The
    // array is copied bytewise into the worker, so its element type and dimensions must match the
    // worker's array.
    float points[2][6][3] = {};

    // Changes the object in place and returns it for chaining. To derive a placement from a named
    // one, copy that first, as the pan rows do with handPlacement(hand0).
    handPlacement &point(int hand, int index, float x, float y, float z)
    {
        points[hand][index][0] = x;
        points[hand][index][1] = y;
        points[hand][index][2] = z;
        return *this;
    }
    handPlacement &track(bool hand0, bool hand1)
    {
        tracked[0] = hand0;
        tracked[1] = hand1;
        return *this;
    }
};

// Hand 0's points 3 and 4 at the origin, hand 1's at (1, 0, 1) and (1, 0, 0).
handPlacement pinchExample()
{
    // Between the hands, the points 3 are (1, 0, 1) apart and the points 4 are (1, 0, 0) apart.
    // The lengths are sqrt(2) and 1, so the scale is sqrt(2), and the vectors enclose 45 degrees.
    return handPlacement().point(1, 3, 1, 0, 1).point(1, 4, 1, 0, 0);
}

handPlacement customExample()
{
    // The points 3 and 4 of hand 0 are not set and so remain at the origin. This placement is
    // expected to give angles of about 45, 0 and 45 degrees.
    return handPlacement().point(0, 1, 0, 0, 1).point(0, 2, 0, 0, 1).point(1, 3, 1, -1, 1).point(1, 4, 1, 0, 0);
}

// Reaches the worker's hand data the way a tracking client does.
class testRecognizer : public zebVrGestureRecognizer
{
public:
    using zebVrGestureRecognizer::d;

    void place(const handPlacement &hands)
    {
        // The worker is a thread of its own that shares these fields, so flags and points are
        // replaced together under its mutex.
        zebVrMutexLocker locker(&d->mutex);
        d->tracked[0] = hands.tracked[0];
        d->tracked[1] = hands.tracked[1];
        std::memcpy(d->points, hands.points, sizeof(d->points));
    }
    bool resetFlag()
    {
        zebVrMutexLocker locker(&d->mutex);
        return d->reset;
    }
    // Tests clear the flag before a call, so that finding it set afterwards can only come from
    // that call.
    void setResetFlag(bool on)
    {
        zebVrMutexLocker locker(&d->mutex);
        d->reset = on;
    }
};

// Equal to the bit, or both not numbers; zeros of either sign are equal.
bool same(double actual, double expected)
{
    // NaN compares unequal even to itself, so an expected NaN needs its own test.
    if (std::isnan(expected))
        return std::isnan(actual);
    return actual == expected;
}

// 17 significant digits tell any two doubles apart, so a failure message shows a difference in the
// last bit too.
QByteArray digits(double value)
{
    return QByteArray::number(value, 'g', 17);
}

// Used instead of QCOMPARE, which compares doubles with a tolerance. Both arguments occur twice in
// the expansion, so they must be free of side effects. A failure returns from the calling
// function, as with QVERIFY2.
#define COMPARE_EXACT(actual, expected)                                                                          \
    QVERIFY2(same((actual), (expected)), #actual " = " + digits(actual) + ", expected " + digits(expected))

const double sqrt2 = 1.4142135623730951;
// This is 45 degrees as converted with 3.141593 in place of pi: 45 * pi / 3.141593 falls just
// short of 45. With exact comparison a plain 45 would fail.
const double partAngle = 44.99999503803985;
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// Events queued for the receiver, delivered now.
void deliver()
{
    // No event loop runs during a test, so posted events wait here until they are sent. Without
    // this call the receiver would have recorded nothing.
    QCoreApplication::sendPostedEvents();
}

using slotCall = void (zebVrGestureRecognizer::*)(Qt::GestureState);

} // namespace

// Lets placements be used as a data column and fetched again. The macro specializes a Qt template
// and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(handPlacement)


class tst_zebVrGestureRecognizer : public QObject
{
    Q_OBJECT

private slots:
    // Installed once before the tests run, so that the later tests can compare object counts.
    void initTestCase() { liveObjects::install(); }

    void pinch_data()
    {
        QTest::addColumn<handPlacement>("hands");
        QTest::addColumn<Qt::GestureState>("state");
        QTest::addColumn<bool>("posted");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("rotation");
        QTest::addColumn<double>("lastScale");
        QTest::addColumn<double>("lastRotation");
        QTest::addColumn<QString>("stateText");

        // A start stores its values before they are reported, so the last scale and rotation equal
        // the current ones.
        QTest::newRow("started") << pinchExample() << Qt::GestureStarted << true << sqrt2 << -partAngle << sqrt2
                                 << -partAngle << "Started";
        // A finish is posted without any comparison. The last values are 0 because no start came
        // before it on this recognizer.
        QTest::newRow("finished, nothing remembered")
            << pinchExample() << Qt::GestureFinished << true << sqrt2 << -partAngle << 0.0 << 0.0 << "Finished";
        // A change from 0 is an infinite relative change.
        QTest::newRow("updated, nothing remembered")
            << pinchExample() << Qt::GestureUpdated << true << sqrt2 << -partAngle << 0.0 << 0.0 << "Updated";
        QTest::newRow("no gesture") << pinchExample() << Qt::NoGesture << false << 0.0 << 0.0 << 0.0 << 0.0 << "";
        QTest::newRow("canceled") << pinchExample() << Qt::GestureCanceled << false << 0.0 << 0.0 << 0.0 << 0.0 << "";
        // Hands in line have no rotation axis: the angle is 0, not a NaN.
        QTest::newRow("in line") << handPlacement().point(1, 3, 2, 0, 0).point(1, 4, 1, 0, 0) << Qt::GestureStarted
                                 << true << 2.0 << 0.0 << 2.0 << 0.0 << "Started";
        // The scale is a ratio of lengths and stays 2 although the vectors point opposite ways.
        // The angle is about -179.99998, written as an expression so that it agrees to the last
        // bit.
        QTest::newRow("in line, opposite")
            << handPlacement().point(1, 3, -2, 0, 0).point(1, 4, 1, 0, 0) << Qt::GestureStarted << true << 2.0
            << (std::acos(-1.0) * 180.0) / -3.141593 << 2.0 << (std::acos(-1.0) * 180.0) / -3.141593 << "Started";
        // Rounding takes the cosine of hands in line just past 1.
        QTest::newRow("in line, oblique")
            << handPlacement().point(1, 3, 3, 3, 3).point(1, 4, 1, 1, 1) << Qt::GestureStarted << true
            << 2.9999999999999996 << 0.0 << 2.9999999999999996 << 0.0 << "Started";
        // Coincident points have no direction at all.
        QTest::newRow("coincident") << handPlacement() << Qt::GestureStarted << true << notANumber << notANumber << notANumber << notANumber
                                    << "Started";
    }

    void pinch()
    {
        QFETCH(handPlacement, hands);
        QFETCH(Qt::GestureState, state);
        QFETCH(bool, posted);
        gestureReceiver receiver;
        testRecognizer recognizer;
        // Has to come before the slot call, since a slot without a receiver does nothing.
        recognizer.setReceiver(&receiver);
        recognizer.place(hands);
        recognizer.postPinchEvent(state);
        deliver();
        QCOMPARE(receiver.received.size(), posted ? 1 : 0);
        // Without an event there is nothing more to compare, and first() needs a list that is not
        // empty.
        if (!posted)
            return;
        QFETCH(double, scale);
        QFETCH(double, rotation);
        QFETCH(double, lastScale);
        QFETCH(double, lastRotation);
        QFETCH(QString, stateText);
        const recordedGesture &g = receiver.received.first();
        QCOMPARE(g.className, QString("QPinchGesture"));
        QCOMPARE(g.properties.value("State").toString(), stateText);
        COMPARE_EXACT(g.scaleFactor, scale);
        COMPARE_EXACT(g.rotationAngle, rotation);
        COMPARE_EXACT(g.lastScaleFactor, lastScale);
        COMPARE_EXACT(g.lastRotationAngle, lastRotation);
    }

    // A started pinch, then an update with other hands: posted only past a
    // change of 1 % in scale or rotation.
    void pinchUpdate_data()
    {
        QTest::addColumn<handPlacement>("hands");
        QTest::addColumn<bool>("posted");
        QTest::newRow("unchanged") << pinchExample() << false;
        // Both coordinates grow by the same factor, so the length and with it the scale rises by
        // 0.5 %, while the direction and the rotation stay the same.
        QTest::newRow("scale +0.5 %") << handPlacement().point(1, 3, 1.005f, 0, 1.005f).point(1, 4, 1, 0, 0) << false;
        QTest::newRow("scale +2 %") << handPlacement().point(1, 3, 1.02f, 0, 1.02f).point(1, 4, 1, 0, 0) << true;
        // The length grows from 1.414 to 1.487, about 5 %, and the angle from 45 to about 47.7
        // degrees, about 6 %. Either change is enough to post.
        QTest::newRow("rotated") << handPlacement().point(1, 3, 1, 0, 1.1f).point(1, 4, 1, 0, 0) << true;
    }

    void pinchUpdate()
    {
        QFETCH(handPlacement, hands);
        QFETCH(bool, posted);
        gestureReceiver receiver;
        testRecognizer recognizer;
        recognizer.setReceiver(&receiver);
        recognizer.place(pinchExample());
        // Stores a scale of sqrt(2) and a rotation of about -45 degrees, which the following
        // update is measured against.
        recognizer.postPinchEvent(Qt::GestureStarted);
        recognizer.place(hands);
        recognizer.postPinchEvent(Qt::GestureUpdated);
        deliver();
        QCOMPARE(receiver.received.size(), posted ? 2 : 1);
        if (posted) {
            // The last values are those of the start, not of the update itself, so the event
            // carries both sides of the change.
            COMPARE_EXACT(receiver.received.last().lastScaleFactor, sqrt2);
            COMPARE_EXACT(receiver.received.last().lastRotationAngle, -partAngle);
        }
    }

    void custom_data()
    {
        QTest::addColumn<handPlacement>("hands");
        QTest::addColumn<Qt::GestureState>("state");
        QTest::addColumn<bool>("posted");
        QTest::addColumn<double>("az");
        QTest::addColumn<double>("el");
        QTest::addColumn<double>("ro");
        QTest::addColumn<QString>("stateText");
        // The elevation's vectors are in line: 0, not a NaN.
        QTest::newRow("updated, nothing remembered")
            << customExample() << Qt::GestureUpdated << true << partAngle << 0.0 << partAngle << "Updated";
        // The angles are reported relative to the remembered ones. Those are still 0 here, so the
        // full angles come out.
        QTest::newRow("finished, nothing remembered")
            << customExample() << Qt::GestureFinished << true << partAngle << 0.0 << partAngle << "Finished";
        // A started gesture reports each angle minus itself.
        QTest::newRow("started") << customExample() << Qt::GestureStarted << true << 0.0 << 0.0 << 0.0 << "Started";
        QTest::newRow("no gesture") << customExample() << Qt::NoGesture << false << 0.0 << 0.0 << 0.0 << "";
        // NaN minus itself is still NaN, and a start is posted without a comparison, so the
        // receiver does get NaN angles.
        QTest::newRow("coincident, started") << handPlacement() << Qt::GestureStarted << true << notANumber << notANumber << notANumber
                                             << "Started";
        // Comparisons with NaN are false: nothing to post.
        QTest::newRow("coincident, updated") << handPlacement() << Qt::GestureUpdated << false << notANumber << notANumber << notANumber
                                             << "";
    }

    void custom()
    {
        QFETCH(handPlacement, hands);
        QFETCH(Qt::GestureState, state);
        QFETCH(bool, posted);
        gestureReceiver receiver;
        testRecognizer recognizer;
        recognizer.setReceiver(&receiver);
        recognizer.place(hands);
        QStringList lines;
        {
            // The capture spans the slot call alone, and its lines are copied out before it ends.
            // Output from delivery or from the checks therefore cannot mix in.
            debugCapture capture;
            recognizer.postCustomEvent(state);
            lines = capture.lines();
        }
        deliver();
        QCOMPARE(receiver.received.size(), posted ? 1 : 0);
        // The debug line is compared to the letter, so changing its text in the recognizer means
        // changing it here. When no event is posted, nothing may be logged either.
        QCOMPARE(lines, posted ? QStringList("posting sutom gesture") : QStringList());
        if (!posted)
            return;
        QFETCH(double, az);
        QFETCH(double, el);
        QFETCH(double, ro);
        QFETCH(QString, stateText);
        const recordedGesture &g = receiver.received.first();
        QCOMPARE(g.className, QString("QGesture"));
        QCOMPARE(g.properties.value("State").toString(), stateText);
        // A custom gesture names its type in a property, as its class is plain QGesture, the same
        // as for a clear event.
        QCOMPARE(g.properties.value("Type").toString(), QString("Custom"));
        COMPARE_EXACT(g.properties.value("CustomGestureAngleAz").toDouble(), az);
        COMPARE_EXACT(g.properties.value("CustomGestureAngleEl").toDouble(), el);
        COMPARE_EXACT(g.properties.value("CustomGestureAngleRo").toDouble(), ro);
    }

    // A started pan, then one call with the hands moved: only one tracked
    // hand gives a position, the depth is dropped, and only a move of more
    // than 0.003 is posted while updating.
    void pan_data()
    {
        QTest::addColumn<handPlacement>("start");
        QTest::addColumn<handPlacement>("moved");
        QTest::addColumn<Qt::GestureState>("state");
        QTest::addColumn<bool>("posted");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        // Point 3 of the single tracked hand gives the position. Device x becomes the offset's X,
        // device z its Y, and device y is the depth.
        const handPlacement hand0 = handPlacement().track(true, false).point(0, 3, 0, 0, 1);
        const handPlacement hand1 = handPlacement().track(false, true).point(1, 3, 0, 0, 1);
        QTest::newRow("hand 0 right") << hand0 << handPlacement(hand0).point(0, 3, 0.1f, 0, 1) << Qt::GestureUpdated
                                      << true << double(0.1f) << 0.0;
        // Device z goes from 1 to 1.25, which arrives as a Y offset of 0.25.
        QTest::newRow("hand 1 up") << hand1 << handPlacement(hand1).point(1, 3, 0, 0, 1.25f) << Qt::GestureUpdated
                                   << true << 0.0 << 0.25;
        // From (0, 1) to (-0.5, 0.5) in device x and z is an offset of -0.5 in both directions.
        // Moves to the left and down keep their sign.
        QTest::newRow("finished") << hand0 << handPlacement(hand0).point(0, 3, -0.5f, 0, 0.5f) << Qt::GestureFinished
                                  << true << -0.5 << -0.5;
        // A finish is posted even without a move, unlike an update.
        QTest::newRow("finished, no move") << hand0 << hand0 << Qt::GestureFinished << true << 0.0 << 0.0;
        QTest::newRow("depth only") << hand0 << handPlacement(hand0).point(0, 3, 0, 0.5f, 1) << Qt::GestureUpdated
                                    << false << 0.0 << 0.0;
        QTest::newRow("0.002") << hand0 << handPlacement(hand0).point(0, 3, 0.002f, 0, 1) << Qt::GestureUpdated
                               << false << 0.0 << 0.0;
        QTest::newRow("0.004") << hand0 << handPlacement(hand0).point(0, 3, 0.004f, 0, 1) << Qt::GestureUpdated
                               << true << double(0.004f) << 0.0;
        // Hand 0 has moved by 1, far past the threshold, but with both hands tracked there is no
        // position to compare. The next row has the same outcome with no hand tracked.
        QTest::newRow("both tracked") << hand0 << handPlacement(hand0).track(true, true).point(0, 3, 1, 0, 1)
                                      << Qt::GestureUpdated << false << 0.0 << 0.0;
        QTest::newRow("neither tracked") << hand0 << handPlacement(hand0).track(false, false).point(0, 3, 1, 0, 1)
                                         << Qt::GestureUpdated << false << 0.0 << 0.0;
        QTest::newRow("no gesture") << hand0 << handPlacement(hand0).point(0, 3, 1, 0, 1) << Qt::NoGesture << false
                                    << 0.0 << 0.0;
    }

    void pan()
    {
        QFETCH(handPlacement, start);
        QFETCH(handPlacement, moved);
        QFETCH(Qt::GestureState, state);
        QFETCH(bool, posted);
        gestureReceiver receiver;
        testRecognizer recognizer;
        recognizer.setReceiver(&receiver);
        recognizer.place(start);
        // Stores the starting position and posts the first event, with an offset of zero. The
        // second call is measured from that position.
        recognizer.postPanEvent(Qt::GestureStarted);
        recognizer.place(moved);
        recognizer.postPanEvent(state);
        deliver();
        QCOMPARE(receiver.received.size(), posted ? 2 : 1);

        const recordedGesture &first = receiver.received.first();
        QCOMPARE(first.className, QString("QPanGesture"));
        QCOMPARE(first.properties.value("State").toString(), QString("Started"));
        for (const char *name : { "PanGestureOffsetX", "PanGestureOffsetY", "PanGestureOffsetZ" }) {
            QCOMPARE(first.properties.value(name).userType(), int(QMetaType::Double));
            QCOMPARE(first.properties.value(name).toDouble(), 0.0);
        }
        if (!posted)
            return;
        QFETCH(double, x);
        QFETCH(double, y);
        const recordedGesture &g = receiver.received.last();
        // Two states are enough here: the one row with another state is not posted and has
        // returned above.
        QCOMPARE(g.properties.value("State").toString(), state == Qt::GestureFinished ? QString("Finished") : QString("Updated"));
        // The positions are floats, so their difference carries rounding and gets an absolute
        // tolerance. QCOMPARE would be relative and could not accept a tiny value where 0 is
        // expected.
        QVERIFY2(std::fabs(g.properties.value("PanGestureOffsetX").toDouble() - x) < 1e-6,
                 digits(g.properties.value("PanGestureOffsetX").toDouble()));
        QVERIFY2(std::fabs(g.properties.value("PanGestureOffsetY").toDouble() - y) < 1e-6,
                 digits(g.properties.value("PanGestureOffsetY").toDouble()));
        QVERIFY(std::fabs(g.properties.value("PanGestureOffsetZ").toDouble()) < 1e-6);
    }

    // Each small move is stored, so they never add up to an event.
    void smallMovesNeverPost()
    {
        gestureReceiver receiver;
        testRecognizer recognizer;
        recognizer.setReceiver(&receiver);
        handPlacement hand = handPlacement().track(true, false).point(0, 3, 0, 0, 1);
        recognizer.place(hand);
        recognizer.postPanEvent(Qt::GestureStarted);
        // The hand travels 0.2 in all, but each step is 0.002 from the position stored last. At
        // the second step it is 0.004 from the start, yet still only 0.002 from the step before.
        for (int i = 1; i <= 100; ++i) {
            // Sets an absolute position in hand itself, so the distance to the previous step stays
            // the same throughout the loop.
            recognizer.place(hand.point(0, 3, 0.002f * i, 0, 1));
            recognizer.postPanEvent(Qt::GestureUpdated);
        }
        deliver();
        // The one event is that of the start.
        QCOMPARE(receiver.received.size(), 1);
    }

    // Before the first started pan the remembered position is the origin.
    void panBeforeStart()
    {
        gestureReceiver receiver;
        testRecognizer recognizer;
        recognizer.setReceiver(&receiver);
        // Device x is 0.5 and z is 0.25, so measured from the origin the offset is (0.5, 0.25),
        // far enough for an update to be posted.
        recognizer.place(handPlacement().track(true, false).point(0, 3, 0.5f, 0, 0.25f));
        recognizer.postPanEvent(Qt::GestureUpdated);
        deliver();
        QCOMPARE(receiver.received.size(), 1);
        QVERIFY(std::fabs(receiver.received.first().properties.value("PanGestureOffsetX").toDouble() - 0.5) < 1e-6);
        QVERIFY(std::fabs(receiver.received.first().properties.value("PanGestureOffsetY").toDouble() - 0.25) < 1e-6);
    }

    // Lists the five gesture states. The swipe test takes its rows from here too.
    void clear_data()
    {
        QTest::addColumn<Qt::GestureState>("state");
        QTest::newRow("no gesture") << Qt::NoGesture;
        QTest::newRow("started") << Qt::GestureStarted;
        QTest::newRow("updated") << Qt::GestureUpdated;
        QTest::newRow("finished") << Qt::GestureFinished;
        QTest::newRow("canceled") << Qt::GestureCanceled;
    }

    // A clear event is posted in each state, even for Qt::NoGesture, where the other slots stay
    // silent.
    void clear()
    {
        QFETCH(Qt::GestureState, state);
        gestureReceiver receiver;
        testRecognizer recognizer;
        recognizer.setReceiver(&receiver);
        recognizer.setResetFlag(false);
        recognizer.postClearEvent(state);
        deliver();
        QCOMPARE(receiver.received.size(), 1);
        QCOMPARE(receiver.received.first().className, QString("QGesture"));
        // The lack of properties is what tells a clear event from a custom gesture, as both are of
        // class QGesture.
        QVERIFY(receiver.received.first().properties.isEmpty());
        // A clear leaves the reset flag alone, even when the state is finished.
        QVERIFY(!recognizer.resetFlag());
    }

    void swipe_data() { clear_data(); }

    void swipe()
    {
        QFETCH(Qt::GestureState, state);
        gestureReceiver receiver;
        testRecognizer recognizer;
        recognizer.setReceiver(&receiver);
        recognizer.setResetFlag(false);
        recognizer.postSwipeEvent(state);
        deliver();
        // A swipe sends no event in any state. Its one visible effect is the reset flag, set when
        // the gesture is finished.
        QCOMPARE(receiver.received.size(), 0);
        QCOMPARE(recognizer.resetFlag(), state == Qt::GestureFinished);
    }

    // Runs four slots against three receiver situations, twelve rows in all. The slot column is an
    // index into the calls array of the test, so names and calls must be kept in the same order.
    void finishedSetsReset_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("withReceiver");
        QTest::addColumn<bool>("destroyedReceiver");
        const char *names[] = { "pan", "pinch", "custom", "swipe" };
        for (int slot = 0; slot < 4; ++slot) {
            QTest::newRow(QByteArray(names[slot]) + ", receiver") << slot << true << false;
            QTest::newRow(QByteArray(names[slot]) + ", no receiver") << slot << false << false;
            QTest::newRow(QByteArray(names[slot]) + ", destroyed receiver") << slot << true << true;
        }
    }

    // Without a live receiver a slot does nothing at all, not even reset.
    void finishedSetsReset()
    {
        QFETCH(int, slot);
        QFETCH(bool, withReceiver);
        QFETCH(bool, destroyedReceiver);
        const slotCall calls[] = { &zebVrGestureRecognizer::postPanEvent, &zebVrGestureRecognizer::postPinchEvent,
                                   &zebVrGestureRecognizer::postCustomEvent, &zebVrGestureRecognizer::postSwipeEvent };
        // Held by a unique_ptr so that it can be destroyed in the middle of the test, after the
        // recognizer has been told about it.
        auto receiver = std::make_unique<gestureReceiver>();
        testRecognizer recognizer;
        if (withReceiver)
            recognizer.setReceiver(receiver.get());
        // The recognizer is not told that its receiver is gone and has to find out by itself
        // before it posts.
        if (destroyedReceiver)
            receiver.reset();
        // Fits all four slots at once: hand 0 alone is tracked, as a pan needs, and the points
        // give a pinch and a custom gesture valid angles.
        recognizer.place(customExample().track(true, false));
        recognizer.setResetFlag(false);
        (recognizer.*calls[slot])(Qt::GestureFinished);
        const bool live = withReceiver && !destroyedReceiver;
        QCOMPARE(recognizer.resetFlag(), live);
        const int before = liveObjects::count();
        recognizer.postClearEvent(Qt::GestureFinished);
        // Nothing is made for a receiver that is gone.
        if (!live)
            QCOMPARE(liveObjects::count(), before);
        deliver();
        // A live receiver gets the slot's event and the clear event, so 2, but only 1 for slot 3,
        // the swipe. In the row without a receiver the object exists but was never set, so it gets
        // 0.
        if (receiver)
            QCOMPARE(receiver->received.size(), live ? (slot == 3 ? 1 : 2) : 0);
    }

    // Each recognizer remembers its own values: a pinch on one does not
    // change what an update on the other compares with.
    void interleavedRecognizers()
    {
        gestureReceiver receiver1, receiver2;
        testRecognizer one, two;
        one.setReceiver(&receiver1);
        two.setReceiver(&receiver2);
        // Gives a scale of 2 and an angle of 0, well apart from the values of pinchExample, so
        // that a shared memory would show.
        const handPlacement inLine = handPlacement().point(1, 3, 2, 0, 0).point(1, 4, 1, 0, 0);

        one.place(pinchExample());
        two.place(inLine);
        one.postPinchEvent(Qt::GestureStarted);
        two.postPinchEvent(Qt::GestureStarted);
        // Neither update is posted, since each recognizer sees its own hands unchanged. With a
        // shared memory this one would compare sqrt(2) with 2 and post.
        one.postPinchEvent(Qt::GestureUpdated);
        two.postPinchEvent(Qt::GestureUpdated);
        one.postPinchEvent(Qt::GestureFinished);

        one.place(customExample());
        two.place(customExample());
        two.postCustomEvent(Qt::GestureStarted);
        // The first recognizer has had no custom gesture yet, so its update is measured from 0 and
        // posted with the full angles, although the other one has just stored the same angles.
        one.postCustomEvent(Qt::GestureUpdated);

        const handPlacement hand = handPlacement().track(true, false).point(0, 3, 0, 0, 1);
        one.place(hand);
        // Starts 1 to the right of the other hand. Were the position shared, the update below
        // would see a move of -1 and be posted.
        two.place(handPlacement(hand).point(0, 3, 1, 0, 1));
        one.postPanEvent(Qt::GestureStarted);
        two.postPanEvent(Qt::GestureStarted);
        one.postPanEvent(Qt::GestureUpdated);
        deliver();

        // In order: pinch started, pinch finished, custom updated, pan started.
        QCOMPARE(receiver1.received.size(), 4);
        // One started event each for pinch, custom and pan.
        QCOMPARE(receiver2.received.size(), 3);
        const recordedGesture &finished = receiver1.received.at(1);
        QCOMPARE(finished.properties.value("State").toString(), QString("Finished"));
        COMPARE_EXACT(finished.lastScaleFactor, sqrt2);
        COMPARE_EXACT(finished.lastRotationAngle, -partAngle);
        // The other recognizer's started custom gesture left these at 0.
        COMPARE_EXACT(receiver1.received.at(2).properties.value("CustomGestureAngleAz").toDouble(), partAngle);
        COMPARE_EXACT(receiver1.received.at(2).properties.value("CustomGestureAngleRo").toDouble(), partAngle);
        QCOMPARE(receiver1.received.at(3).properties.value("State").toString(), QString("Started"));
        QCOMPARE(receiver2.received.at(0).properties.value("State").toString(), QString("Started"));
        COMPARE_EXACT(receiver2.received.at(0).lastScaleFactor, 2.0);
    }

    // Every gesture goes with its event: once it is delivered, or at once
    // when its receiver dies first.
    void gesturesFreed_data()
    {
        QTest::addColumn<bool>("receiverDies");
        QTest::newRow("delivered") << false;
        QTest::newRow("receiver dies") << true;
    }

    void gesturesFreed()
    {
        QFETCH(bool, receiverDies);
        auto receiver = std::make_unique<gestureReceiver>();
        testRecognizer recognizer;
        recognizer.setReceiver(receiver.get());
        recognizer.place(customExample().track(true, false));
        // Taken while the receiver exists, so it is part of the count. That matters for the
        // numbers below.
        const int before = liveObjects::count();

        recognizer.postPanEvent(Qt::GestureStarted);
        recognizer.postPanEvent(Qt::GestureUpdated); // no move: never made
        recognizer.postPinchEvent(Qt::GestureStarted);
        recognizer.postPinchEvent(Qt::GestureUpdated); // no change: never made
        recognizer.postCustomEvent(Qt::GestureStarted);
        recognizer.postClearEvent(Qt::NoGesture);
        // Six calls make four gestures, because the two updates find no change and return before
        // creating one.
        QCOMPARE(liveObjects::count(), before + 4);

        if (receiverDies) {
            receiver.reset();
            // Qt drops the events still queued for an object that is destroyed, and the four
            // gestures go with them. The receiver was counted too, hence one less than before.
            QCOMPARE(liveObjects::count(), before - 1);
            // Shows that nothing is left in the queue that would still go to the destroyed
            // receiver.
            deliver();
            return;
        }
        deliver();
        QCOMPARE(receiver->received.size(), 4);
        // The receiver is still alive on this path, so the count returns exactly to where it was.
        QCOMPARE(liveObjects::count(), before);
        for (const recordedGesture &g : receiver->received)
            QVERIFY(g.gesture.isNull());
    }

    // Gestures do not belong to the recognizer: events still queued when it
    // dies reach the receiver intact.
    void recognizerDiesFirst()
    {
        // Declared outside the block so that it outlives the recognizer.
        gestureReceiver receiver;
        {
            testRecognizer recognizer;
            recognizer.setReceiver(&receiver);
            recognizer.place(handPlacement().track(false, true).point(1, 3, 0, 0, 1));
            recognizer.postPanEvent(Qt::GestureStarted);
            recognizer.postClearEvent(Qt::GestureUpdated);
        }
        // The recognizer is gone by now, and what the events carry must not depend on it. They
        // arrive in the order in which they were posted.
        deliver();
        QCOMPARE(receiver.received.size(), 2);
        QCOMPARE(receiver.received.first().properties.value("State").toString(), QString("Started"));
        QCOMPARE(receiver.received.last().className, QString("QGesture"));
    }

    void connection()
    {
        testRecognizer recognizer;
        countingView view;
        recognizer.setView(&view);
        QCOMPARE(recognizer.d->view.data(), &view);
        QCOMPARE(recognizer.d->reserved, 3);
        recognizer.startConnection(QUrl("dtrack://127.0.0.1:5000"));
        // Comes right after the start, so the thread may hardly have begun. The running flag is
        // down as soon as the call returns, while the address is kept.
        recognizer.stopConnection();
        QVERIFY(!recognizer.d->running);
        QCOMPARE(recognizer.d->url, QUrl("dtrack://127.0.0.1:5000"));
        // Stopping only asks the thread to end. Waiting makes the next check certain instead of a
        // matter of timing.
        recognizer.d->wait();
        QVERIFY(recognizer.d->isFinished());
        // Comes after the thread has finished, because QThread::start() does nothing while a
        // thread is still running. The second address differs from the first to show that it is
        // replaced.
        recognizer.startConnection(QUrl("dtrack://127.0.0.1:5001"));
        QCOMPARE(recognizer.d->url, QUrl("dtrack://127.0.0.1:5001"));
    }
};

QTEST_MAIN(tst_zebVrGestureRecognizer)
#include "tst_zebVrGestureRecognizer.moc"
