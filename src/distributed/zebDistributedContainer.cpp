/*
 * Binds each container to a communicator and a reference-counted mapper that several containers
 * may share. Every constructor shown ends in attach(), which reads the default communicator once
 * and takes the mapper reference that the destructor gives back. A later setDefaultCommunicator()
 * therefore leaves existing containers as they are.
 */
#include "zebDistributedContainer.h"

#include "zebDistributedCommunicator.h"
#include "zebDistributedMapper.h"

#if __has_include(<zebDistributed.h>)
#include <zebDistributed.h>
#define ZEB_HAVE_COMMUNICATOR_INSTANCE 1
#endif

#include <atomic>

static std::atomic<zebDistributedCommunicator *> s_defaultCommunicator{nullptr};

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

// The copy shares other's mapper but takes the default communicator of the moment, not other's.
zebDistributedContainer::zebDistributedContainer(const zebDistributedContainer &other)
    : m_size(other.m_size), m_mapper(other.m_mapper)
{
    attach();
}

zebDistributedContainer::~zebDistributedContainer()
{
    releaseMapper(m_mapper);
}

zebDistributedCommunicator *zebDistributedContainer::defaultCommunicator()
{
    // An explicitly set communicator wins; storing null brings back the fallback below.
    if (zebDistributedCommunicator *c = s_defaultCommunicator.load(std::memory_order_acquire))
        return c;
#ifdef ZEB_HAVE_COMMUNICATOR_INSTANCE
    return zebDistributed::communicator::instance();
#else
    return nullptr;
#endif
}

void zebDistributedContainer::setDefaultCommunicator(zebDistributedCommunicator *communicator)
{
    s_defaultCommunicator.store(communicator, std::memory_order_release);
}

void zebDistributedContainer::attach()
{
    m_comm = defaultCommunicator();
    m_wid = m_comm ? m_comm->wid() : 0;
    m_mapper->ref();
}

// mapper must not be null: it is referenced before the old one is released.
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
    if (mapper && !mapper->deref())
        delete mapper;
    mapper = nullptr;
}
