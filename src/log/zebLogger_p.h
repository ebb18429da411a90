#pragma once

#include "zebLogDestination.h"
#include "zebLogLevel.h"

#include <QHash>
#include <QList>
#include <QSharedPointer>

#include <atomic>
#include <mutex>
#include <ostream>
#include <streambuf>

class zebLogModel;

// Turns text written to a standard stream into log records.
class redirectStream : public std::streambuf
{
public:
    redirectStream(std::ostream &stream, zebLog::Level level);
    ~redirectStream() override;

protected:
    std::streamsize xsputn(const char *s, std::streamsize n) override;
    int_type overflow(int_type c) override;

private:
    std::ostream &m_stream;
    std::streambuf *m_previous;
    zebLog::Level m_level;
};

using zebLogDestinationPtr = QSharedPointer<zebLogDestination>;

class zebLoggerPrivate
{
public:
    QHash<zebLogDestinationPtr, zebLog::Level> ownLevels;
    zebLogDestinationPtr console;
    QHash<QString, zebLogDestinationPtr> files;
    QHash<zebLogModel *, zebLogDestinationPtr> models;
    QList<zebLogDestinationPtr> destinations;
    // Guards the hand-over of lines and every change of the tables above.
    // Recursive so that a destination whose write makes a record on the same
    // thread (a model's views, say) cannot deadlock the logger. A standard
    // mutex, so that thread checkers see every hand-over.
    std::recursive_mutex mutex;
    redirectStream *cerrRedirect = nullptr;
    redirectStream *coutRedirect = nullptr;
};
