#pragma once

// Small dense vector, matrix and quaternion value types in which the VR
// classes and the data and view model exchange positions, orientations and
// parameters. Header only: every user instantiates what it needs.
//
// Every object owns a private deep copy of its elements in two heap blocks:
// an array of row pointers and one row-major element block that row pointer
// 0 starts. Default construction zero-fills the elements, so a vector read
// before it is assigned holds defined values.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <typeinfo>

namespace zebDeprecated {

template <typename T>
class zebMatrix
{
public:
    // The storage modes a matrix can be in.
    enum { NoStorage = 0, OwnsElements = 1, BorrowsElements = 2 };

    zebMatrix() = default;
    zebMatrix(unsigned int rows, unsigned int columns) { allocate(rows, columns); }
    zebMatrix(const zebMatrix &other)
    {
        try {
            copyFrom(other);
        } catch (...) {
            // A throwing element copy: no constructed object, nothing kept.
            release();
            throw;
        }
    }
    virtual ~zebMatrix() { release(); }

    // An allocated target keeps its own dimensions; only the overlap of the
    // two matrices is copied, the rest of the target keeps its values. An
    // empty target takes the source's dimensions.
    zebMatrix &operator=(const zebMatrix &other)
    {
        if (this == &other)
            return *this;
        if (storageMode == NoStorage)
            allocateStorage(other.rowCount, other.columnCount, false);
        assignOverlap(other);
        return *this;
    }

    virtual QString identifier() const { return typeName(QStringLiteral("zebMatrix<%1>")); }

    // Keeps storage and values when the dimensions do not change; otherwise
    // releases the old storage and gives zero-filled storage of the new size.
    // A product of 0 leaves the matrix empty. A product that does not fit in
    // 32 bits fails as any allocation failure does: std::bad_alloc, with the
    // matrix left empty.
    void allocate(unsigned int rows, unsigned int columns) { allocateStorage(rows, columns, true); }
    void deallocate() { release(); }

    unsigned int rows() const { return rowCount; }
    unsigned int columns() const { return columnCount; }
    bool isEmpty() const { return storageMode == NoStorage; }

    // Unchecked element access, as for arrays.
    T &operator()(unsigned int row, unsigned int column) { return rowPointers[row][column]; }
    const T &operator()(unsigned int row, unsigned int column) const { return rowPointers[row][column]; }
    T *operator[](unsigned int row) { return rowPointers[row]; }
    const T *operator[](unsigned int row) const { return rowPointers[row]; }
    // The contiguous element block, row-major; null without storage.
    T *data() { return rowPointers ? rowPointers[0] : nullptr; }
    const T *data() const { return rowPointers ? rowPointers[0] : nullptr; }

    // The operators below work on the overlap of the two operands: elements
    // of the receiver outside it keep their values, and an empty operand
    // leaves the receiver as it is.
    zebMatrix operator+(const zebMatrix &other) const { return zebMatrix(*this, other, Add); }
    zebMatrix operator-(const zebMatrix &other) const { return zebMatrix(*this, other, Subtract); }
    zebMatrix operator*(const T &scalar) const { return zebMatrix(*this, scalar, Scale); }

    zebMatrix &operator+=(const zebMatrix &other) { combineInPlace(other, Add); return *this; }
    zebMatrix &operator-=(const zebMatrix &other) { combineInPlace(other, Subtract); return *this; }
    zebMatrix &operator*=(const T &scalar) { scaleInPlace(scalar); return *this; }

    bool operator==(const zebMatrix &other) const
    {
        if (rowCount != other.rowCount || columnCount != other.columnCount)
            return false;
        for (quint32 i = 0; i < rowCount; ++i) {
            for (quint32 j = 0; j < columnCount; ++j) {
                if (!(rowPointers[i][j] == other.rowPointers[i][j]))
                    return false;
            }
        }
        return true;
    }
    bool operator!=(const zebMatrix &other) const { return !(*this == other); }

    quint32 rowCount = 0;
    quint32 columnCount = 0;
    // Row pointer i addresses element (i, 0); the array comes from
    // std::malloc, also for borrowed elements, and is released with free.
    T **rowPointers = nullptr;
    qint32 storageMode = NoStorage;

protected:
    enum Operation { Add, Subtract };

