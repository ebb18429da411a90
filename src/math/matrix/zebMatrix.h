#pragma once

#include "zebMathExport.h"

#include <QtCore/QDebug>
#include <QtCore/QObject>
#include <QtCore/QVariant>

// The interface of matrices that applications and plug-ins implement. The
// arithmetic operators chain without copying every intermediate result: a
// result of +, - or * is a heap matrix flagged temporary, which the next
// operator works on in place and which an assignment or a further operator
// deletes once it has consumed it. A temporary never consumed is the
// caller's to delete.
class ZEBMATH_EXPORT zebMatrix : public QObject
{
    Q_OBJECT

public:
    zebMatrix();
    ~zebMatrix() override;

    virtual quint64 columns() const = 0;
    virtual quint64 rows() const = 0;
    virtual QVariant value(quint64 row, quint64 column) const = 0;
    // Writes one element; false when the position or the value does not fit
    // the matrix.
    virtual bool setValue(quint64 row, quint64 column, const QVariant &value) = 0;
    // Makes this matrix a copy of other.
    virtual void assign(const zebMatrix &other) = 0;
    // A new heap matrix equal to this one, owned by the caller.
    virtual zebMatrix *clone() const = 0;
    // In place; each returns this matrix.
    virtual zebMatrix &add(const zebMatrix &other) = 0;
    virtual zebMatrix &subtract(const zebMatrix &other) = 0;
    virtual zebMatrix &multiply(const zebMatrix &other) = 0;

    // Copies other and deletes it when it is a temporary (never this matrix).
    // Subclasses bring it in with "using zebMatrix::operator=;".
    zebMatrix &operator=(const zebMatrix &other);
    zebMatrix &operator+=(const zebMatrix &other) { return add(other); }
    zebMatrix &operator-=(const zebMatrix &other) { return subtract(other); }
    zebMatrix &operator*=(const zebMatrix &other) { return multiply(other); }

    // This matrix when it is a temporary, else a clone owned by the caller.
    zebMatrix *lazyClone() const;

    bool temporary = false;
};

// The result is a (when temporary) or a temporary clone of a; a temporary b
// is deleted once used, unless it is that result itself.
ZEBMATH_EXPORT zebMatrix &operator+(const zebMatrix &a, const zebMatrix &b);
ZEBMATH_EXPORT zebMatrix &operator-(const zebMatrix &a, const zebMatrix &b);
ZEBMATH_EXPORT zebMatrix &operator*(const zebMatrix &a, const zebMatrix &b);

// A line feed, then one line "( value value ...)" per row.
ZEBMATH_EXPORT QDebug operator<<(QDebug debug, const zebMatrix &matrix);
ZEBMATH_EXPORT QDebug operator<<(QDebug debug, const zebMatrix *matrix);
