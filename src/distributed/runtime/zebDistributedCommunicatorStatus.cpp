/*
 * Keeps the fields of a status behind a private pointer that each status object owns alone, so
 * copies never share state and a later setter call on one leaves the other unchanged.
 */
#include "zebDistributedCommunicatorStatus.h"

class zebDistributedCommunicatorStatusPrivate
{
public:
    int tag = 0;
    // Count and source start at -1, which no real element count or rank can be, so a status that
    // was never filled in can be recognised by them.
    qlonglong count = -1;
    int source = -1;
    int error = 0;
};

zebDistributedCommunicatorStatus::zebDistributedCommunicatorStatus()
    : d(new zebDistributedCommunicatorStatusPrivate)
{
}

zebDistributedCommunicatorStatus::zebDistributedCommunicatorStatus(const zebDistributedCommunicatorStatus &other)
    : d(new zebDistributedCommunicatorStatusPrivate(*other.d))
{
}

// Copies the values into the private object already held; self-assignment needs no test, because
// nothing is freed first.
zebDistributedCommunicatorStatus &zebDistributedCommunicatorStatus::operator=(const zebDistributedCommunicatorStatus &other)
{
    *d = *other.d;
    return *this;
}

zebDistributedCommunicatorStatus::~zebDistributedCommunicatorStatus()
{
    delete d;
}

int zebDistributedCommunicatorStatus::tag() const { return d->tag; }
qlonglong zebDistributedCommunicatorStatus::count() const { return d->count; }
int zebDistributedCommunicatorStatus::source() const { return d->source; }
int zebDistributedCommunicatorStatus::error() const { return d->error; }

void zebDistributedCommunicatorStatus::setTag(int tag) { d->tag = tag; }
void zebDistributedCommunicatorStatus::setCount(qlonglong count) { d->count = count; }
void zebDistributedCommunicatorStatus::setSource(int source) { d->source = source; }
void zebDistributedCommunicatorStatus::setError(int error) { d->error = error; }
