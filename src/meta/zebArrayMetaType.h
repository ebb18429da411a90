#pragma once

// The data-stream form of zebArray (a qint64 count, then the elements in
// index order) and its meta-type declarations by value and by pointer. A
// pointer variant converts into a sequential-container handler.

#include <zebArray.h>
#include <zebMetaContainerSequentialConvertFunctor.h>

#include <QtCore/QDataStream>
#include <QtCore/QMetaType>
#include <QtCore/QSysInfo>
#include <QtCore/QtEndian>

#include <cstring>
#include <type_traits>

namespace zebArrayStreamDetail {

// Element types whose stream form is their raw bytes in the stream's byte
// order: these are moved in blocks instead of one operator call each.
template <typename T>
struct isRawStreamable
    : std::integral_constant<bool, std::is_same<T, qint16>::value || std::is_same<T, quint16>::value
                                       || std::is_same<T, qint32>::value || std::is_same<T, quint32>::value
                                       || std::is_same<T, qint64>::value || std::is_same<T, quint64>::value
                                       || std::is_same<T, float>::value || std::is_same<T, double>::value>
{
};

template <typename T>
bool rawFormMatches(const QDataStream &s)
{
    if (std::is_same<T, double>::value)
        return s.floatingPointPrecision() == QDataStream::DoublePrecision;
    if (std::is_same<T, float>::value)
        return s.floatingPointPrecision() == QDataStream::SinglePrecision;
    return true;
}

inline bool needsSwap(const QDataStream &s)
{
    return int(s.byteOrder()) != int(QSysInfo::ByteOrder);
}

template <typename T>
void swapInPlace(T *values, qint64 count)
{
    using U = std::conditional_t<sizeof(T) == 2, quint16, std::conditional_t<sizeof(T) == 4, quint32, quint64>>;
    static_assert(sizeof(U) == sizeof(T), "raw stream types are 2, 4 or 8 bytes wide");
    for (qint64 i = 0; i < count; ++i) {
        U bits;
        std::memcpy(&bits, values + i, sizeof(U));
        bits = qbswap(bits);
        std::memcpy(values + i, &bits, sizeof(U));
    }
}

// Elements per block: big enough to amortise the device call, small enough
// to stay in cache and to bound what a lying count can make us allocate.
constexpr qint64 blockElements = 8192;

template <typename T, qint64 N>
void writeRaw(QDataStream &s, const zebArray<T, N> &a)
{
    const T *data = a.constData();
    const qint64 size = a.size();
    if (!needsSwap(s)) {
        for (qint64 done = 0; done < size && s.status() == QDataStream::Ok;) {
            const qint64 chunk = qMin<qint64>(size - done, (1 << 30) / qint64(sizeof(T)));
            s.writeRawData(reinterpret_cast<const char *>(data + done), int(chunk * qint64(sizeof(T))));
            done += chunk;
        }
        return;
    }
    T block[blockElements];
    for (qint64 done = 0; done < size && s.status() == QDataStream::Ok;) {
        const qint64 chunk = qMin(size - done, blockElements);
        std::memcpy(block, data + done, size_t(chunk) * sizeof(T));
        swapInPlace(block, chunk);
        s.writeRawData(reinterpret_cast<const char *>(block), int(chunk * qint64(sizeof(T))));
        done += chunk;
    }
}

// Grows block by block, so a count larger than the stream costs no more
// memory than the bytes that are really there.
template <typename T, qint64 N>
bool readRaw(QDataStream &s, zebArray<T, N> &a, qint64 count)
{
    const bool swap = needsSwap(s);
    qint64 done = 0;
    qint64 block = blockElements;
    while (done < count) {
        const qint64 chunk = qMin(count - done, block);
        a.resize(done + chunk);
        T *target = a.data() + done;
        const int bytes = int(chunk * qint64(sizeof(T)));
        if (s.readRawData(reinterpret_cast<char *>(target), bytes) != bytes || s.status() != QDataStream::Ok) {
            if (s.status() == QDataStream::Ok)
                s.setStatus(QDataStream::ReadPastEnd);
            return false;
        }
        if (swap)
            swapInPlace(target, chunk);
        done += chunk;
        // Up to 8 MiB per step: doubling keeps the number of resizes small.
        block = qMin<qint64>(block * 2, (qint64(8) << 20) / qint64(sizeof(T)));
    }
    return true;
}

template <typename T, qint64 N>
bool readEach(QDataStream &s, zebArray<T, N> &a, qint64 count)
{
    for (qint64 i = 0; i < count; ++i) {
        T value;
        s >> value;
        if (s.status() != QDataStream::Ok)
            return false;
        a.append(std::move(value));
    }
    return true;
}

template <typename T, qint64 N>
QByteArray arrayTypeName()
{
    const char *element = QMetaType::typeName(qMetaTypeId<T>());
    const int elementLength = element ? int(qstrlen(element)) : 0;
    const QByteArray prealloc = QByteArray::number(N);
    QByteArray name;
    name.reserve(int(sizeof("zebArray<,>")) - 1 + elementLength + prealloc.size());
    name.append("zebArray<", 9);
    if (elementLength)
        name.append(element, elementLength);
    name.append(',');
    name.append(prealloc);
    name.append('>');
    return name;
}

template <typename T>
void registerElementStreamOperators()
{
    if (const char *element = QMetaType::typeName(qMetaTypeId<T>()))
        qRegisterMetaTypeStreamOperators<T>(element);
}

} // namespace zebArrayStreamDetail

