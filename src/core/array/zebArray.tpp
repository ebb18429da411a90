// Out-of-line members of zebArray; included by zebArray.h only.
#pragma once

// ---------------------------------------------------------------------------
// Element helpers: plain types are handled as bytes, the others one by one.

template <typename T, qint64 P>
void zebArray<T, P>::destruct(T *from, T *to) noexcept
{
    if (Kind::IsComplex) {
        for (; from != to; ++from)
            from->~T();
    }
}

template <typename T, qint64 P>
void zebArray<T, P>::valueInit(T *from, T *to)
{
    if (!Kind::IsComplex) {
        if (to != from)
            std::memset(static_cast<void *>(from), 0, size_t(to - from) * sizeof(T));
        return;
    }
    T *p = from;
    QT_TRY {
        for (; p != to; ++p)
            new (p) T();
    } QT_CATCH(...) {
        destruct(from, p);
        QT_RETHROW;
    }
}

template <typename T, qint64 P>
void zebArray<T, P>::copyConstruct(const T *from, const T *to, T *dst)
{
    if (!Kind::IsComplex) {
        if (to != from)
            std::memcpy(static_cast<void *>(dst), static_cast<const void *>(from),
                        size_t(to - from) * sizeof(T));
        return;
    }
    T *p = dst;
    QT_TRY {
        for (; from != to; ++from, ++p)
            new (p) T(*from);
    } QT_CATCH(...) {
        destruct(dst, p);
        QT_RETHROW;
    }
}

// ---------------------------------------------------------------------------
// Headers

template <typename T, qint64 P>
typename zebArray<T, P>::Data *zebArray<T, P>::newInlineHeader()
{
    Data *x = Data::allocate(0, zebArrayData::RawData | zebArrayData::Unsharable);
    if (!x)
        qBadAlloc();
    x->setData(this->inlineData());
    x->alloc = quint64(P);
    x->capacityReserved = P > 0 ? 1 : 0;
    return x;
}

template <typename T, qint64 P>
typename zebArray<T, P>::Data *zebArray<T, P>::newDefaultHeader()
{
    if (P > 0)
        return newInlineHeader();
    // Without inline room the empty array gets a sharable header with no elements.
    Data *x = Data::allocate(0, zebArrayData::RawData);
    if (!x)
        qBadAlloc();
    x->setData(nullptr);
    x->alloc = 0;
    return x;
}

template <typename T, qint64 P>
void zebArray<T, P>::release(Data *x, bool rawData, bool readOnly) noexcept
{
    const int r = x->ref.loadRelaxed();
    if (r == -1)
        return;
    if (r != 0) {
        if (readOnly) {
            // The last holder sees the count fall back to the reference no array holds.
            if (x->ref.fetchAndSubOrdered(1) != 2)
                return;
        } else if (x->ref.deref()) {
            return;
        }
    }
    if (!rawData)
        destruct(x->begin(), x->end());
    Data::deallocate(x);
}

template <typename T, qint64 P>
void zebArray<T, P>::copyData(Data *other, bool otherIsRawData, bool otherReadOnly)
{
    forgetWritable();
    const int r = other->ref.loadRelaxed();
    if (r == -1) {
        d = other;
        isRawData = false;
        m_rawReadOnly = false;
        return;
    }
    if (r != 0) {
        other->ref.ref();
        d = other;
        isRawData = otherIsRawData;
        m_rawReadOnly = otherReadOnly;
        return;
    }

    isRawData = false;
    m_rawReadOnly = false;
    Data *x;
    if (other->capacityReserved) {
        if (other->capacity() <= P) {
            x = newInlineHeader();
        } else {
            x = Data::allocate(size_t(other->capacity()));
            if (!x)
                qBadAlloc();
            x->capacityReserved = 1;
        }
    } else {
        x = Data::allocate(size_t(other->size));
        if (!x)
            qBadAlloc();
    }
    d = x;
    if (x->capacity() == 0)
        return;
    QT_TRY {
        copyConstruct(other->begin(), other->end(), x->data());
    } QT_CATCH(...) {
        Data::deallocate(x);
        d = Data::sharedNull();
        QT_RETHROW;
    }
    x->size = other->size;
}

// ---------------------------------------------------------------------------
// Construction, assignment

template <typename T, qint64 P>
zebArray<T, P>::zebArray()
    : d(newDefaultHeader()), isRawData(false), m_rawReadOnly(false)
{
}

