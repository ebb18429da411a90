/*
 * Plays fixed traces through the recognizers on real threads. Each replaying client derives from a
 * recognizer's private class; its run() writes data under the mutex, emits signals and waits until
 * the recognizer's thread has handled them. A test hands the client to a recognizer, starts a
 * connection and lets the event loop run until the atomic replayed flag is set, then compares what
 * the receiver, view or debug output collected. The remaining tests use workers that only spin, to
 * exercise starting, restarting and destruction.
 */
#include <zebVrFlystickRecognizer.h>
#include <zebVrFlystickRecognizer_p.h>
#include <zebVrGestureRecognizer.h>
#include <zebVrGestureRecognizer_p.h>
#include <zebVrHeadRecognizer.h>
#include <zebVrHeadRecognizer_p.h>

#include "vrFixtures.h"

#include <QSemaphore>
#include <QtTest>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Waits, on a worker thread, until the recognizer's thread has run every
// slot queued so far: the next step of a trace must not overwrite the data
// a queued slot has yet to read.
void waitForRecognizer(QObject *recognizer, const std::atomic<bool> &running)
{
    QSemaphore done;
    // The functor is posted to the recognizer's thread behind the slots already queued there, and
    // posted events of equal priority run in order, so its release() means those slots are done.
    QMetaObject::invokeMethod(recognizer, [&done] { done.release(); }, Qt::QueuedConnection);
    // The wait is cut into slices of 10 ms so that the worker can see running go false. A wait
    // without a timeout would block for good if the recognizer's thread were itself waiting for
    // this worker to end.
    while (!done.tryAcquire(1, 10)) {
        // A recognizer being destroyed stops the worker and waits for it;
        // the barrier then never runs.
        if (!running) {
            done.acquire(0);
            return;
        }
    }
}

enum gestureKind { Pan, Pinch, Custom, Clear, Swipe };

// One step of a hand trace. Points that a step does not list keep the values of earlier steps, so
// an empty list means that the hands stay where they were.
struct gestureStep
{
    gestureKind kind;
    Qt::GestureState state;
    bool tracked[2];
    // Hand, point, x y z: the points the step moves.
    std::vector<std::array<float, 5>> points;
};

// A tracking client: replays a trace of hand data while the connection is
// wanted, from its own thread, then idles until it is stopped.
class replayingHands : public zebVrGestureRecognizerPrivate
{
public:
    // Has to be filled before startConnection(), because run() walks through it without a lock.
    std::vector<gestureStep> trace;
    // Set only after the last step has been handled, so a test that sees it true knows that the
    // slots of the whole trace have run. It stays false if the worker is stopped halfway.
    std::atomic<bool> replayed { false };
    std::atomic<int> resets { 0 };

protected:
    void run() override
    {
        for (const gestureStep &step : trace) {
            if (!running)
                return;
            {
                // The lock covers the writing only. It is released before the signal and the wait,
                // so a slot that needs the mutex is not held up by a worker that is waiting for
                // that same slot.
                zebVrMutexLocker locker(&mutex);
                tracked[0] = step.tracked[0];
                tracked[1] = step.tracked[1];
                for (const auto &p : step.points) {
                    // The first two floats are indexes, the other three coordinates: { 1, 3, 1.5f,
                    // 0, 1.5f } moves point 3 of hand 1 to (1.5, 0, 1.5). Nothing checks the
                    // indexes, so a trace must keep them within the array.
                    float *point = points[int(p[0])][int(p[1])];
                    point[0] = p[2];
                    point[1] = p[3];
                    point[2] = p[4];
                }
            }
            switch (step.kind) {
            case Pan: emit postPanEvent(step.state); break;
            case Pinch: emit postPinchEvent(step.state); break;
            case Custom: emit postCustomEvent(step.state); break;
            case Clear: emit postClearEvent(step.state); break;
            case Swipe: emit postSwipeEvent(step.state); break;
            }
            waitForRecognizer(q, running);
            // Honour a finished gesture.
            zebVrMutexLocker locker(&mutex);
            // Looked at after the wait, when the slot for this step has had its chance to ask for
            // a reset. Clearing the flag here makes each request count once.
            if (reset) {
                reset = false;
                ++resets;
            }
        }
        replayed = true;
        while (running)
            QThread::usleep(200);
    }
};

