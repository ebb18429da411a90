/*
 * Lets rank code talk to other ranks without knowing the transport behind it. Typed calls to send,
 * broadcast, receive and ireceive are inline and non-virtual: they add a QMetaType id to the
 * pointer and call the raw void pointer form, which the derived class implements. The reduce and
 * gather overloads are themselves virtual and have base-class bodies, so a transport may override
 * them or keep them. Single values travel as a QVariant, and the template receive at the end
 * unpacks one into the caller's type. A non-blocking receive takes two steps, ireceive() and then
 * wait() on the request it returned.
 */
#pragma once

#include "zebDistributedExport.h"
#include "zebDistributedCommunicatorStatus.h"
#include "zebDistributedRequest.h"

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class QRunnable;
class zebDistributedBufferManager;

// The interface through which the ranks of a distributed run learn their
// rank and the rank count, exchange messages, run the collectives and share
// buffer managers; it also starts and ends the ranks of a run.
//
// Every collective (barrier, broadcast, reduce, gather, createBufferManager,
// destroyBufferManager) must be called by all ranks, in the same order, with
// the same root, count and element type.
class ZEBDISTRIBUTED_EXPORT zebDistributedCommunicator : public QObject
{
    Q_OBJECT

public:
    enum OperationType {
        None = 0,
        Min = 1,
        Max = 2,
        Sum = 3,
        Product = 4
    };
    // Registers the enumeration with the meta-object system, so a value can be turned into its
    // name and back; it has to follow the declaration of the enum.
    Q_ENUM(OperationType)

    zebDistributedCommunicator();
    ~zebDistributedCommunicator() override;

    virtual void initialize() = 0;
    virtual bool initialized() = 0;
    virtual void uninitialize() = 0;
    virtual bool active();

    virtual zebDistributedBufferManager *createBufferManager() = 0;
    // The pointer is taken by reference, so an implementation can reset the caller's variable as
    // well as release the manager.
    virtual void destroyBufferManager(zebDistributedBufferManager *&bufferManager) = 0;

    // The count is in elements, not bytes: the typed forms pass theirs on unchanged, so 10 doubles
    // arrive here as count 10 with QMetaType::Double, and the implementation must work out the 80
    // bytes from the type id. A derived class that declares any send() hides all the inherited
    // overloads of that name, typed ones included, for calls made through the derived type, unless
    // it adds a using declaration.
    virtual void send(void *data, qlonglong count, QMetaType::Type type, int target, int tag) = 0;
    virtual void send(QByteArray &array, int target, int tag) = 0;
    // A const QByteArray or a temporary one cannot bind to the overload above and lands here
    // instead, through the implicit conversion to QVariant.
    virtual void send(const QVariant &value, int target, int tag);

    virtual void broadcast(void *data, qlonglong count, QMetaType::Type type, int root) = 0;
    virtual void broadcast(QByteArray &array, int root) = 0;
    // The value is a non-const reference because one signature serves both sides: the root's value
    // is read, and the other ranks' values are overwritten.
    virtual void broadcast(QVariant &value, int root) = 0;

    virtual void receive(void *data, qlonglong count, QMetaType::Type type, int source, int tag) = 0;
    virtual void receive(QByteArray &array, int source, int tag) = 0;
    virtual void receive(QByteArray &array, int source, int tag, zebDistributedCommunicatorStatus &status) = 0;
    virtual void receive(QVariant &value, int source, int tag, zebDistributedCommunicatorStatus &status);
    virtual void receive(QVariant &value, int source, int tag);

    // The buffer must stay alive and untouched until wait() has returned for this request, since
    // the receive may be completed only there.
    virtual zebDistributedRequest *ireceive(void *data, qlonglong count, QMetaType::Type type, int source, int tag) = 0;
    virtual void wait(zebDistributedRequest *request) = 0;

    // Raw form, where the type id is the only record of what both buffers hold. The typed
    // overloads below have none for long, and a long pointer does not convert to a qlonglong
    // pointer even where both types have 64 bits, so such a buffer can only be passed here, with
    // QMetaType::Long.
    virtual void reduce(void *send, void *recv, qlonglong count, QMetaType::Type type,
                        OperationType operation, int root, bool all);
    virtual void reduce(bool *send, bool *recv, qlonglong count, OperationType operation, int root, bool all);
    virtual void reduce(char *send, char *recv, qlonglong count, OperationType operation, int root, bool all);
    virtual void reduce(int *send, int *recv, qlonglong count, OperationType operation, int root, bool all);
    virtual void reduce(qlonglong *send, qlonglong *recv, qlonglong count, OperationType operation, int root, bool all);
    virtual void reduce(float *send, float *recv, qlonglong count, OperationType operation, int root, bool all);
    virtual void reduce(double *send, double *recv, qlonglong count, OperationType operation, int root, bool all);

    // Takes no operation, since elements are collected rather than combined. As with reduce(), a
    // long buffer fits only this raw form.
    virtual void gather(void *send, void *recv, qlonglong count, QMetaType::Type type, int root, bool all);
    virtual void gather(bool *send, bool *recv, qlonglong count, int root, bool all);
    virtual void gather(char *send, char *recv, qlonglong count, int root, bool all);
    virtual void gather(int *send, int *recv, qlonglong count, int root, bool all);
    virtual void gather(qlonglong *send, qlonglong *recv, qlonglong count, int root, bool all);
    virtual void gather(float *send, float *recv, qlonglong count, int root, bool all);
    virtual void gather(double *send, double *recv, qlonglong count, int root, bool all);

