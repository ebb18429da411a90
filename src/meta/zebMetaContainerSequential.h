/*
 * Gives callers typed and variant access to a container through an abstract handler. Writes go
 * through address(), which produces a pointer to exactly the element type, converting if needed,
 * before the handler sees it; typed reads convert nothing and give a default value on a mismatch.
 * fromVariant() finds or creates the handler and settles who deletes it. Without a handler, reads
 * give defaults and writes do nothing. The index calls of one view share a single proxy and a
 * single variant buffer, so a later call changes what an earlier reference shows.
 */
#pragma once

#include <zebMetaContainerSequentialHandler.h>
#include <zebMetaExport.h>
#include <zebMetaType.h>

#include <QtCore/QDebug>
#include <QtCore/QVariant>

// A view that reads, iterates and changes any declared sequential container
// held by pointer in a QVariant, without knowing its type. Changes land in
// the container itself; the view owns only its handler.
class ZEBMETA_EXPORT zebMetaContainerSequential
{
public:
    // A proxy of one element: the position of a handler iterator.
    class item
    {
    public:
        // The iterator is borrowed: the enclosing iterator or the view deletes it. A copied item
        // shares it, so the copy moves along with it and must not outlive it.
        explicit item(zebMetaContainerSequentialHandler::iterator *it = nullptr) : m_it(it) {}

        template <typename T>
        const T &value() const
        {
            // The position is dereferenced before the types are compared, so it must stand on an
            // element even when T turns out to be the wrong type.
            const T *element = m_it ? zebMetaContainerSequential::typed<T>(m_it->value(), m_typeId) : nullptr;
            return element ? *element : zebMetaContainerSequential::fallback<T>();
        }

        template <typename T>
        item &operator=(const T &value)
        {
            // Declared outside the condition because `p` may point into it: the converted value
            // has to live until assign() has copied it.
            QVariant holder;
            if (const void *p = m_it ? zebMetaContainerSequential::address(value, m_typeId, holder) : nullptr)
                m_it->assign(p);
            return *this;
        }

        // The argument is converted first and the sum is made in the element type: the string "2"
        // added to an int element 5 gives 7. An element type without += stays unchanged.
        template <typename T>
        item &operator+=(const T &value)
        {
            QVariant holder;
            if (const void *p = m_it ? zebMetaContainerSequential::address(value, m_typeId, holder) : nullptr)
                m_it->addAssign(p);
            return *this;
        }

        template <typename T>
        item &operator-=(const T &value)
        {
            QVariant holder;
            if (const void *p = m_it ? zebMetaContainerSequential::address(value, m_typeId, holder) : nullptr)
                m_it->subAssign(p);
            return *this;
        }

        template <typename T>
        item &operator*=(const T &value)
        {
            QVariant holder;
            if (const void *p = m_it ? zebMetaContainerSequential::address(value, m_typeId, holder) : nullptr)
                m_it->mulAssign(p);
            return *this;
        }

        // Integer elements divide as integers, so 7 by 2 gives 3, and an integer divisor of zero
        // leaves the element as it was.
        template <typename T>
        item &operator/=(const T &value)
        {
            QVariant holder;
            if (const void *p = m_it ? zebMetaContainerSequential::address(value, m_typeId, holder) : nullptr)
                m_it->divAssign(p);
            return *this;
        }

        // The argument is converted to the element type, not the reverse, so the string "5" equals
        // an int element 5. A value that cannot be converted compares as unequal.
        template <typename T>
        bool operator==(const T &value) const
        {
            QVariant holder;
            const void *p = m_it ? zebMetaContainerSequential::address(value, m_typeId, holder) : nullptr;
            return p && m_it->equalToValue(p);
        }

    private:
        friend class zebMetaContainerSequential;
        zebMetaContainerSequentialHandler::iterator *m_it;
        int m_typeId = QMetaType::UnknownType;
    };

