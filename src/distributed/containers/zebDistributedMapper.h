#pragma once

#include "zebDistributedExport.h"

#include <QDebug>
#include <QObject>

class zebDistributedMapperPrivate;

// Maps the global ids 0 .. count()-1 of a distributed container onto ranks:
// rank r owns the contiguous ids offsets[r] .. offsets[r+1]-1. Every rank
// computes the same mapping locally; containers of one rank share a mapper
// through its reference count.
class ZEBDISTRIBUTED_EXPORT zebDistributedMapper : public QObject
{
    Q_OBJECT

public:
    zebDistributedMapper();
    zebDistributedMapper(const zebDistributedMapper &other);
    ~zebDistributedMapper() override;

    void setMapping(const qlonglong &idCount, const qlonglong &rankCount);
    void initMap(const qlonglong &idCount, const qlonglong &rankCount);
    void setMap(const qlonglong &offset, const qlonglong &rank);
    void clear();

    qlonglong count() const;
    qlonglong count(const qlonglong &rank) const;
    qlonglong countMax() const;
    qlonglong rankCount() const;
    qlonglong firstIndex(const qlonglong &rank) const;
    qlonglong lastIndex(const qlonglong &rank) const;

    qlonglong localToGlobal(const qlonglong &localId, const qlonglong &rank) const;
    qlonglong globalToLocal(const qlonglong &globalId, const qlonglong &rank) const;
    qlonglong globalToLocal(const qlonglong &globalId) const;
    qlonglong owner(const qlonglong &globalId) const;

    zebDistributedMapper *scaledClone(qlonglong factor) const;
    bool check();

    bool ref();
    bool deref();

    // The offsets, rankCount() + 1 entries for a complete mapping.
    const qlonglong *offsets() const;
    qlonglong offsetCount() const;

private:
    friend ZEBDISTRIBUTED_EXPORT QDebug operator<<(QDebug dbg, const zebDistributedMapper &mapper);
    zebDistributedMapper &operator=(const zebDistributedMapper &) = delete;
    zebDistributedMapperPrivate *d;
};

ZEBDISTRIBUTED_EXPORT QDebug operator<<(QDebug dbg, const zebDistributedMapper &mapper);
ZEBDISTRIBUTED_EXPORT QDebug operator<<(QDebug dbg, const zebDistributedMapper *mapper);
