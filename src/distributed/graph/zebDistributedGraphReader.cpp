/*
 * Reads a graph in METIS or Matrix Market text into compressed rows: offsets per vertex, 0-based
 * neighbours and, for a matrix, optional values. A LineSource hands out one line at a time from
 * memory, a plain device or a gzip file, and the parsers work the same on each. METIS bodies go
 * through zebDistributedGraphMetisPart, which parses lines without knowing their first vertex;
 * join() then adds up the summaries and settles place and validity. The private parse() picks the
 * format and empties the result on failure, keeping the error text.
 */
#include "zebDistributedGraphReader.h"
#include "zebDistributedGraphMetisPart_p.h"

#include <zebIOCompressor.h>
#include <zebLog.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <numeric>

namespace {

// A borrowed range [begin, end) of the source's buffer, without a terminating zero. first() reads
// a byte, so empty() has to be tested before it.
struct Line
{
    const char *begin;
    const char *end;
    bool empty() const { return begin == end; }
    char first() const { return *begin; }
};

// The line feed is absent because the sources cut there; '\r' counts as a blank, so trimming also
// removes the CR of a CR LF line.
inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Lines far longer than any real graph file holds are refused rather than
// buffered: a Matrix Market line holds a few numbers, a METIS line one
// vertex's neighbours.
constexpr qint64 maxMatrixMarketLine = 64 * 1024;
constexpr qint64 maxMetisLine = qint64(256) << 20;

// Walks the lines of a graph text, without their line feeds; numbers count
// from 1 for messages. A line stays valid until the next call of next().
class LineSource
{
public:
    virtual ~LineSource() = default;
    // False at the end of the text, or when it cannot be read on (error()).
    virtual bool next(Line &line) = 0;
    qlonglong number() const { return m_number; }
    const QString &error() const { return m_error; }
    void setMaximumLine(qint64 bytes) { m_maxLine = bytes; }

protected:
    // Records the error as well as testing. Once m_error is set, next() keeps returning false, and
    // error() tells this from the end of the text.
    bool tooLong(qint64 length)
    {
        if (length <= m_maxLine)
            return false;
        m_error = QStringLiteral("a line longer than %1 bytes").arg(m_maxLine);
        return true;
    }

    qlonglong m_number = 0;
    qint64 m_maxLine = maxMetisLine;
    QString m_error;
};

// The lines of a buffer in memory.
class MemoryLines final : public LineSource
{
public:
    // Where the next line begins.
    const char *position() const { return m_pos; }

    MemoryLines(const char *data, qlonglong size) : m_pos(data), m_end(data + size) {}

    bool next(Line &line) override
    {
        if (m_pos >= m_end || !m_error.isEmpty())
            return false;
        const char *nl = static_cast<const char *>(std::memchr(m_pos, '\n', size_t(m_end - m_pos)));
        const char *stop = nl ? nl : m_end;
        // Counted before the length test, so that the error names the refused line.
        ++m_number;
        if (tooLong(stop - m_pos))
            return false;
        line.begin = m_pos;
        line.end = stop;
        m_pos = nl ? nl + 1 : m_end;
        return true;
    }

private:
    const char *m_pos;
    const char *m_end;
};

// The lines of a device, read (and inflated, for a compressing device) a
// block at a time: memory follows the longest line, not the whole text.
class DeviceLines : public LineSource
{
public:
    explicit DeviceLines(QIODevice *device) : m_device(device) {}