class replayGestures : public zebVrGestureRecognizer
{
public:
    explicit replayGestures(replayingHands *client)
        : zebVrGestureRecognizer(client)
    {
    }
};

// A worker that keeps its thread busy until it is stopped.
template <typename Base>
class loopingWorker : public Base
{
protected:
    void run() override
    {
        // The qualifier this-> is needed because running belongs to a base that depends on the
        // template parameter. The loop has no other way out, so the thread ends only when the flag
        // is cleared.
        while (this->running)
            QThread::yieldCurrentThread();
    }
};

// Pairs a recognizer with a spinning worker built on the matching private class, so one template
// serves all three kinds.
template <typename Recognizer, typename Worker>
class loopingRecognizer : public Recognizer
{
public:
    loopingRecognizer()
        : Recognizer(new loopingWorker<Worker>)
    {
    }
};

struct headStep
{
    int signal; // 0 moved, 1 pressed, 2 released
    double position[3];
};

class replayingHead : public zebVrHeadRecognizerPrivate
{
public:
    std::vector<headStep> trace;
    std::atomic<bool> replayed { false };

protected:
    void run() override
    {
        for (const headStep &step : trace) {
            if (!running)
                return;
            {
                zebVrMutexLocker locker(&mutex);
                // The size comes from the destination, so the step's array must have the same
                // length and element type.
                std::memcpy(position, step.position, sizeof(position));
            }
            if (step.signal == 0)
                emit moved();
            else if (step.signal == 1)
                emit buttonPressed(1);
            else
                emit buttonReleased(1);
            waitForRecognizer(q, running);
        }
        replayed = true;
        while (running)
            QThread::usleep(200);
    }
};

class replayHead : public zebVrHeadRecognizer
{
public:
    explicit replayHead(replayingHead *client)
        : zebVrHeadRecognizer(client)
    {
    }
};

class replayingFlystick : public zebVrFlystickRecognizerPrivate
{
public:
    std::atomic<bool> replayed { false };

protected:
    void run() override
    {
        const double where[3] = { 1, 2, 3 };
        const double turn[4] = { 0.5, 0.5, -0.5, 0.5 };
        {
            zebVrMutexLocker locker(&mutex);
            std::memcpy(position, where, sizeof(position));
            std::memcpy(orientation, turn, sizeof(orientation));
        }
        // These four signals share one wait at the end. That works because the position and
        // orientation stay the same throughout; with data changing between them, a queued slot
        // could read values meant for a later signal.
        emit buttonPressed(2);
        emit moved();
        emit rotated();
        emit buttonReleased(2);
        waitForRecognizer(q, running);
        replayed = true;
        while (running)
            QThread::usleep(200);
    }
};

class replayFlystick : public zebVrFlystickRecognizer
{
public:
    explicit replayFlystick(replayingFlystick *client)
        : zebVrFlystickRecognizer(client)
    {
    }
    bool active() const { return d->active; }
};

} // namespace

