#pragma once

#include <zebMetaContainerSequentialHandler.h>
#include <zebMetaExport.h>
#include <zebMetaTypeHandler.h>

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

class zebMetaContainerSequential;

// Object variants: objects travel through QVariant as typed pointers that
// the variant never owns. These functions make such variants and clone,
// copy, empty, describe and destroy what they point to.
class ZEBMETA_EXPORT zebMetaType
{
public:
    template <typename T>
    static bool canConvert(int type)
    {
        return zebMetaTypeHandlerHelper<T>::canConvert(QList<int>() << type);
    }

    template <typename T>
    static QVariant variantFromValue(const T &t)
    {
        return zebMetaTypeHandler<T>::variantFromValue(t);
    }

    template <typename T>
    static T *clone(T *t)
    {
        return zebMetaTypeHandler<T *>::clone(t);
    }

    // Makes target a copy of source where the types allow it; false, with a
    // message, when they do not (no assignment operator, objects of different
    // registered classes) or a pointer is null.
    template <typename T>
    static bool copy(T *source, T *target)
    {
        return zebMetaTypeHandler<T *>::copy(source, target);
    }

    static QVariant cloneContent(const QVariant &v);
    static QVariant createEmptyContainer(const QVariant &v);
    static bool destroyPointer(QVariant &v);
    static QString description(const QVariant &v);
};

// A type converts to the view exactly when it converts to the handler
// pointer; nothing else is consulted and no object is made.
template <>
inline bool zebMetaType::canConvert<zebMetaContainerSequential>(int type)
{
    return QMetaType::hasRegisteredConverterFunction(type, qMetaTypeId<zebMetaContainerSequentialHandler *>());
}