    QString typeName(const QString &pattern) const { return QString(pattern).arg(QString(typeid(T).name())); }

    enum ScaleTag { Scale };

    // The results of the operators: one copy of the receiver, made straight
    // in the returned object (guaranteed elision) and, for plain numbers of
    // operands of one shape, computed in the same pass.
    zebMatrix(const zebMatrix &receiver, const zebMatrix &other, Operation operation)
    {
        if (receiver.storageMode == NoStorage)
            return;
        allocateStorage(receiver.rowCount, receiver.columnCount, false);
        if constexpr (std::is_trivial<T>::value) {
            if (receiver.sameContiguousShape(other)) {
                const quint32 count = rowCount * columnCount;
                T *target = rowPointers[0];
                const T *left = receiver.rowPointers[0];
                const T *right = other.rowPointers[0];
                if (operation == Add) {
                    for (quint32 k = 0; k < count; ++k)
                        target[k] = left[k] + right[k];
                } else {
                    for (quint32 k = 0; k < count; ++k)
                        target[k] = left[k] - right[k];
                }
                return;
            }
        }
        try {
            assignOverlap(receiver);
            combineInPlace(other, operation);
        } catch (...) {
            release();
            throw;
        }
    }

    zebMatrix(const zebMatrix &receiver, const T &scalar, ScaleTag)
    {
        if (receiver.storageMode == NoStorage)
            return;
        allocateStorage(receiver.rowCount, receiver.columnCount, false);
        if constexpr (std::is_trivial<T>::value) {
            if (receiver.storageMode == OwnsElements) {
                const quint32 count = rowCount * columnCount;
                T *target = rowPointers[0];
                const T *source = receiver.rowPointers[0];
                for (quint32 k = 0; k < count; ++k)
                    target[k] = scalar * source[k];
                return;
            }
        }
        try {
            assignOverlap(receiver);
            scaleInPlace(scalar);
        } catch (...) {
            release();
            throw;
        }
    }

    void combineInPlace(const zebMatrix &other, Operation operation)
    {
        if (sameContiguousShape(other)) {
            // One run over both blocks: the common case of equal operands.
            const quint32 count = rowCount * columnCount;
            T *target = rowPointers[0];
            const T *source = other.rowPointers[0];
            if (operation == Add) {
                for (quint32 k = 0; k < count; ++k)
                    target[k] = target[k] + source[k];
            } else {
                for (quint32 k = 0; k < count; ++k)
                    target[k] = target[k] - source[k];
            }
            return;
        }
        const quint32 rows = qMin(rowCount, other.rowCount);
        const quint32 columns = qMin(columnCount, other.columnCount);
        for (quint32 i = 0; i < rows; ++i) {
            T *target = rowPointers[i];
            const T *source = other.rowPointers[i];
            if (operation == Add) {
                for (quint32 j = 0; j < columns; ++j)
                    target[j] = target[j] + source[j];
            } else {
                for (quint32 j = 0; j < columns; ++j)
                    target[j] = target[j] - source[j];
            }
        }
    }

    bool sameContiguousShape(const zebMatrix &other) const
    {
        return storageMode == OwnsElements && other.storageMode == OwnsElements && rowCount == other.rowCount
            && columnCount == other.columnCount;
    }

    void scaleInPlace(const T &scalar)
    {
        for (quint32 i = 0; i < rowCount; ++i) {
            T *row = rowPointers[i];
            for (quint32 j = 0; j < columnCount; ++j)
                row[j] = scalar * row[j];
        }
    }

    void assignOverlap(const zebMatrix &other)
    {
        if (sameContiguousShape(other)) {
            copyElements(rowPointers[0], other.rowPointers[0], rowCount * columnCount);
            return;
        }
        const quint32 rows = qMin(rowCount, other.rowCount);
        const quint32 columns = qMin(columnCount, other.columnCount);
        for (quint32 i = 0; i < rows; ++i) {
            T *target = rowPointers[i];
            const T *source = other.rowPointers[i];
            for (quint32 j = 0; j < columns; ++j)
                target[j] = source[j];
        }
    }

