/*
 * Gives concrete communicators their convenience overloads on top of a few primitives. Variants
 * are serialised and travel as byte arrays, and typed pointers are passed to the void pointer
 * versions of reduce and gather together with a type tag. A subclass therefore overrides the byte
 * array and void pointer versions and gets the rest, but needs using declarations, as its own
 * overloads would otherwise hide these.
 */
#include "zebDistributedCommunicator.h"

#include <QDataStream>
#include <QtDebug>

zebDistributedCommunicator::zebDistributedCommunicator()
    : QObject(nullptr)
{
}

zebDistributedCommunicator::~zebDistributedCommunicator() = default;

bool zebDistributedCommunicator::active()
{
    return false;
}

QString zebDistributedCommunicator::type()
{
    return QString();
}

// Does nothing by default, so a communicator that tracks ranks itself need not override it.
void zebDistributedCommunicator::setWid(int)
{
}

void zebDistributedCommunicator::send(const QVariant &value, int target, int tag)
{
    // The stream writes the variant's type along with its value, so the receiver needs no prior
    // knowledge of the type. The array argument then selects the byte array overload, not this one
    // again.
    QByteArray array;
    {
        QDataStream stream(&array, QIODevice::WriteOnly);
        stream << value;
    }
    send(array, target, tag);
}

void zebDistributedCommunicator::receive(QVariant &value, int source, int tag)
{
    // Mirrors the variant send(): the byte array receive fetches the message, then the stream
    // rebuilds type and value. The sender must have used the same QDataStream format.
    QByteArray array;
    receive(array, source, tag);
    QDataStream stream(&array, QIODevice::ReadOnly);
    stream >> value;
}

void zebDistributedCommunicator::receive(QVariant &value, int source, int tag, zebDistributedCommunicatorStatus &status)
{
    QByteArray array;
    // The status is passed to the byte array receive and so concerns the serialised message, not
    // the decoded value.
    receive(array, source, tag, status);
    QDataStream stream(&array, QIODevice::ReadOnly);
    stream >> value;
}

void zebDistributedCommunicator::reduce(void *, void *, qlonglong, QMetaType::Type, OperationType, int, bool)
{
    // Only logs: recv keeps its previous contents and the caller gets no error result.
    qCritical() << "Default operator for reduce, not implemented";
}

void zebDistributedCommunicator::reduce(bool *send, bool *recv, qlonglong count, OperationType operation, int root, bool all)
{
    // The extra type argument selects the void pointer overload. The count is passed on unscaled:
    // 3 doubles go through as 3 with QMetaType::Double, not as a byte count.
    reduce(send, recv, count, QMetaType::Bool, operation, root, all);
}

void zebDistributedCommunicator::reduce(char *send, char *recv, qlonglong count, OperationType operation, int root, bool all)
{
    reduce(send, recv, count, QMetaType::Char, operation, root, all);
}

void zebDistributedCommunicator::reduce(int *send, int *recv, qlonglong count, OperationType operation, int root, bool all)
{
    reduce(send, recv, count, QMetaType::Int, operation, root, all);
}

void zebDistributedCommunicator::reduce(qlonglong *send, qlonglong *recv, qlonglong count, OperationType operation, int root, bool all)
{
    reduce(send, recv, count, QMetaType::LongLong, operation, root, all);
}

void zebDistributedCommunicator::reduce(float *send, float *recv, qlonglong count, OperationType operation, int root, bool all)
{
    reduce(send, recv, count, QMetaType::Float, operation, root, all);
}

void zebDistributedCommunicator::reduce(double *send, double *recv, qlonglong count, OperationType operation, int root, bool all)
{
    reduce(send, recv, count, QMetaType::Double, operation, root, all);
}

void zebDistributedCommunicator::gather(void *, void *, qlonglong, QMetaType::Type, int, bool)
{
    // As with reduce, recv is left unwritten.
    qCritical() << "Default operator for gather, not implemented";
}

void zebDistributedCommunicator::gather(bool *send, bool *recv, qlonglong count, int root, bool all)
{
    // Pointer types are lost in this call, so the tag must match the element type in each of these
    // overloads.
    gather(send, recv, count, QMetaType::Bool, root, all);
}

void zebDistributedCommunicator::gather(char *send, char *recv, qlonglong count, int root, bool all)
{
    gather(send, recv, count, QMetaType::Char, root, all);
}

void zebDistributedCommunicator::gather(int *send, int *recv, qlonglong count, int root, bool all)
{
    gather(send, recv, count, QMetaType::Int, root, all);
}

void zebDistributedCommunicator::gather(qlonglong *send, qlonglong *recv, qlonglong count, int root, bool all)
{
    gather(send, recv, count, QMetaType::LongLong, root, all);
}

void zebDistributedCommunicator::gather(float *send, float *recv, qlonglong count, int root, bool all)
{
    gather(send, recv, count, QMetaType::Float, root, all);
}

void zebDistributedCommunicator::gather(double *send, double *recv, qlonglong count, int root, bool all)
{
    gather(send, recv, count, QMetaType::Double, root, all);
}
