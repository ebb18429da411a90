/*
 * Implements the handler interface for a concrete container by forwarding to its begin(),
 * insert(), erase() and similar members. Untyped element pointers are cast straight to the value
 * type, and handler iterators to this template's own iterator class, so callers must pass matching
 * ones; `m_value_type_id` is there for checking elements beforehand. An index becomes a position
 * by advancing from the first element, without a range check. Optional operations such as
 * reserve() or += are detected at compile time and do nothing where they are missing. Iterators
 * returned by begin(), end() and clone() are allocated with new and belong to the caller.
 */
#pragma once

#include <zebMetaContainerSequentialHandler.h>
#include <zebMetaContainerSequentialHandlerHelper.h>

#include <QtCore/QDebug>
#include <QtCore/QMetaType>

#include <iterator>
#include <limits>
#include <type_traits>
#include <utility>

namespace zebMetaContainerSequentialDetail {

// The second form is chosen only if the reserve() expression compiles; otherwise the primary
// template's false stands. std::vector gives true, std::list false. The traits below work the same
// way.
template <typename C, typename = void>
struct hasReserve : std::false_type {};
template <typename C>
struct hasReserve<C, std::void_t<decltype(std::declval<C &>().reserve(0))>> : std::true_type {};

template <typename C, typename = void>
struct hasResize : std::false_type {};
template <typename C>
struct hasResize<C, std::void_t<decltype(std::declval<C &>().resize(0))>> : std::true_type {};

// QString has += but no -=, so this trait is true for it while hasSub is false.
template <typename E, typename = void>
struct hasAdd : std::false_type {};
template <typename E>
struct hasAdd<E, std::void_t<decltype(std::declval<E &>() += std::declval<const E &>())>> : std::true_type {};

template <typename E, typename = void>
struct hasSub : std::false_type {};
template <typename E>
struct hasSub<E, std::void_t<decltype(std::declval<E &>() -= std::declval<const E &>())>> : std::true_type {};

template <typename E, typename = void>
struct hasMul : std::false_type {};
template <typename E>
struct hasMul<E, std::void_t<decltype(std::declval<E &>() *= std::declval<const E &>())>> : std::true_type {};

template <typename E, typename = void>
struct hasDiv : std::false_type {};
template <typename E>
struct hasDiv<E, std::void_t<decltype(std::declval<E &>() /= std::declval<const E &>())>> : std::true_type {};

template <typename E>
void addAssign(E &element, const E &value)
{
    // The statement is discarded for element types without the operator, so that the handler still
    // compiles for them; the element then keeps its value.
    if constexpr (hasAdd<E>::value)
        element += value;
}

template <typename E>
void subAssign(E &element, const E &value)
{
    if constexpr (hasSub<E>::value)
        element -= value;
}

template <typename E>
void mulAssign(E &element, const E &value)
{
    if constexpr (hasMul<E>::value)
        element *= value;
}

template <typename E>
void divAssign(E &element, const E &value)
{
    // bool stays out of this branch because std::make_unsigned does not accept it.
    if constexpr (std::is_integral<E>::value && !std::is_same<E, bool>::value) {
        // Integer division by zero, and the lowest value by -1, would raise
        // a signal: refuse the first, wrap the second as two's complement.
        if (value == 0) {
            qDebug() << "zebMetaContainerSequentialHandler::iterator::divAssign: integer division by zero ignored";
            return;
        }
        // For unsigned types E(-1) is the largest value and an ordinary divisor, so the sign test
        // comes first.
        if (std::is_signed<E>::value && value == E(-1)) {
            using U = std::make_unsigned_t<E>;
            // With a 32-bit int, 0 - 7 wraps to 4294967289 and converts back to -7. The lowest
            // value, -2147483648, comes back as itself.
            element = E(U(0) - U(element));
            return;
        }
        element /= value;
    } else if constexpr (hasDiv<E>::value) {
        element /= value;
    }
}

template <typename C>
void reserve(C *container, qlonglong size)
{
    if constexpr (hasReserve<C>::value)
        container->reserve(size);
}

template <typename C>
void resize(C *container, qlonglong size)
{
    // A container without resize() keeps its size, so a caller who depends on the new size has to
    // ask size() afterwards.
    if constexpr (hasResize<C>::value)
        container->resize(size);
}

} // namespace zebMetaContainerSequentialDetail