    static void copyElements(T *target, const T *source, quint32 count)
    {
        if constexpr (std::is_trivially_copyable<T>::value) {
            // Vectors and quaternions: a few moves, not a library call, all
            // loads before the stores (the blocks could overlap as far as
            // the compiler knows).
            if (count == 3) {
                const T a = source[0], b = source[1], c = source[2];
                target[0] = a;
                target[1] = b;
                target[2] = c;
            } else if (count == 4) {
                const T a = source[0], b = source[1], c = source[2], d = source[3];
                target[0] = a;
                target[1] = b;
                target[2] = c;
                target[3] = d;
            } else if (count) {
                std::memmove(target, source, size_t(count) * sizeof(T));
            }
        } else {
            for (quint32 k = 0; k < count; ++k)
                target[k] = source[k];
        }
    }

    void copyFrom(const zebMatrix &other)
    {
        if (other.storageMode == NoStorage)
            return;
        // Every element is overwritten at once, so plain numbers need no
        // zero fill first.
        allocateStorage(other.rowCount, other.columnCount, false);
        if constexpr (std::is_trivially_copyable<T>::value) {
            if (other.storageMode == OwnsElements) {
                copyElements(rowPointers[0], other.rowPointers[0], rowCount * columnCount);
                return;
            }
        }
        assignOverlap(other);
    }

    void allocateStorage(unsigned int rows, unsigned int columns, bool zeroFill)
    {
        if (storageMode != NoStorage && rows == rowCount && columns == columnCount)
            return;
        if (storageMode != NoStorage)
            release();
        const quint64 count = quint64(rows) * quint64(columns);
        if (count == 0)
            return;
        // Row pointers step by the column count through the block; a product
        // beyond 32 bits would wrap the block size and let them run past it.
        if (count > std::numeric_limits<quint32>::max())
            throw std::bad_alloc();
        T **pointers = allocateRowPointers(rows);
        T *block;
        if constexpr (std::is_trivial<T>::value) {
            block = static_cast<T *>(zeroFill ? std::calloc(size_t(count), sizeof(T)) : std::malloc(size_t(count) * sizeof(T)));
            if (!block) {
                std::free(pointers);
                throw std::bad_alloc();
            }
        } else {
            try {
                block = zeroFill ? new T[size_t(count)]() : new T[size_t(count)];
            } catch (...) {
                // An element whose construction throws takes the ones
                // already built and the block with it (array new); the
                // matrix stays empty.
                std::free(pointers);
                throw;
            }
        }
        for (quint32 i = 0; i < rows; ++i)
            pointers[i] = block + quint32(i * columns);
        rowPointers = pointers;
        rowCount = rows;
        columnCount = columns;
        storageMode = OwnsElements;
    }

    // Plain numbers come straight from malloc (zero-filled by calloc):
    // results of the operators are made often, and every block counts.
    static T **allocateRowPointers(quint32 rows)
    {
        void *memory = std::malloc(size_t(rows) * sizeof(T *));
        if (!memory)
            throw std::bad_alloc();
        return static_cast<T **>(memory);
    }

    static void freeElements(T *elements)
    {
        if constexpr (std::is_trivial<T>::value)
            std::free(elements);
        else
            delete[] elements;
    }

    void release()
    {
        if (storageMode == OwnsElements) {
            // Array delete destroys the elements last first, then frees the block.
            if (rowPointers)
                freeElements(rowPointers[0]);
            std::free(rowPointers);
        } else if (storageMode == BorrowsElements) {
            std::free(rowPointers);
        }
        storageMode = NoStorage;
        rowPointers = nullptr;
        rowCount = 0;
        columnCount = 0;
    }
};

// A column vector: n rows, one column.
template <typename T>
class zebVector : public zebMatrix<T>
{
public:
    zebVector() = default;
    explicit zebVector(unsigned int size) : zebMatrix<T>(size, 1) { }
    zebVector(const zebVector &other) = default;
    zebVector &operator=(const zebVector &other) = default;
    using zebMatrix<T>::operator=;

