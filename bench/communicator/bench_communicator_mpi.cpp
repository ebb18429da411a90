// The Open MPI peer of bench_communicator: the same operations on processes
// over shared memory. Run under mpirun; rank 0 prints one line per operation
// with the time of one operation in microseconds, the median of seven
// batches (every batch timed between two barriers, as bench_communicator does).
#include <mpi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Times MPI operations in a fixed order: message passing and collectives first, then one-sided
// access through a window. Each operation is a lambda holding its own repetition loop; timeBatch
// runs it between barriers and print reports the figure. The barriers and collectives are matched
// across processes, so every rank must reach the same calls in the same order. main sets rank and
// size once after MPI_Init, and the helpers read them from there.
int rank = 0;
int size = 1;

// The second barrier is inside the measured span, so a batch lasts until the slowest rank is done,
// and its cost is spread over reps. Each rank gets its own median: of seven sorted values, index 7
// / 2 = 3.
double timeBatch(int reps, const std::function<void(int reps)> &body)
{
    std::vector<double> batches;
    for (int batch = 0; batch < 7; ++batch) {
        MPI_Barrier(MPI_COMM_WORLD);
        const double start = MPI_Wtime();
        body(reps);
        MPI_Barrier(MPI_COMM_WORLD);
        batches.push_back((MPI_Wtime() - start) / reps);
    }
    std::sort(batches.begin(), batches.end());
    return batches[batches.size() / 2];
}

void print(const char *name, long long count, double seconds)
{
    // Callers pass the timeBatch call as an argument, so the measurement has already run on every
    // rank before this test silences all but one.
    if (rank == 0)
        std::printf("BM_Mpi_%s/%d/%lld %.3f us\n", name, size, count, seconds * 1e6);
}

int repsFor(long long bytes)
{
    // One element is 8 bytes and gets 2000 repetitions; 1000000 elements are 8000000 bytes and get
    // 20. The 125000 elements of Gather are 1000000 bytes, just under 1048576, and still get 2000.
    return bytes >= (1 << 20) ? 20 : 2000;
}

constexpr long long ElementsPerRank = 4096;

// Draws the targets ahead of the timed loops, so generating them costs no measured time. Needs at
// least two ranks, because size - 1 is a divisor.
std::vector<std::pair<int, long long>> remotePositions(int reps)
{
    std::vector<std::pair<int, long long>> positions(static_cast<size_t>(reps));
    // Each rank starts from its own seed, which repeats from run to run. The + 1 keeps rank 0 off
    // zero, a state the xor and shift steps could never leave.
    unsigned long long x = 0x9E3779B97F4A7C15ULL * (unsigned long long)(rank + 1);
    for (auto &p : positions) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        int dest = int(x % (unsigned long long)(size - 1));
        // Skips the calling rank: with size 4 on rank 1, the draws 0, 1, 2 become 0, 2, 3.
        p.first = dest >= rank ? dest + 1 : dest;
        // The shift drops the low bits, which alone decide dest when size - 1 is a power of two.
        // The offset lies between 0 and 4095.
        p.second = (long long)((x >> 20) % ElementsPerRank);
    }
    return positions;
}

} // namespace