    // Comes first in a run: spawn() starts the ranks, exec() hands them the runnable, and
    // unspawn() ends them.
    virtual void spawn(QStringList hosts, QString wrapper, QMap<QString, QString> options) = 0;
    virtual void exec(QRunnable *runnable) = 0;
    virtual void unspawn() = 0;

    virtual void barrier() = 0;
    // Ranks count from 0, and the root, source and target arguments of the other methods are
    // numbers of this kind.
    virtual int wid() = 0;
    virtual int size() = 0;
    // The name of the communicator's kind ("qthread" for the thread-based one).
    virtual QString type();
    virtual void setWid(int wid);

    // Typed point-to-point forms; each forwards to the raw form with the
    // element type's meta-type id.
    void send(char *data, qlonglong count, int target, int tag) { send(data, count, QMetaType::Char, target, tag); }
    void send(bool *data, qlonglong count, int target, int tag) { send(data, count, QMetaType::Bool, target, tag); }
    void send(int *data, qlonglong count, int target, int tag) { send(data, count, QMetaType::Int, target, tag); }
    // Has its own id because the width of long depends on the platform: 4 bytes on 64-bit Windows,
    // 8 on 64-bit Linux. Use qlonglong for data that must have one width everywhere.
    void send(long *data, qlonglong count, int target, int tag) { send(data, count, QMetaType::Long, target, tag); }
    void send(qlonglong *data, qlonglong count, int target, int tag) { send(data, count, QMetaType::LongLong, target, tag); }
    void send(float *data, qlonglong count, int target, int tag) { send(data, count, QMetaType::Float, target, tag); }
    void send(double *data, qlonglong count, int target, int tag) { send(data, count, QMetaType::Double, target, tag); }

    void broadcast(bool *data, qlonglong count, int root) { broadcast(data, count, QMetaType::Bool, root); }
    void broadcast(int *data, qlonglong count, int root) { broadcast(data, count, QMetaType::Int, root); }
    void broadcast(long *data, qlonglong count, int root) { broadcast(data, count, QMetaType::Long, root); }
    void broadcast(qlonglong *data, qlonglong count, int root) { broadcast(data, count, QMetaType::LongLong, root); }
    void broadcast(float *data, qlonglong count, int root) { broadcast(data, count, QMetaType::Float, root); }
    void broadcast(double *data, qlonglong count, int root) { broadcast(data, count, QMetaType::Double, root); }
    void broadcast(char *data, qlonglong count, int root) { broadcast(data, count, QMetaType::Char, root); }

    // Source and tag come in the places where send() has target and tag; the element type should
    // be the one the sender named, as the id is chosen from the local pointer alone.
    void receive(char *data, qlonglong count, int source, int tag) { receive(data, count, QMetaType::Char, source, tag); }
    void receive(bool *data, qlonglong count, int source, int tag) { receive(data, count, QMetaType::Bool, source, tag); }
    void receive(int *data, qlonglong count, int source, int tag) { receive(data, count, QMetaType::Int, source, tag); }
    void receive(long *data, qlonglong count, int source, int tag) { receive(data, count, QMetaType::Long, source, tag); }
    void receive(qlonglong *data, qlonglong count, int source, int tag) { receive(data, count, QMetaType::LongLong, source, tag); }
    void receive(float *data, qlonglong count, int source, int tag) { receive(data, count, QMetaType::Float, source, tag); }
    void receive(double *data, qlonglong count, int source, int tag) { receive(data, count, QMetaType::Double, source, tag); }

    // These pass on the request made by the raw form, so the caller has to wait on it and delete
    // it just the same. They cover plain element buffers, whose count must be known when the
    // receive is posted.
    zebDistributedRequest *ireceive(bool *data, qlonglong count, int source, int tag) { return ireceive(data, count, QMetaType::Bool, source, tag); }
    zebDistributedRequest *ireceive(char *data, qlonglong count, int source, int tag) { return ireceive(data, count, QMetaType::Char, source, tag); }
    zebDistributedRequest *ireceive(int *data, qlonglong count, int source, int tag) { return ireceive(data, count, QMetaType::Int, source, tag); }
    zebDistributedRequest *ireceive(long *data, qlonglong count, int source, int tag) { return ireceive(data, count, QMetaType::Long, source, tag); }
    zebDistributedRequest *ireceive(qlonglong *data, qlonglong count, int source, int tag) { return ireceive(data, count, QMetaType::LongLong, source, tag); }
    zebDistributedRequest *ireceive(float *data, qlonglong count, int source, int tag) { return ireceive(data, count, QMetaType::Float, source, tag); }
    zebDistributedRequest *ireceive(double *data, qlonglong count, int source, int tag) { return ireceive(data, count, QMetaType::Double, source, tag); }

    // Receives a variant and converts it; a default-constructed T when it
    // does not convert.
    template <typename T>
    void receive(T &data, int source, int tag)
    {
        QVariant value;
        // Calls the virtual QVariant overload and does not recurse: for equally good matches, C++
        // prefers a non-template function to a template. For the same reason a QByteArray or
        // QVariant argument never reaches this template.
        receive(value, source, tag);
        // Conversion follows QVariant's rules: a received string "12" read into an int gives 12,
        // while "abc" gives 0.
        data = value.value<T>();
    }
};
