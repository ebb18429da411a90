#pragma once

#include "zebDistributedExport.h"

#include <QVariant>

class zebDistributedLocalMessagePrivate;

// A variant handed from a producer thread to a consumer thread: the message
// carries its own mutex and wait condition, so the consumer can sleep until
// the producer has filled it.
class ZEBDISTRIBUTED_EXPORT zebDistributedLocalMessage
{
public:
    zebDistributedLocalMessage();
    zebDistributedLocalMessage(QVariant &data, int source, int tag);
    virtual ~zebDistributedLocalMessage();

    void lock();
    void unlock();
    // The caller holds the message's mutex (lock()).
    void wait();
    void wake();

    bool wait_for_data() const;
    void setWaitData(bool wait);

    QVariant &data();
    void setData(const QVariant &data);

    int tag() const;
    void setTag(int tag);
    int source() const;
    void setSource(int source);

private:
    Q_DISABLE_COPY(zebDistributedLocalMessage)
    zebDistributedLocalMessagePrivate *d;
};
