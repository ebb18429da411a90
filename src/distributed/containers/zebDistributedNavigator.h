#pragma once

#include <QtGlobal>

template <typename T> class zebDistributedArray;

// A view of the global ids [start, end) of a distributed array; its
// iterator reads each element by global id, wherever it lives.
template <typename T>
class zebDistributedNavigator
{
public:
    class iterator
    {
    public:
        iterator(const zebDistributedArray<T> *array, qlonglong id) : m_array(array), m_id(id) {}
        T operator*() const { return m_array->at(m_id); }
        iterator &operator++() { ++m_id; return *this; }
        bool operator==(const iterator &o) const { return m_id == o.m_id; }
        bool operator!=(const iterator &o) const { return m_id != o.m_id; }
        qlonglong id() const { return m_id; }

    private:
        const zebDistributedArray<T> *m_array;
        qlonglong m_id;
    };

    zebDistributedNavigator(const zebDistributedArray<T> *array, qlonglong start, qlonglong end)
        : m_array(array), m_start(start), m_end(end)
    {
    }

    iterator begin() const { return iterator(m_array, m_start); }
    iterator end() const { return iterator(m_array, m_end); }
    qlonglong size() const { return m_end - m_start; }

private:
    const zebDistributedArray<T> *m_array;
    qlonglong m_start;
    qlonglong m_end;
};
