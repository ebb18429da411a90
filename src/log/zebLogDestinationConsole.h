#pragma once

#include "zebLogDestination.h"

// Writes each line to standard error and flushes it.
class ZEBLOG_EXPORT zebLogDestinationConsole : public zebLogDestination
{
public:
    void write(const QString &line) override;
};
