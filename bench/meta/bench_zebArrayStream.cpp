// Streaming 10^6 doubles through QDataStream: zebArray's operators against
// QVector's own, writing into and reading from an in-memory buffer.
#include <zebArrayMetaType.h>

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QVector>

#include <benchmark/benchmark.h>

namespace {

constexpr int count = 1000000;

template <typename C>
C filled()
{
    C c;
    c.reserve(count);
    // Multiples of 0.25 up to 249999.75 are exact in a double, so no rounding enters the data.
    for (int i = 0; i < count; ++i)
        c.append(i * 0.25);
    return c;
}

template <typename C>
void BM_Write(benchmark::State &state)
{
    const C c = filled<C>();
    QByteArray bytes;
    // Room for 8,000,000 bytes of doubles plus 16 spare for what the stream adds, taken before
    // timing starts; resize(0) in the loop keeps this reserved capacity, so later passes don't pay
    // for growing the array.
    bytes.reserve(count * 8 + 16);
    for (auto _ : state) {
        bytes.resize(0);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream s(&buffer);
        s << c;
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * count * 8);
}

template <typename C>
void BM_Read(benchmark::State &state)
{
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        // Serialised once, outside the timed loop, by the same operator pair that is then read
        // back.
        s << filled<C>();
    }
    for (auto _ : state) {
        // A fresh container each pass, so its allocation and destruction count towards the read
        // time.
        C c;
        QDataStream s(bytes);
        s >> c;
        benchmark::DoNotOptimize(c.constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * count * 8);
}

} // namespace

BENCHMARK_TEMPLATE(BM_Write, zebArray<double, 8>)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Write, QVector<double>)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Read, zebArray<double, 8>)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Read, QVector<double>)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
