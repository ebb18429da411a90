/*
 * Implements the hand-over of one variant between two threads. The accessors do not lock, so both
 * sides must bracket them: the consumer locks, waits while wait_for_data() is true, reads and
 * unlocks; the producer locks, stores the data, clears the flag, wakes and unlocks.
 */
#include "zebDistributedLocalMessage.h"

#include <QMutex>
#include <QWaitCondition>

class zebDistributedLocalMessagePrivate
{
public:
    QWaitCondition condition;
    QMutex mutex;
    int tag = 0;
    int source = -1;
    // Starts false, so it must be set before a consumer that tests it will sleep.
    bool waitForData = false;
    QVariant data;
};

zebDistributedLocalMessage::zebDistributedLocalMessage()
    : d(new zebDistributedLocalMessagePrivate)
{
}

zebDistributedLocalMessage::zebDistributedLocalMessage(QVariant &data, int source, int tag)
    : d(new zebDistributedLocalMessagePrivate)
{
    d->data = data;
    d->source = source;
    d->tag = tag;
}

zebDistributedLocalMessage::~zebDistributedLocalMessage()
{
    delete d;
}

void zebDistributedLocalMessage::lock() { d->mutex.lock(); }
void zebDistributedLocalMessage::unlock() { d->mutex.unlock(); }
// Releases the mutex while asleep and holds it again on return. Wake-ups can be spurious, so test
// the flag again afterwards.
void zebDistributedLocalMessage::wait() { d->condition.wait(&d->mutex); }
// A wake with nobody waiting is lost; the flag is what remembers it.
void zebDistributedLocalMessage::wake() { d->condition.wakeOne(); }

bool zebDistributedLocalMessage::wait_for_data() const { return d->waitForData; }
void zebDistributedLocalMessage::setWaitData(bool wait) { d->waitForData = wait; }

QVariant &zebDistributedLocalMessage::data() { return d->data; }
void zebDistributedLocalMessage::setData(const QVariant &data) { d->data = data; }

int zebDistributedLocalMessage::tag() const { return d->tag; }
void zebDistributedLocalMessage::setTag(int tag) { d->tag = tag; }
int zebDistributedLocalMessage::source() const { return d->source; }
void zebDistributedLocalMessage::setSource(int source) { d->source = source; }
