#pragma once

#include "zebCoreExport.h"

#include <QtCore/QString>

class zebCpuidPrivate;

// Asks the processor about itself through the CPUID instruction and keeps the
// registers of the last query; vendor() names the processor's maker.
class ZEBCORE_EXPORT zebCpuid
{
public:
    zebCpuid();
    virtual ~zebCpuid();

    // Runs CPUID for leaf (sub-leaf 0) and keeps EAX, EBX, ECX and EDX.
    void load(unsigned int leaf);
    // The 12-character vendor text of leaf 0 ("GenuineIntel", "AuthenticAMD", ...).
    QString vendor();

private:
    Q_DISABLE_COPY(zebCpuid)
    zebCpuidPrivate *d;
};
