#pragma once

#include "zebDistributedExport.h"

#include <QtGlobal>

// Element arithmetic on raw buffer memory, so that a buffer manager can move
// bytes without knowing the element type. Every operation works on count
// consecutive elements.
class ZEBDISTRIBUTED_EXPORT zebDistributedBufferOperationManager
{
public:
    zebDistributedBufferOperationManager() = default;
    virtual ~zebDistributedBufferOperationManager();

    virtual void addAssign(char *result, void *source, qlonglong count) = 0;
    virtual void subAssign(char *result, void *source, qlonglong count) = 0;
    virtual void mulAssign(char *result, void *source, qlonglong count) = 0;
    virtual void divAssign(char *result, void *source, qlonglong count) = 0;
    virtual bool compareAndSwap(char *result, void *source, void *compare) = 0;
    virtual void negate(void *result, void *source, qlonglong count) = 0;
    virtual void invert(void *result, void *source, qlonglong count) = 0;

private:
    Q_DISABLE_COPY(zebDistributedBufferOperationManager)
};