int main(int argc, char **argv)
{
    MPI_Init(&argc, &argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &size);

    for (long long count : {1LL, 1000000LL}) {
        std::vector<long long> data(static_cast<size_t>(count), rank);
        const int reps = repsFor(count * 8);
        print("PingPong", count, timeBatch(reps, [&](int reps) {
            for (int r = 0; r < reps; ++r) {
                // One repetition is a full round trip. Rank 1 receives before it sends; if both
                // sent first, large messages could block each other. Higher ranks only take part
                // in the barriers.
                if (rank == 0) {
                    MPI_Send(data.data(), int(count), MPI_LONG_LONG, 1, 0, MPI_COMM_WORLD);
                    MPI_Recv(data.data(), int(count), MPI_LONG_LONG, 1, 0, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
                } else if (rank == 1) {
                    MPI_Recv(data.data(), int(count), MPI_LONG_LONG, 0, 0, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
                    MPI_Send(data.data(), int(count), MPI_LONG_LONG, 0, 0, MPI_COMM_WORLD);
                }
            }
        }));
        print("Broadcast", count, timeBatch(reps, [&](int reps) {
            for (int r = 0; r < reps; ++r)
                MPI_Bcast(data.data(), int(count), MPI_LONG_LONG, 0, MPI_COMM_WORLD);
        }));
        // MPI does not allow the two buffers to overlap, hence a separate recv. With four ranks
        // each summed element is 1 + 2 + 3 + 4 = 10.
        std::vector<double> send(static_cast<size_t>(count), rank + 1.0), recv(static_cast<size_t>(count));
        print("AllreduceSum", count, timeBatch(reps, [&](int reps) {
            for (int r = 0; r < reps; ++r)
                MPI_Allreduce(send.data(), recv.data(), int(count), MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
        }));
    }
    for (long long count : {1LL, 125000LL}) {
        std::vector<long long> send(static_cast<size_t>(count), rank), recv(static_cast<size_t>(count * size));
        print("Gather", count, timeBatch(repsFor(count * 8), [&](int reps) {
            for (int r = 0; r < reps; ++r)
                MPI_Gather(send.data(), int(count), MPI_LONG_LONG, recv.data(), int(count), MPI_LONG_LONG, 0,
                           MPI_COMM_WORLD);
        }));
    }
    print("Barrier", 1, timeBatch(10000, [&](int reps) {
        for (int r = 0; r < reps; ++r)
            MPI_Barrier(MPI_COMM_WORLD);
    }));

    // One-sided access: a window of ElementsPerRank long longs per rank,
    // a passive-target epoch on all ranks, each operation completed by a flush.
    long long *base = nullptr;
    MPI_Win window;
    // The displacement unit is one element, so the offsets from remotePositions are passed on
    // without conversion to bytes.
    MPI_Win_allocate(MPI_Aint(ElementsPerRank * sizeof(long long)), sizeof(long long), MPI_INFO_NULL,
                     MPI_COMM_WORLD, &base, &window);
    std::fill(base, base + ElementsPerRank, 1LL);
    // No rank may access a remote block before its owner has filled it.
    MPI_Barrier(MPI_COMM_WORLD);
    MPI_Win_lock_all(0, window);
    const int oneSidedReps = 20000;
    // The three bodies below walk this list and ignore their reps argument, so its length must
    // equal the count timeBatch divides by.
    const auto positions = remotePositions(oneSidedReps);
    long long value = 1;
    print("Get", 1, timeBatch(oneSidedReps, [&](int) {
        for (const auto &p : positions) {
            MPI_Get(&value, 1, MPI_LONG_LONG, p.first, p.second, 1, MPI_LONG_LONG, window);
            // value is defined only after the flush. The window still holds ones here, so value
            // stays 1 for the operations that follow.
            MPI_Win_flush(p.first, window);
        }
    }));
    print("Put", 1, timeBatch(oneSidedReps, [&](int) {
        for (const auto &p : positions) {
            MPI_Put(&value, 1, MPI_LONG_LONG, p.first, p.second, 1, MPI_LONG_LONG, window);
            MPI_Win_flush(p.first, window);
        }
    }));
    print("AddAssign", 1, timeBatch(oneSidedReps, [&](int) {
        for (const auto &p : positions) {
            // Accumulate is atomic per element, so ranks that hit the same position at once lose
            // no addition.
            MPI_Accumulate(&value, 1, MPI_LONG_LONG, p.first, p.second, 1, MPI_LONG_LONG, MPI_SUM, window);
            MPI_Win_flush(p.first, window);
        }
    }));
    MPI_Win_unlock_all(window);
    // All remote updates must be finished before rank 0 stores into its block directly; the
    // barrier after that store holds the others back until the counter is reset.
    MPI_Barrier(MPI_COMM_WORLD);

    // Compare-and-swap increments of one counter on rank 0.
    if (rank == 0)
        base[0] = 0;
    MPI_Barrier(MPI_COMM_WORLD);
    MPI_Win_lock_all(0, window);
    print("CompareAndSwap", 1, timeBatch(2000, [&](int reps) {
        for (int r = 0; r < reps; ++r) {
            long long current = 0;
            // With MPI_NO_OP this is an atomic read, and the origin address is ignored, so it may
            // be null.
            MPI_Fetch_and_op(nullptr, &current, MPI_LONG_LONG, 0, 0, MPI_NO_OP, window);
            MPI_Win_flush(0, window);
            for (;;) {
                long long next = current + 1, previous = 0;
                MPI_Compare_and_swap(&next, &current, &previous, MPI_LONG_LONG, 0, 0, window);
                MPI_Win_flush(0, window);
                // previous is the value found in the window; equality means the swap took place.
                // If current is 5 but another rank has already written 6, previous is 6 and the
                // next try swaps 6 for 7 without a new read.
                if (previous == current)
                    break;
                current = previous;
            }
        }
    }));
    MPI_Win_unlock_all(window);
    MPI_Win_free(&window);
    MPI_Finalize();
    return 0;
}
