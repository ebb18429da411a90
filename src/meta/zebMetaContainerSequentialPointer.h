/*
 * Registers pointers to common Qt and standard sequential containers with QMetaType, so that a
 * QList<int>* can be stored in a QVariant and still be recognised as a container. The macro
 * generates one partial specialization of QMetaTypeId per container template; each answers from a
 * static atomic id and calls registerContainerPointer while that id is still zero. The element
 * type must itself be declared to QMetaType, because its registered name becomes part of the
 * pointer's name.
 */
#pragma once

// Declarations of the container pointer types that travel through QVariant
// and convert into a sequential-container handler.

#include <zebMetaContainerSequentialConvertFunctor.h>

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QVarLengthArray>
#include <QtCore/QVector>

#include <list>
#include <vector>

// Declares TEMPLATE<T>* for every element type T, registered under the name
// "TEMPLATE<element>*" where TEMPLATE is the macro argument as written.
#define ZEB_DECLARE_SEQUENTIAL_CONTAINER_POINTER(TEMPLATE)                                                       \
    template <typename T>                                                                                        \
    struct QMetaTypeId<TEMPLATE<T> *>                                                                            \
    {                                                                                                            \
        enum { Defined = QMetaTypeId2<T>::Defined };                                                             \
        static int qt_metatype_id()                                                                              \
        {                                                                                                        \
            static QBasicAtomicInt cachedId = Q_BASIC_ATOMIC_INITIALIZER(0);                                     \
            if (const int id = cachedId.loadAcquire())                                                           \
                return id;                                                                                       \
            return zebMetaContainerSequentialDetail::registerContainerPointer<TEMPLATE<T>>(                      \
                cachedId, #TEMPLATE "<", QMetaType::typeName(qMetaTypeId<T>()), ">*");                           \
        }                                                                                                        \
    };

// For int elements this yields "QList<int>*". Further template arguments must keep their defaults
// to match: a std::vector with a custom allocator is not covered.
ZEB_DECLARE_SEQUENTIAL_CONTAINER_POINTER(QList)
ZEB_DECLARE_SEQUENTIAL_CONTAINER_POINTER(QVector)
ZEB_DECLARE_SEQUENTIAL_CONTAINER_POINTER(QVarLengthArray)
ZEB_DECLARE_SEQUENTIAL_CONTAINER_POINTER(std::list)
ZEB_DECLARE_SEQUENTIAL_CONTAINER_POINTER(std::vector)

template <>
struct QMetaTypeId<QStringList *>
{
    // There is no element type to depend on. QStringList is a class derived from QList<QString>,
    // so the QList specialization above does not match its pointer.
    enum { Defined = 1 };
    static int qt_metatype_id()
    {
        static QBasicAtomicInt cachedId = Q_BASIC_ATOMIC_INITIALIZER(0);
        // Zero can mean "not registered yet" because it is QMetaType::UnknownType, which no
        // registered type receives.
        if (const int id = cachedId.loadAcquire())
            return id;
        // The whole name goes into the first piece, since there is no element name to insert.
        return zebMetaContainerSequentialDetail::registerContainerPointer<QStringList>(cachedId, "QStringList*", nullptr,
                                                                                       "");
    }
};
