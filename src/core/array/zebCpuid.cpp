#include "zebCpuid.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define ZEB_HAVE_CPUID 1
#endif

class zebCpuidPrivate
{
public:
    // EAX, EBX, ECX, EDX of the last query.
    quint32 registers[4] = { 0, 0, 0, 0 };
};

zebCpuid::zebCpuid()
    : d(new zebCpuidPrivate)
{
}

zebCpuid::~zebCpuid()
{
    delete d;
}

void zebCpuid::load(unsigned int leaf)
{
    unsigned int a = 0, b = 0, c = 0, e = 0;
#ifdef ZEB_HAVE_CPUID
    // A leaf above the processor's highest one leaves the registers zero.
    if (!__get_cpuid_count(leaf, 0, &a, &b, &c, &e))
        a = b = c = e = 0;
#else
    Q_UNUSED(leaf);
#endif
    d->registers[0] = a;
    d->registers[1] = b;
    d->registers[2] = c;
    d->registers[3] = e;
}

QString zebCpuid::vendor()
{
    load(0);
    // The vendor text is spread over EBX, EDX and ECX, in that order.
    QString text;
    for (int r : { 1, 3, 2 }) {
        char bytes[4];
        for (int i = 0; i < 4; ++i)
            bytes[i] = char((d->registers[r] >> (8 * i)) & 0xff);
        text += QString::fromUtf8(bytes, 4);
    }
    return text;
}
