/*
 * Gives an array sized at compile time the interface of a standard container, with the elements
 * inside the object and no heap use of its own. Access goes straight to the built-in array without
 * range checks, so an index must lie in 0 to Count - 1. Length zero has its own specialization,
 * which keeps the size, iteration and comparison calls but leaves out element access, so such a
 * use fails to compile.
 */
#pragma once

#include <QtCore/QtGlobal>

#include <algorithm>
#include <cstddef>
#include <iterator>

// A fixed-size array whose element count is part of its type, stored inline
// with an alignment that may exceed the element type's own. It is an
// aggregate, so a brace list longer than the array does not compile:
//     zebStaticArray<double, 3> a = { 0.1, 0.2, 0.3 };
template <typename T, qlonglong Count, std::size_t Alignment = alignof(T)>
struct alignas(Alignment) zebStaticArray
{
    static_assert(Count >= 0, "the element count cannot be negative");
    // A power of two shares no bit with the number below it: 16 & 15 is 0, while 24 & 23 is 16 and
    // is refused. A larger alignment also pads the object: three 4-byte floats aligned to 16 take
    // 16 bytes, not 12.
    static_assert(Alignment >= alignof(T) && (Alignment & (Alignment - 1)) == 0,
                  "the alignment is a power of two no smaller than the element's");

    using value_type = T;
    using size_type = qlonglong;
    using difference_type = qptrdiff;
    using reference = T &;
    using const_reference = const T &;
    using iterator = T *;
    using const_iterator = const T *;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    // Public so that the array stays an aggregate; use data() instead.
    T m_elements[Count];

    // A count of zero selects the specialization below, so this version has at least one element
    // and first() and last() have something to refer to.
    constexpr bool empty() const noexcept { return false; }
    constexpr qlonglong size() const noexcept { return Count; }
    constexpr qlonglong count() const noexcept { return Count; }
    T *data() noexcept { return m_elements; }
    const T *data() const noexcept { return m_elements; }

    // Works by assignment, so T must be copy-assignable.
    void fill(const T &value) { std::fill(m_elements, m_elements + Count, value); }
    void setAt(qlonglong i, const T &value) { m_elements[i] = value; }
    const T &at(qlonglong i) const noexcept { return m_elements[i]; }
    T &operator[](qlonglong i) noexcept { return m_elements[i]; }
    const T &operator[](qlonglong i) const noexcept { return m_elements[i]; }

    T &first() noexcept { return m_elements[0]; }
    const T &first() const noexcept { return m_elements[0]; }
    T &front() noexcept { return m_elements[0]; }
    const T &front() const noexcept { return m_elements[0]; }
    T &last() noexcept { return m_elements[Count - 1]; }
    const T &last() const noexcept { return m_elements[Count - 1]; }
    T &back() noexcept { return m_elements[Count - 1]; }
    const T &back() const noexcept { return m_elements[Count - 1]; }

    iterator begin() noexcept { return m_elements; }
    iterator end() noexcept { return m_elements + Count; }
    const_iterator begin() const noexcept { return m_elements; }
    const_iterator end() const noexcept { return m_elements + Count; }
    const_iterator cbegin() const noexcept { return m_elements; }
    const_iterator cend() const noexcept { return m_elements + Count; }
    // A reverse iterator refers to the element before its base, so one built from end() yields
    // m_elements[Count - 1] first.
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }
    const_reverse_iterator crbegin() const noexcept { return rbegin(); }
    const_reverse_iterator crend() const noexcept { return rend(); }

    friend bool operator==(const zebStaticArray &a, const zebStaticArray &b)
    {
        // Passing only the start of b is enough: both operands have the same type and hence the
        // same Count.
        return std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator!=(const zebStaticArray &a, const zebStaticArray &b) { return !(a == b); }
    // Lexicographic: the first differing element decides.
    friend bool operator<(const zebStaticArray &a, const zebStaticArray &b)
    {
        // {1, 9} is less than {2, 0} because 1 < 2 settles it; equal arrays give false, and the
        // lengths cannot differ.
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
    }
};

// No elements and no storage; data() is null.
template <typename T, std::size_t Alignment>
struct alignas(Alignment) zebStaticArray<T, 0, Alignment>
{
    using value_type = T;
    using size_type = qlonglong;
    using difference_type = qptrdiff;
    using reference = T &;
    using const_reference = const T &;
    using iterator = T *;
    using const_iterator = const T *;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    constexpr bool empty() const noexcept { return true; }
    constexpr qlonglong size() const noexcept { return 0; }
    constexpr qlonglong count() const noexcept { return 0; }
    // Standard C++ has no zero-length arrays, hence no member to point to.
    T *data() noexcept { return nullptr; }
    const T *data() const noexcept { return nullptr; }
    void fill(const T &) {}

    // Both ends are null and compare equal, so a loop over the range runs zero times.
    iterator begin() noexcept { return nullptr; }
    iterator end() noexcept { return nullptr; }
    const_iterator begin() const noexcept { return nullptr; }
    const_iterator end() const noexcept { return nullptr; }
    const_iterator cbegin() const noexcept { return nullptr; }
    const_iterator cend() const noexcept { return nullptr; }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    // With no elements to tell them apart, two such arrays are equal and neither sorts before the
    // other.
    friend bool operator==(const zebStaticArray &, const zebStaticArray &) { return true; }
    friend bool operator!=(const zebStaticArray &, const zebStaticArray &) { return false; }
    friend bool operator<(const zebStaticArray &, const zebStaticArray &) { return false; }
};
