#pragma once

#include <QtCore/QtGlobal>

#include <cstddef>
#include <utility>

// Hash of a pair of 64-bit integers (two global indices, for instance), so
// that such pairs can key std::unordered_map. The members' order matters.
struct zebHash
{
    std::size_t operator()(const std::pair<qlonglong, qlonglong> &p) const noexcept
    {
        // The hash-combine step, applied to each member's own value from seed 0.
        const quint64 golden = 0x9e3779b9ull;
        const quint64 s = quint64(p.first) + golden;
        return std::size_t(s ^ (quint64(p.second) + golden + (s << 6) + (s >> 2)));
    }
};
