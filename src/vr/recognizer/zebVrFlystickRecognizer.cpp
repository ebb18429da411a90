/*
 * Handles a flystick worker's signals and writes them to the debug output. The slots for movement
 * and rotation copy the values under the worker's mutex and print after unlocking, so output
 * doesn't hold up the device thread. The button slots also switch the active flag.
 */
#include "zebVrFlystickRecognizer.h"
#include "zebVrFlystickRecognizerPrivate.h"

#include <QDebug>
#include <zebVrMutexLocker_p.h>

zebVrFlystickRecognizerPrivate::zebVrFlystickRecognizerPrivate() = default;

zebVrFlystickRecognizerPrivate::~zebVrFlystickRecognizerPrivate()
{
    // The device loop may still use this worker's members.
    finish();
}

zebVrFlystickRecognizer::zebVrFlystickRecognizer()
    : zebVrFlystickRecognizer(new zebVrFlystickRecognizerPrivate)
{
}

zebVrFlystickRecognizer::zebVrFlystickRecognizer(zebVrFlystickRecognizerPrivate *worker)
    : QObject(nullptr)
    , d(worker)
{
    d->q = this;
    // Signals emitted in run() come from the worker's thread, so the automatic connection queues
    // them: a slot prints the values current when it runs, not those at the emission.
    connect(d, SIGNAL(moved()), this, SLOT(onMoved()));
    connect(d, SIGNAL(rotated()), this, SLOT(onRotated()));
    connect(d, SIGNAL(buttonPressed(int)), this, SLOT(onButtonPressed(int)));
    connect(d, SIGNAL(buttonReleased(int)), this, SLOT(onButtonReleased(int)));
}

zebVrFlystickRecognizer::~zebVrFlystickRecognizer()
{
    // A derived worker's own members are destroyed before the base destructor waits, so run() has
    // to end before the delete.
    d->finish();
    delete d;
}

void zebVrFlystickRecognizer::startConnection(const QUrl &url)
{
    d->restart(url);
}

void zebVrFlystickRecognizer::stopConnection()
{
    d->stop();
}

void zebVrFlystickRecognizer::onMoved()
{
    double position[3];
    {
        zebVrMutexLocker locker(&d->mutex);
        position[0] = d->position[0];
        position[1] = d->position[1];
        position[2] = d->position[2];
    }
    // Printed in scene order: a device position of 1, 2, 3 comes out as 1 3 -2.
    qDebug() << "void zebVrFlystickRecognizer::onMoved()" << position[0] << position[2] << -position[1];
}

void zebVrFlystickRecognizer::onRotated()
{
    double orientation[4];
    {
        zebVrMutexLocker locker(&d->mutex);
        for (int i = 0; i < 4; ++i)
            orientation[i] = d->orientation[i];
    }
    qDebug() << "void zebVrFlystickRecognizer::onRotated()" << orientation[0] << orientation[1] << orientation[2]
             << orientation[3];
}

void zebVrFlystickRecognizer::onButtonPressed(int button)
{
    qDebug() << "void zebVrFlystickRecognizer::onButtonPressed(int)" << button;
    d->active = true;
}

void zebVrFlystickRecognizer::onButtonReleased(int button)
{
    qDebug() << "void zebVrFlystickRecognizer::onButtonReleased(int)" << button;
    // One flag covers all buttons: press 1, press 2, release 1 leaves it false.
    d->active = false;
}
