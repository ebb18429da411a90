#pragma once

#include <zebMetaContainerSequentialHandlerTemplate.h>

#include <QtCore/QMetaType>

template <typename T>
struct zebMetaContainerSequentialConvertFunctor;

// Turns a container pointer held in a variant into a new handler over the
// same container. A null container gives no handler rather than one that
// would crash on first use.
template <typename C>
struct zebMetaContainerSequentialConvertFunctor<C *>
{
    zebMetaContainerSequentialHandler *operator()(C *container) const
    {
        if (!container)
            return nullptr;
        return new zebMetaContainerSequentialHandlerTemplate<C>(container);
    }
};

namespace zebMetaContainerSequentialDetail {

// Registers the converter from C* to the handler pointer once per process;
// a copy of the declaration in another library finds it already there.
template <typename C>
void registerHandlerConverter(int id)
{
    const int toId = qMetaTypeId<zebMetaContainerSequentialHandler *>();
    if (!QMetaType::hasRegisteredConverterFunction(id, toId))
        QMetaType::registerConverter<C *, zebMetaContainerSequentialHandler *>(
            zebMetaContainerSequentialConvertFunctor<C *>());
}

// The registration of a container pointer type under a name built from
// `prefix`, the element's registered name and `suffix`, with nothing between
// the pieces. The id is cached before the converter is registered, since that
// asks for the same id again.
template <typename C>
int registerContainerPointer(QBasicAtomicInt &cachedId, const char *prefix, const char *element, const char *suffix)
{
    const int prefixLength = int(qstrlen(prefix));
    const int elementLength = element ? int(qstrlen(element)) : 0;
    const int suffixLength = int(qstrlen(suffix));
    QByteArray name;
    name.reserve(prefixLength + elementLength + suffixLength);
    name.append(prefix, prefixLength);
    if (elementLength)
        name.append(element, elementLength);
    name.append(suffix, suffixLength);
    const int id = QMetaType::registerNormalizedType(
        name,
        QtMetaTypePrivate::QMetaTypeFunctionHelper<C *>::Destruct,
        QtMetaTypePrivate::QMetaTypeFunctionHelper<C *>::Construct,
        int(sizeof(C *)),
        QMetaType::TypeFlags(QMetaType::MovableType | QMetaType::WasDeclaredAsMetaType),
        nullptr);
    cachedId.storeRelease(id);
    if (id > 0) {
        // The container by value, where Qt declares it, lets the pointee be
        // cloned, emptied and destroyed by name.
        if constexpr (QMetaTypeId2<C>::Defined)
            qMetaTypeId<C>();
        registerHandlerConverter<C>(id);
    }
    return id;
}

} // namespace zebMetaContainerSequentialDetail