template <typename T, qint64 N>
QDataStream &operator<<(QDataStream &s, const zebArray<T, N> &a)
{
    s << qint64(a.size());
    if constexpr (zebArrayStreamDetail::isRawStreamable<T>::value) {
        if (zebArrayStreamDetail::rawFormMatches<T>(s)) {
            zebArrayStreamDetail::writeRaw(s, a);
            return s;
        }
    }
    for (const T &value : a)
        s << value;
    return s;
}

// The count is not trusted: elements are appended as they arrive, and a
// stream that ends early or fails leaves the array empty with the stream's
// status telling why.
template <typename T, qint64 N>
QDataStream &operator>>(QDataStream &s, zebArray<T, N> &a)
{
    a.clear();
    qint64 count = 0;
    s >> count;
    if (s.status() != QDataStream::Ok || count <= 0)
        return s;
    bool complete;
    if constexpr (zebArrayStreamDetail::isRawStreamable<T>::value) {
        if (zebArrayStreamDetail::rawFormMatches<T>(s) && s.device())
            complete = zebArrayStreamDetail::readRaw(s, a, count);
        else
            complete = zebArrayStreamDetail::readEach(s, a, count);
    } else {
        complete = zebArrayStreamDetail::readEach(s, a, count);
    }
    if (!complete)
        a.clear();
    return s;
}

// A null pointer writes the empty array.
template <typename T, qint64 N>
QDataStream &operator<<(QDataStream &s, zebArray<T, N> *a)
{
    if (!a)
        return s << qint64(0);
    return s << *a;
}

// A null pointer (a freshly made variant) gets a new array that belongs to
// whoever takes the pointer out.
template <typename T, qint64 N>
QDataStream &operator>>(QDataStream &s, zebArray<T, N> *&a)
{
    if (!a)
        a = new zebArray<T, N>();
    return s >> *a;
}

namespace QtPrivate {
template <typename T, qint64 N>
struct IsSequentialContainer<zebArray<T, N>>
{
    enum { Value = true };
};
} // namespace QtPrivate

template <typename T, qint64 N>
struct QMetaTypeId<zebArray<T, N>>
{
    enum { Defined = QMetaTypeId2<T>::Defined };
    static int qt_metatype_id()
    {
        static QBasicAtomicInt cachedId = Q_BASIC_ATOMIC_INITIALIZER(0);
        if (const int id = cachedId.loadAcquire())
            return id;
        using Array = zebArray<T, N>;
        const QByteArray name = zebArrayStreamDetail::arrayTypeName<T, N>();
        // Not movable: the header can point into the object's own storage.
        const int id = QMetaType::registerNormalizedType(
            name, QtMetaTypePrivate::QMetaTypeFunctionHelper<Array>::Destruct,
            QtMetaTypePrivate::QMetaTypeFunctionHelper<Array>::Construct, int(sizeof(Array)),
            QMetaType::TypeFlags(QMetaType::NeedsConstruction | QMetaType::NeedsDestruction
                                 | QMetaType::WasDeclaredAsMetaType),
            nullptr);
        // Cached before the registrations below, which ask for it again.
        cachedId.storeRelease(id);
        if (id > 0)
            QtPrivate::SequentialContainerConverterHelper<Array>::registerConverter(id);
        zebArrayStreamDetail::registerElementStreamOperators<T>();
        qRegisterMetaTypeStreamOperators<Array>(name.constData());
        return id;
    }
};

template <typename T, qint64 N>
struct QMetaTypeId<zebArray<T, N> *>
{
    enum { Defined = QMetaTypeId2<T>::Defined };
    static int qt_metatype_id()
    {
        static QBasicAtomicInt cachedId = Q_BASIC_ATOMIC_INITIALIZER(0);
        if (const int id = cachedId.loadAcquire())
            return id;
        using Array = zebArray<T, N>;
        const QByteArray name = zebArrayStreamDetail::arrayTypeName<T, N>() + '*';
        const int id = QMetaType::registerNormalizedType(
            name, QtMetaTypePrivate::QMetaTypeFunctionHelper<Array *>::Destruct,
            QtMetaTypePrivate::QMetaTypeFunctionHelper<Array *>::Construct, int(sizeof(void *)),
            QMetaType::TypeFlags(QMetaType::MovableType | QMetaType::WasDeclaredAsMetaType), nullptr);
        cachedId.storeRelease(id);
        if (id > 0) {
            qMetaTypeId<Array>();
            zebMetaContainerSequentialDetail::registerHandlerConverter<Array>(id);
            zebArrayStreamDetail::registerElementStreamOperators<T>();
            qRegisterMetaTypeStreamOperators<Array *>(name.constData());
        }
        return id;
    }
};
