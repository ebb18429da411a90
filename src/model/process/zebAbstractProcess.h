#pragma once

#include "zebModelExport.h"

#include <zebAbstractObject.h>

#include <QDebug>
#include <QString>
#include <QStringList>

class zebAbstractData;

// The base of the model's processes: algorithms that take parameters and
// input data, compute in update() and offer output data. run() calls
// update() and reports the result by exactly one of success() or failure();
// cancel() calls onCanceled() and emits canceled(). Every hook does nothing
// by default, so a subclass overrides only what it uses.
//
// cancel() does not interrupt a run by itself: a process that can stop early
// makes onCanceled() tell its update() to return. When the process runs on a
// zebAbstractProcessController, onCanceled() is called from another thread
// than update(), so that message must be thread-safe (an atomic flag).
class ZEBMODEL_EXPORT zebAbstractProcess : public zebAbstractObject
{
    Q_OBJECT

public:
    explicit zebAbstractProcess(zebAbstractProcess *parent = nullptr);
    zebAbstractProcess(const zebAbstractProcess &other);
    ~zebAbstractProcess() override;

    zebAbstractProcess &operator=(const zebAbstractProcess &other);

    zebAbstractProcess *clone() override;
    void copy(const zebAbstractObject &other) override;

    // 0 is success, anything else failure.
    int run();
    void cancel();

    virtual int update();
    virtual void onCanceled();

    virtual bool read(const QString &file);
    virtual bool read(const QStringList &files);
    virtual bool write(const QString &file);
    virtual bool write(const QStringList &files);

    // The trailing ints are indices whose meaning belongs to the subclass.
    virtual void setParameter(int value);
    virtual void setParameter(int value, int channel);
    virtual void setParameter(int value, int channel, int frame);
    virtual void setParameter(int *values);
    virtual void setParameter(int *values, int channel);
    virtual void setParameter(int *values, int channel, int frame);
    virtual void setParameter(qlonglong value);
    virtual void setParameter(qlonglong value, int channel);
    virtual void setParameter(qlonglong value, int channel, int frame);
    virtual void setParameter(qlonglong *values);
    virtual void setParameter(qlonglong *values, int channel);
    virtual void setParameter(qlonglong *values, int channel, int frame);
    virtual void setParameter(double value);
    virtual void setParameter(double value, int channel);
    virtual void setParameter(double value, int channel, int frame);
    virtual void setParameter(double *values, int count);
    virtual void setParameter(double *values, int count, int channel);
    virtual void setParameter(double *values, int count, int channel, int frame);
    virtual void setParameter(zebAbstractObject *value);
    virtual void setParameter(zebAbstractObject *value, int channel);
    virtual void setParameter(zebAbstractObject *value, int channel, int frame);

    virtual void setInput(zebAbstractData *data);
    virtual void setInput(zebAbstractData *data, int channel);
    virtual void setInput(zebAbstractData *data, int channel, int frame);
    virtual void setData(void *data);
    virtual void setData(void *data, int channel);
    virtual void setData(void *data, int channel, int frame);

    virtual zebAbstractData *output();
    virtual zebAbstractData *output(int channel);
    virtual zebAbstractData *output(int channel, int frame);
    virtual void *data();
    virtual void *data(int channel);
    virtual void *data(int channel, int frame);
    virtual int channelCount();

signals:
    void success();
    void failure();
    void canceled();
};

// The process's identifier, quoted, then a blank.
ZEBMODEL_EXPORT QDebug operator<<(QDebug debug, const zebAbstractProcess &process);
ZEBMODEL_EXPORT QDebug operator<<(QDebug debug, zebAbstractProcess *process);
