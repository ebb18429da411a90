#pragma once

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QVariant>

#include <zebLog.h>

#include <type_traits>
#include <typeinfo>

// Makes object variants, clones and copies objects by the static type or,
// for QObject-derived classes, by the run-time class. Header-only, so that
// any library can announce its objects without linking libzebMeta.
template <typename T, bool = std::is_base_of<QObject, std::remove_pointer_t<T>>::value>
class zebMetaTypeHandler
{
public:
    static QVariant variantFromValue(const T &t) { return QVariant::fromValue(t); }
};

template <typename T>
class zebMetaTypeHandler<T *, true>
{
public:
    // The variant takes the pointer type of the run-time class when it is
    // registered, else the static one; classes in between are not tried.
    static QVariant variantFromValue(T *t)
    {
        if (t) {
            const QByteArray name = QByteArray(t->metaObject()->className()) + '*';
            if (const int id = QMetaType::type(name.constData()))
                return QVariant(id, &t, 1);
        }
        return QVariant(qMetaTypeId<T *>(), &t, 1);
    }

    static T *clone(T *t)
    {
        if (!t)
            return nullptr;
        const int id = QMetaType::type(t->metaObject()->className());
        if (id == QMetaType::UnknownType)
            return nullptr;
        return static_cast<T *>(QMetaType::create(id, t));
    }

    // A live QObject is never destroyed and rebuilt in place (its parent,
    // children, connections and guards would be lost): the copy goes through
    // the class's assignment operator, and only between objects of one
    // registered run-time class.
    // False, with a message, when nothing could be copied.
    static bool copy(T *source, T *target)
    {
        if (!source || !target)
            return false;
        if (source == target)
            return true;
        const int sourceId = QMetaType::type(source->metaObject()->className());
        const int targetId = QMetaType::type(target->metaObject()->className());
        if (sourceId == QMetaType::UnknownType || sourceId != targetId) {
            zebLogWarn() << "zebMetaType::copy(T *, T *): cannot copy a" << source->metaObject()->className()
                         << "onto a" << target->metaObject()->className()
                         << "(only objects of one registered class are copied)";
            return false;
        }
        if constexpr (std::is_copy_assignable<T>::value) {
            *target = *source;
            return true;
        } else {
            zebLogWarn() << "zebMetaType::copy(T *, T *):" << source->metaObject()->className()
                         << "has no assignment operator, nothing copied";
            return false;
        }
    }
};

template <typename T>
class zebMetaTypeHandler<T *, false>
{
public:
    static QVariant variantFromValue(T *t) { return QVariant::fromValue(t); }

    static T *clone(T *t)
    {
        if constexpr (std::is_copy_constructible<T>::value && !std::is_abstract<T>::value) {
            if (!t)
                return nullptr;
            return new T(*t);
        } else {
            Q_UNUSED(t)
            return nullptr;
        }
    }

    // False, with a message, when nothing could be copied.
    static bool copy(T *source, T *target)
    {
        if (!source || !target)
            return false;
        if constexpr (std::is_copy_assignable<T>::value) {
            if (source != target)
                *target = *source;
            return true;
        } else {
            zebLogWarn() << "zebMetaType::copy(T *, T *):" << typeid(T).name()
                         << "has no assignment operator, nothing copied";
            return false;
        }
    }
};

namespace zebMetaTypeDetail {

template <typename T, typename = void>
struct staticMetaObject
{
    static const QMetaObject *get() { return nullptr; }
};

template <typename T>
struct staticMetaObject<T, std::enable_if_t<std::is_base_of<QObject, T>::value>>
{
    static const QMetaObject *get() { return &T::staticMetaObject; }
};

} // namespace zebMetaTypeDetail

// Decides whether a variant holding the pointer type T converts to each of
// a list of types. The second parameter is true for a concrete pointee with
// a default constructor; only then do ancestors count without a converter.
template <typename T, bool = !std::is_abstract<std::remove_pointer_t<T>>::value
                             && std::is_default_constructible<std::remove_pointer_t<T>>::value>
class zebMetaTypeHandlerHelper
{
public:
    // Decided from the meta-object and the registries alone: no object is
    // made, so classes that need an application (widgets) need none here.
    static bool canConvert(const QList<int> &types)
    {
        using Pointee = std::remove_pointer_t<T>;
        const int id = qMetaTypeId<T>();
        if (types.isEmpty() || (types.size() == 1 && types.first() == id))
            return true;
        const QMetaObject *own = zebMetaTypeDetail::staticMetaObject<Pointee>::get();
        Pointee *none = nullptr;
        const QVariant var(id, &none, 1);
        for (int type : types) {
            bool passes = false;
            if (own && (QMetaType::typeFlags(type) & QMetaType::PointerToQObject)) {
                const QMetaObject *target = QMetaType::metaObjectForType(type);
                passes = target && own->inherits(target);
            } else {
                passes = var.canConvert(type);
            }
            if (!passes)
                passes = QMetaType::hasRegisteredConverterFunction(id, type);
            if (!passes)
                return false;
        }
        return true;
    }
};

template <typename T>
class zebMetaTypeHandlerHelper<T, false>
{
public:
    static bool canConvert(const QList<int> &types)
    {
        const int id = qMetaTypeId<T>();
        if (types.isEmpty() || (types.size() == 1 && types.first() == id))
            return true;
        for (int type : types) {
            if (!QMetaType::hasRegisteredConverterFunction(id, type))
                return false;
        }
        return true;
    }
};
