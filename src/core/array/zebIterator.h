/*
 * Lets a polymorphic iterator be copied, moved, compared and stepped like a plain value. The
 * operators forward to virtual calls on the held object; those that return a new position first
 * copy the wrapper, which clones the held object, and then move the copy. A default-built or
 * moved-from wrapper holds null: it may be copied, assigned or destroyed, but the operators
 * dereference the pointer without a test.
 */
#pragma once

#include "zebAbstractIterator.h"

#include <iterator>

// A random-access iterator value over any container, by element type only.
// It owns one zebAbstractIterator and clones it where a copy is needed.
template <typename T>
class zebIterator
{
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = qlonglong;
    using pointer = T *;
    using reference = T &;

    // Takes ownership, so the pointer must come from new and belong to no other wrapper.
    explicit zebIterator(zebAbstractIterator<T> *iterator = nullptr) noexcept : m_iterator(iterator) {}
    zebIterator(const zebIterator &other) : m_iterator(other.m_iterator ? other.m_iterator->clone() : nullptr) {}
    zebIterator(zebIterator &&other) noexcept : m_iterator(other.m_iterator) { other.m_iterator = nullptr; }
    ~zebIterator() { delete m_iterator; }

    zebIterator &operator=(const zebIterator &other)
    {
        // Clone before deleting, so that assigning to itself keeps a valid iterator.
        zebAbstractIterator<T> *copy = other.m_iterator ? other.m_iterator->clone() : nullptr;
        delete m_iterator;
        m_iterator = copy;
        return *this;
    }
    zebIterator &operator=(zebIterator &&other) noexcept
    {
        // Moving onto itself would otherwise delete the held object and end with null.
        if (this != &other) {
            delete m_iterator;
            m_iterator = other.m_iterator;
            other.m_iterator = nullptr;
        }
        return *this;
    }

    zebAbstractIterator<T> *iterator() const noexcept { return m_iterator; }

    T &operator*() const { return m_iterator->ref(); }
    T *operator->() const { return &m_iterator->ref(); }
    T &operator[](qlonglong n) const
    {
        // The clone dies on return, so the reference must name an element of the container and not
        // something stored inside the iterator.
        zebIterator moved(*this);
        moved.m_iterator->advance(n);
        return moved.m_iterator->ref();
    }

    zebIterator &operator++() { m_iterator->advance(); return *this; }
    zebIterator &operator--() { m_iterator->rewind(); return *this; }
    // The postfix forms clone the held object to keep the old position, which the prefix forms
    // avoid.
    zebIterator operator++(int) { zebIterator old(*this); m_iterator->advance(); return old; }
    zebIterator operator--(int) { zebIterator old(*this); m_iterator->rewind(); return old; }
    zebIterator &operator+=(qlonglong n) { m_iterator->advance(n); return *this; }
    zebIterator &operator-=(qlonglong n) { m_iterator->rewind(n); return *this; }
    zebIterator operator+(qlonglong n) const { zebIterator moved(*this); moved.m_iterator->advance(n); return moved; }
    zebIterator operator-(qlonglong n) const { zebIterator moved(*this); moved.m_iterator->rewind(n); return moved; }

    // Both sides must hold an iterator, and zebIteratorBase further expects the same concrete
    // class on both.
    bool operator==(const zebIterator &other) const { return m_iterator->equal(*other.m_iterator); }
    bool operator!=(const zebIterator &other) const { return !m_iterator->equal(*other.m_iterator); }
    bool operator<(const zebIterator &other) const { return m_iterator->lowerThan(*other.m_iterator); }
    bool operator>(const zebIterator &other) const { return m_iterator->greaterThan(*other.m_iterator); }
    bool operator<=(const zebIterator &other) const
    {
        return m_iterator->lowerThan(*other.m_iterator) || m_iterator->equal(*other.m_iterator);
    }
    bool operator>=(const zebIterator &other) const
    {
        return m_iterator->greaterThan(*other.m_iterator) || m_iterator->equal(*other.m_iterator);
    }

private:
    zebAbstractIterator<T> *m_iterator;
};
