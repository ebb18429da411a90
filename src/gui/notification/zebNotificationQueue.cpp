/*
 * Collects notifications posted from any thread and shows them one at a time on the registered
 * displays. The zebNotify() functions post events, event() hands them to push(), and push() files
 * them by kind before calling idle(). idle() is the one place that picks what is shown; the two
 * single-shot timers and the navigation slots lead back to it. An active timer means its
 * notification still holds the displays, so code that wants a change stops the timer first and
 * then calls idle().
 */
#include "zebNotificationQueue.h"

#include "zebNotifiable.h"
#include "zebNotificationEvent.h"

#include <QCoreApplication>
#include <QDebug>
#include <QList>
#include <QQueue>
#include <QThread>
#include <QTimer>

class zebNotificationQueuePrivate
{
public:
    QList<zebNotificationEvent> persistent;
    QQueue<zebNotificationEvent> nonPersistent;
    QList<zebNotifiable *> notifiables;
    QTimer *rotation = nullptr;
    QTimer *timed = nullptr;
    int rotationInterval = 10000;

    // A copy: a display may leave the queue from inside one of its calls.
    template <typename F> void each(F f) const
    {
        // A display that registers during the pass is not in this snapshot and waits for the next
        // one. The contains() test skips a display that an earlier callback removed, whose pointer
        // may already dangle.
        const QList<zebNotifiable *> all = notifiables;
        for (zebNotifiable *notifiable : all)
            if (notifiables.contains(notifiable))
                f(notifiable);
    }
};

zebNotificationQueue *zebNotificationQueue::instance()
{
    static zebNotificationQueue *queue = [] {
        zebNotificationQueue *q = new zebNotificationQueue;
        // The first caller may be a worker of a pool; the queue and its timers
        // must still live where the displays do, or posted notifications are
        // never delivered and the displays are called off their thread.
        if (QCoreApplication *application = QCoreApplication::instance())
            q->moveToThread(application->thread());
        return q;
    }();
    return queue;
}

zebNotificationQueue::zebNotificationQueue() : d(new zebNotificationQueuePrivate)
{
    // The timers are children of the queue, so moveToThread() in instance() takes them along.
    d->rotation = new QTimer(this);
    d->rotation->setSingleShot(true);
    d->timed = new QTimer(this);
    d->timed->setSingleShot(true);
    connect(d->rotation, SIGNAL(timeout()), this, SLOT(idle()));
    connect(d->timed, SIGNAL(timeout()), this, SLOT(idle()));
}

zebNotificationQueue::~zebNotificationQueue()
{
    d->persistent.clear();
    d->nonPersistent.clear();
    delete d;
}

void zebNotificationQueue::registerNotifiable(zebNotifiable *notifiable)
{
    // A display listed twice would get every call twice in one pass.
    if (notifiable && !d->notifiables.contains(notifiable))
        d->notifiables.append(notifiable);
}

void zebNotificationQueue::unregisterNotifiable(zebNotifiable *notifiable)
{
    d->notifiables.removeAll(notifiable);
}

int zebNotificationQueue::rotationInterval() const
{
    return d->rotationInterval;
}

void zebNotificationQueue::setRotationInterval(int milliseconds)
{
    // A running rotation timer keeps its old interval; the new one counts from the next persistent
    // notification that idle() shows.
    d->rotationInterval = qMax(0, milliseconds);
}

void zebNotificationQueue::push(zebNotificationEvent *event)
{
    if (!event)
        return;
    // The caller's event is only read, since Qt deletes a posted event after delivery; the lists
    // keep copies.
    zebNotificationEvent copy(*event);
    switch (copy.type()) {
    case zebNotificationEvent::Persistent:
        d->persistent.append(copy);
        idle();
        break;
    case zebNotificationEvent::NonPersistent:
        // A timer refuses a negative interval and stays "active" without ever
        // running out: the notification would stay up for good and hold back
        // every later one. It is shown for no time instead, as one of 0 ms.
        if (copy.duration() < 0) {
            qDebug() << "zebNotificationQueue::push: negative duration" << copy.duration() << "ms taken as 0 ms for"
                     << copy.message();
            copy.setDuration(0);
        }
        d->nonPersistent.enqueue(copy);
        // With the rotation stopped, idle() goes on to the next persistent notification once the
        // timed ones are done. The interrupted one already sits at the back of the list and waits
        // for its next turn.
        d->rotation->stop();
        idle();
        break;
    default:
        break;
    }
}