template <typename T, qint64 P>
zebArray<T, P>::zebArray(qlonglong size)
    : d(nullptr), isRawData(false), m_rawReadOnly(false)
{
    if (size < 0)
        size = 0;
    d = size <= P ? newInlineHeader() : Data::allocate(size_t(size));
    if (!d)
        qBadAlloc();
    QT_TRY {
        valueInit(d->data(), d->data() + size);
    } QT_CATCH(...) {
        Data::deallocate(d);
        QT_RETHROW;
    }
    d->size = size;
}

template <typename T, qint64 P>
zebArray<T, P>::zebArray(qlonglong size, const T &value)
    : d(nullptr), isRawData(false), m_rawReadOnly(false)
{
    if (size < 0)
        size = 0;
    d = size <= P ? newInlineHeader() : Data::allocate(size_t(size));
    if (!d)
        qBadAlloc();
    T *p = d->data();
    T *const e = p + size;
    QT_TRY {
        for (; p != e; ++p)
            new (p) T(value);
    } QT_CATCH(...) {
        destruct(d->data(), p);
        Data::deallocate(d);
        QT_RETHROW;
    }
    d->size = size;
}

template <typename T, qint64 P>
zebArray<T, P>::zebArray(const T *values, qlonglong size)
    : d(nullptr), isRawData(false), m_rawReadOnly(false)
{
    if (size < 0)
        size = 0;
    d = size <= P ? newInlineHeader() : Data::allocate(size_t(size));
    if (!d)
        qBadAlloc();
    QT_TRY {
        copyConstruct(values, values + size, d->data());
    } QT_CATCH(...) {
        Data::deallocate(d);
        QT_RETHROW;
    }
    d->size = size;
}

template <typename T, qint64 P>
zebArray<T, P>::zebArray(const zebArray &other)
    : d(nullptr), isRawData(false), m_rawReadOnly(false)
{
    forgetWritableOf(other);
    copyData(other.d, other.isRawData, other.m_rawReadOnly);
}

template <typename T, qint64 P>
template <qint64 OtherSize>
zebArray<T, P>::zebArray(const zebArray<T, OtherSize> &other)
    : d(nullptr), isRawData(false), m_rawReadOnly(false)
{
    forgetWritableOf(other);
    copyData(other.d, other.isRawData, other.m_rawReadOnly);
}

template <typename T, qint64 P>
zebArray<T, P>::zebArray(zebArray &&other)
    : d(nullptr), isRawData(false), m_rawReadOnly(false)
{
    if (other.d->ref.loadRelaxed() != 0) {
        // Shared, own or static headers change owner with their count unchanged.
        d = other.d;
        isRawData = other.isRawData;
        m_rawReadOnly = other.m_rawReadOnly;
    } else {
        // Inline elements cannot change owner: copy them, then free the source's.
        copyData(other.d, false, false);
        release(other.d, other.isRawData, other.m_rawReadOnly);
    }
    other.d = Data::sharedNull();
    other.isRawData = false;
    other.m_rawReadOnly = false;
    other.forgetWritable();
}

template <typename T, qint64 P>
template <qint64 OtherSize>
zebArray<T, P> &zebArray<T, P>::assign(const zebArray<T, OtherSize> &other)
{
    if (d == other.d)
        return *this;
    forgetWritable();
    forgetWritableOf(other);
    if (other.d->ref.loadRelaxed() != 0 || !Kind::IsComplex) {
        // The new header is taken before the old one is let go of: the old
        // elements may own `other`, and a failed copy must not leave d dangling.
        Data *old = d;
        const bool oldRaw = isRawData;
        const bool oldReadOnly = m_rawReadOnly;
        d = Data::sharedNull();
        isRawData = false;
        m_rawReadOnly = false;
        QT_TRY {
            copyData(other.d, other.isRawData, other.m_rawReadOnly);
        } QT_CATCH(...) {
            release(old, oldRaw, oldReadOnly);
            QT_RETHROW;
        }
        release(old, oldRaw, oldReadOnly);
        return *this;
    }
    // Copies of elements with destructors may be bound for the inline buffer
    // that the old elements still occupy: copy them aside first.
    zebArray copy(other);
    release(d, isRawData, m_rawReadOnly);
    d = Data::sharedNull();
    isRawData = false;
    m_rawReadOnly = false;
    copyData(copy.d, copy.isRawData, copy.m_rawReadOnly);
    return *this;
}