    // Searches from m_scan for a line feed and asks fill() for more when there is none. Bytes
    // before m_begin are used up; those from m_begin to m_scan are known to hold no line feed.
    bool next(Line &line) override
    {
        if (!m_error.isEmpty())
            return false;
        for (;;) {
            // fill() may resize the buffer, so its address is taken anew in each round.
            const char *base = m_buffer.data();
            if (const void *nl = std::memchr(base + m_scan, '\n', size_t(m_end - m_scan))) {
                const qint64 stop = static_cast<const char *>(nl) - base;
                ++m_number;
                if (tooLong(stop - m_begin))
                    return false;
                line.begin = base + m_begin;
                line.end = base + stop;
                m_begin = m_scan = stop + 1;
                return true;
            }
            // The next search starts behind the bytes just looked at; otherwise a long line would
            // be searched from its start again after each block.
            m_scan = m_end;
            if (m_atEnd) {
                if (m_begin >= m_end)
                    return false;
                ++m_number;
                if (tooLong(m_end - m_begin))
                    return false;
                line.begin = base + m_begin;
                line.end = base + m_end;
                m_begin = m_scan = m_end;
                return true;
            }
            // Tested before reading more, so the buffer stops growing near the limit even if no
            // line feed comes.
            if (tooLong(m_end - m_begin)) {
                ++m_number;
                return false;
            }
            if (!fill())
                return false;
        }
    }

private:
    // Moves the unfinished line to the front and reads the next block.
    bool fill()
    {
        constexpr qint64 block = 1 << 20;
        const qint64 kept = m_end - m_begin;
        if (m_begin > 0) {
            // This move is what invalidates lines handed out earlier. With m_begin 900 and m_scan
            // and m_end 1000, the 100 unfinished bytes go to the front and both marks become 100.
            std::memmove(m_buffer.data(), m_buffer.data() + m_begin, size_t(kept));
            m_scan -= m_begin;
            m_begin = 0;
            m_end = kept;
        }
        // A full block has to fit behind the kept bytes. With a 4 MiB buffer filled by one METIS
        // line, 5 MiB would do, but doubling to 8 MiB keeps the number of copies low.
        if (qint64(m_buffer.size()) < kept + block) {
            // Double for long lines, but never far past the longest line allowed.
            const qint64 doubled = std::min(qint64(m_buffer.size()) * 2, m_maxLine + block + 1);
            m_buffer.resize(size_t(std::max(kept + block, doubled)));
        }
        const qint64 got = readBlock(m_buffer.data() + m_end, qint64(m_buffer.size()) - m_end);
        if (got < 0) {
            m_error = QStringLiteral("cannot read: %1").arg(m_device->errorString());
            return false;
        }
        // Still returns true: next() has to hand out a last line without line feed before it
        // reports the end.
        if (got == 0)
            m_atEnd = true;
        m_end += got;
        return true;
    }

protected:
    // Up to `room` bytes of text; 0 at its end, -1 on an error of the device.
    virtual qint64 readBlock(char *to, qint64 room) { return m_device->read(to, room); }

    // GzipMemberLines points this at the inflater in use, so that fill() takes the error text from
    // the right one.
    QIODevice *m_device;

private:
    // One byte rather than none: data() of an empty vector may be null, which memchr must not be
    // given even for a length of 0.
    std::vector<char> m_buffer = std::vector<char>(1);
    qint64 m_begin = 0;
    qint64 m_scan = 0;
    qint64 m_end = 0;
    bool m_atEnd = false;
};

// The text of a gzip file, member after member, as zcat reads it: a file may
// hold several gzip members one after another (what `cat a.gz b.gz` and the
// block-compressing tools write). The inflater ends at the end of a member
// and gives the bytes after it back to the file; the next member is opened
// on them. Bytes after the last member that do not begin another one are
// not text of the graph: they are left unread, with a warning.
class GzipMemberLines final : public DeviceLines
{
public:
    // `first` is open on the first member of `file`.
    GzipMemberLines(QFile &file, zebIOCompressor &first)
        : DeviceLines(&first), m_file(file), m_current(&first)
    {
    }

protected:
    // Reads the current member until it gives 0 bytes while the file holds more, then opens the
    // next. An empty member just costs another round, so it is not mistaken for the end of the
    // text.
    qint64 readBlock(char *to, qint64 room) override
    {
        for (;;) {
            const qint64 got = m_current->read(to, room);
            if (got != 0 || m_file.atEnd())
                return got;
            static const char magic[] = {'\x1f', '\x8b'};
            // peek() leaves the file position alone, so the next inflater still finds these two
            // bytes.
            if (m_file.peek(2) != QByteArray::fromRawData(magic, 2)) {
                qWarning().noquote() << QStringLiteral("zebDistributedGraphReader: %1: %2 bytes after the last gzip "
                                                       "member ignored")
                                            .arg(m_file.fileName())
                                            .arg(m_file.size() - m_file.pos());
                return 0;
            }
            m_current->close();
            // A member ends by giving back what its inflater read past it,
            // a byte at a time: the next member is read in blocks of a
            // sixteenth of the last member's size, so that many short
            // members do not each give back a large block, nor long ones
            // take many small reads.
            const qint64 end = m_file.pos();
            // A member of 500 bytes gives 31, raised to 64; 16000 bytes give 1000; from 1048000
            // bytes on the upper bound of 65500 holds.
            const int block = int(qBound<qint64>(64, (end - m_memberStart) / 16, 65500));
            m_memberStart = end;
            // An inflater with the same block size is opened again. Otherwise it is replaced,
            // which needs the close() above, as m_current may be the very object destroyed here.
            if (!m_later || block != m_laterBlock) {
                m_later.reset(new zebIOCompressor(&m_file, 6, block));
                m_laterBlock = block;
            }
            m_current = m_later.get();
            m_device = m_current;
            if (!m_current->open(QIODevice::ReadOnly))
                return -1;
        }
    }

private:
    QFile &m_file;
    zebIOCompressor *m_current;
    std::unique_ptr<zebIOCompressor> m_later;
    int m_laterBlock = 0;
    qint64 m_memberStart = 0;
};

inline Line trimmed(Line l)
{
    while (l.begin < l.end && isSpace(*l.begin))
        ++l.begin;
    while (l.end > l.begin && isSpace(l.end[-1]))
        --l.end;
    return l;
}

// The line up to a NUL byte, as the header of a text file is read.
inline Line beforeNul(Line l)
{
    if (l.begin == l.end)
        return l;
    if (const void *z = std::memchr(l.begin, '\0', size_t(l.end - l.begin)))
        l.end = static_cast<const char *>(z);
    return l;
}

// Next whitespace-separated token of [pos, end); false at the end.
inline bool token(const char *&pos, const char *end, Line &tok)
{
    while (pos < end && isSpace(*pos))
        ++pos;
    if (pos >= end)
        return false;
    // The token points into the line, and pos ends right behind it, so repeated calls walk the
    // line.
    tok.begin = pos;
    while (pos < end && !isSpace(*pos))
        ++pos;
    tok.end = pos;
    return true;
}

// Takes the whole token or fails: 12x, a lone + and a number beyond 64 bits give false. from_chars
// does not accept a leading '+', so it is skipped first.
inline bool toInteger(const Line &tok, qlonglong &value)
{
    const char *b = tok.begin;
    if (b < tok.end && *b == '+')
        ++b;
    const auto r = std::from_chars(b, tok.end, value);
    return r.ec == std::errc() && r.ptr == tok.end && b != tok.end;
}

inline bool toDouble(const Line &tok, double &value)
{
    const char *b = tok.begin;
    if (b < tok.end && *b == '+')
        ++b;
    const auto r = std::from_chars(b, tok.end, value);
    return r.ec == std::errc() && r.ptr == tok.end && b != tok.end;
}

QString text(const Line &l)
{
    return QString::fromUtf8(l.begin, int(l.end - l.begin));
}

} // namespace