    QString identifier() const override { return this->typeName(QStringLiteral("zebVector<%1>")); }

    unsigned int size() const { return this->rowCount; }

    // Element i of a vector is element (i, 0).
    T &operator[](unsigned int i) { return this->rowPointers[i][0]; }
    const T &operator[](unsigned int i) const { return this->rowPointers[i][0]; }
    using zebMatrix<T>::operator();
    T &operator()(unsigned int i) { return this->rowPointers[i][0]; }
    const T &operator()(unsigned int i) const { return this->rowPointers[i][0]; }

    zebVector operator+(const zebVector &other) const { return zebVector(*this, other, zebMatrix<T>::Add); }
    zebVector operator-(const zebVector &other) const { return zebVector(*this, other, zebMatrix<T>::Subtract); }
    zebVector operator*(const T &scalar) const { return zebVector(*this, scalar, zebMatrix<T>::Scale); }

protected:
    zebVector(const zebMatrix<T> &receiver, const zebMatrix<T> &other, typename zebMatrix<T>::Operation operation)
        : zebMatrix<T>(receiver, other, operation)
    {
    }
    zebVector(const zebMatrix<T> &receiver, const T &scalar, typename zebMatrix<T>::ScaleTag tag)
        : zebMatrix<T>(receiver, scalar, tag)
    {
    }
};

// Three components x, y, z in elements 0, 1, 2. With T itself a
// three-component vector, the (x, y, z) constructor builds a triple of
// vectors, e.g. a basis.
template <typename T>
class zebVector3D : public zebVector<T>
{
public:
    zebVector3D() : zebVector<T>(3) { }
    zebVector3D(const T &x, const T &y, const T &z)
    {
        this->allocateStorage(3, 1, false);
        T *elements = this->data();
        elements[0] = x;
        elements[1] = y;
        elements[2] = z;
    }
    zebVector3D(const zebVector3D &other) = default;
    zebVector3D &operator=(const zebVector3D &other) = default;
    using zebMatrix<T>::operator=;

    QString identifier() const override { return this->typeName(QStringLiteral("zebVector3D<%1>")); }

    T &x() { return this->rowPointers[0][0]; }
    T &y() { return this->rowPointers[1][0]; }
    T &z() { return this->rowPointers[2][0]; }
    const T &x() const { return this->rowPointers[0][0]; }
    const T &y() const { return this->rowPointers[1][0]; }
    const T &z() const { return this->rowPointers[2][0]; }

    zebVector3D operator+(const zebVector3D &other) const { return zebVector3D(*this, other, zebMatrix<T>::Add); }
    zebVector3D operator-(const zebVector3D &other) const { return zebVector3D(*this, other, zebMatrix<T>::Subtract); }
    zebVector3D operator*(const T &scalar) const { return zebVector3D(*this, scalar, zebMatrix<T>::Scale); }

protected:
    zebVector3D(const zebMatrix<T> &receiver, const zebMatrix<T> &other, typename zebMatrix<T>::Operation operation)
        : zebVector<T>(receiver, other, operation)
    {
    }
    zebVector3D(const zebMatrix<T> &receiver, const T &scalar, typename zebMatrix<T>::ScaleTag tag)
        : zebVector<T>(receiver, scalar, tag)
    {
    }
};

// A quaternion as four components in elements 0 to 3; (0, 0, 0, 1) is the
// identity rotation, x, y, z the vector part and w the scalar part.
template <typename T>
class zebQuaternion : public zebVector<T>
{
public:
    zebQuaternion() : zebVector<T>(4) { }
    zebQuaternion(const T &x, const T &y, const T &z, const T &w)
    {
        this->allocateStorage(4, 1, false);
        T *elements = this->data();
        elements[0] = x;
        elements[1] = y;
        elements[2] = z;
        elements[3] = w;
    }
    zebQuaternion(const zebQuaternion &other) = default;
    zebQuaternion &operator=(const zebQuaternion &other) = default;
    using zebMatrix<T>::operator=;

    QString identifier() const override { return this->typeName(QStringLiteral("zebQuaternion<%1>")); }