    // Owns its handler iterator; dereferencing gives an item bound to it.
    class iterator
    {
    public:
        iterator(zebMetaContainerSequentialHandler::iterator *it, int typeId) : m_item(it) { m_item.m_typeId = typeId; }
        // Each copy gets its own handler iterator through clone(), so advancing one leaves the
        // other in place and both destructors have something of their own to delete.
        iterator(const iterator &other) : m_item(other.m_item.m_it ? other.m_item.m_it->clone() : nullptr)
        {
            m_item.m_typeId = other.m_item.m_typeId;
        }
        iterator &operator=(const iterator &other)
        {
            // Without this test, self-assignment would delete the iterator it is about to clone.
            if (this != &other) {
                delete m_item.m_it;
                m_item.m_it = other.m_item.m_it ? other.m_item.m_it->clone() : nullptr;
                m_item.m_typeId = other.m_item.m_typeId;
            }
            return *this;
        }
        ~iterator() { delete m_item.m_it; }

        iterator &operator++()
        {
            if (m_item.m_it)
                m_item.m_it->advance();
            return *this;
        }
        iterator &operator--()
        {
            if (m_item.m_it)
                m_item.m_it->moveBackward(1);
            return *this;
        }
        // A negative count moves backwards, since the template handler passes it on to
        // std::advance().
        iterator &operator+=(qlonglong steps)
        {
            if (m_item.m_it)
                m_item.m_it->moveForward(steps);
            return *this;
        }
        bool operator==(const iterator &other) const
        {
            // Two iterators without a handler iterator are equal, so a loop over an invalid view
            // ends before its first step.
            if (!m_item.m_it || !other.m_item.m_it)
                return m_item.m_it == other.m_item.m_it;
            return m_item.m_it->equal(*other.m_item.m_it);
        }
        bool operator!=(const iterator &other) const { return !(*this == other); }
        // The proxy lives inside this iterator and moves with it: a reference kept across ++ shows
        // the next element.
        item &operator*() { return m_item; }

        template <typename T>
        const T &value() const
        {
            return m_item.value<T>();
        }

    private:
        item m_item;
    };

    // Owns its handler const_iterator; dereferencing gives a copy as variant.
    class const_iterator
    {
    public:
        explicit const_iterator(zebMetaContainerSequentialHandler::const_iterator *it) : m_it(it) {}
        const_iterator(const const_iterator &other) : m_it(other.m_it ? other.m_it->clone() : nullptr) {}
        const_iterator &operator=(const const_iterator &other)
        {
            if (this != &other) {
                delete m_it;
                m_it = other.m_it ? other.m_it->clone() : nullptr;
            }
            return *this;
        }
        ~const_iterator() { delete m_it; }

        const_iterator &operator++()
        {
            if (m_it)
                m_it->advance();
            return *this;
        }
        const_iterator &operator--()
        {
            if (m_it)
                m_it->moveBackward(1);
            return *this;
        }
        bool operator==(const const_iterator &other) const
        {
            if (!m_it || !other.m_it)
                return m_it == other.m_it;
            return m_it->equal(*other.m_it);
        }
        bool operator!=(const const_iterator &other) const { return !(*this == other); }
        QVariant operator*() const { return m_it ? m_it->variant() : QVariant(); }

    private:
        zebMetaContainerSequentialHandler::const_iterator *m_it;
    };

    // Takes over the handler and deletes it with the view, so one handler may be given to one view
    // only. Null makes an invalid view.
    explicit zebMetaContainerSequential(zebMetaContainerSequentialHandler *handler = nullptr)
        : zebMetaContainerSequential(handler, true)
    {
    }

    // Takes both pointers and clears them in the source, whose destructor then has nothing to
    // delete. The variant buffer is not moved and starts empty.
    zebMetaContainerSequential(zebMetaContainerSequential &&other) noexcept
        : m_handler(other.m_handler), m_item(other.m_item), m_ownsHandler(other.m_ownsHandler)
    {
        other.m_handler = nullptr;
        other.m_item = nullptr;
    }

    zebMetaContainerSequential(const zebMetaContainerSequential &) = delete;
    zebMetaContainerSequential &operator=(const zebMetaContainerSequential &) = delete;
    zebMetaContainerSequential &operator=(zebMetaContainerSequential &&) = delete;

    ~zebMetaContainerSequential()
    {
        // An item does not delete its iterator, so that has to happen before the item goes.
        // `m_item` is null after a move.
        if (m_item)
            delete m_item->m_it;
        delete m_item;
        if (m_ownsHandler)
            delete m_handler;
    }

