/*
 * Drives the head and flystick recognizers by hand, without a tracking device: a test writes a
 * sample into the private data and calls the slot itself, on the test's own thread. Head tests
 * read the outcome from a counting view and the remembered scene position, flystick tests from the
 * captured debug lines and the active flag. Device axes (x, y, z) come out as scene axes (x, z,
 * -y). The last test starts real connections and stops them straight away.
 */
#include <zebVrFlystickRecognizer.h>
#include <zebVrFlystickRecognizer_p.h>
#include <zebVrHeadRecognizer.h>
#include <zebVrHeadRecognizer_p.h>

#include "vrFixtures.h"

#include <QtTest>

#include <functional>
#include <memory>

using vec = zebDeprecated::zebVector3D<double>;
// Lets vectors travel through the test tables as QVariant; the macro has to stand at global scope,
// hence outside the namespace below.
Q_DECLARE_METATYPE(vec)

namespace {

class testHead : public zebVrHeadRecognizer
{
public:
    using zebVrHeadRecognizer::d;

    void report(double x, double y, double z)
    {
        // All three coordinates go in under one lock, so a reader that takes the mutex sees a
        // whole sample.
        zebVrMutexLocker locker(&d->mutex);
        d->position[0] = x;
        d->position[1] = y;
        d->position[2] = z;
    }
};

class testFlystick : public zebVrFlystickRecognizer
{
public:
    using zebVrFlystickRecognizer::d;
};

QByteArray text(const vec &v)
{
    return QByteArray::number(v[0]) + ", " + QByteArray::number(v[1]) + ", " + QByteArray::number(v[2]);
}

} // namespace

using flystickCall = std::function<void(testFlystick &)>;
Q_DECLARE_METATYPE(flystickCall)

class tst_zebVrHeadRecognizer : public QObject
{
    Q_OBJECT

private slots:
    // From a remembered scene position, one report in device axes: the
    // view redraws once the head has moved by half a percent of its
    // distance from the origin.
    void headRatio_data()
    {
        QTest::addColumn<vec>("last");
        QTest::addColumn<vec>("device");
        QTest::addColumn<int>("updates");
        QTest::addColumn<vec>("lastAfter");
        // Device (0, -4, 0.015625) is scene (0, 0.015625, 4): a step of 0.015625 over the distance
        // 4 gives 0.00390625, below 0.005, so the remembered position stays as well.
        QTest::newRow("ratio 0.00390625") << vec(0, 0, 4) << vec(0, -4, 0.015625) << 0 << vec(0, 0, 4);
        QTest::newRow("ratio 0.0078125") << vec(0, 0, 4) << vec(0, -4, 0.03125) << 1 << vec(0, 0.03125, 4);
        QTest::newRow("no move") << vec(0, 0, 4) << vec(0, -4, 0) << 0 << vec(0, 0, 4);
        QTest::newRow("first move, scene axes") << vec(0, 0, 0) << vec(1, 2, 3) << 1 << vec(1, 3, -2);
        // 0 / 0 at the origin is not a number and counts as a move.
        QTest::newRow("origin, no move") << vec(0, 0, 0) << vec(0, 0, 0) << 1 << vec(0, 0, 0);
    }

    void headRatio()
    {
        QFETCH(vec, last);
        QFETCH(vec, device);
        QFETCH(int, updates);
        QFETCH(vec, lastAfter);
        countingView view;
        testHead head;
        head.setView(&view);
        head.d->lastPosition = last;
        head.report(device[0], device[1], device[2]);
        head.onMoved();
        QCOMPARE(view.updates, updates);
        QVERIFY2(head.d->lastPosition == lastAfter, text(head.d->lastPosition));
    }

    // Moves too small on their own add up until they reach the threshold.
    void smallMovesAddUp()
    {
        countingView view;
        testHead head;
        head.setView(&view);
        head.report(0, -4, 0);
        head.onMoved();
        QCOMPARE(view.updates, 1);
        // Only 0.39 % away from (0, 0, 4), so this position is not remembered. The next report is
        // measured from (0, 0, 4) too and reaches 0.03125 / 4 = 0.78 %; had this one been stored,
        // the next step would again be 0.39 % and no redraw would follow.
        head.report(0, -4, 0.015625);
        head.onMoved();
        QCOMPARE(view.updates, 1);
        head.report(0, -4, 0.03125);
        head.onMoved();
        QCOMPARE(view.updates, 2);
        QVERIFY(head.d->lastPosition == vec(0, 0.03125, 4));
    }