template <typename T, qint64 P>
zebArray<T, P> &zebArray<T, P>::operator=(zebArray &&other)
{
    if (this == &other)
        return *this;
    forgetWritable();
    other.forgetWritable();
    if (other.d->ref.loadRelaxed() != 0) {
        Data *old = d;
        const bool oldRaw = isRawData;
        const bool oldReadOnly = m_rawReadOnly;
        d = other.d;
        isRawData = other.isRawData;
        m_rawReadOnly = other.m_rawReadOnly;
        other.d = Data::sharedNull();
        other.isRawData = false;
        other.m_rawReadOnly = false;
        release(old, oldRaw, oldReadOnly);
        return *this;
    }
    zebArray moved(std::move(other));
    release(d, isRawData, m_rawReadOnly);
    d = Data::sharedNull();
    isRawData = false;
    m_rawReadOnly = false;
    copyData(moved.d, moved.isRawData, moved.m_rawReadOnly);
    return *this;
}

// ---------------------------------------------------------------------------
// Raw data

template <typename T, qint64 P>
zebArray<T, P> zebArray<T, P>::fromRawData(const T *data, qlonglong size)
{
    Data *x = Data::allocate(0, zebArrayData::RawData);
    if (!x)
        qBadAlloc();
    x->setData(data);
    x->size = size < 0 ? 0 : size;
    x->alloc = quint64(x->size);
    x->ref.storeRelaxed(2);
    return zebArray(RawDataTag(), x, true);
}

template <typename T, qint64 P>
zebArray<T, P> zebArray<T, P>::fromWritableRawData(T *data, qlonglong size)
{
    Data *x = Data::allocate(0, zebArrayData::RawData);
    if (!x)
        qBadAlloc();
    x->setData(data);
    x->size = size < 0 ? 0 : size;
    x->alloc = quint64(x->size);
    return zebArray(RawDataTag(), x, false);
}

template <typename T, qint64 P>
void zebArray<T, P>::installRawData(T *data, qlonglong size, bool readOnly)
{
    Data *x = Data::allocate(0, zebArrayData::RawData);
    if (!x)
        qBadAlloc();
    const bool raw = size > 0;
    if (raw) {
        x->setData(data);
        x->size = size;
        x->alloc = quint64(size);
        if (readOnly)
            x->ref.storeRelaxed(2);
    } else {
        // Nothing to view: an empty header of our own whose next growth
        // takes the inline buffer.
        x->setData(this->inlineData());
        x->alloc = 0;
    }
    release(d, isRawData, m_rawReadOnly);
    forgetWritable();
    d = x;
    isRawData = raw;
    m_rawReadOnly = raw && readOnly;
}

// ---------------------------------------------------------------------------
// Storage

template <typename T, qint64 P>
void zebArray<T, P>::detachSharedThrowing(const char *signature)
{
    forgetWritable();
    if (d->capacity() == 0) {
        Data *x = newInlineHeader();
        release(d, isRawData, m_rawReadOnly);
        d = x;
        isRawData = false;
        m_rawReadOnly = false;
        return;
    }
    zebLogDebug() << signature << "detaching array of size " << d->size;
    reallocData(d->size, d->capacity());
}

#ifndef QT_NO_EXCEPTIONS
template <typename T, qint64 P>
std::exception_ptr zebArray<T, P>::detachShared(const char *signature) noexcept
{
    try {
        detachSharedThrowing(signature);
    } catch (...) {
        return std::current_exception();
    }
    return std::exception_ptr();
}
#endif