class tst_zebVrReplay : public QObject
{
    Q_OBJECT

private slots:
    // Hands replayed on the client's thread reach the receiver as gesture
    // events through the queued connections, one snapshot per slot call.
    void gestureTrace()
    {
        // The test never deletes the client and reads it only while the recognizer that received
        // it is still alive.
        auto *client = new replayingHands;
        const std::vector<std::array<float, 5>> example = { { 1, 3, 1, 0, 1 }, { 1, 4, 1, 0, 0 } };
        client->trace = {
            { Pinch, Qt::GestureStarted, { true, true }, example },
            { Pinch, Qt::GestureUpdated, { true, true }, {} },
            { Pinch, Qt::GestureUpdated, { true, true }, { { 1, 3, 1.5f, 0, 1.5f } } },
            { Pinch, Qt::GestureFinished, { true, true }, {} },
            { Pan, Qt::GestureStarted, { true, false }, { { 0, 3, 0, 0, 1 } } },
            { Pan, Qt::GestureUpdated, { true, false }, { { 0, 3, 0.001f, 0, 1 } } },
            { Pan, Qt::GestureUpdated, { true, false }, { { 0, 3, 0.5f, 0, 1 } } },
            { Pan, Qt::GestureFinished, { true, false }, {} },
            { Custom, Qt::GestureUpdated, { true, true },
              { { 0, 1, 0, 0, 1 }, { 0, 2, 0, 0, 1 }, { 0, 3, 0, 0, 0 }, { 1, 3, 1, -1, 1 }, { 1, 4, 1, 0, 0 } } },
            { Clear, Qt::NoGesture, { false, false }, {} },
            { Swipe, Qt::GestureFinished, { false, false }, {} },
        };
        // Declared before the recognizer and therefore destroyed after it, so the recognizer does
        // not outlive its receiver.
        gestureReceiver receiver;
        replayGestures recognizer(client);
        recognizer.setReceiver(&receiver);
        debugCapture capture;
        recognizer.startConnection(QUrl("replay://trace"));
        // Besides polling the flag, this macro runs the event loop, which delivers the queued
        // slots and the worker's barriers. A plain blocking wait here would leave the replay stuck
        // at its first step.
        QTRY_VERIFY(client->replayed);
        // Delivers events that are still posted on this thread, so the receiver's list is complete
        // before it is compared.
        QCoreApplication::sendPostedEvents();

        QStringList states;
        for (const recordedGesture &g : receiver.received)
            states << QString(g.className) + ":" + g.properties.value("State").toString();
        // Eleven steps give eight events: one of the two pinch updates, the pan update of 0.001
        // and the finished swipe leave none. The clear step arrives as a plain QGesture with an
        // empty state.
        QCOMPARE(states, QStringList({ "QPinchGesture:Started", "QPinchGesture:Updated", "QPinchGesture:Finished",
                                       "QPanGesture:Started", "QPanGesture:Updated", "QPanGesture:Finished",
                                       "QGesture:Updated", "QGesture:" }));
        QCOMPARE(receiver.received.at(0).scaleFactor, 1.4142135623730951);
        // Doubles are compared here with a relative tolerance of about 1e-12, so a rounded -45
        // would not match; the digits have to stay as they are.
        QCOMPARE(receiver.received.at(0).rotationAngle, -44.99999503803985);
        QCOMPARE(receiver.received.at(1).lastScaleFactor, 1.4142135623730951);
        // The offset runs from 0.001 to 0.5, not from the starting point 0: the small update sent
        // no event, yet its position was remembered.
        QVERIFY(std::fabs(receiver.received.at(4).properties.value("PanGestureOffsetX").toDouble() - (double(0.5f) - double(0.001f))) < 1e-9);
        QCOMPARE(receiver.received.at(6).properties.value("CustomGestureAngleAz").toDouble(), 44.99999503803985);
        QCOMPARE(receiver.received.at(6).properties.value("CustomGestureAngleEl").toDouble(), 0.0);
        // The one set at construction, then pinch, pan and swipe finished.
        QCOMPARE(client->resets.load(), 4);
        // Compared word for word, so the text has to stay the same as the message that is printed.
        QCOMPARE(capture.lines(), QStringList("posting sutom gesture"));
    }

