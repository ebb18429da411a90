#pragma once

#include "zebLogDestination.h"

class zebLogDestinationFilePrivate;

// Appends lines to a log file and rotates it to "<name>.old" once the next
// line would take it past its maximum size, so two generations are kept.
class ZEBLOG_EXPORT zebLogDestinationFile : public zebLogDestination
{
public:
    zebLogDestinationFile(const QString &path, qint64 maxFileSize);
    ~zebLogDestinationFile() override;

    void setMaxFileSize(qint64 maxFileSize);
    void write(const QString &line) override;

private:
    Q_DISABLE_COPY(zebLogDestinationFile)
    zebLogDestinationFilePrivate *d;
};