template <typename T, qint64 P>
void zebArray<T, P>::reallocData(qlonglong asize, qlonglong aalloc,
                                 zebArrayData::AllocationOptions options)
{
    if (Q_UNLIKELY(asize < 0 || aalloc < asize)) {
        zebLogError() << Q_FUNC_INFO << "invalid request for" << asize << "elements in a capacity of" << aalloc;
        return;
    }
    forgetWritable();
    Data *const old = d;
    const qlonglong oldSize = old->size;
    const bool shared = !isDetached();
    const bool oldInline = isOwnInlineHeader(old);

    if (aalloc == 0) {
        if (oldInline) {
            destruct(old->data(), old->data() + oldSize);
            old->size = 0;
            return;
        }
        Data *x = newInlineHeader();
        release(old, isRawData, m_rawReadOnly);
        d = x;
        isRawData = false;
        m_rawReadOnly = false;
        return;
    }

    if ((!shared && aalloc == old->capacity() && !(Kind::IsComplex && isRawData))
        || (oldInline && aalloc <= P)) {
        // In place; elements in a caller's buffer are never destroyed.
        T *b = old->data();
        if (asize > oldSize)
            valueInit(b + oldSize, b + asize);
        else if (!isRawData)
            destruct(b + asize, b + oldSize);
        old->size = asize;
        return;
    }

    if (!Kind::IsComplex && !shared && !isRawData && !oldInline && aalloc > P && Data::canReallocate(old)) {
        // Plain elements of a block of our own grow or shrink with it.
        Data *x = Data::reallocate(old, size_t(aalloc), options);
        if (!x)
            qBadAlloc();
        if (asize > oldSize)
            valueInit(x->data() + oldSize, x->data() + asize);
        x->size = asize;
        d = x;
        return;
    }

    Data *x;
    if (aalloc <= P) {
        x = newInlineHeader();
    } else {
        x = Data::allocate(size_t(aalloc), options);
        if (!x)
            qBadAlloc();
        x->capacityReserved = old->capacityReserved;
    }

    const qlonglong n = qMin(asize, oldSize);
    T *src = old->data();
    T *dst = x->data();
    QT_TRY {
        valueInit(dst + n, dst + asize);
    } QT_CATCH(...) {
        Data::deallocate(x);
        QT_RETHROW;
    }
    if (!Kind::IsComplex) {
        copyConstruct(src, src + n, dst);
    } else if (Kind::IsRelocatable && !shared && !isRawData) {
        if (n)
            std::memcpy(static_cast<void *>(dst), static_cast<const void *>(src), size_t(n) * sizeof(T));
        destruct(src + n, src + oldSize);
        old->size = 0;
    } else {
        QT_TRY {
            copyConstruct(src, src + n, dst);
        } QT_CATCH(...) {
            destruct(dst + n, dst + asize);
            Data::deallocate(x);
            QT_RETHROW;
        }
    }
    x->size = asize;
    release(old, isRawData, m_rawReadOnly);
    d = x;
    isRawData = false;
    m_rawReadOnly = false;
}

template <typename T, qint64 P>
void zebArray<T, P>::reserve(qlonglong size)
{
    if (size > d->capacity())
        reallocData(d->size, size);
    if (isDetached())
        d->capacityReserved = 1;
}

template <typename T, qint64 P>
void zebArray<T, P>::squeeze()
{
    reallocData(d->size, d->size);
    if (d->capacityReserved && d->size > P)
        d->capacityReserved = 0;
}

template <typename T, qint64 P>
void zebArray<T, P>::resize(qlonglong size)
{
    if (size < 0)
        size = 0;
    const qlonglong cap = d->capacity();
    if (size > cap)
        reallocData(size, size, zebArrayData::Grow);
    else if (!d->capacityReserved && size < d->size && size < (cap >> 1))
        reallocData(size, size, zebArrayData::Grow);
    else
        reallocData(size, cap);
}

template <typename T, qint64 P>
void zebArray<T, P>::clear()
{
    forgetWritable();
    if (isOwnInlineHeader(d)) {
        destruct(d->data(), d->data() + d->size);
        d->size = 0;
        return;
    }
    Data *x = newDefaultHeader();
    release(d, isRawData, m_rawReadOnly);
    d = x;
    isRawData = false;
    m_rawReadOnly = false;
}

template <typename T, qint64 P>
void zebArray<T, P>::swap(zebArray &other)
{
    if (this == &other)
        return;
    forgetWritable();
    other.forgetWritable();
    if (d->ref.loadRelaxed() != 0 && other.d->ref.loadRelaxed() != 0) {
        std::swap(d, other.d);
        std::swap(isRawData, other.isRawData);
        std::swap(m_rawReadOnly, other.m_rawReadOnly);
        return;
    }
    // Inline elements cannot change owner: exchange them by copies.
    zebArray copy(other);
    other = *this;
    *this = copy;
}

// ---------------------------------------------------------------------------
// Appending, inserting, replacing, removing

