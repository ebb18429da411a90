#pragma once

#include "zebDistributedExport.h"

#include <QString>

// Writes compressed rows as a METIS adjacency file (gzip-compressed when
// the name ends in ".gz"), the format the graph reader and the METIS tools
// read: a header with the vertex and edge counts, then one line of 1-based
// neighbour ids per vertex.
class ZEBDISTRIBUTED_EXPORT zebDistributedGraphWriter
{
public:
    // `offsets` holds vertexCount + 1 positions into `neighbours` (0-based
    // ids). An undirected graph stores each edge in both lists and the
    // header counts it once.
    static bool writeMetis(const QString &filename, qlonglong vertexCount, const qlonglong *offsets,
                           const qlonglong *neighbours, bool undirected = true);
};
