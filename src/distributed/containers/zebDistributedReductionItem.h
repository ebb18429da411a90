#pragma once

#include "zebDistributedCommunicator.h"

#include <zebLog.h>

// A value every rank accumulates on its own and that is combined over all
// ranks when it is read. Reading a dirty item is collective: every rank
// dereferences it at the same point of the program.
template <typename T>
class zebDistributedReductionItem
{
public:
    explicit zebDistributedReductionItem(zebDistributedCommunicator *comm)
        : m_comm(comm)
    {
    }

    zebDistributedReductionItem &operator+=(const T &x)
    {
        if (!accept(zebDistributedCommunicator::Sum))
            return *this;
        m_partial += x;
        m_clean = false;
        return *this;
    }

    // A product starts from 1, so the first factor is not lost against the
    // zero an empty sum starts from.
    zebDistributedReductionItem &operator*=(const T &x)
    {
        if (!accept(zebDistributedCommunicator::Product))
            return *this;
        m_partial *= x;
        m_clean = false;
        return *this;
    }

    T operator*()
    {
        if (m_clean)
            return m_value;
        if (m_operation != zebDistributedCommunicator::None && m_comm) {
            T tmp = m_partial;
            m_comm->reduce(&tmp, &m_partial, 1, m_operation, 0, true);
            if (m_operation == zebDistributedCommunicator::Product)
                m_value = m_value * m_partial;
            else
                m_value = m_value + m_partial;
            m_partial = neutral(m_operation);
        }
        m_clean = true;
        return m_value;
    }

    zebDistributedCommunicator::OperationType operation() const { return m_operation; }

private:
    static T neutral(zebDistributedCommunicator::OperationType op)
    {
        return op == zebDistributedCommunicator::Product ? T(1) : T(0);
    }

    // The first accumulation fixes the operation; value and partial start
    // from its neutral element.
    bool accept(zebDistributedCommunicator::OperationType op)
    {
        if (m_operation == zebDistributedCommunicator::None) {
            m_operation = op;
            m_value = neutral(op);
            m_partial = neutral(op);
            return true;
        }
        if (m_operation != op) {
            zebLogError() << Q_FUNC_INFO << "an item accumulates one operation; mixing sums and products is refused";
            return false;
        }
        return true;
    }

    T m_value = T();
    T m_partial = T();
    zebDistributedCommunicator *m_comm;
    zebDistributedCommunicator::OperationType m_operation = zebDistributedCommunicator::None;
    bool m_clean = true;
};