template <typename T, qint64 P>
void zebArray<T, P>::prepareAppend(qlonglong extra)
{
    const qlonglong needed = d->size + extra;
    const qlonglong cap = d->capacity();
    if (!isDetached() || needed > cap)
        reallocData(d->size, qMax(cap, needed),
                    needed > cap ? zebArrayData::Grow : zebArrayData::AllocationOptions());
}

template <typename T, qint64 P>
template <typename Value>
void zebArray<T, P>::appendSlow(Value value)
{
    if (std::is_reference<Value>::value && ownsElement(&value)) {
        // The value lives in the storage the growth is about to replace.
        const T copy(value);
        prepareAppend(1);
        new (d->data() + d->size) T(copy);
    } else {
        prepareAppend(1);
        new (d->data() + d->size) T(value);
    }
    cacheWritable();
}

template <typename T, qint64 P>
void zebArray<T, P>::makeWritableThrowing()
{
    detach();
    cacheWritable();
}

#ifndef QT_NO_EXCEPTIONS
template <typename T, qint64 P>
std::exception_ptr zebArray<T, P>::makeWritable() noexcept
{
    try {
        makeWritableThrowing();
    } catch (...) {
        return std::current_exception();
    }
    return std::exception_ptr();
}
#endif

template <typename T, qint64 P>
void zebArray<T, P>::append(const T &value1, const T &value2)
{
    const qlonglong s = d->size;
    if (!isDetached() || s + 2 > d->capacity()) {
        const T c1(value1), c2(value2);
        prepareAppend(2);
        T *b = d->data() + s;
        new (b + 1) T(c2);
        QT_TRY { new (b) T(c1); } QT_CATCH(...) { b[1].~T(); QT_RETHROW; }
    } else {
        T *b = d->data() + s;
        new (b + 1) T(value2);
        QT_TRY { new (b) T(value1); } QT_CATCH(...) { b[1].~T(); QT_RETHROW; }
    }
    d->size = s + 2;
}

template <typename T, qint64 P>
void zebArray<T, P>::append(const T &value1, const T &value2, const T &value3)
{
    const T *values[3] = { &value1, &value2, &value3 };
    const qlonglong s = d->size;
    if (!isDetached() || s + 3 > d->capacity()) {
        const T c1(value1), c2(value2), c3(value3);
        const T *copies[3] = { &c1, &c2, &c3 };
        prepareAppend(3);
        T *b = d->data() + s;
        int k = 2;
        QT_TRY { for (; k >= 0; --k) new (b + k) T(*copies[k]); } QT_CATCH(...) { destruct(b + k + 1, b + 3); QT_RETHROW; }
    } else {
        T *b = d->data() + s;
        int k = 2;
        QT_TRY { for (; k >= 0; --k) new (b + k) T(*values[k]); } QT_CATCH(...) { destruct(b + k + 1, b + 3); QT_RETHROW; }
    }
    d->size = s + 3;
}

template <typename T, qint64 P>
void zebArray<T, P>::append(const T &value1, const T &value2, const T &value3, const T &value4)
{
    const T *values[4] = { &value1, &value2, &value3, &value4 };
    const qlonglong s = d->size;
    if (!isDetached() || s + 4 > d->capacity()) {
        const T c1(value1), c2(value2), c3(value3), c4(value4);
        const T *copies[4] = { &c1, &c2, &c3, &c4 };
        prepareAppend(4);
        T *b = d->data() + s;
        int k = 3;
        QT_TRY { for (; k >= 0; --k) new (b + k) T(*copies[k]); } QT_CATCH(...) { destruct(b + k + 1, b + 4); QT_RETHROW; }
    } else {
        T *b = d->data() + s;
        int k = 3;
        QT_TRY { for (; k >= 0; --k) new (b + k) T(*values[k]); } QT_CATCH(...) { destruct(b + k + 1, b + 4); QT_RETHROW; }
    }
    d->size = s + 4;
}

template <typename T, qint64 P>
template <qint64 OtherSize>
void zebArray<T, P>::append(const zebArray<T, OtherSize> &other)
{
    const qlonglong n = other.size();
    if (n == 0)
        return;
    const qlonglong s = d->size;
    prepareAppend(n);
    // Read only now: for a self-append the growth has replaced the storage.
    const T *src = other.d->data();
    T *dst = d->data() + s;
    copyConstruct(src, src + n, dst);
    d->size = s + n;
}

