#pragma once

#include <type_traits>
#include <utility>

// A value that holds one reference of an abstract-model object: it retains
// the object when it starts holding it and releases it when it stops, so the
// object lives while some smart pointer (or other holder) has it. The count
// lives in the object itself: a copy costs one atomic operation and there is
// no control block. Null is never retained or released.
template <class T>
class zebSmartPointer
{
public:
    zebSmartPointer() noexcept = default;
    explicit zebSmartPointer(T *object) : m_object(object)
    {
        if (m_object)
            m_object->retain();
    }
    zebSmartPointer(const zebSmartPointer &other) : m_object(other.m_object)
    {
        if (m_object)
            m_object->retain();
    }
    // A held reference moves with the pointer: no count changes.
    zebSmartPointer(zebSmartPointer &&other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible<U *, T *>::value>>
    zebSmartPointer(const zebSmartPointer<U> &other) : m_object(other.data())
    {
        if (m_object)
            m_object->retain();
    }
    ~zebSmartPointer()
    {
        if (m_object)
            m_object->release();
    }

    zebSmartPointer &operator=(const zebSmartPointer &other)
    {
        assign(other.m_object);
        return *this;
    }
    zebSmartPointer &operator=(zebSmartPointer &&other) noexcept
    {
        if (this != &other) {
            T *old = m_object;
            m_object = other.m_object;
            other.m_object = nullptr;
            // Released last: the old object's destruction may reach back here.
            // Two references came in (ours and other's), one stays.
            if (old)
                old->release();
        }
        return *this;
    }

    T *data() const noexcept { return m_object; }
    T *operator->() const noexcept { return m_object; }
    T &operator*() const noexcept { return *m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }
    bool isNull() const noexcept { return m_object == nullptr; }

    template <class U>
    bool operator==(const zebSmartPointer<U> &other) const noexcept { return m_object == other.data(); }
    template <class U>
    bool operator!=(const zebSmartPointer<U> &other) const noexcept { return m_object != other.data(); }
    bool operator==(const T *object) const noexcept { return m_object == object; }
    bool operator!=(const T *object) const noexcept { return m_object != object; }

private:
    void assign(T *object)
    {
        if (object == m_object)
            return;
        T *old = m_object;
        m_object = object;
        if (m_object)
            m_object->retain();
        if (old)
            old->release();
    }

    T *m_object = nullptr;
};
