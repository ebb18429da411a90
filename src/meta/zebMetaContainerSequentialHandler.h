#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariant>

// The abstract face of one sequential container whose type the caller does
// not know. Elements cross it as untyped pointers to exactly the container's
// element type; a handler never owns its container.
class zebMetaContainerSequentialHandler
{
public:
    // A read-write position in the container.
    class iterator
    {
    public:
        virtual ~iterator() = default;
        virtual iterator *clone() const = 0;
        virtual void copy(const iterator &other) = 0;
        virtual bool equal(const iterator &other) const = 0;
        virtual void advance() = 0;
        virtual void moveForward(qlonglong steps) = 0;
        virtual void moveBackward(qlonglong steps) = 0;
        virtual void *value() const = 0;
        virtual QVariant variant() const = 0;
        virtual void assign(const void *value) = 0;
        virtual void addAssign(const void *value) = 0;
        virtual void subAssign(const void *value) = 0;
        virtual void mulAssign(const void *value) = 0;
        virtual void divAssign(const void *value) = 0;
        virtual bool equalToValue(const void *value) const = 0;
    };

    // A read-only position; unrelated to iterator on purpose.
    class const_iterator
    {
    public:
        virtual ~const_iterator() = default;
        virtual const_iterator *clone() const = 0;
        virtual void copy(const const_iterator &other) = 0;
        virtual bool equal(const const_iterator &other) const = 0;
        virtual void advance() = 0;
        virtual void moveForward(qlonglong steps) = 0;
        virtual void moveBackward(qlonglong steps) = 0;
        virtual const void *value() const = 0;
        virtual QVariant variant() const = 0;
    };

    virtual ~zebMetaContainerSequentialHandler() = default;

    virtual QString description() const = 0;
    virtual bool hasBiDirectionalIterator() const = 0;
    virtual bool hasRandomAccessIterator() const = 0;

    virtual iterator *begin() = 0;
    virtual const_iterator *cbegin() const = 0;
    virtual iterator *end() = 0;
    virtual const_iterator *cend() const = 0;

    virtual bool empty() const = 0;
    virtual qlonglong size() const = 0;
    virtual void clear() = 0;
    virtual void reserve(qlonglong size) = 0;
    virtual void resize(qlonglong size) = 0;

    virtual void append(const void *value) = 0;
    virtual void prepend(const void *value) = 0;
    virtual void insert(qlonglong index, const void *value) = 0;
    virtual void setAt(qlonglong index, const void *value) = 0;
    virtual void removeAt(qlonglong index) = 0;

    virtual const void *at(qlonglong index) const = 0;
    virtual void *at(qlonglong index) = 0;
    virtual iterator *iteratorAt(qlonglong index, iterator *it) = 0;
    virtual QVariant &variantAt(qlonglong index, QVariant &var) const = 0;

    // Meta-type id of the element type.
    int m_value_type_id = QMetaType::UnknownType;
};

// The handler pointer is the target type of every container pointer's
// converter; its name carries a blank before the star, and the name without
// the blank is registered as an alias so that both spellings are found.
template <>
struct QMetaTypeId<zebMetaContainerSequentialHandler *>
{
    enum { Defined = 1 };
    static int qt_metatype_id()
    {
        static QBasicAtomicInt cachedId = Q_BASIC_ATOMIC_INITIALIZER(0);
        if (const int id = cachedId.loadAcquire())
            return id;
        const int id = QMetaType::registerNormalizedType(
            QByteArray("zebMetaContainerSequentialHandler *"),
            QtMetaTypePrivate::QMetaTypeFunctionHelper<zebMetaContainerSequentialHandler *>::Destruct,
            QtMetaTypePrivate::QMetaTypeFunctionHelper<zebMetaContainerSequentialHandler *>::Construct,
            int(sizeof(void *)),
            QMetaType::TypeFlags(QMetaType::MovableType | QMetaType::WasDeclaredAsMetaType),
            nullptr);
        if (id > 0)
            QMetaType::registerNormalizedTypedef(QByteArray("zebMetaContainerSequentialHandler*"), id);
        cachedId.storeRelease(id);
        return id;
    }
};