template <typename T, qint64 P>
void zebArray<T, P>::append(const T *values, qlonglong count)
{
    if (count <= 0)
        return;
    const qlonglong s = d->size;
    // A buffer inside our own storage is found again after the growth,
    // which keeps every element that lies below the size.
    const bool inside = ownsElement(values);
    const qlonglong at = inside ? values - d->data() : 0;
    prepareAppend(count);
    if (inside)
        values = d->data() + at;
    copyConstruct(values, values + count, d->data() + s);
    d->size = s + count;
}

template <typename T, qint64 P>
typename zebArray<T, P>::iterator zebArray<T, P>::insert(iterator before, qlonglong count, const T &value)
{
    const qlonglong offset = before.i - d->data();
    if (count <= 0)
        return iterator(d->data() + offset);
    const T copy(value);
    const qlonglong s = d->size;
    if (!isDetached() || s + count > d->capacity() || (Kind::IsComplex && isRawData))
        reallocData(s, s + count, zebArrayData::Grow);
    T *const b = d->data();
    if (Kind::IsRelocatable) {
        std::memmove(static_cast<void *>(b + offset + count), static_cast<const void *>(b + offset),
                     size_t(s - offset) * sizeof(T));
        T *p = b + offset + count;
        QT_TRY {
            while (p != b + offset)
                new (--p) T(copy);
        } QT_CATCH(...) {
            // Close the gap again so that the array stays as it was.
            destruct(p, b + offset + count);
            std::memmove(static_cast<void *>(b + offset), static_cast<const void *>(b + offset + count),
                         size_t(s - offset) * sizeof(T));
            QT_RETHROW;
        }
    } else {
        valueInit(b + s, b + s + count);
        d->size = s + count;
        for (qlonglong i = s - 1; i >= offset; --i)
            b[i + count] = b[i];
        for (qlonglong i = offset + count - 1; i >= offset; --i)
            b[i] = copy;
        return iterator(b + offset);
    }
    d->size = s + count;
    return iterator(b + offset);
}

template <typename T, qint64 P>
void zebArray<T, P>::setAt(qlonglong index, const T *values, qlonglong count)
{
    if (count <= 0)
        return;
    const qlonglong s = d->size;
    const qlonglong needed = qMax(s, index + count);
    const bool inside = ownsElement(values);
    const qlonglong at = inside ? values - d->data() : 0;
    const qlonglong cap = d->capacity();
    if (!isDetached() || needed > cap)
        reallocData(s, qMax(cap, needed), needed > cap ? zebArrayData::Grow : zebArrayData::AllocationOptions());
    T *const b = d->data();
    if (inside)
        values = b + at;
    if (index > s)
        valueInit(b + s, b + index);
    T *const dst = b + index;
    if (!Kind::IsComplex) {
        std::memmove(static_cast<void *>(dst), static_cast<const void *>(values), size_t(count) * sizeof(T));
    } else if (std::less<const T *>()(values, dst)) {
        for (qlonglong k = count - 1; k >= 0; --k) {
            if (index + k < s)
                dst[k] = values[k];
            else
                new (dst + k) T(values[k]);
        }
    } else {
        // The source lies above the destination inside our own storage: walk upwards.
        for (qlonglong k = 0; k < count; ++k) {
            if (index + k < s)
                dst[k] = values[k];
            else
                new (dst + k) T(values[k]);
        }
    }
    d->size = needed;
}

template <typename T, qint64 P>
typename zebArray<T, P>::iterator zebArray<T, P>::erase(iterator first, iterator last)
{
    const qlonglong count = last.i - first.i;
    const qlonglong untouched = first.i - d->data();
    if (count == 0 || d->capacity() == 0)
        return iterator(d->data() + untouched);
    detach();
    leaveRawBufferForLengthChange();
    T *const b = d->data() + untouched;
    T *const e = b + count;
    T *const end = d->data() + d->size;
    if (!Kind::IsComplex) {
        std::memmove(static_cast<void *>(b), static_cast<const void *>(e), size_t(end - e) * sizeof(T));
    } else if (Kind::IsRelocatable) {
        destruct(b, e);
        std::memmove(static_cast<void *>(b), static_cast<const void *>(e), size_t(end - e) * sizeof(T));
    } else {
        T *to = b;
        for (T *from = e; from != end; ++from, ++to)
            *to = *from;
        destruct(end - count, end);
    }
    d->size -= count;
    return iterator(d->data() + untouched);
}