// State and result of one read. The neighbours of vertex v lie at offsets[v] .. offsets[v + 1] -
// 1, and values, when asked for, run parallel to neighbours.
class zebDistributedGraphReaderPrivate
{
public:
    QString name;
    qlonglong vertexCount = 0;
    std::vector<qlonglong> offsets;
    std::vector<qlonglong> neighbours;
    std::vector<double> values;
    bool integerValues = false;
    QString error;

    // The constant false lets a parser store its message and leave in one statement.
    bool fail(qlonglong line, const QString &what)
    {
        error = failure(name, line, what);
        return false;
    }

    // Static, so that join() can word an error without a reader; a line of 0 leaves the number
    // out.
    static QString failure(const QString &name, qlonglong line, const QString &what)
    {
        const QString text = line > 0 ? QStringLiteral("%1 line %2: %3").arg(name).arg(line).arg(what)
                                      : QStringLiteral("%1: %2").arg(name, what);
        qWarning().noquote() << "zebDistributedGraphReader:" << text;
        return text;
    }

    // Reservations follow the input's size, never a header's promise alone,
    // so a hostile header cannot ask for an absurd allocation.
    static qlonglong bounded(qlonglong announced, qlonglong size) { return std::max<qlonglong>(0, std::min(announced, size + 1)); }

    // size bounds the reservations: the input's size, or an estimate of it.
    bool parseMetisHeader(LineSource &lines, bool directed, qlonglong &n, qlonglong &e);
    bool parseMetis(LineSource &lines, qlonglong size, bool directed);
    bool parseMatrixMarket(LineSource &lines, qlonglong size, bool withValues);
    bool parse(LineSource &lines, qlonglong size, int format, bool withValues);
    // The reason the text ended early, if it did.
    bool sourceFailed(const LineSource &lines)
    {
        // fail() returns false, so its negation makes this true exactly when the source has an
        // error, which is stored on the way.
        return !lines.error().isEmpty() && !fail(lines.number(), lines.error());
    }
};

// Leaves the source right behind the header, so its number() and position() mark where the vertex
// lines begin; parseMetis() and parseHeader() rely on that.
bool zebDistributedGraphReaderPrivate::parseMetisHeader(LineSource &lines, bool directed, qlonglong &n, qlonglong &e)
{
    zebLogTrace() << "reading metis file header";
    // Comments and the header are short lines; vertex lines may be long.
    lines.setMaximumLine(maxMatrixMarketLine);
    Line line{nullptr, nullptr};
    // Comment lines may come before the header.
    do {
        if (!lines.next(line))
            break;
        line = trimmed(beforeNul(line));
    } while (!line.empty() && line.first() == '%');
    if (sourceFailed(lines))
        return false;

    const char *pos = line.begin;
    Line tok;
    qlonglong m = 0;
    if (!token(pos, line.end, tok) || !toInteger(tok, n) || n <= 0) {
        qWarning() << "Can't parse size of the graph" << name;
        return fail(lines.number(), QStringLiteral("no usable vertex count in the header"));
    }
    if (!token(pos, line.end, tok) || !toInteger(tok, m) || m <= 0) {
        qWarning() << "Can't parse the number of edges" << name;
        return fail(lines.number(), QStringLiteral("no usable edge count in the header"));
    }
    if (token(pos, line.end, tok)) {
        // The field is read as a number, so 0 and 000 pass, while 011 becomes 11 and is refused.
        qlonglong fmt = 0;
        // Weights would be read as neighbour ids: refuse them.
        if (!toInteger(tok, fmt) || fmt != 0)
            return fail(lines.number(), QStringLiteral("vertex or edge weights (format %1) are not supported").arg(text(tok)));
    }
    // With both at most 2^48, n + 1 and 2 * m stay far below the 64-bit limit.
    if (n > (qlonglong(1) << 48) || m > (qlonglong(1) << 48))
        return fail(lines.number(), QStringLiteral("graph size out of range"));
    // An undirected file lists each edge at both of its ends, so 3 edges mean 6 neighbour entries.
    e = directed ? m : 2 * m;
    lines.setMaximumLine(maxMetisLine);
    return true;
}

