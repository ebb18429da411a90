#pragma once

#include <QString>

#include <vector>

// One part of the vertex lines of a METIS text: the lines between two line
// starts, parsed without knowing the number of their first vertex. Parts of
// one text are parsed apart (one per rank) and joined by their summaries.
class zebDistributedGraphMetisPart
{
public:
    // The summary of a part travels between ranks as a fixed row of numbers.
    enum Field {
        Failed,        // 1 when the part holds a refused line
        ErrorLine,     // its line within the part
        Lines,         // vertex lines, empty ones included
        ContentLines,  // vertex lines up to the last one holding a field
        Fields,        // fields of the vertex lines
        Stored,        // ids kept (in 1 .. vertex count)
        TextLines,     // every line of the part
        Dropped,       // ids out of range
        BadCount,      // ids out of range recorded below
        Bad,           // value and vertex line of the first few of them
        SummarySize = Bad + 2 * 10
    };
    static constexpr int maxDropWarnings = 10;

    // The first line start at or after `nominal` in the body that begins at
    // `bodyStart`: a line belongs to the part its first byte lies in.
    static qlonglong lineStart(const char *data, qlonglong size, qlonglong bodyStart, qlonglong nominal);

    // Parses [begin, end) of data; `vertices` and `entries` are the header's.
    void parse(const char *data, qlonglong begin, qlonglong end, qlonglong vertices, qlonglong entries);

    // The summary row of this part.
    std::vector<qlonglong> summary() const;

    // Joins the summary rows of all parts (in text order) for the part at
    // `index`: its first vertex and entry position and its vertex count,
    // and the ids stored by all parts. When `report` is set, the warnings of
    // dropped ids and of a refused text are written as the reader writes
    // them, except the error of a refused part, which only that part knows
    // (`ownError`) and writes when it is `index`. False when the text is
    // refused, with its reason in `errorText` where known.
    struct Place
    {
        qlonglong firstVertex = 0;
        qlonglong firstEntry = 0;
        qlonglong vertexCount = 0;
        qlonglong storedTotal = 0;
    };
    static bool join(const std::vector<qlonglong> &summaries, int index, qlonglong vertices, qlonglong entries,
                     qlonglong bodyLine, const QString &name, bool report, const QString &ownError, Place &place,
                     QString &errorText);

    // The METIS header of a text in memory: vertex count, neighbour entries
    // and where the vertex lines begin (position and lines before it).
    // False, with the reader's messages, when the header is refused.
    static bool parseHeader(const char *data, qlonglong size, bool directed, const QString &name, qlonglong &vertices,
                            qlonglong &entries, qlonglong &bodyStart, qlonglong &bodyLine);

    // Offsets of the stored ids before each own vertex, then their total
    // (vertexCount() + 1 of them once padded), and the ids, 0-based.
    std::vector<qlonglong> offsets;
    std::vector<qlonglong> neighbours;
    // Pads the offsets with trailing vertices without neighbours up to
    // `count` vertices.
    void padTo(qlonglong count);

    QString error;

private:
    friend class zebDistributedGraphReaderPrivate;
    template <typename Source>
    void parseLines(Source &lines, qlonglong sizeBound, qlonglong vertices, qlonglong entries);

    qlonglong m_lines = 0;
    qlonglong m_contentLines = 0;
    qlonglong m_fields = 0;
    qlonglong m_textLines = 0;
    qlonglong m_dropped = 0;
    qlonglong m_errorLine = 0;
    std::vector<qlonglong> m_bad;
};