template <typename T, qint64 P>
void zebArray<T, P>::remove(qlonglong index, qlonglong count)
{
    if (count <= 0)
        return;
    T *b = const_cast<T *>(d->data()) + index;
    erase(iterator(b), iterator(b + count));
}

template <typename T, qint64 P>
void zebArray<T, P>::removeLast()
{
    if (!isDetached()) {
        reallocData(d->size - 1, d->capacity());
        return;
    }
    leaveRawBufferForLengthChange();
    --d->size;
    if (!isRawData)
        destruct(d->data() + d->size, d->data() + d->size + 1);
}

template <typename T, qint64 P>
void zebArray<T, P>::fill(const T &value, qlonglong size)
{
    const T copy(value);
    resize(size < 0 ? d->size : size);
    T *b = d->data();
    T *const e = b + d->size;
    for (; b != e; ++b)
        *b = copy;
}

// ---------------------------------------------------------------------------
// Comparison, search, sub-arrays

template <typename T, qint64 P>
template <qint64 OtherSize>
bool zebArray<T, P>::operator==(const zebArray<T, OtherSize> &other) const
{
    if (d->size != other.d->size)
        return false;
    if (static_cast<const zebArrayData *>(d) == static_cast<const zebArrayData *>(other.d))
        return true;
    const T *a = d->data();
    const T *b = other.d->data();
    for (qlonglong i = d->size - 1; i >= 0; --i) {
        if (!(a[i] == b[i]))
            return false;
    }
    return true;
}

template <typename T, qint64 P>
qlonglong zebArray<T, P>::indexOf(const T &value, qlonglong from) const
{
    const qlonglong s = d->size;
    if (from < 0)
        from = qMax(from + s, qlonglong(0));
    if (from >= s)
        return -1;
    // std::find is unrolled for random-access ranges.
    const T *b = d->data();
    const T *e = b + s;
    const T *p = std::find(b + from, e, value);
    return p == e ? -1 : p - b;
}

template <typename T, qint64 P>
qlonglong zebArray<T, P>::lastIndexOf(const T &value, qlonglong from) const
{
    const qlonglong s = d->size;
    if (from < 0)
        from += s;
    else if (from >= s)
        from = s - 1;
    if (from < 0)
        return -1;
    const T *b = d->data();
    for (const T *p = b + from + 1; p != b;) {
        if (*--p == value)
            return p - b;
    }
    return -1;
}

template <typename T, qint64 P>
bool zebArray<T, P>::contains(const T &value) const
{
    const T *b = d->data();
    const std::reverse_iterator<const T *> first(b + d->size), last(b);
    return std::find(first, last, value) != last;
}

template <typename T, qint64 P>
qlonglong zebArray<T, P>::count(const T &value) const
{
    const T *b = d->data();
    return qlonglong(std::count(b, b + d->size, value));
}

template <typename T, qint64 P>
zebArray<T, P> zebArray<T, P>::mid(qlonglong index, qlonglong length) const
{
    const qlonglong s = d->size;
    // An index outside the array yields an empty array rather than a negative length.
    if (index > s)
        index = s;
    if (index < 0) {
        if (length >= 0)
            length = qMax(length + index, qlonglong(0));
        index = 0;
    }
    if (length < 0)
        length = s - index;
    if (index == 0 && length == s)
        return *this;
    const qlonglong n = length > s - index ? s - index : length;
    zebArray result;
    result.append(d->data() + index, n);
    return result;
}

template <typename T, qint64 P>
zebArray<T, P> zebArray<T, P>::right(qlonglong length) const
{
    const qlonglong s = d->size;
    if (length < 0 || length > s)
        length = s;
    return mid(s - length, length);
}

template <typename T, qint64 P>
void zebArray<T, P>::reverse()
{
    if (d->size < 2)
        return;
    T *b = data();
    T *e = b + d->size - 1;
    using std::swap;
    for (; b < e; ++b, --e)
        swap(*b, *e);
}

template <typename T, qint64 P>
zebArray<T, P> zebArray<T, P>::reversed() const
{
    const qlonglong s = d->size;
    zebArray result(s);
    const T *src = d->data();
    T *dst = result.d->data();
    for (qlonglong i = 0; i < s; ++i)
        dst[s - 1 - i] = src[i];
    return result;
}