// A whole text is treated as a single part with index 0, so join() applies the same checks here as
// to parts parsed apart.
bool zebDistributedGraphReaderPrivate::parseMetis(LineSource &lines, qlonglong size, bool directed)
{
    qlonglong n = 0, e = 0;
    if (!parseMetisHeader(lines, directed, n, e))
        return false;
    const qlonglong bodyLine = lines.number();
    zebDistributedGraphMetisPart part;
    part.parseLines(lines, size, n, e);
    zebDistributedGraphMetisPart::Place place;
    if (!zebDistributedGraphMetisPart::join(part.summary(), 0, n, e, bodyLine, name, true, part.error, place, error))
        return false;
    // parseLines() ends its offsets at the last vertex line that is not blank; the padding adds
    // the blank ones after it, giving n + 1 offsets.
    part.padTo(place.vertexCount);
    vertexCount = n;
    offsets.swap(part.offsets);
    neighbours.swap(part.neighbours);
    return true;
}

// Works in three steps: the banner line, the size line, then the entries, gathered row by row. The
// matrix has to be square and general with its rows in rising order; the columns of a row become
// the neighbours of a vertex.
bool zebDistributedGraphReaderPrivate::parseMatrixMarket(LineSource &lines, qlonglong size, bool withValues)
{
    zebLogTrace() << "reading matrix market file header";
    lines.setMaximumLine(maxMatrixMarketLine);
    Line line{nullptr, nullptr};
    if (!lines.next(line)) {
        if (sourceFailed(lines))
            return false;
        line = Line{nullptr, nullptr};
    }
    line = beforeNul(line);
    const QStringList words = text(line).split(QLatin1Char(' '));
    if (words.size() < 5 || words.at(1) != QLatin1String("matrix") || words.at(2) != QLatin1String("coordinate")) {
        qWarning() << "not a matrix coordinate format, can't read" << name;
        return fail(1, QStringLiteral("not a matrix coordinate header"));
    }
    const QString field = words.at(3);
    if (field == QLatin1String("complex") || field == QLatin1String("pattern")) {
        qWarning() << field << "Format not supported, can't read matrix" << name;
        return fail(1, QStringLiteral("field %1 not supported").arg(field));
    }
    integerValues = field == QLatin1String("integer");
    // This line is not trimmed as a whole, so its last word may still carry the '\r' of a CR LF
    // line.
    const QString symmetry = words.at(4).trimmed();
    if (symmetry != QLatin1String("general")) {
        qWarning() << symmetry << "Only general format supported, can't read matrix from file" << name;
        return fail(1, QStringLiteral("symmetry %1 not supported").arg(symmetry));
    }

    qlonglong rows = 0, cols = 0, e = 0;
    bool sized = false;
    // `sized` tells a found size line from the end of the text; the two tests after the loop then
    // separate a read error from a missing line.
    while (!sized && lines.next(line)) {
        line = trimmed(line);
        if (line.empty() || line.first() == '%')
            continue;
        const char *pos = line.begin;
        Line a, b, c;
        if (!token(pos, line.end, a) || !token(pos, line.end, b) || !token(pos, line.end, c)
            || !toInteger(a, rows) || !toInteger(b, cols) || !toInteger(c, e))
            return fail(lines.number(), QStringLiteral("the size line needs rows, columns and entries"));
        if (rows != cols) {
            zebLogError() << "non symetric matrix not supported";
            return fail(lines.number(), QStringLiteral("%1 rows and %2 columns").arg(rows).arg(cols));
        }
        if (rows <= 0 || e < 0 || rows > (qlonglong(1) << 31) || e > (qlonglong(1) << 48))
            return fail(lines.number(), QStringLiteral("size out of range"));
        sized = true;
    }
    if (sourceFailed(lines))
        return false;
    if (!sized)
        return fail(lines.number(), QStringLiteral("no size line"));

    zebLogTrace() << "read matrix data";
    const qlonglong n = rows;
    vertexCount = n;
    offsets.clear();
    neighbours.clear();
    values.clear();
    offsets.reserve(size_t(bounded(n + 1, size)));
    // The shortest entry, such as 1 1 with its line feed, takes 4 bytes, hence a quarter of the
    // size.
    neighbours.reserve(size_t(bounded(e, size / 4)));
    if (withValues)
        values.reserve(size_t(bounded(e, size / 4)));
    offsets.push_back(0);

    // Entries of the current row, sorted by column when the row ends; a
    // stable sort keeps equal columns in file order.
    std::vector<std::pair<qlonglong, double>> row;
    qlonglong current = 0;
    qlonglong entries = 0;
    // Ends a row: appends its columns and values in the same order, then the running total, which
    // is where the next row starts.
    auto flush = [&] {
        std::stable_sort(row.begin(), row.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
        for (const auto &entry : row) {
            neighbours.push_back(entry.first);
            if (withValues)
                values.push_back(entry.second);
        }
        offsets.push_back(qlonglong(neighbours.size()));
        row.clear();
    };
    while (lines.next(line)) {
        line = trimmed(line);
        if (line.empty() || line.first() == '%')
            continue;
        const char *pos = line.begin;
        Line a, b, c;
        qlonglong i = 0, j = 0;
        if (!token(pos, line.end, a) || !token(pos, line.end, b) || !toInteger(a, i) || !toInteger(b, j))
            return fail(lines.number(), QStringLiteral("an entry needs a row and a column"));
        if (i < 1 || i > n || j < 1 || j > n)
            return fail(lines.number(), QStringLiteral("entry (%1, %2) outside the %3 x %3 matrix").arg(i).arg(j).arg(n));
        // Checked at each entry, so a surplus stops the read at its first line instead of filling
        // memory.
        if (++entries > e)
            return fail(lines.number(), QStringLiteral("more entries than the %1 the header announces").arg(e));
        double value = 0;
        if (withValues) {
            qlonglong iv = 0;
            // An integer matrix refuses 1.5, which other fields read as a real. Without withValues
            // the third number is not looked at.
            if (!token(pos, line.end, c) || (integerValues ? !toInteger(c, iv) : !toDouble(c, value)))
                return fail(lines.number(), QStringLiteral("an entry needs a value"));
            if (integerValues)
                value = double(iv);
        }
        const qlonglong r = i - 1;
        // Earlier rows are already written out and can take no more entries, so row 2 after row 3
        // is refused.
        if (r < current) {
            qCritical() << "i values should be sorted !, aborting reading of " << name << r << current;
            return fail(lines.number(), QStringLiteral("row %1 after row %2").arg(r + 1).arg(current + 1));
        }
        if (r > current) {
            if (r > current + 1)
                return fail(lines.number(), QStringLiteral("row %1 has no entry").arg(current + 2));
            flush();
            current = r;
        }
        row.emplace_back(j - 1, value);
    }
    if (sourceFailed(lines))
        return false;
    if (entries != e)
        return fail(lines.number(), QStringLiteral("the header announces %1 entries, the file holds %2").arg(e).arg(entries));
    // `current` is the last row seen, 0-based. With n = 5 and the last entry in row 3 it is 2, and
    // the message names row 4, that is current + 2.
    if (entries == 0 || current != n - 1)
        return fail(lines.number(), QStringLiteral("row %1 has no entry").arg(entries == 0 ? 1 : current + 2));
    // No later row comes to end the last one, so it is written here, which completes the n + 1
    // offsets.
    flush();
    return true;
}

zebDistributedGraphReader::zebDistributedGraphReader()
    : d(new zebDistributedGraphReaderPrivate)
{
}

zebDistributedGraphReader::~zebDistributedGraphReader()
{
    delete d;
}

// Keeps d->name, which readFile() and parse() set right afterwards.
void zebDistributedGraphReader::clear()
{
    d->vertexCount = 0;
    d->offsets.clear();
    d->neighbours.clear();
    d->values.clear();
    d->integerValues = false;
    d->error.clear();
}

bool zebDistributedGraphReader::readFile(const QString &filename, int format, bool withValues)
{
    clear();
    d->name = filename;
    if (filename.isEmpty() || !QFileInfo::exists(filename)) {
        qWarning() << "input file is empty/does not exist" << filename << "Current dir is" << QDir::currentPath();
        return d->fail(0, QStringLiteral("no such file"));
    }
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly))
        return d->fail(0, QStringLiteral("cannot open: %1").arg(file.errorString()));
    // The text is parsed as it is read and inflated, so a compressed file that
    // inflates to far more than its graph never sits in memory whole.
    qlonglong size = file.size();
    // Just the last suffix counts: graph.mtx.gz is inflated, graph.mtx is read as it is. The graph
    // format comes from the argument, not from the name.
    if (QFileInfo(filename).suffix() != QLatin1String("gz")) {
        DeviceLines lines(&file);
        return d->parse(lines, size, format, withValues);
    }
    zebIOCompressor inflater(&file, 6, 65500);
    if (!inflater.open(QIODevice::ReadOnly))
        return d->fail(0, QStringLiteral("cannot open"));
    // Reservations follow a generous estimate of the inflated size.
    size = size > (qlonglong(1) << 56) ? size : size * 8;
    // Declared after the file and the inflater it refers to, so it is destroyed before them.
    GzipMemberLines lines(file, inflater);
    const bool ok = d->parse(lines, size, format, withValues);
    inflater.close();
    return ok;
}