bool zebNotificationQueue::event(QEvent *event)
{
    // The cast below relies on this type number being used for zebNotificationEvent objects alone.
    if (event->QEvent::type() == QEvent::Type(zebNotificationEvent::NotificationEventType)) {
        push(static_cast<zebNotificationEvent *>(event));
        return true;
    }
    return QObject::event(event);
}

// Sends the counts first, so displays learn of new arrivals even when nothing else changes. Then
// it decides in a fixed order: a running timed notification stays, a waiting timed one comes next,
// a running persistent one stays, then the next persistent one is shown, and with nothing left the
// displays are blanked.
void zebNotificationQueue::idle()
{
    const int persistent = d->persistent.size();
    const int waiting = d->nonPersistent.size();
    d->each([=](zebNotifiable *n) {
        n->setPersistentCount(persistent);
        n->setNonPersistentCount(waiting);
    });
    if (d->timed->isActive())
        return;

    if (!d->nonPersistent.isEmpty()) {
        d->each([](zebNotifiable *n) {
            n->clear();
            n->dismissible(false);
        });
        // The count sent above still included this notification: with two waiting, displays get 2
        // first and then 1 as it goes up.
        const zebNotificationEvent shown = d->nonPersistent.dequeue();
        const int left = d->nonPersistent.size();
        d->each([&](zebNotifiable *n) {
            n->display(shown.message());
            n->setNonPersistentCount(left);
            n->dismissible(true);
        });
        d->timed->start(shown.duration());
        return;
    }

    if (d->rotation->isActive())
        return;

    if (!d->persistent.isEmpty()) {
        d->each([](zebNotifiable *n) {
            n->clear();
            n->dismissible(false);
        });
        // The shown notification moves to the back, so the list starts with the next one due and
        // ends with the current one. previous() counts on this order.
        const zebNotificationEvent head = d->persistent.takeFirst();
        d->each([&](zebNotifiable *n) { n->display(head.message()); });
        d->persistent.append(head);
        d->rotation->start(d->rotationInterval);
        return;
    }

    d->each([](zebNotifiable *n) {
        n->clear();
        n->dismissible(false);
    });
}

void zebNotificationQueue::next()
{
    d->rotation->stop();
    idle();
}

// With A on show the list is B, C, D, A. Two moves from front to back make it D, A, B, C, and
// idle() then shows D, the one before A. With one or two entries no move is needed.
void zebNotificationQueue::previous()
{
    d->rotation->stop();
    for (int i = 0; i < d->persistent.size() - 2; ++i)
        d->persistent.append(d->persistent.takeFirst());
    idle();
}

// Ends the current turn early. A timed notification is gone for good, as it left its queue when
// shown; a persistent one stays in the list and comes round again.
void zebNotificationQueue::dismiss()
{
    d->rotation->stop();
    d->timed->stop();
    idle();
}

void zebNotificationQueue::clear()
{
    // Timed notifications are kept: one on show runs out its time, and waiting ones still follow.
    d->persistent.clear();
    d->rotation->stop();
    idle();
}

void zebNotify(const QString &message)
{
    zebNotificationEvent *event = new zebNotificationEvent;
    event->setType(zebNotificationEvent::Persistent);
    event->setMessage(message);
    QCoreApplication::postEvent(zebNotificationQueue::instance(), event, 0);
}

void zebNotify(const QString &message, int duration)
{
    zebNotificationEvent *event = new zebNotificationEvent;
    event->setType(zebNotificationEvent::NonPersistent);
    event->setMessage(message);
    event->setDuration(duration);
    QCoreApplication::postEvent(zebNotificationQueue::instance(), event, 0);
}

// The event must be on the heap and must not be touched after posting. It also has to come from
// the default constructor, as event() does not pass a copy on to push().
void zebNotify(zebNotificationEvent *event)
{
    if (event)
        QCoreApplication::postEvent(zebNotificationQueue::instance(), event, 0);
}

void zebClearNotifications()
{
    // On the queue's own thread the clear runs at once, so notifications posted but not yet
    // delivered arrive after it and are kept. The slot is called by name from other threads, so
    // renaming clear() means changing the string too.
    zebNotificationQueue *queue = zebNotificationQueue::instance();
    // The displays belong to the queue's thread: from anywhere else the clear
    // is handed over instead of calling their widgets here.
    if (QThread::currentThread() == queue->thread())
        queue->clear();
    else
        QMetaObject::invokeMethod(queue, "clear", Qt::QueuedConnection);
}
