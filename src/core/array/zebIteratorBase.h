#pragma once

#include "zebAbstractIterator.h"

// Implements the whole abstract iterator for a concrete class Iterator that
// derives from it and holds one position of a real container, exposed as
//     Position &position();  const Position &position() const;
// The position needs ==, <, >, *, ++, --, += n and -= n. Iterators of other
// concrete classes are taken as Iterator without a check.
template <typename T, typename Iterator>
class zebIteratorBase : public zebAbstractIterator<T>
{
public:
    zebAbstractIterator<T> *clone() const override { return new Iterator(self()); }
    void copy(const zebAbstractIterator<T> &other) override { self().position() = of(other).position(); }
    bool equal(const zebAbstractIterator<T> &other) const override { return self().position() == of(other).position(); }
    bool lowerThan(const zebAbstractIterator<T> &other) const override { return self().position() < of(other).position(); }
    bool greaterThan(const zebAbstractIterator<T> &other) const override { return self().position() > of(other).position(); }
    T &ref() const override { return *self().position(); }
    void advance() override { ++self().position(); }
    void rewind() override { --self().position(); }
    void advance(qlonglong n) override { self().position() += n; }
    void rewind(qlonglong n) override { self().position() -= n; }

private:
    Iterator &self() { return static_cast<Iterator &>(*this); }
    const Iterator &self() const { return static_cast<const Iterator &>(*this); }
    static const Iterator &of(const zebAbstractIterator<T> &other) { return static_cast<const Iterator &>(other); }
};