// The text is read in place, so data has to stay valid during the call; the name serves the
// messages.
bool zebDistributedGraphReader::parse(const char *data, qlonglong size, int format, bool withValues, const QString &name)
{
    const QString keep = name;
    clear();
    d->name = keep;
    MemoryLines lines(data, size);
    return d->parse(lines, size, format, withValues);
}

// Both public reads end here. Since a failure empties the vectors below, the parsers may leave
// them half filled when they return false.
bool zebDistributedGraphReaderPrivate::parse(LineSource &lines, qlonglong size, int format, bool withValues)
{
    bool ok = false;
    switch (format) {
    case zebDistributedGraphReader::UndirectedMetis:
    case zebDistributedGraphReader::DirectedMetis:
        ok = parseMetis(lines, size, format == zebDistributedGraphReader::DirectedMetis);
        break;
    case zebDistributedGraphReader::MatrixMarketCoordinate:
        ok = parseMatrixMarket(lines, size, withValues);
        break;
    default:
        zebLogError() << "format unknown";
        fail(0, QStringLiteral("format %1 unknown").arg(format));
        break;
    }
    if (!ok) {
        const QString kept = error;
        vertexCount = 0;
        offsets.clear();
        neighbours.clear();
        values.clear();
        integerValues = false;
        // Give the memory of a refused graph back.
        offsets.shrink_to_fit();
        neighbours.shrink_to_fit();
        values.shrink_to_fit();
        error = kept;
    }
    return ok;
}

