#pragma once

#include <QtCore/QVariant>

#include <iterator>

// Index-based insertion, removal and variant read of one container type;
// the positions are reached with the standard advance rule, so linked lists
// walk from their first element.
template <typename C>
class zebMetaContainerSequentialHandlerHelper
{
public:
    using value_type = typename C::value_type;

    static void insert(C *container, qlonglong index, const value_type &value)
    {
        auto it = container->begin();
        std::advance(it, index);
        container->insert(it, value);
    }

    static void removeAt(C *container, qlonglong index)
    {
        auto it = container->begin();
        std::advance(it, index);
        container->erase(it);
    }

    static QVariant &variantAt(const C *container, qlonglong index, QVariant &var)
    {
        auto it = container->cbegin();
        std::advance(it, index);
        var = QVariant::fromValue(*it);
        return var;
    }
};
