#include "zebDistributedGraphReader.h"

#include <zebIOCompressor.h>
#include <zebLog.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>

namespace {

struct Line
{
    const char *begin;
    const char *end;
    bool empty() const { return begin == end; }
    char first() const { return *begin; }
};

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Walks the lines of a buffer; numbers count from 1 for messages.
class LineCursor
{
public:
    LineCursor(const char *data, qlonglong size) : m_pos(data), m_end(data + size) {}

    bool next(Line &line)
    {
        if (m_pos >= m_end)
            return false;
        const char *nl = static_cast<const char *>(std::memchr(m_pos, '\n', size_t(m_end - m_pos)));
        const char *stop = nl ? nl : m_end;
        line.begin = m_pos;
        line.end = stop;
        m_pos = nl ? nl + 1 : m_end;
        ++m_number;
        return true;
    }

    bool atEnd() const { return m_pos >= m_end; }
    qlonglong number() const { return m_number; }

private:
    const char *m_pos;
    const char *m_end;
    qlonglong m_number = 0;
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
    tok.begin = pos;
    while (pos < end && !isSpace(*pos))
        ++pos;
    tok.end = pos;
    return true;
}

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

    bool fail(qlonglong line, const QString &what)
    {
        error = line > 0 ? QStringLiteral("%1 line %2: %3").arg(name).arg(line).arg(what)
                         : QStringLiteral("%1: %2").arg(name, what);
        qWarning().noquote() << "zebDistributedGraphReader:" << error;
        return false;
    }

    // Reservations follow the input's size, never a header's promise alone,
    // so a hostile header cannot ask for an absurd allocation.
    static qlonglong bounded(qlonglong announced, qlonglong size) { return std::max<qlonglong>(0, std::min(announced, size + 1)); }

    bool parseMetis(const char *data, qlonglong size, bool directed);
    bool parseMatrixMarket(const char *data, qlonglong size, bool withValues);
};

bool zebDistributedGraphReaderPrivate::parseMetis(const char *data, qlonglong size, bool directed)
{
    zebLogTrace() << "reading metis file header";
    LineCursor lines(data, size);
    Line line{data, data};
    // Comment lines may come before the header.
    do {
        if (!lines.next(line))
            break;
        line = trimmed(beforeNul(line));
    } while (!line.empty() && line.first() == '%');

    const char *pos = line.begin;
    Line tok;
    qlonglong n = 0, m = 0;
    if (!token(pos, line.end, tok) || !toInteger(tok, n) || n <= 0) {
        qWarning() << "Can't parse size of the graph" << name;
        return fail(lines.number(), QStringLiteral("no usable vertex count in the header"));
    }
    if (!token(pos, line.end, tok) || !toInteger(tok, m) || m <= 0) {
        qWarning() << "Can't parse the number of edges" << name;
        return fail(lines.number(), QStringLiteral("no usable edge count in the header"));
    }
    if (token(pos, line.end, tok)) {
        qlonglong fmt = 0;
        // Weights would be read as neighbour ids: refuse them.
        if (!toInteger(tok, fmt) || fmt != 0)
            return fail(lines.number(), QStringLiteral("vertex or edge weights (format %1) are not supported").arg(text(tok)));
    }
    if (n > (qlonglong(1) << 48) || m > (qlonglong(1) << 48))
        return fail(lines.number(), QStringLiteral("graph size out of range"));
    const qlonglong e = directed ? m : 2 * m;

    vertexCount = n;
    offsets.clear();
    neighbours.clear();
    offsets.reserve(size_t(bounded(n + 1, size)));
    neighbours.reserve(size_t(bounded(e, size / 2)));
    offsets.push_back(0);

    qlonglong v = 0;
    qlonglong fields = 0;
    while (lines.next(line)) {
        line = trimmed(line);
        if (!line.empty() && (line.first() == '%' || line.first() == '#'))
            continue;
        if (v == n) {
            if (line.empty())
                continue;
            return fail(lines.number(), QStringLiteral("more vertex lines than the %1 the header announces").arg(n));
        }
        // An empty line is a vertex without neighbours.
        pos = line.begin;
        while (token(pos, line.end, tok)) {
            qlonglong id = 0;
            if (!toInteger(tok, id))
                return fail(lines.number(), QStringLiteral("\"%1\" is not a vertex id").arg(text(tok)));
            ++fields;
            if (fields > e)
                return fail(lines.number(), QStringLiteral("more neighbour entries than the %1 the header announces").arg(e));
            if (id >= 1 && id <= n)
                neighbours.push_back(id - 1);
            else
                qWarning() << "bad vertice id in graph for edge" << id << v;
        }
        offsets.push_back(qlonglong(neighbours.size()));
        ++v;
    }
    if (v < n)
        return fail(lines.number(), QStringLiteral("the header announces %1 vertices, the file holds %2").arg(n).arg(v));
    if (fields != e)
        return fail(lines.number(), QStringLiteral("the header announces %1 neighbour entries, the file holds %2").arg(e).arg(fields));
    return true;
}

