#include "zebVrHeadRecognizer.h"
#include "zebVrHeadRecognizerPrivate.h"

#include <zebVrMutexLocker_p.h>

#include <cmath>

zebVrHeadRecognizerPrivate::zebVrHeadRecognizerPrivate() = default;

zebVrHeadRecognizerPrivate::~zebVrHeadRecognizerPrivate()
{
    // The device loop may still use this worker's members.
    finish();
}

zebVrHeadRecognizer::zebVrHeadRecognizer()
    : zebVrHeadRecognizer(new zebVrHeadRecognizerPrivate)
{
}

zebVrHeadRecognizer::zebVrHeadRecognizer(zebVrHeadRecognizerPrivate *worker)
    : QObject(nullptr)
    , d(worker)
{
    d->q = this;
    connect(d, SIGNAL(moved()), this, SLOT(onMoved()));
    connect(d, SIGNAL(buttonPressed(int)), this, SLOT(onButtonPressed(int)));
    connect(d, SIGNAL(buttonReleased(int)), this, SLOT(onButtonReleased(int)));
}

zebVrHeadRecognizer::~zebVrHeadRecognizer()
{
    d->finish();
    delete d;
}

void zebVrHeadRecognizer::startConnection(const QUrl &url)
{
    d->restart(url);
}

void zebVrHeadRecognizer::stopConnection()
{
    d->stop();
}

void zebVrHeadRecognizer::setView(zebAbstractView *view)
{
    d->view = view;
}

void zebVrHeadRecognizer::onMoved()
{
    if (!d->active || !d->view)
        return;
    double position[3];
    {
        zebVrMutexLocker locker(&d->mutex);
        position[0] = d->position[0];
        position[1] = d->position[1];
        position[2] = d->position[2];
    }
    const double p[3] = { position[0], position[2], -position[1] };
    const zebDeprecated::zebVector3D<double> &last = d->lastPosition;

    // Lengths summed from 0 in increasing index, as the vector norm does.
    double moved = 0.0;
    double distance = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double step = p[i] - last[i];
        moved = moved + step * step;
        distance = distance + last[i] * last[i];
    }
    const double ratio = std::sqrt(moved) / std::sqrt(distance);
    // Small moves add up until together they reach half a percent of the
    // distance; at the origin the ratio is not a number or infinite and
    // counts as a move.
    if (ratio < 0.005)
        return;
    d->view->update();
    d->lastPosition[0] = p[0];
    d->lastPosition[1] = p[1];
    d->lastPosition[2] = p[2];
}

void zebVrHeadRecognizer::onButtonPressed(int button)
{
    Q_UNUSED(button)
}

void zebVrHeadRecognizer::onButtonReleased(int button)
{
    Q_UNUSED(button)
}
