/*
 * Keeps one reference on a shared mapper for the container's lifetime: the constructors take it in
 * attach(), and releaseMapper() gives it back.
 */
#include "zebDistributedContainer.h"

#include "zebDistributedCommunicator.h"
#include "zebDistributedMapper.h"

#include <zebDistributed.h>

zebDistributedContainer::zebDistributedContainer(qlonglong size)
    : m_size(size), m_mapper(new zebDistributedMapper)
{
    attach();
}

zebDistributedContainer::zebDistributedContainer(qlonglong size, zebDistributedMapper *mapper)
    : m_size(size), m_mapper(mapper ? mapper : new zebDistributedMapper)
{
    attach();
}

zebDistributedContainer::zebDistributedContainer(const zebDistributedContainer &other)
    : m_size(other.m_size), m_mapper(other.m_mapper)
{
    attach();
}

zebDistributedContainer::~zebDistributedContainer()
{
    releaseMapper(m_mapper);
}

void zebDistributedContainer::attach()
{
    m_comm = zebDistributed::communicator::instance();
    // Without a communicator the caller counts as rank 0.
    m_wid = m_comm ? m_comm->wid() : 0;
    // A mapper built by the size form goes from 0 holders to 1 here.
    m_mapper->ref();
}

void zebDistributedContainer::setMapper(zebDistributedMapper *mapper)
{
    if (mapper == m_mapper)
        return;
    mapper->ref();
    releaseMapper(m_mapper);
    m_mapper = mapper;
}

void zebDistributedContainer::releaseMapper(zebDistributedMapper *&mapper)
{
    // deref() turns false when the count reaches 0, so the last holder deletes.
    if (mapper && !mapper->deref())
        delete mapper;
    mapper = nullptr;
}