    void headIdle_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("no view") << 0;
        QTest::newRow("view destroyed") << 1;
        QTest::newRow("inactive") << 2;
    }

    // Sends a report that would otherwise count as a first move from the origin, plus both button
    // slots, and expects neither a redraw nor a new remembered position.
    void headIdle()
    {
        QFETCH(int, kind);
        auto view = std::make_unique<countingView>();
        testHead head;
        if (kind != 0)
            head.setView(view.get());
        // The test does not call setView() again, so the head has to notice by itself that its
        // view is gone.
        if (kind == 1)
            view.reset();
        if (kind == 2)
            head.d->active = false;
        head.report(1, 2, 3);
        head.onMoved();
        head.onButtonPressed(1);
        head.onButtonReleased(1);
        if (view)
            QCOMPARE(view->updates, 0);
        QVERIFY(head.d->lastPosition == vec(0, 0, 0));
    }

    void flystick_data()
    {
        QTest::addColumn<flystickCall>("call");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("active");
        QTest::newRow("moved") << flystickCall([](testFlystick &f) {
            f.d->position[0] = 1;
            f.d->position[1] = 2;
            f.d->position[2] = 3;
            f.onMoved();
        }) << "void zebVrFlystickRecognizer::onMoved() 1 3 -2"
                               << true;
        // Unlike the position, the four numbers are expected in their stored order, with no change
        // of axes.
        QTest::newRow("rotated") << flystickCall([](testFlystick &f) {
            const double q[4] = { 0.5, -0.25, 0.125, 0.8 };
            std::copy(q, q + 4, f.d->orientation);
            f.onRotated();
        }) << "void zebVrFlystickRecognizer::onRotated() 0.5 -0.25 0.125 0.8"
                                 << true;
        QTest::newRow("pressed") << flystickCall([](testFlystick &f) {
            // A new flystick starts active, so the flag is cleared first; otherwise the expected
            // true would prove nothing.
            f.d->active = false;
            f.onButtonPressed(3);
        }) << "void zebVrFlystickRecognizer::onButtonPressed(int) 3"
                                 << true;
        QTest::newRow("released") << flystickCall([](testFlystick &f) { f.onButtonReleased(3); })
                                  << "void zebVrFlystickRecognizer::onButtonReleased(int) 3" << false;
    }

    void flystick()
    {
        QFETCH(flystickCall, call);
        QFETCH(QString, line);
        QFETCH(bool, active);
        testFlystick flystick;
        QVERIFY(flystick.d->active);
        QVERIFY(flystick.d->lastPosition == vec(0, 0, 0));
        QVERIFY(flystick.d->lastOrientation == zebDeprecated::zebQuaternion<double>(0, 0, 0, 1));
        QStringList lines;
        {
            // The capture ends with this block, before the comparisons, so it collects the output
            // of the one call only.
            debugCapture capture;
            call(flystick);
            lines = capture.lines();
        }
        QCOMPARE(lines, QStringList(line));
        QCOMPARE(flystick.d->active, active);
    }

    // The flag is cleared at once, the address kept; the destructors wait
    // for the threads.
    void stopRightAfterStart()
    {
        const QUrl url("dtrack://127.0.0.1:5000");
        testHead head;
        head.startConnection(url);
        // No event loop runs between the two calls, so the stop may come before the worker has
        // even begun.
        head.stopConnection();
        QVERIFY(!head.d->running);
        QCOMPARE(head.d->url, url);

        testFlystick flystick;
        flystick.startConnection(url);
        flystick.stopConnection();
        QVERIFY(!flystick.d->running);
        QCOMPARE(flystick.d->url, url);
    }
};

QTEST_MAIN(tst_zebVrHeadRecognizer)
#include "tst_zebVrHeadRecognizer.moc"
