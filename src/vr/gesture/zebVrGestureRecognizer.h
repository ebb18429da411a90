#pragma once

#include "zebVrExport.h"

#include <QObject>
#include <QUrl>

class zebAbstractView;
class zebVrGestureRecognizerPrivate;

// Turns the tracked points of two hands into gesture events for a receiver:
// pan from the movement of one hand, pinch from the placement of the two
// hands, a custom gesture with three angles between them, and an empty clear
// gesture. The worker thread stands for the connection to the tracking
// device; it announces gestures with signals that the slots below handle on
// the recognizer's thread.
class ZEBVR_EXPORT zebVrGestureRecognizer : public QObject
{
    Q_OBJECT

public:
    zebVrGestureRecognizer();
    // Stops the worker and waits for its thread before deleting it.
    ~zebVrGestureRecognizer() override;

    // Neither is owned; a destroyed receiver is never posted to.
    void setReceiver(QObject *receiver);
    void setView(zebAbstractView *view);

    void startConnection(const QUrl &url);
    // Only asks the worker to end; the destructor waits for it.
    void stopConnection();

public slots:
    void postPanEvent(Qt::GestureState state);
    void postSwipeEvent(Qt::GestureState state);
    void postPinchEvent(Qt::GestureState state);
    void postCustomEvent(Qt::GestureState state);
    void postClearEvent(Qt::GestureState state);

protected:
    // For device clients: the recognizer takes ownership of a worker derived
    // from zebVrGestureRecognizerPrivate (installed header zebVrGestureRecognizerPrivate.h),
    // whose run() talks to the device while `running` is set.
    explicit zebVrGestureRecognizer(zebVrGestureRecognizerPrivate *worker);

    zebVrGestureRecognizerPrivate *d;

private:
    Q_DISABLE_COPY(zebVrGestureRecognizer)
};
