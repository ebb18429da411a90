/*
 * Supplies fixed value lists by element type, and copies them into a container and back out in
 * iteration order.
 */
#pragma once

// Sample values and container helpers shared by the meta-type tests.

#include <QtCore/QString>
#include <QtCore/QVector>

#include <iterator>

// Has no general definition, so an element type without a specialisation below fails at link time.
template <typename E>
QVector<E> sampleValues();

template <>
inline QVector<int> sampleValues<int>()
{
    QVector<int> values;
    for (int i = 0; i <= 10; ++i)
        values << i;
    return values;
}

template <>
inline QVector<double> sampleValues<double>()
{
    return {0.5, 1.25, -2.0, 3.75, 1e-3, 42.0};
}

template <>
inline QVector<qlonglong> sampleValues<qlonglong>()
{
    return {Q_INT64_C(1) << 40, -7, 0, Q_INT64_C(123456789012), 5};
}

template <>
inline QVector<QString> sampleValues<QString>()
{
    return {QStringLiteral("toto"), QStringLiteral("allo"), QStringLiteral("ici"), QStringLiteral("bebe")};
}

// Inserting at end() keeps the order in sequences; for std::set it is merely a position hint, and
// duplicates are dropped.
template <typename C>
C makeContainer(const QVector<typename C::value_type> &values)
{
    C c;
    for (const auto &v : values)
        c.insert(c.end(), v);
    return c;
}

template <typename C>
QVector<typename C::value_type> contents(const C &c)
{
    QVector<typename C::value_type> out;
    for (auto it = std::begin(c); it != std::end(c); ++it)
        out << *it;
    return out;
}