    // The view of a variant's container. A variant that holds a handler
    // pointer lends it: the view uses it but leaves its deletion to whoever
    // made it, so several views of one such variant cannot delete it twice.
    static zebMetaContainerSequential fromVariant(const QVariant &v)
    {
        const int handlerId = qMetaTypeId<zebMetaContainerSequentialHandler *>();
        // A lent handler has to outlive the view that uses it.
        if (v.userType() == handlerId)
            return zebMetaContainerSequential(*static_cast<zebMetaContainerSequentialHandler *const *>(v.constData()),
                                              false);
        // Stays null when no converter is registered for the type, or when the converter meets a
        // null container; the result is then a view for which isValid() is false.
        zebMetaContainerSequentialHandler *handler = nullptr;
        if (QMetaType::hasRegisteredConverterFunction(v.userType(), handlerId))
            QMetaType::convert(v.constData(), v.userType(), &handler, handlerId);
        return zebMetaContainerSequential(handler, true);
    }

    bool isValid() const { return m_handler; }
    zebMetaContainerSequentialHandler *handler() const { return m_handler; }

    bool hasBiDirectionalIterator() const { return m_handler && m_handler->hasBiDirectionalIterator(); }
    bool hasRandomAccessIterator() const { return m_handler && m_handler->hasRandomAccessIterator(); }
    bool empty() const { return !m_handler || m_handler->empty(); }
    qlonglong size() const { return m_handler ? m_handler->size() : 0; }

    void clear()
    {
        if (m_handler)
            m_handler->clear();
    }
    void reserve(qlonglong n)
    {
        if (m_handler)
            m_handler->reserve(n);
    }
    void resize(qlonglong n)
    {
        if (m_handler)
            m_handler->resize(n);
    }

    // A value that cannot be converted is logged and leaves the container unchanged, so a caller
    // who must know compares size() before and after.
    template <typename T>
    void append(const T &value)
    {
        QVariant holder;
        if (const void *p = m_handler ? address(value, m_handler->m_value_type_id, holder) : nullptr)
            m_handler->append(p);
    }

    template <typename T>
    void prepend(const T &value)
    {
        QVariant holder;
        if (const void *p = m_handler ? address(value, m_handler->m_value_type_id, holder) : nullptr)
            m_handler->prepend(p);
    }

    // The new element goes before the one at `index`, and size() is allowed as the end: 9 inserted
    // at 1 into (4, 5) gives (4, 9, 5).
    template <typename T>
    void insert(qlonglong index, const T &value)
    {
        QVariant holder;
        if (const void *p = m_handler ? address(value, m_handler->m_value_type_id, holder) : nullptr)
            m_handler->insert(index, p);
    }

    template <typename T>
    void setAt(qlonglong index, const T &value)
    {
        QVariant holder;
        if (const void *p = m_handler ? address(value, m_handler->m_value_type_id, holder) : nullptr)
            m_handler->setAt(index, p);
    }

    // For a QVariant argument, overload resolution prefers these two to the templates above.
    void insert(qlonglong index, const QVariant &value);
    void setAt(qlonglong index, const QVariant &value);

    void removeAt(qlonglong index)
    {
        if (m_handler)
            m_handler->removeAt(index);
    }

    // The reference points into the container and holds until the container changes. The index
    // must lie from 0 to size() - 1 even if T is wrong, as the element is located before the types
    // are compared.
    template <typename T>
    const T &at(qlonglong index) const
    {
        const T *element = m_handler ? typed<T>(m_handler->at(index), m_handler->m_value_type_id) : nullptr;
        return element ? *element : fallback<T>();
    }

    // Each call refills the same buffer: a reference obtained from at(0) shows element 2 after
    // at(2). Copy the variant to keep it.
    const QVariant &at(qlonglong index) const
    {
        if (!m_handler) {
            m_buffer = QVariant();
            return m_buffer;
        }
        return m_handler->variantAt(index, m_buffer);
    }

    // Moves the view's one proxy to `index` and returns it. With `item &a = c[0]`, a later c[2]
    // makes `a` stand for element 2 as well, so two elements cannot be held this way at once.
    item &operator[](qlonglong index)
    {
        if (m_handler)
            m_handler->iteratorAt(index, m_item->m_it);
        return *m_item;
    }
    // A const view selects this overload and gets a variant copy instead of a writable proxy.
    const QVariant &operator[](qlonglong index) const { return at(index); }