qlonglong zebDistributedGraphReader::vertexCount() const { return d->vertexCount; }
// Counts the ids stored; METIS ids outside 1 .. n are dropped, so this can be less than the header
// announces.
qlonglong zebDistributedGraphReader::entryCount() const { return qlonglong(d->neighbours.size()); }
const std::vector<qlonglong> &zebDistributedGraphReader::offsets() const { return d->offsets; }
const std::vector<qlonglong> &zebDistributedGraphReader::neighbours() const { return d->neighbours; }
// Empty unless a matrix was read with values; those of an integer matrix are held as doubles too.
const std::vector<double> &zebDistributedGraphReader::values() const { return d->values; }
bool zebDistributedGraphReader::integerValues() const { return d->integerValues; }
QString zebDistributedGraphReader::errorString() const { return d->error; }

// A given cut has one answer, so the end of one part is the start of the next and no line is lost
// or read twice. In a body of two lines of two letters, each with a line feed, a cut at 3 stays 3,
// while 1 moves to 3 and 4 moves to 6, the end.
qlonglong zebDistributedGraphMetisPart::lineStart(const char *data, qlonglong size, qlonglong bodyStart, qlonglong nominal)
{
    if (nominal <= bodyStart)
        return bodyStart;
    if (nominal >= size)
        return size;
    // The line holding the byte before `nominal` ends the previous part.
    const void *nl = std::memchr(data + nominal - 1, '\n', size_t(size - nominal + 1));
    return nl ? qlonglong(static_cast<const char *>(nl) - data) + 1 : size;
}

