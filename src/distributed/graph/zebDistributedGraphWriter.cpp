/*
 * Turns compressed rows into METIS text in one pass. The header and the vertex lines collect in a
 * memory buffer, which is flushed in blocks of about a megabyte, either straight to the save file
 * or, for a .gz name, through a compressor stacked on it. Only the final commit puts the result
 * under the requested name.
 */
#include "zebDistributedGraphWriter.h"

#include <zebIOCompressor.h>

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <charconv>
#include <memory>

bool zebDistributedGraphWriter::writeMetis(const QString &filename, qlonglong vertexCount, const qlonglong *offsets,
                                           const qlonglong *neighbours, bool undirected)
{
    const char *context = "zebDistributedGraphWriter::writeMetis:";
    if (vertexCount < 1 || !offsets || (offsets[vertexCount] > 0 && !neighbours)) {
        qWarning() << context << "no graph to write to" << filename;
        return false;
    }
    const qlonglong entries = offsets[vertexCount];
    if (undirected && entries % 2) {
        qWarning() << context << "an undirected graph holds an even number of entries, not" << entries;
        return false;
    }
    // Written under a temporary name and renamed at the end, so that a
    // failed write never leaves a truncated graph behind.
    QSaveFile file(filename);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << context << "cannot write" << filename << file.errorString();
        return false;
    }
    // Declared after the file, so that on every return it is destroyed before the device it writes
    // to.
    std::unique_ptr<zebIOCompressor> compressor;
    QIODevice *out = &file;
    if (QFileInfo(filename).suffix() == QLatin1String("gz")) {
        compressor.reset(new zebIOCompressor(&file, 6, 65500));
        compressor->setParent(nullptr);
        compressor->setStreamFormat(zebIOCompressor::GzipStream);
        if (!compressor->open(QIODevice::WriteOnly)) {
            qWarning() << context << "cannot compress into" << filename;
            file.cancelWriting();
            return false;
        }
        out = compressor.get();
    }
    QByteArray buffer;
    buffer.reserve(1 << 20);
    // Offsets 0, 1, 2 with neighbours 1, 0 are one undirected edge: the two entries are halved for
    // the header "2 1", and the lines "2" and "1" follow.
    buffer += QByteArray::number(vertexCount) + ' ' + QByteArray::number(undirected ? entries / 2 : entries) + '\n';
    char digits[24];
    bool ok = true;
    for (qlonglong v = 0; v < vertexCount && ok; ++v) {
        // A vertex without neighbours still gets its line, left empty, because a line's position
        // identifies its vertex.
        for (qlonglong p = offsets[v]; p < offsets[v + 1]; ++p) {
            if (p > offsets[v])
                buffer += ' ';
            const auto r = std::to_chars(digits, digits + sizeof digits, neighbours[p] + 1);
            buffer.append(digits, int(r.ptr - digits));
        }
        buffer += '\n';
        // Tested between rows only, so a row longer than the 4096-byte margin can grow the buffer
        // past its reservation.
        if (buffer.size() > (1 << 20) - 4096) {
            ok = out->write(buffer) == buffer.size();
            buffer.clear();
        }
    }
    if (ok && !buffer.isEmpty())
        ok = out->write(buffer) == buffer.size();
    // Closing pushes the remaining compressed data into the file, so it must precede the commit.
    if (compressor)
        compressor->close();
    if (!ok || !file.commit()) {
        qWarning() << context << "writing" << filename << "failed";
        file.cancelWriting();
        return false;
    }
    return true;
}
