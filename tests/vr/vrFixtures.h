#pragma once

// Shared pieces of the VR tests: a receiver that records the gesture events
// it gets, a view that counts its redraws, a catcher of qDebug lines and a
// counter of live QObjects.

#include <zebAbstractView.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGesture>
#include <QGestureEvent>
#include <QMutex>
#include <zebVrMutexLocker_p.h>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <atomic>

// What one delivered gesture carried; the gesture itself goes with its event.
struct recordedGesture
{
    QString className;
    QVariantMap properties;
    double scaleFactor = 0.0;
    double lastScaleFactor = 0.0;
    double rotationAngle = 0.0;
    double lastRotationAngle = 0.0;
    QPointer<QGesture> gesture;
};

class gestureReceiver : public QObject
{
    Q_OBJECT

public:
    QList<recordedGesture> received;
    int events = 0;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::Gesture)
            return QObject::event(e);
        ++events;
        const auto gestures = static_cast<QGestureEvent *>(e)->gestures();
        for (QGesture *g : gestures) {
            recordedGesture r;
            r.className = g->metaObject()->className();
            for (const QByteArray &name : g->dynamicPropertyNames())
                r.properties.insert(QString::fromLatin1(name), g->property(name));
            if (auto pinch = qobject_cast<QPinchGesture *>(g)) {
                r.scaleFactor = pinch->scaleFactor();
                r.lastScaleFactor = pinch->lastScaleFactor();
                r.rotationAngle = pinch->rotationAngle();
                r.lastRotationAngle = pinch->lastRotationAngle();
            }
            r.gesture = g;
            received << r;
        }
        emit gestureReceived();
        return true;
    }

signals:
    void gestureReceived();
};

class countingView : public zebAbstractView
{
    Q_OBJECT

public:
    void update() override { ++updates; }
    int updates = 0;
};

// Lines written through qDebug while it lives, from any thread.
class debugCapture
{
public:
    debugCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&debugCapture::handler);
    }
    ~debugCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines() const
    {
        zebVrMutexLocker locker(&m_mutex);
        return m_lines;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type != QtDebugMsg || !s_current)
            return;
        zebVrMutexLocker locker(&s_current->m_mutex);
        s_current->m_lines << message;
    }

    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
    static inline debugCapture *s_current = nullptr;
};

// Qt's hooks for tools that follow objects: called as every QObject is made
// and destroyed, on any thread.
QT_BEGIN_NAMESPACE
extern quintptr Q_DECL_IMPORT qtHookData[];
QT_END_NAMESPACE

class liveObjects
{
public:
    static void install()
    {
        if (s_installed)
            return;
        s_installed = true;
        qtHookData[3] = reinterpret_cast<quintptr>(&liveObjects::added);
        qtHookData[4] = reinterpret_cast<quintptr>(&liveObjects::removed);
    }
    static int count() { return s_count.load(); }

private:
    static void added(QObject *) { ++s_count; }
    static void removed(QObject *) { --s_count; }
    static inline std::atomic<int> s_count { 0 };
    static inline bool s_installed = false;
};
