// zeb-fuzz-libs: Log Core Distributed
// Feeds arbitrary bytes to the graph-file parser (first byte: the format):
// whatever it accepts must be consistent compressed rows, and whatever it
// refuses must leave it empty, without a crash, a hang or an allocation
// beyond what the input can justify.
#include <zebDistributedGraphReader.h>

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

static void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool once = [] {
        qInstallMessageHandler(quiet);
        return true;
    }();
    (void)once;
    if (size < 1)
        return 0;
    const int format = data[0] % 4;
    const bool withValues = data[0] & 4;
    zebDistributedGraphReader reader;
    const bool ok = reader.parse(reinterpret_cast<const char *>(data + 1), qlonglong(size - 1), format, withValues,
                                 QStringLiteral("fuzz"));
    const auto &offsets = reader.offsets();
    const auto &neighbours = reader.neighbours();
    if (!ok) {
        if (!offsets.empty() || !neighbours.empty() || reader.vertexCount() != 0)
            std::abort();
        return 0;
    }
    const qlonglong n = reader.vertexCount();
    if (n < 1 || qlonglong(offsets.size()) != n + 1 || offsets.front() != 0
        || offsets.back() != qlonglong(neighbours.size()))
        std::abort();
    for (qlonglong v = 0; v < n; ++v)
        if (offsets[size_t(v)] > offsets[size_t(v) + 1])
            std::abort();
    for (qlonglong u : neighbours)
        if (u < 0 || u >= n)
            std::abort();
    if (format == zebDistributedGraphReader::MatrixMarketCoordinate && withValues
        && reader.values().size() != neighbours.size())
        std::abort();
    return 0;
}
