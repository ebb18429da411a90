#pragma once

#include <QtCore/QtGlobal>

// The interface through which code walks any random-access container knowing
// only its element type. zebIterator<T> wraps one for use as a value.
template <typename T>
class zebAbstractIterator
{
public:
    virtual ~zebAbstractIterator() {}

    // A new iterator at the same position, owned by the caller.
    virtual zebAbstractIterator<T> *clone() const = 0;
    virtual void copy(const zebAbstractIterator<T> &other) = 0;
    virtual bool equal(const zebAbstractIterator<T> &other) const = 0;
    virtual bool lowerThan(const zebAbstractIterator<T> &other) const = 0;
    virtual bool greaterThan(const zebAbstractIterator<T> &other) const = 0;
    virtual T &ref() const = 0;
    virtual void advance() = 0;
    virtual void rewind() = 0;
    virtual void advance(qlonglong n) = 0;
    virtual void rewind(qlonglong n) = 0;
};