    T &x() { return this->rowPointers[0][0]; }
    T &y() { return this->rowPointers[1][0]; }
    T &z() { return this->rowPointers[2][0]; }
    T &w() { return this->rowPointers[3][0]; }
    const T &x() const { return this->rowPointers[0][0]; }
    const T &y() const { return this->rowPointers[1][0]; }
    const T &z() const { return this->rowPointers[2][0]; }
    const T &w() const { return this->rowPointers[3][0]; }

    zebQuaternion operator+(const zebQuaternion &other) const { return zebQuaternion(*this, other, zebMatrix<T>::Add); }
    zebQuaternion operator-(const zebQuaternion &other) const { return zebQuaternion(*this, other, zebMatrix<T>::Subtract); }
    zebQuaternion operator*(const T &scalar) const { return zebQuaternion(*this, scalar, zebMatrix<T>::Scale); }

protected:
    zebQuaternion(const zebMatrix<T> &receiver, const zebMatrix<T> &other, typename zebMatrix<T>::Operation operation)
        : zebVector<T>(receiver, other, operation)
    {
    }
    zebQuaternion(const zebMatrix<T> &receiver, const T &scalar, typename zebMatrix<T>::ScaleTag tag)
        : zebVector<T>(receiver, scalar, tag)
    {
    }
};

// A square matrix of order n; the default order is 3, the only one the
// toolkit uses.
template <typename T>
class zebMatrixSquared : public zebMatrix<T>
{
public:
    explicit zebMatrixSquared(unsigned int order = 3) : zebMatrix<T>(order, order) { }
    zebMatrixSquared(const zebMatrixSquared &other) = default;
    zebMatrixSquared &operator=(const zebMatrixSquared &other) = default;
    using zebMatrix<T>::operator=;

    QString identifier() const override { return this->typeName(QStringLiteral("zebMatrixSquared<%1>")); }

    unsigned int order() const { return this->rowCount; }

