#pragma once

#include "zebDistributedExport.h"

#include <QtGlobal>

class zebDistributedCommunicator;
class zebDistributedMapper;

// The base of the containers whose elements are spread over the ranks of a
// distributed run: the global element count, the mapper placing every id on
// a rank, the communicator and the calling rank.
class ZEBDISTRIBUTED_EXPORT zebDistributedContainer
{
public:
    virtual ~zebDistributedContainer();

    qlonglong size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    zebDistributedMapper *mapper() const { return m_mapper; }
    qint32 wid() const { return m_wid; }
    zebDistributedCommunicator *communicator() const { return m_comm; }

protected:
    // Size form: a new mapper without mapping.
    explicit zebDistributedContainer(qlonglong size);
    // Mapper form: the mapper passed in, shared through its reference count.
    zebDistributedContainer(qlonglong size, zebDistributedMapper *mapper);
    // Copy form: the other container's size and mapper object.
    zebDistributedContainer(const zebDistributedContainer &other);

    // Replaces the mapper held; the old one is deleted by its last holder.
    // Taking the mapper already held keeps it alive.
    void setMapper(zebDistributedMapper *mapper);
    static void releaseMapper(zebDistributedMapper *&mapper);

    qlonglong m_size = 0;
    zebDistributedMapper *m_mapper = nullptr;
    zebDistributedCommunicator *m_comm = nullptr;
    qint32 m_wid = 0;

private:
    zebDistributedContainer &operator=(const zebDistributedContainer &) = delete;
    void attach();
};
