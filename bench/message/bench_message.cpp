// Throughput of the cluster wire message: parse() and send() for control
// messages and for DATA bodies of 1 KB and 1 MB, each beside the least work
// any reader or writer of the same bytes must do on a QIODevice (read the
// lines and the body, or write the prepared bytes), so the figures read as
// the overhead the message class adds.
#include <zebDistributedMessage.h>

#include <QBuffer>

#include <benchmark/benchmark.h>

namespace {

constexpr int controlBatch = 1000;

QByteArray wire(const zebDistributedMessage &message, int copies)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    for (int i = 0; i < copies; ++i)
        zebDistributedMessage(message).send(&out);
    return out.data();
}

zebDistributedMessage controlMessage()
{
    return zebDistributedMessage(zebDistributedMessage::SETRANK, "123456", 3);
}

zebDistributedMessage dataMessage(int bytes)
{
    return zebDistributedMessage(zebDistributedMessage::DATA, "123456", 3, bytes, "qvariant",
                                 QByteArray(bytes, 'x'), {{"x-forwarded-for", "1"}});
}

int batchFor(int bytes)
{
    return bytes >= (1 << 20) ? 8 : controlBatch;
}

void BM_Parse(benchmark::State &state)
{
    const int bytes = int(state.range(0));
    const int batch = bytes ? batchFor(bytes) : controlBatch;
    const QByteArray data = wire(bytes ? dataMessage(bytes) : controlMessage(), batch);
    for (auto _ : state) {
        QBuffer in;
        in.setData(data);
        in.open(QIODevice::ReadOnly);
        for (int i = 0; i < batch; ++i) {
            zebDistributedMessage message;
            message.parse(&in);
            benchmark::DoNotOptimize(message.rank());
        }
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.SetBytesProcessed(state.iterations() * data.size());
}

// The floor: read the header lines and the body, nothing decoded or stored.
void BM_ParseFloor(benchmark::State &state)
{
    const int bytes = int(state.range(0));
    const int batch = bytes ? batchFor(bytes) : controlBatch;
    const QByteArray data = wire(bytes ? dataMessage(bytes) : controlMessage(), batch);
    for (auto _ : state) {
        QBuffer in;
        in.setData(data);
        in.open(QIODevice::ReadOnly);
        for (int i = 0; i < batch; ++i) {
            qint64 length = 0;
            QByteArray line = in.readLine();
            while (!(line = in.readLine()).trimmed().isEmpty()) {
                if (line.startsWith("Content-Length: "))
                    length = line.mid(16).trimmed().toLongLong();
            }
            benchmark::DoNotOptimize(in.read(length));
        }
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.SetBytesProcessed(state.iterations() * data.size());
}

void BM_Send(benchmark::State &state)
{
    const int bytes = int(state.range(0));
    const int batch = bytes ? batchFor(bytes) : controlBatch;
    zebDistributedMessage message = bytes ? dataMessage(bytes) : controlMessage();
    qint64 total = 0;
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        for (int i = 0; i < batch; ++i)
            total += message.send(&out);
        benchmark::DoNotOptimize(out.data().size());
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.SetBytesProcessed(total);
}

// The floor: write bytes prepared once, header and body as two writes.
void BM_SendFloor(benchmark::State &state)
{
    const int bytes = int(state.range(0));
    const int batch = bytes ? batchFor(bytes) : controlBatch;
    const QByteArray whole = wire(bytes ? dataMessage(bytes) : controlMessage(), 1);
    const QByteArray head = whole.left(whole.size() - bytes);
    const QByteArray body = whole.right(bytes);
    qint64 total = 0;
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        for (int i = 0; i < batch; ++i) {
            total += out.write(head);
            if (bytes)
                total += out.write(body);
        }
        benchmark::DoNotOptimize(out.data().size());
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.SetBytesProcessed(total);
}

} // namespace

BENCHMARK(BM_Parse)->Arg(0)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_ParseFloor)->Arg(0)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_Send)->Arg(0)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_SendFloor)->Arg(0)->Arg(1024)->Arg(1 << 20);

BENCHMARK_MAIN();