    zebMatrixSquared operator+(const zebMatrixSquared &other) const { return zebMatrixSquared(*this, other, zebMatrix<T>::Add); }
    zebMatrixSquared operator-(const zebMatrixSquared &other) const { return zebMatrixSquared(*this, other, zebMatrix<T>::Subtract); }
    zebMatrixSquared operator*(const T &scalar) const { return zebMatrixSquared(*this, scalar, zebMatrix<T>::Scale); }

protected:
    zebMatrixSquared(const zebMatrix<T> &receiver, const zebMatrix<T> &other, typename zebMatrix<T>::Operation operation)
        : zebMatrix<T>(receiver, other, operation)
    {
    }
    zebMatrixSquared(const zebMatrix<T> &receiver, const T &scalar, typename zebMatrix<T>::ScaleTag tag)
        : zebMatrix<T>(receiver, scalar, tag)
    {
    }
};

// Dot product over the rows both vectors have, summed in increasing order.
template <typename T>
inline T dot(const zebVector<T> &a, const zebVector<T> &b)
{
    const quint32 rows = qMin(a.rowCount, b.rowCount);
    T sum = T(0);
    if (rows == 3) {
        // Three components, the toolkit's case, without the loop.
        T *const *p = a.rowPointers;
        T *const *q = b.rowPointers;
        return sum + p[0][0] * q[0][0] + p[1][0] * q[1][0] + p[2][0] * q[2][0];
    }
    for (quint32 k = 0; k < rows; ++k)
        sum = sum + a.rowPointers[k][0] * b.rowPointers[k][0];
    return sum;
}

// Cross product written into an existing vector (given storage if it has
// none). A vector with fewer than three components gives the zero vector.
template <typename T>
inline void cross(const zebVector<T> &a, const zebVector<T> &b, zebVector<T> &result)
{
    if (result.rowCount < 3)
        result.allocate(3, 1);
    if (a.rowCount < 3 || b.rowCount < 3) {
        result[0] = result[1] = result[2] = T(0);
        return;
    }
    const T a0 = a[0], a1 = a[1], a2 = a[2];
    const T b0 = b[0], b1 = b[1], b2 = b[2];
    result[0] = a1 * b2 - a2 * b1;
    result[1] = a2 * b0 - a0 * b2;
    result[2] = a0 * b1 - a1 * b0;
}

template <typename T>
inline zebVector3D<T> cross(const zebVector<T> &a, const zebVector<T> &b)
{
    zebVector3D<T> result;
    cross(a, b, result);
    return result;
}

// Matrix times vector written into an existing vector of three components
// (given storage if it has none). Only the part of the matrix and the vector
// that overlaps a 3 x 3 product is read; missing entries count as 0.
template <typename T>
inline void multiply(const zebMatrix<T> &m, const zebVector<T> &x, zebVector<T> &result)
{
    if (result.rowCount < 3)
        result.allocate(3, 1);
    T values[3] = { T(0), T(0), T(0) };
    if (m.rowCount == 3 && m.columnCount == 3 && x.rowCount == 3) {
        const T x0 = x.rowPointers[0][0], x1 = x.rowPointers[1][0], x2 = x.rowPointers[2][0];
        for (quint32 i = 0; i < 3; ++i) {
            const T *row = m.rowPointers[i];
            values[i] = T(0) + row[0] * x0 + row[1] * x1 + row[2] * x2;
        }
    } else {
        const quint32 rows = qMin(m.rowCount, 3u);
        const quint32 columns = qMin(qMin(m.columnCount, x.rowCount), 3u);
        for (quint32 i = 0; i < rows; ++i) {
            const T *row = m.rowPointers[i];
            T sum = T(0);
            for (quint32 j = 0; j < columns; ++j)
                sum = sum + row[j] * x.rowPointers[j][0];
            values[i] = sum;
        }
    }
    T *const *out = result.rowPointers;
    out[0][0] = values[0];
    out[1][0] = values[1];
    out[2][0] = values[2];
}

template <typename T>
inline zebVector3D<T> multiply(const zebMatrix<T> &m, const zebVector<T> &x)
{
    zebVector3D<T> result;
    multiply(m, x, result);
    return result;
}

template <typename T>
inline zebVector3D<T> operator*(const zebMatrixSquared<T> &m, const zebVector3D<T> &x)
{
    return multiply(m, x);
}

// Euclidean norm, summed in T precision; a vector with no rows has norm 0.
template <typename T>
inline T norm_func(const zebVector<T> &v)
{
    T sum = T(0);
    for (quint32 i = 0; i < v.rowCount; ++i) {
        const T value = v.rowPointers[i][0];
        sum = sum + value * value;
    }
    using std::sqrt;
    return sqrt(sum);
}

} // namespace zebDeprecated

// Change of basis written into an existing 3 x 3 matrix (given that size if
// it has another): M(i, j) = dot(from[j], to[i]). When `to` is orthonormal,
// M maps coordinates in the `from` basis to coordinates in the `to` basis.
// Entries for vectors a triple lacks stay 0.
template <typename T>
inline void zebChangeOfBasis(const zebDeprecated::zebVector3D<zebDeprecated::zebVector3D<T>> &from,
                             const zebDeprecated::zebVector3D<zebDeprecated::zebVector3D<T>> &to,
                             zebDeprecated::zebMatrix<T> &result)
{
    result.allocate(3, 3);
    const quint32 fromCount = qMin(from.rowCount, 3u);
    const quint32 toCount = qMin(to.rowCount, 3u);
    for (quint32 i = 0; i < 3; ++i) {
        for (quint32 j = 0; j < 3; ++j)
            result(i, j) = (i < toCount && j < fromCount) ? zebDeprecated::dot<T>(from[j], to[i]) : T(0);
    }
}

template <typename T>
inline zebDeprecated::zebMatrixSquared<T> zebChangeOfBasis(const zebDeprecated::zebVector3D<zebDeprecated::zebVector3D<T>> &from,
                                                           const zebDeprecated::zebVector3D<zebDeprecated::zebVector3D<T>> &to)
{
    zebDeprecated::zebMatrixSquared<T> result(3);
    zebChangeOfBasis<T>(from, to, result);
    return result;
}