// Turns vertex lines into offsets and neighbours and counts what join() needs. Lines are numbered
// from 0 within the part, while n and e belong to the whole graph: n bounds the ids and the lines,
// e the fields.
template <typename Source>
void zebDistributedGraphMetisPart::parseLines(Source &lines, qlonglong sizeBound, qlonglong n, qlonglong e)
{
    // The source may have delivered the header lines already; subtracting this makes line numbers
    // relative to the part.
    const qlonglong base = lines.number();
    offsets.clear();
    neighbours.clear();
    m_bad.clear();
    error.clear();
    m_lines = m_contentLines = m_fields = m_textLines = m_dropped = m_errorLine = 0;
    offsets.reserve(size_t(zebDistributedGraphReaderPrivate::bounded(n + 1, sizeBound)));
    // An id takes at least a digit and a separator, hence half the size bound.
    neighbours.reserve(size_t(zebDistributedGraphReaderPrivate::bounded(e, sizeBound / 2)));
    offsets.push_back(0);
    auto refuse = [&](const QString &what) {
        error = what;
        m_errorLine = lines.number() - base;
    };
    // Ids go through a small buffer into the list: one append per buffer,
    // not one growth check per id.
    constexpr int Chunk = 1024;
    qlonglong chunk[Chunk];
    // Ids waiting in the chunk. Until flush() runs, the number stored is neighbours.size() +
    // buffered, which is what the offsets have to use.
    int buffered = 0;
    auto flush = [&] {
        neighbours.insert(neighbours.end(), chunk, chunk + buffered);
        buffered = 0;
    };
    Line line{nullptr, nullptr};
    Line tok{nullptr, nullptr};
    while (lines.next(line)) {
        line = trimmed(line);
        if (line.empty()) {
            // A vertex without neighbours, or a blank line after the last
            // vertex: which one, only the lines after it tell.
            ++m_lines;
            continue;
        }
        // Comments are no vertices, but the source counts them, so line numbers in messages stay
        // right.
        if (line.first() == '%' || line.first() == '#')
            continue;
        // Blank lines do not get here: with n = 4, blank lines after the fourth vertex pass, while
        // a fifth line with ids is refused.
        if (m_lines >= n) {
            refuse(QStringLiteral("more vertex lines than the %1 the header announces").arg(n));
            break;
        }
        // The empty lines before this one were vertices after all.
        const qlonglong storedBefore = qlonglong(neighbours.size()) + buffered;
        offsets.resize(size_t(m_lines) + 1, storedBefore);
        const qlonglong v = m_lines++;
        const char *pos = line.begin;
        const char *const end = line.end;
        bool refused = false;
        for (;;) {
            while (pos < end && isSpace(*pos))
                ++pos;
            if (pos == end)
                break;
            // Plain decimal ids inline; anything else (a sign, a very long
            // number, a stray character) takes the checked conversion.
            const char *const start = pos;
            quint64 digits = 0;
            while (pos < end && quint8(*pos - '0') < 10)
                digits = digits * 10 + quint8(*pos++ - '0');
            qlonglong id = qlonglong(digits);
            // Up to 18 digits fit a signed 64-bit number, so a wrapped value of `digits` can come
            // from longer ones alone, and those are converted again here. -3 passes toInteger(),
            // 7x does not.
            if (pos == start || pos - start > 18 || (pos < end && !isSpace(*pos))) {
                pos = start;
                token(pos, end, tok);
                if (!toInteger(tok, id)) {
                    refuse(QStringLiteral("\"%1\" is not a vertex id").arg(text(tok)));
                    refused = true;
                    break;
                }
            }
            // Counted before the range test, so dropped ids use up announced entries too; join()
            // compares the sum of the parts with e.
            if (++m_fields > e) {
                refuse(QStringLiteral("more neighbour entries than the %1 the header announces").arg(e));
                refused = true;
                break;
            }
            // The text counts from 1: with n = 4, id 4 is stored as 3, while 0, 5 and -3 are
            // dropped and the line goes on.
            if (id >= 1 && id <= n) {
                if (buffered == Chunk)
                    flush();
                chunk[buffered++] = id - 1;
            } else if (++m_dropped <= maxDropWarnings) {
                // The value and its vertex line within the part; join() adds the part's first
                // vertex before printing.
                m_bad.push_back(id);
                m_bad.push_back(v);
            }
        }
        if (refused)
            break;
        offsets.push_back(qlonglong(neighbours.size()) + buffered);
        // Trailing blank lines raise m_lines but not this, which lets join() tell blank lines past
        // the last vertex from real surplus.
        m_contentLines = m_lines;
    }
    // Runs after a refusal too, since summary() takes the number of stored ids from
    // neighbours.size().
    flush();
    m_textLines = lines.number() - base;
    if (error.isEmpty() && !lines.error().isEmpty())
        refuse(lines.error());
}

// begin and end have to be line starts, as lineStart() gives them, or a line is cut in two. An end
// before begin is read as an empty part.
void zebDistributedGraphMetisPart::parse(const char *data, qlonglong begin, qlonglong end, qlonglong vertices,
                                         qlonglong entries)
{
    MemoryLines lines(data + begin, std::max<qlonglong>(0, end - begin));
    lines.setMaximumLine(maxMetisLine);
    parseLines(lines, end - begin, vertices, entries);
}

// Filling with the stored total makes the added vertices empty: offsets 0, 1, 3 padded to 4
// vertices become 0, 1, 3, 3, 3. A smaller count cuts the tail.
void zebDistributedGraphMetisPart::padTo(qlonglong count)
{
    const qlonglong stored = qlonglong(neighbours.size());
    offsets.resize(size_t(std::max<qlonglong>(0, count)) + 1, stored);
}

