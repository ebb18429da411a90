#pragma once

#include <zebNotifiable.h>
#include <zebNotificationQueue.h>

#include <QStringList>
#include <QThread>

// A notifiable that remembers what the queue made it show. Each message is
// noted once it leaves the display; a dismissible (timed) one as
// "message/n", n the count of waiting timed notifications last given while
// it was on show, when that count was not 0.
class notificationRecorder : public zebNotifiable
{
public:
    notificationRecorder() { zebNotificationQueue::instance()->registerNotifiable(this); }
    ~notificationRecorder() override { zebNotificationQueue::instance()->unregisterNotifiable(this); }

    void clear() override
    {
        note();
        if (!text.isEmpty())
            log << entry();
        text.clear();
    }
    void next() override { zebNotificationQueue::instance()->next(); }
    void previous() override { zebNotificationQueue::instance()->previous(); }
    void dismiss() override { zebNotificationQueue::instance()->dismiss(); }
    void dismissible(bool on) override { note(); isDismissible = on; }
    void setPersistentCount(int n) override { note(); persistent = n; }
    void setNonPersistentCount(int n) override { note(); waiting = n; }
    void display(const QString &message) override
    {
        note();
        text = message;
        ++displays;
    }

    // Everything shown so far, the message on show included.
    QStringList seen() const { return text.isEmpty() ? log : log + QStringList(entry()); }

    QString text;
    QStringList log;
    int displays = 0;
    bool isDismissible = false;
    int persistent = -1;
    int waiting = -1;
    bool offThread = false;

private:
    QString entry() const { return isDismissible && waiting > 0 ? QStringLiteral("%1/%2").arg(text).arg(waiting) : text; }
    void note() { offThread = offThread || QThread::currentThread() != zebNotificationQueue::instance()->thread(); }
};
