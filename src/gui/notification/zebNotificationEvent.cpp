/*
 * Carries a notification's kind, text and duration in a private block that belongs to one event
 * alone. Copying clones the block into a new event of another event-class type, while assignment
 * replaces only the block's contents.
 */
#include "zebNotificationEvent.h"

class zebNotificationEventPrivate
{
public:
    zebNotificationEvent::Type type = zebNotificationEvent::Persistent;
    QString message;
    int duration = 0;
};

zebNotificationEvent::zebNotificationEvent()
    : QEvent(QEvent::Type(NotificationEventType)), d(new zebNotificationEventPrivate)
{
}

zebNotificationEvent::zebNotificationEvent(const zebNotificationEvent &other)
    : QEvent(QEvent::Type(CopyEventType)), d(new zebNotificationEventPrivate(*other.d))
{
}

zebNotificationEvent &zebNotificationEvent::operator=(const zebNotificationEvent &other)
{
    // The QEvent part is left out of the assignment, so the target keeps the event-class type it
    // was constructed with and stays deliverable or not as before.
    if (this != &other)
        *d = *other.d;
    return *this;
}

zebNotificationEvent::~zebNotificationEvent()
{
    delete d;
}

zebNotificationEvent::Type zebNotificationEvent::type() const { return d->type; }
QString zebNotificationEvent::message() const { return d->message; }
int zebNotificationEvent::duration() const { return d->duration; }
void zebNotificationEvent::setType(Type type) { d->type = type; }
void zebNotificationEvent::setMessage(const QString &message) { d->message = message; }
void zebNotificationEvent::setDuration(int duration) { d->duration = duration; }