// The handler of one container type C: every operation of the interface
// maps onto C's own members, so one instance serves Qt, standard and
// toolkit containers alike.
template <typename C>
class zebMetaContainerSequentialHandlerTemplate : public zebMetaContainerSequentialHandler
{
public:
    using value_type = typename C::value_type;
    using container_iterator = typename C::iterator;
    using container_const_iterator = typename C::const_iterator;
    using Helper = zebMetaContainerSequentialHandlerHelper<C>;

    // Wraps a container iterator by value. copy() and equal() cast the other side unchecked, so
    // both must come from handlers of the same C, and equal() makes sense only within one
    // container. Changing the container can invalidate the position by that container's own rules.
    class iterator : public zebMetaContainerSequentialHandler::iterator
    {
    public:
        explicit iterator(container_iterator it) : m_it(it) {}

        zebMetaContainerSequentialHandler::iterator *clone() const override { return new iterator(m_it); }
        void copy(const zebMetaContainerSequentialHandler::iterator &other) override
        {
            m_it = static_cast<const iterator &>(other).m_it;
        }
        bool equal(const zebMetaContainerSequentialHandler::iterator &other) const override
        {
            return m_it == static_cast<const iterator &>(other).m_it;
        }
        void advance() override { ++m_it; }
        void moveForward(qlonglong steps) override { std::advance(m_it, steps); }
        // std::advance() receives a negative count here, so the container's iterator must be able
        // to go backwards.
        void moveBackward(qlonglong steps) override { std::advance(m_it, -steps); }
        // std::addressof() gets the true address even if the element overloads &. It needs a real
        // element reference: std::vector<bool>, whose iterators give temporary proxies, does not
        // compile here.
        void *value() const override { return std::addressof(*m_it); }
        QVariant variant() const override { return QVariant::fromValue(*m_it); }
        void assign(const void *value) override { *m_it = element(value); }
        void addAssign(const void *value) override { zebMetaContainerSequentialDetail::addAssign(*m_it, element(value)); }
        void subAssign(const void *value) override { zebMetaContainerSequentialDetail::subAssign(*m_it, element(value)); }
        void mulAssign(const void *value) override { zebMetaContainerSequentialDetail::mulAssign(*m_it, element(value)); }
        void divAssign(const void *value) override { zebMetaContainerSequentialDetail::divAssign(*m_it, element(value)); }
        bool equalToValue(const void *value) const override { return *m_it == element(value); }

        // Public because iteratorAt() writes it: an enclosing class has no special access to the
        // private members of a nested one.
        container_iterator m_it;

    private:
        static const value_type &element(const void *value) { return *static_cast<const value_type *>(value); }
    };

    class const_iterator : public zebMetaContainerSequentialHandler::const_iterator
    {
    public:
        explicit const_iterator(container_const_iterator it) : m_it(it) {}

        zebMetaContainerSequentialHandler::const_iterator *clone() const override { return new const_iterator(m_it); }
        void copy(const zebMetaContainerSequentialHandler::const_iterator &other) override
        {
            m_it = static_cast<const const_iterator &>(other).m_it;
        }
        bool equal(const zebMetaContainerSequentialHandler::const_iterator &other) const override
        {
            return m_it == static_cast<const const_iterator &>(other).m_it;
        }
        void advance() override { ++m_it; }
        void moveForward(qlonglong steps) override { std::advance(m_it, steps); }
        void moveBackward(qlonglong steps) override { std::advance(m_it, -steps); }
        const void *value() const override { return std::addressof(*m_it); }
        QVariant variant() const override { return QVariant::fromValue(*m_it); }

        container_const_iterator m_it;
    };

    explicit zebMetaContainerSequentialHandlerTemplate(C *container) : m_container(container)
    {
        // The view compares this id with the caller's type before it passes or casts an element
        // pointer, so the value type must be known to the meta-type system.
        m_value_type_id = qMetaTypeId<value_type>();
    }