    // first() and last() need at least one element, since they index without a test.
    item &first() { return (*this)[0]; }
    item &last() { return (*this)[size() - 1]; }

    iterator begin() { return iterator(m_handler ? m_handler->begin() : nullptr, typeId()); }
    iterator end() { return iterator(m_handler ? m_handler->end() : nullptr, typeId()); }
    const_iterator begin() const { return cbegin(); }
    const_iterator end() const { return cend(); }
    const_iterator cbegin() const { return const_iterator(m_handler ? m_handler->cbegin() : nullptr); }
    const_iterator cend() const { return const_iterator(m_handler ? m_handler->cend() : nullptr); }

    QString description() const { return m_handler ? m_handler->description() : QString(); }

private:
    zebMetaContainerSequential(zebMetaContainerSequentialHandler *handler, bool owns)
        : m_handler(handler), m_item(new item), m_ownsHandler(owns)
    {
        if (m_handler) {
            // iteratorAt() overwrites an existing iterator instead of allocating one, so an
            // iterator of the handler's own class must be in place before the first index call.
            m_item->m_it = m_handler->begin();
            m_item->m_typeId = m_handler->m_value_type_id;
        }
    }

    int typeId() const { return m_handler ? m_handler->m_value_type_id : int(QMetaType::UnknownType); }

    // The address to hand to the handler for `value`: the value itself when
    // it is of the element type, else a converted copy kept in `holder`, or
    // null when it cannot be converted. Values are never reinterpreted.
    template <typename T>
    static const void *address(const T &value, int elementType, QVariant &holder)
    {
        if (qMetaTypeId<T>() == elementType)
            return &value;
        // Appending the int 5 to a container of double comes here: the ids differ, and the holder
        // ends up with 5.0.
        return convertedAddress(QVariant::fromValue(value), elementType, holder);
    }

    // A variant element takes the argument whole; any other element type takes its content,
    // converted if necessary.
    static const void *address(const QVariant &value, int elementType, QVariant &holder)
    {
        if (elementType == QMetaType::QVariant)
            return &value;
        return convertedAddress(value, elementType, holder);
    }

    static const void *convertedAddress(const QVariant &value, int elementType, QVariant &holder);

    // Compares the ids before the cast, because the bytes of one type must not be read as another.
    // Nothing is converted: an int container read as double gives a message and null, although
    // writing a double to it would convert.
    template <typename T>
    static const T *typed(const void *element, int elementType)
    {
        if (qMetaTypeId<T>() == elementType)
            return static_cast<const T *>(element);
        reportTypeMismatch(qMetaTypeId<T>(), elementType);
        return nullptr;
    }

    // One constant per type that lasts as long as the program, so a reference can be returned with
    // no element behind it. T needs a default constructor.
    template <typename T>
    static const T &fallback()
    {
        static const T value{};
        return value;
    }

    static void reportTypeMismatch(int requested, int elementType);

    zebMetaContainerSequentialHandler *m_handler;
    item *m_item;
    // Mutable so that the const at() can fill it; two threads calling that at() on one view
    // therefore write the same object.
    mutable QVariant m_buffer;
    // False only for a handler that fromVariant() found ready in the variant.
    bool m_ownsHandler;
};

namespace QtPrivate {

// Qt's value<T>() and qvariant_cast() go through this hook, which lets a view be taken from a
// variant that holds a container pointer or a handler pointer.
template <>
struct QVariantValueHelperInterface<zebMetaContainerSequential>
{
    static zebMetaContainerSequential invoke(const QVariant &v) { return zebMetaContainerSequential::fromVariant(v); }
};

} // namespace QtPrivate

// Answers by type alone: a variant with a null container pointer passes once its converter is
// registered, yet gives an invalid view.
template <>
inline bool QVariant::canConvert<zebMetaContainerSequential>() const
{
    return QMetaType::hasRegisteredConverterFunction(userType(),
                                                     qMetaTypeId<zebMetaContainerSequentialHandler *>());
}

inline QDebug operator<<(QDebug debug, const zebMetaContainerSequential &container)
{
    // A plain char pointer prints without the quotes that QDebug puts around a QString.
    debug << container.description().toLocal8Bit().constData();
    return debug.maybeSpace();
}