bool zebDistributedGraphReaderPrivate::parseMatrixMarket(const char *data, qlonglong size, bool withValues)
{
    zebLogTrace() << "reading matrix market file header";
    LineCursor lines(data, size);
    Line line{data, data};
    lines.next(line);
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
    const QString symmetry = words.at(4).trimmed();
    if (symmetry != QLatin1String("general")) {
        qWarning() << symmetry << "Only general format supported, can't read matrix from file" << name;
        return fail(1, QStringLiteral("symmetry %1 not supported").arg(symmetry));
    }

    qlonglong rows = 0, cols = 0, e = 0;
    bool sized = false;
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
    if (!sized)
        return fail(lines.number(), QStringLiteral("no size line"));

    zebLogTrace() << "read matrix data";
    const qlonglong n = rows;
    vertexCount = n;
    offsets.clear();
    neighbours.clear();
    values.clear();
    offsets.reserve(size_t(bounded(n + 1, size)));
    neighbours.reserve(size_t(bounded(e, size / 4)));
    if (withValues)
        values.reserve(size_t(bounded(e, size / 4)));
    offsets.push_back(0);

    // Entries of the current row, sorted by column when the row ends; a
    // stable sort keeps equal columns in file order.
    std::vector<std::pair<qlonglong, double>> row;
    qlonglong current = 0;
    qlonglong entries = 0;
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
        if (++entries > e)
            return fail(lines.number(), QStringLiteral("more entries than the %1 the header announces").arg(e));
        double value = 0;
        if (withValues) {
            qlonglong iv = 0;
            if (!token(pos, line.end, c) || (integerValues ? !toInteger(c, iv) : !toDouble(c, value)))
                return fail(lines.number(), QStringLiteral("an entry needs a value"));
            if (integerValues)
                value = double(iv);
        }
        const qlonglong r = i - 1;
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
    if (entries != e)
        return fail(lines.number(), QStringLiteral("the header announces %1 entries, the file holds %2").arg(e).arg(entries));
    if (entries == 0 || current != n - 1)
        return fail(lines.number(), QStringLiteral("row %1 has no entry").arg(entries == 0 ? 1 : current + 2));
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
    QIODevice *device = &file;
    if (QFileInfo(filename).suffix() == QLatin1String("gz")) {
        device = new zebIOCompressor(&file, 6, 65500);
        if (!device->open(QIODevice::ReadOnly))
            return d->fail(0, QStringLiteral("cannot open"));
    } else if (!file.open(QIODevice::ReadOnly)) {
        return d->fail(0, QStringLiteral("cannot open: %1").arg(file.errorString()));
    }
    QByteArray content;
    if (device == &file) {
        content = file.readAll();
    } else {
        constexpr qint64 chunk = 1 << 20;
        qint64 got = 0;
        do {
            const int before = content.size();
            content.resize(before + int(chunk));
            got = device->read(content.data() + before, chunk);
            content.resize(before + int(std::max<qint64>(got, 0)));
        } while (got > 0);
        if (got < 0)
            return d->fail(0, QStringLiteral("cannot decompress: %1").arg(device->errorString()));
    }
    device->close();
    return parse(content.constData(), content.size(), format, withValues, filename);
}

bool zebDistributedGraphReader::parse(const char *data, qlonglong size, int format, bool withValues, const QString &name)
{
    const QString keep = name;
    clear();
    d->name = keep;
    bool ok = false;
    switch (format) {
    case UndirectedMetis:
    case DirectedMetis:
        ok = d->parseMetis(data, size, format == DirectedMetis);
        break;
    case MatrixMarketCoordinate:
        ok = d->parseMatrixMarket(data, size, withValues);
        break;
    default:
        zebLogError() << "format unknown";
        d->fail(0, QStringLiteral("format %1 unknown").arg(format));
        break;
    }
    if (!ok) {
        const QString error = d->error;
        clear();
        d->error = error;
    }
    return ok;
}

qlonglong zebDistributedGraphReader::vertexCount() const { return d->vertexCount; }
qlonglong zebDistributedGraphReader::entryCount() const { return qlonglong(d->neighbours.size()); }
const std::vector<qlonglong> &zebDistributedGraphReader::offsets() const { return d->offsets; }
const std::vector<qlonglong> &zebDistributedGraphReader::neighbours() const { return d->neighbours; }
const std::vector<double> &zebDistributedGraphReader::values() const { return d->values; }
bool zebDistributedGraphReader::integerValues() const { return d->integerValues; }
QString zebDistributedGraphReader::errorString() const { return d->error; }
