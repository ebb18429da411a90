#pragma once

#include "zebDistributedExport.h"

#include <QByteArray>
#include <QString>

#include <vector>

class zebDistributedGraphReaderPrivate;

// Parses a graph file (METIS adjacency or Matrix Market coordinate, plain
// or gzip-compressed) into compressed rows: vertex offsets, 0-based
// neighbour ids and, on request, one value per entry. Malformed input is
// refused with a message naming the file and line; nothing is guessed.
class ZEBDISTRIBUTED_EXPORT zebDistributedGraphReader
{
public:
    enum Format {
        UndirectedMetis = 0,
        DirectedMetis = 1,
        MatrixMarketCoordinate = 2
    };

    zebDistributedGraphReader();
    ~zebDistributedGraphReader();

    bool readFile(const QString &filename, int format, bool withValues);
    // `name` stands for the file in messages.
    bool parse(const char *data, qlonglong size, int format, bool withValues, const QString &name);
    void clear();

    qlonglong vertexCount() const;
    qlonglong entryCount() const;
    // vertexCount() + 1 offsets into neighbours(); the last is entryCount().
    const std::vector<qlonglong> &offsets() const;
    const std::vector<qlonglong> &neighbours() const;
    // One value per entry (Matrix Market with values requested), else empty.
    const std::vector<double> &values() const;
    bool integerValues() const;
    QString errorString() const;

private:
    Q_DISABLE_COPY(zebDistributedGraphReader)
    zebDistributedGraphReaderPrivate *d;
};
