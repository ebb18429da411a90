#pragma once

#include <QMutex>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#define ZEB_VR_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#include <sanitizer/tsan_interface.h>
#define ZEB_VR_TSAN 1
#endif
#endif

// Holds a worker's mutex for one snapshot or one write of the device data.
// Qt 5's mutex takes its contended path inside QtCore, which
// ThreadSanitizer does not see, so under the checker the hand-over is
// announced to it here; otherwise this is a QMutexLocker.
class zebVrMutexLocker
{
public:
    explicit zebVrMutexLocker(QMutex *mutex)
        : m_mutex(mutex)
    {
        m_mutex->lock();
#ifdef ZEB_VR_TSAN
        __tsan_acquire(m_mutex);
#endif
    }
    ~zebVrMutexLocker()
    {
#ifdef ZEB_VR_TSAN
        __tsan_release(m_mutex);
#endif
        m_mutex->unlock();
    }

private:
    Q_DISABLE_COPY(zebVrMutexLocker)
    QMutex *m_mutex;
};