    void headTrace()
    {
        auto *client = new replayingHead;
        client->trace = {
            { 0, { 0, -4, 0 } },        // first report: a move from the origin
            { 0, { 0, -4, 0.015625 } }, // 0.39 %: nothing
            { 1, { 0, -4, 0.015625 } },
            { 0, { 0, -4, 0.03125 } },  // 0.78 % in all: redraw
            { 2, { 0, -4, 0.03125 } },
        };
        countingView view;
        replayHead recognizer(client);
        recognizer.setView(&view);
        recognizer.startConnection(QUrl("replay://head"));
        QTRY_VERIFY(client->replayed);
        // The first report and the fourth step redraw. The button steps in between neither redraw
        // nor change the position that the 0.78 % is measured from.
        QCOMPARE(view.updates, 2);
    }

    void flystickTrace()
    {
        auto *client = new replayingFlystick;
        replayFlystick recognizer(client);
        debugCapture capture;
        recognizer.startConnection(QUrl("replay://flystick"));
        QTRY_VERIFY(client->replayed);
        QCOMPARE(capture.lines(), QStringList({ "void zebVrFlystickRecognizer::onButtonPressed(int) 2",
                                                "void zebVrFlystickRecognizer::onMoved() 1 3 -2",
                                                "void zebVrFlystickRecognizer::onRotated() 0.5 0.5 -0.5 0.5",
                                                "void zebVrFlystickRecognizer::onButtonReleased(int) 2" }));
        // The trace ends with a release, which leaves the flystick inactive although the press
        // before it had made it active.
        QVERIFY(!recognizer.active());
    }

    // A recognizer is destroyed while its worker loops, or before its
    // thread has even begun: it stops and waits instead of aborting.
    void startAndDestroy_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("stopFirst");
        QTest::addColumn<int>("cycles");
        QTest::newRow("gesture") << 0 << false << 1000;
        QTest::newRow("gesture, stopped first") << 0 << true << 200;
        QTest::newRow("head") << 1 << false << 200;
        QTest::newRow("flystick") << 2 << false << 200;
    }

    // Has no comparisons of its own: it passes if no cycle hangs, crashes or aborts. Each
    // recognizer lives in the scope of its branch, so its destructor runs in every cycle right
    // after the start.
    void startAndDestroy()
    {
        QFETCH(int, kind);
        QFETCH(bool, stopFirst);
        QFETCH(int, cycles);
        const QUrl url("replay://loop");
        for (int i = 0; i < cycles; ++i) {
            if (kind == 0) {
                loopingRecognizer<zebVrGestureRecognizer, zebVrGestureRecognizerPrivate> r;
                r.startConnection(url);
                // Only the gesture rows use this flag; the head and flystick branches do not look
                // at it.
                if (stopFirst)
                    r.stopConnection();
            } else if (kind == 1) {
                loopingRecognizer<zebVrHeadRecognizer, zebVrHeadRecognizerPrivate> r;
                r.startConnection(url);
            } else {
                loopingRecognizer<zebVrFlystickRecognizer, zebVrFlystickRecognizerPrivate> r;
                r.startConnection(url);
            }
        }
        // And the toolkit's own recognizers, whose run() returns at once.
        for (int i = 0; i < cycles / 10; ++i) {
            // A tenth of the cycles, so 100 or 20 rounds. Here the destructor may meet a thread
            // that has already finished, the opposite of the spinning workers above.
            zebVrGestureRecognizer gesture;
            gesture.startConnection(url);
            zebVrHeadRecognizer head;
            head.startConnection(url);
            zebVrFlystickRecognizer flystick;
            flystick.startConnection(url);
        }
    }

    // Starting again while the worker still runs ends the old connection
    // before the address changes.
    void restart()
    {
        // The same recognizer is started 100 times without a stop in between. QThread::start()
        // does nothing while the thread is running, so each new start depends on the old worker
        // having ended first.
        loopingRecognizer<zebVrGestureRecognizer, zebVrGestureRecognizerPrivate> r;
        for (int i = 0; i < 100; ++i)
            r.startConnection(QUrl(QString("replay://loop/%1").arg(i)));
    }
};

QTEST_MAIN(tst_zebVrReplay)
#include "tst_zebVrReplay.moc"
