/*
 * Puts element type T on top of the untyped array header. The static functions pass sizeof(T) and
 * one common alignment to the base class, so that a block is allocated, resized and freed with the
 * same figures. The struct adds no data members, so a base header can be viewed through it by a
 * cast. The iterators hold a bare address and know neither the header nor its reference count, so
 * they must not be used once the block is moved or freed.
 */
#pragma once

#include "zebArrayData.h"

#include <iterator>

// The array header seen with element type T, with the random-access
// positions that zebArray hands out: each one is a plain element pointer.
template <typename T>
struct zebTypedArrayData : public zebArrayData
{
    // iterator compares itself with const_iterator and so needs the name before the definition.
    class const_iterator;

    class iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using difference_type = qptrdiff;
        using value_type = T;
        using pointer = T *;
        using reference = T &;

        T *i = nullptr;

        constexpr iterator() noexcept = default;
        constexpr explicit iterator(T *n) noexcept : i(n) {}

        T &operator*() const noexcept { return *i; }
        T *operator->() const noexcept { return i; }
        T &operator[](qptrdiff j) const noexcept { return i[j]; }
        bool operator==(const iterator &o) const noexcept { return i == o.i; }
        bool operator!=(const iterator &o) const noexcept { return i != o.i; }
        bool operator<(const iterator &o) const noexcept { return i < o.i; }
        bool operator<=(const iterator &o) const noexcept { return i <= o.i; }
        bool operator>(const iterator &o) const noexcept { return i > o.i; }
        bool operator>=(const iterator &o) const noexcept { return i >= o.i; }
        // A const_iterator does not convert to iterator, so a mutable position on the left needs
        // these overloads; with the const one on the left, its converting constructor does the
        // work.
        bool operator==(const const_iterator &o) const noexcept { return i == o.i; }
        bool operator!=(const const_iterator &o) const noexcept { return i != o.i; }
        iterator &operator++() noexcept { ++i; return *this; }
        iterator operator++(int) noexcept { T *n = i; ++i; return iterator(n); }
        iterator &operator--() noexcept { --i; return *this; }
        iterator operator--(int) noexcept { T *n = i; --i; return iterator(n); }
        iterator &operator+=(qptrdiff j) noexcept { i += j; return *this; }
        iterator &operator-=(qptrdiff j) noexcept { i -= j; return *this; }
        iterator operator+(qptrdiff j) const noexcept { return iterator(i + j); }
        iterator operator-(qptrdiff j) const noexcept { return iterator(i - j); }
        friend iterator operator+(qptrdiff j, iterator k) noexcept { return k + j; }
        // Counts elements, not bytes: two positions 40 bytes apart over 8-byte elements differ by
        // 5.
        qptrdiff operator-(iterator j) const noexcept { return i - j.i; }
    };

    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using difference_type = qptrdiff;
        using value_type = T;
        using pointer = const T *;
        using reference = const T &;

        const T *i = nullptr;

        constexpr const_iterator() noexcept = default;
        constexpr explicit const_iterator(const T *n) noexcept : i(n) {}
        // Implicit, so a mutable position fits where a const one is expected; the opposite
        // conversion is not offered, as it would drop const.
        constexpr const_iterator(iterator o) noexcept : i(o.i) {}

        const T &operator*() const noexcept { return *i; }
        const T *operator->() const noexcept { return i; }
        const T &operator[](qptrdiff j) const noexcept { return i[j]; }
        bool operator==(const const_iterator &o) const noexcept { return i == o.i; }
        bool operator!=(const const_iterator &o) const noexcept { return i != o.i; }
        bool operator<(const const_iterator &o) const noexcept { return i < o.i; }
        bool operator<=(const const_iterator &o) const noexcept { return i <= o.i; }
        bool operator>(const const_iterator &o) const noexcept { return i > o.i; }
        bool operator>=(const const_iterator &o) const noexcept { return i >= o.i; }
        const_iterator &operator++() noexcept { ++i; return *this; }
        const_iterator operator++(int) noexcept { const T *n = i; ++i; return const_iterator(n); }
        const_iterator &operator--() noexcept { --i; return *this; }
        const_iterator operator--(int) noexcept { const T *n = i; --i; return const_iterator(n); }
        const_iterator &operator+=(qptrdiff j) noexcept { i += j; return *this; }
        const_iterator &operator-=(qptrdiff j) noexcept { i -= j; return *this; }
        const_iterator operator+(qptrdiff j) const noexcept { return const_iterator(i + j); }
        const_iterator operator-(qptrdiff j) const noexcept { return const_iterator(i - j); }
        friend const_iterator operator+(qptrdiff j, const_iterator k) noexcept { return k + j; }
        qptrdiff operator-(const_iterator j) const noexcept { return i - j.i; }
    };

    T *data() noexcept { return static_cast<T *>(zebArrayData::data()); }
    const T *data() const noexcept { return static_cast<const T *>(zebArrayData::data()); }
    T *begin() noexcept { return data(); }
    // Counts from size, not capacity, so spare room is outside the range and an array of size 0
    // has begin() == end().
    T *end() noexcept { return data() + size; }
    const T *begin() const noexcept { return data(); }
    const T *end() const noexcept { return data() + size; }

    static zebTypedArrayData *allocate(size_t capacity,
                                       AllocationOptions options = AllocationOptions()) noexcept
    {
        // A null result passes through the cast as null, so callers must test it; no T is
        // constructed here.
        return static_cast<zebTypedArrayData *>(
            zebArrayData::allocate(sizeof(T), alignment(), capacity, options));
    }
    static bool canReallocate(const zebArrayData *data) noexcept
    {
        return zebArrayData::canReallocate(data, alignment());
    }
    static zebTypedArrayData *reallocate(zebArrayData *data, size_t capacity,
                                         AllocationOptions options = AllocationOptions()) noexcept
    {
        // The base moves elements as bytes, so T must tolerate being relocated without its move
        // constructor.
        return static_cast<zebTypedArrayData *>(
            zebArrayData::reallocate(data, sizeof(T), alignment(), capacity, options));
    }
    static void deallocate(zebArrayData *data) noexcept
    {
        // The base is told only sizes, so elements that need destroying must be destroyed before
        // this call.
        zebArrayData::deallocate(data, sizeof(T), alignment());
    }
    static constexpr size_t alignment() noexcept
    {
        // Header and elements share one block, which must suit the stricter of the two: with a
        // header aligned to 8, a char gives 8 and a T aligned to 32 gives 32.
        return alignof(T) > alignof(zebArrayData) ? alignof(T) : alignof(zebArrayData);
    }
    static zebTypedArrayData *sharedNull() noexcept
    {
        // The same static header serves each T, so a change made through this pointer would show
        // in the others.
        return static_cast<zebTypedArrayData *>(&zebArrayData::shared_null);
    }
};
