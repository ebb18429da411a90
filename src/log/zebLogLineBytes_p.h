#pragma once

#include <QByteArray>
#include <QString>

// The bytes of a finished log line as a file takes them (the locale's
// encoding, a '\n' at the end), made by the thread that built the line
// before it takes the logger's lock: the other threads then wait only for
// the writes, not for the encoding and its allocation. Each thread keeps one
// buffer and reuses its storage.
class zebLogLineBytes
{
public:
    // Encodes line for this thread; the next bytesFor() of the same string,
    // unchanged, returns them.
    static void prepare(const QString &line);
    // The bytes prepare() made for exactly this line on this thread, or null
    // (the destination then encodes the line itself).
    static const QByteArray *bytesFor(const QString &line);
    // Forgets the prepared line, so that a later line that happens to live
    // in the same storage is never taken for it.
    static void clear();
};
