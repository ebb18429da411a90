#pragma once

#include "zebGuiExport.h"

#include <QObject>

class zebNotifiable;
class zebNotificationEvent;
class zebNotificationQueuePrivate;

// The process-wide queue of notifications: persistent ones take turns on the
// displays, timed ones interrupt the rotation, oldest first. It lives on the
// application object's thread whichever thread asks for it first.
class ZEBGUI_EXPORT zebNotificationQueue : public QObject
{
    Q_OBJECT

public:
    static zebNotificationQueue *instance();

    void registerNotifiable(zebNotifiable *notifiable);
    // A display leaves the queue before it is destroyed, so it is never called afterwards.
    void unregisterNotifiable(zebNotifiable *notifiable);

    void push(zebNotificationEvent *event);

    // How long each persistent notification stays on show, 10000 ms by default.
    int rotationInterval() const;
    void setRotationInterval(int milliseconds);

    bool event(QEvent *event) override;

public slots:
    void idle();
    void next();
    void previous();
    void dismiss();
    void clear();

private:
    zebNotificationQueue();
    ~zebNotificationQueue() override;
    zebNotificationQueuePrivate *d;
};

// Post a persistent notification to the queue.
ZEBGUI_EXPORT void zebNotify(const QString &message);
// Post a timed notification, shown once for duration milliseconds.
ZEBGUI_EXPORT void zebNotify(const QString &message, int duration);
// Post an event made by the caller; the event loop deletes it after delivery.
ZEBGUI_EXPORT void zebNotify(zebNotificationEvent *event);
// Drop every persistent notification.
ZEBGUI_EXPORT void zebClearNotifications();