    // Only the pointer is dropped; the container lives on with its owner.
    ~zebMetaContainerSequentialHandlerTemplate() override { m_container = nullptr; }

    QString description() const override
    {
        QString text;
        QDebug debug(&text);
        // Without this, QDebug would add a blank after each piece. For elements 1 and 2 the type
        // name is followed by ", size = 2, (1, 2)".
        debug.setAutoInsertSpaces(false);
        debug << QMetaType::typeName(qMetaTypeId<C *>()) << ", size = " << size() << ", (";
        for (qlonglong i = 0; i < size(); ++i) {
            if (i > 0)
                debug << ", ";
            // at() starts from the first element every time, so a linked list of 4 takes 0 + 1 + 2
            // + 3 = 6 steps, and the cost grows with the square of the size.
            debug << *static_cast<const value_type *>(at(i));
        }
        debug << ")";
        return text;
    }

    bool hasBiDirectionalIterator() const override { return true; }
    bool hasRandomAccessIterator() const override
    {
        // True for std::vector, false for std::list. Where it is false, the cost of an index call
        // grows with the index.
        return std::is_base_of<std::random_access_iterator_tag,
                               typename std::iterator_traits<container_iterator>::iterator_category>::value;
    }

    zebMetaContainerSequentialHandler::iterator *begin() override { return new iterator(m_container->begin()); }
    zebMetaContainerSequentialHandler::const_iterator *cbegin() const override
    {
        // Through a const reference a Qt container gives its first position without detaching, so
        // implicitly shared data stays shared.
        return new const_iterator(std::as_const(*m_container).begin());
    }
    zebMetaContainerSequentialHandler::iterator *end() override { return new iterator(m_container->end()); }
    zebMetaContainerSequentialHandler::const_iterator *cend() const override
    {
        return new const_iterator(std::as_const(*m_container).end());
    }

    bool empty() const override { return m_container->empty(); }
    qlonglong size() const override { return qlonglong(m_container->size()); }
    void clear() override { m_container->clear(); }
    void reserve(qlonglong size) override { zebMetaContainerSequentialDetail::reserve(m_container, size); }
    void resize(qlonglong size) override { zebMetaContainerSequentialDetail::resize(m_container, size); }

    // Inserting at size() needs no push_back() from the container, but walks a linked list to its
    // end. Iterators taken earlier may become invalid.
    void append(const void *value) override { Helper::insert(m_container, size(), element(value)); }
    void prepend(const void *value) override { Helper::insert(m_container, 0, element(value)); }
    void insert(qlonglong index, const void *value) override { Helper::insert(m_container, index, element(value)); }
    // The index must be below size(): unlike insert(), this writes to an existing element, and
    // size() would be the end position.
    void setAt(qlonglong index, const void *value) override { *position(index) = element(value); }
    void removeAt(qlonglong index) override { Helper::removeAt(m_container, index); }

    // Both go through modifiable access, as the read-only one is documented
    // to make shared data private too.
    const void *at(qlonglong index) const override { return std::addressof(*position(index)); }
    void *at(qlonglong index) override { return std::addressof(*position(index)); }

    zebMetaContainerSequentialHandler::iterator *iteratorAt(qlonglong index,
                                                            zebMetaContainerSequentialHandler::iterator *it) override
    {
        // Reuses the iterator passed in, so nothing is allocated. It must not be null and must
        // come from a handler of the same C.
        static_cast<iterator *>(it)->m_it = position(index);
        return it;
    }

    QVariant &variantAt(qlonglong index, QVariant &var) const override
    {
        // Reads through cbegin(), so unlike at() it does not detach a shared Qt container.
        return Helper::variantAt(m_container, index, var);
    }

    // Borrowed: the container has to outlive this handler and the iterators made from it.
    C *m_container;

private:
    static const value_type &element(const void *value) { return *static_cast<const value_type *>(value); }

    container_iterator position(qlonglong index) const
    {
        // The pointee is not const even in a const method, so this is the modifiable begin(),
        // which detaches shared Qt data. Random access iterators then jump to the index, while
        // others take `index` single steps.
        auto it = m_container->begin();
        std::advance(it, index);
        return it;
    }
};