// The length is the same for each part, with unused places 0, so rows can be laid end to end as
// join() expects. m_bad holds at most 2 * 10 numbers and fits behind Bad.
std::vector<qlonglong> zebDistributedGraphMetisPart::summary() const
{
    std::vector<qlonglong> row(SummarySize, 0);
    row[Failed] = error.isEmpty() ? 0 : 1;
    row[ErrorLine] = m_errorLine;
    row[Lines] = m_lines;
    row[ContentLines] = m_contentLines;
    row[Fields] = m_fields;
    row[Stored] = qlonglong(neighbours.size());
    row[TextLines] = m_textLines;
    row[Dropped] = m_dropped;
    row[BadCount] = qlonglong(m_bad.size() / 2);
    std::copy(m_bad.begin(), m_bad.end(), row.begin() + Bad);
    return row;
}

// Walks the parts with running sums, so the totals before a part are its first vertex and entry.
// With parts of 3 and 4 lines and n = 5, part 1 starts at vertex 3 and gets min(4, 5 - 3) = 2
// vertices. The verdict does not depend on `index`, so callers holding the same rows agree on it.
bool zebDistributedGraphMetisPart::join(const std::vector<qlonglong> &summaries, int index, qlonglong n, qlonglong e,
                                        qlonglong bodyLine, const QString &name, bool report, const QString &ownError,
                                        Place &place, QString &errorText)
{
    const int parts = int(summaries.size() / SummarySize);
    auto at = [&](int p, Field f) { return summaries[size_t(p) * SummarySize + f]; };
    int refused = -1;
    qlonglong vertex = 0, entry = 0, fields = 0, dropped = 0, reported = 0, textLine = bodyLine, beyond = 0;
    for (int p = 0; p < parts; ++p) {
        if (p == index) {
            place.firstVertex = vertex;
            place.firstEntry = entry;
            place.vertexCount = std::min(at(p, Lines), std::max<qlonglong>(0, n - vertex));
        }
        if (report) {
            // `reported` runs on across the parts, so the messages show the first ten dropped ids
            // of the whole text.
            for (qlonglong b = 0; b < at(p, BadCount) && reported < maxDropWarnings; ++b, ++reported)
                qWarning() << "bad vertice id in graph for edge" << at(p, Field(Bad + 2 * b)) << vertex + at(p, Field(Bad + 2 * b + 1));
        }
        dropped += at(p, Dropped);
        // Later parts are not added up, so `place` is meaningful on success only. The error text
        // is set here just for the refused part itself; for other indexes it stays as it was.
        if (at(p, Failed)) {
            refused = p;
            if (p == index)
                errorText = zebDistributedGraphReaderPrivate::failure(name, textLine + at(p, ErrorLine), ownError);
            break;
        }
        // Measured to the part's last line with fields, so blank lines may run past n. With n = 5,
        // 3 lines before and 3 such lines here, this gives 3 + 3 - 5 = 1, a surplus.
        if (at(p, ContentLines) > 0)
            beyond = std::max(beyond, vertex + at(p, ContentLines) - n);
        vertex += at(p, Lines);
        entry += at(p, Stored);
        fields += at(p, Fields);
        textLine += at(p, TextLines);
    }
    if (report && dropped > maxDropWarnings)
        qWarning().noquote() << QStringLiteral("zebDistributedGraphReader: %1 more bad vertex ids dropped in %2")
                                    .arg(dropped - maxDropWarnings).arg(name);
    place.storedTotal = entry;
    if (refused >= 0)
        return false;
    QString what;
    // A vertex total above n is no error by itself, as the lines past n may be blank; `beyond` has
    // already caught the others.
    if (beyond > 0)
        what = QStringLiteral("more vertex lines than the %1 the header announces").arg(n);
    else if (fields > e)
        what = QStringLiteral("more neighbour entries than the %1 the header announces").arg(e);
    else if (vertex < n)
        what = QStringLiteral("the header announces %1 vertices, the file holds %2").arg(n).arg(vertex);
    else if (fields != e)
        what = QStringLiteral("the header announces %1 neighbour entries, the file holds %2").arg(e).arg(fields);
    if (what.isEmpty())
        return true;
    // A surplus shows up in sums, so its line is unknown and 0 leaves it out; a shortage is
    // reported at the end of the text, where textLine now stands.
    if (report)
        errorText = zebDistributedGraphReaderPrivate::failure(name, beyond > 0 || fields > e ? 0 : textLine, what);
    else
        errorText = what;
    return false;
}

// Reads the header alone, so that the body can be cut and parsed in parts afterwards. It goes
// through the reader's own header code and thus refuses the same headers.
bool zebDistributedGraphMetisPart::parseHeader(const char *data, qlonglong size, bool directed, const QString &name,
                                               qlonglong &vertices, qlonglong &entries, qlonglong &bodyStart,
                                               qlonglong &bodyLine)
{
    zebDistributedGraphReaderPrivate reader;
    reader.name = name;
    MemoryLines lines(data, size);
    if (!reader.parseMetisHeader(lines, directed, vertices, entries))
        return false;
    // Right behind the header's line feed, or equal to size when the text ends with the header.
    bodyStart = qlonglong(lines.position() - data);
    bodyLine = lines.number();
    return true;
}
