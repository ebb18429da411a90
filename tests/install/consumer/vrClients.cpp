// Device clients written outside the toolkit: each derives from a
// recognizer's installed worker, fills its data on the worker's thread and
// emits its signals, as a client of a real tracking device would.
#include <zebAbstractView.h>
#include <zebVrFlystickRecognizer.h>
#include <zebVrFlystickRecognizerPrivate.h>
#include <zebVrGestureRecognizer.h>
#include <zebVrGestureRecognizerPrivate.h>
#include <zebVrHeadRecognizer.h>
#include <zebVrHeadRecognizerPrivate.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGesture>
#include <QGestureEvent>
#include <QMutexLocker>
#include <QStringList>

#include <cmath>
#include <cstdio>

namespace {

// Both hands in place for a pinch of scale factor sqrt(2), then one started pinch.
class replayHands : public zebVrGestureRecognizerPrivate
{
protected:
    // Fills the shared points under the mutex and lets go of it before emitting, so a slot that
    // takes the same mutex is not held up by this thread.
    void run() override
    {
        {
            QMutexLocker locker(&mutex);
            tracked[0] = tracked[1] = true;
            // Points 3 of the two hands end up sqrt(1 + 0 + 1) = sqrt(2) apart and points 4 end up
            // 1 apart; the ratio is the scale factor checkVrClients() expects.
            const float hand1[2][3] = { { 1, 0, 1 }, { 1, 0, 0 } };
            for (int i = 0; i < 3; ++i) {
                points[0][3][i] = points[0][4][i] = 0;
                points[1][3][i] = hand1[0][i];
                points[1][4][i] = hand1[1][i];
            }
            reset = false;
        }
        emit postPinchEvent(Qt::GestureStarted);
        // Keeps the thread alive after its single event, looking every millisecond whether it has
        // been told to stop.
        while (running)
            msleep(1);
    }
};

class replayGestures : public zebVrGestureRecognizer
{
public:
    replayGestures()
        : zebVrGestureRecognizer(new replayHands)
    {
    }
};

class pinchReceiver : public QObject
{
public:
    // Zero means that no pinch has arrived yet; checkVrClients() waits for it to change.
    double scaleFactor = 0;

protected:
    bool event(QEvent *e) override
    {
        // The type check is what makes the static_cast below valid; other events keep their
        // default handling.
        if (e->type() != QEvent::Gesture)
            return QObject::event(e);
        for (QGesture *g : static_cast<QGestureEvent *>(e)->gestures()) {
            if (auto pinch = qobject_cast<QPinchGesture *>(g))
                scaleFactor = pinch->scaleFactor();
        }
        return true;
    }
};

// The head and the flystick report a position: both workers replay (1, 2, 3).
template <typename Worker>
class replayPosition : public Worker
{
protected:
    // Worker is a template parameter, so its inherited members are found only through "this->" or
    // "Worker::"; without them the names do not compile.
    void run() override
    {
        {
            QMutexLocker locker(&this->mutex);
            this->position[0] = 1;
            this->position[1] = 2;
            this->position[2] = 3;
        }
        emit this->moved();
        while (this->running)
            Worker::msleep(1);
    }
};

class replayHeadRecognizer : public zebVrHeadRecognizer
{
public:
    replayHeadRecognizer()
        : zebVrHeadRecognizer(new replayPosition<zebVrHeadRecognizerPrivate>)
    {
    }
};

class countingView : public zebAbstractView
{
public:
    int updates = 0;
    // Counts the calls instead of drawing, so a test can see that a redraw was asked for.
    void update() override { ++updates; }
};

class replayFlystickRecognizer : public zebVrFlystickRecognizer
{
public:
    replayFlystickRecognizer()
        : zebVrFlystickRecognizer(new replayPosition<zebVrFlystickRecognizerPrivate>)
    {
    }
};

// A message handler is a plain function without captures, so it reaches the caller's list through
// this pointer; null switches the collecting off.
QStringList *debugLines = nullptr;

void catchDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg && debugLines)
        *debugLines << message;
}

// Runs the event loop until done() holds; generous, for a loaded machine.
template <typename Done>
bool waitFor(Done done)
{
    // Worker signals can reach objects of this thread as queued events, so the wait has to process
    // events rather than sleep. The condition is tested once more on return, which counts a
    // success from the very last pass.
    QDeadlineTimer deadline(120 * 1000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

int checkVrClients()
{
    pinchReceiver receiver;
    replayGestures gestures;
    gestures.setReceiver(&receiver);
    // The replay workers' run() reads no address, so the URL serves only to start the connection.
    gestures.startConnection(QUrl("replay://hands"));
    if (!waitFor([&] { return receiver.scaleFactor != 0; }) || std::fabs(receiver.scaleFactor - std::sqrt(2.0)) > 1e-12) {
        std::fprintf(stderr, "no pinch of scale sqrt(2) arrived: %g\n", receiver.scaleFactor);
        return 1;
    }

    // Declared before the recognizer, hence destroyed after it: the view outlives the object that
    // was given its pointer.
    countingView view;
    replayHeadRecognizer head;
    head.setView(&view);
    head.startConnection(QUrl("replay://head"));
    if (!waitFor([&] { return view.updates > 0; })) {
        std::fprintf(stderr, "the head move never redrew the view\n");
        return 2;
    }

    QStringList lines;
    // List and handler are in place before the flystick starts, so its first report cannot slip
    // by.
    debugLines = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(catchDebug);
    replayFlystickRecognizer flystick;
    flystick.startConnection(QUrl("replay://flystick"));
    // The replayed position (1, 2, 3) is reported as x, z, -y, which gives 1 3 -2.
    const QString expected = QStringLiteral("void zebVrFlystickRecognizer::onMoved() 1 3 -2");
    const bool reported = waitFor([&] { return lines.contains(expected); });
    // Undone before either return, since the list is local and must not be reached through
    // debugLines afterwards.
    qInstallMessageHandler(previous);
    debugLines = nullptr;
    if (!reported) {
        std::fprintf(stderr, "no flystick report arrived: %s\n", qPrintable(lines.join('\n')));
        return 3;
    }
    return 0;
}
