#pragma once

#include "zebGuiExport.h"

#include <QEvent>
#include <QString>

class zebNotificationEventPrivate;

// One notification on its way to the notification queue. Only an event made
// by the default constructor carries the notification event type; a copy is
// an ordinary user event, so it is never taken for a notification again.
class ZEBGUI_EXPORT zebNotificationEvent : public QEvent
{
public:
    enum Type : qint32 { Persistent = 0, NonPersistent = 1 };

    // The event-class types of a posted notification and of a copy.
    static constexpr int NotificationEventType = 2003;
    static constexpr int CopyEventType = QEvent::User;

    zebNotificationEvent();
    zebNotificationEvent(const zebNotificationEvent &other);
    zebNotificationEvent &operator=(const zebNotificationEvent &other);
    ~zebNotificationEvent() override;

    // Hides QEvent::type(): the event-class type stays reachable as QEvent::type().
    Type type() const;
    QString message() const;
    int duration() const;

    void setType(Type type);
    void setMessage(const QString &message);
    void setDuration(int duration);

private:
    zebNotificationEventPrivate *d;
};
