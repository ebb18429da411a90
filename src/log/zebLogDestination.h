#pragma once

#include "zebLogExport.h"

#include <QString>

// A place that finished log lines go to: the console, a file, a model.
class ZEBLOG_EXPORT zebLogDestination
{
public:
    virtual ~zebLogDestination();
    // One finished line, without its line end.
    virtual void write(const QString &line) = 0;
};
