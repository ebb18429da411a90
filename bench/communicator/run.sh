#!/usr/bin/env bash
# Runs the thread-based communicator's benchmark, its std::thread floor and
# the Open MPI peer on 2, 4 and 8 ranks, and prints one table of the median
# time of one operation side by side: bench/communicator/run.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$build/bin/bench_communicator" --benchmark_format=csv ${ZEB_BENCH_FILTER:+--benchmark_filter="$ZEB_BENCH_FILTER"} 2>/dev/null > "$out/qth.csv"
for n in 2 4 8; do
    # osc/sm: the one-sided operations on the shared-memory window component.
    mpirun --bind-to core --map-by core --allow-run-as-root --mca osc sm -np "$n" \
        "$build/bin/bench_communicator_mpi" >> "$out/mpi.txt"
done

python3 - "$out/qth.csv" "$out/mpi.txt" <<'PY'
import csv, re, sys
times = {}
with open(sys.argv[1]) as f:
    for row in csv.DictReader(f):
        name = row.get('name', '')
        m = re.match(r'BM_(Qth|Floor)_(\w+)/(\d+)/(\d+)/.*_median$', name)
        if m:
            times[(m.group(2), int(m.group(3)), int(m.group(4)), m.group(1))] = float(row['real_time'])
with open(sys.argv[2]) as f:
    for line in f:
        m = re.match(r'BM_Mpi_(\w+)/(\d+)/(\d+) ([\d.]+) us', line)
        if m:
            times[(m.group(1), int(m.group(2)), int(m.group(3)), 'Mpi')] = float(m.group(4))
keys = sorted({k[:3] for k in times}, key=lambda k: (k[0], k[2], k[1]))
print('| operation | ranks | elements | qthread µs | std::thread floor µs | Open MPI µs | Open MPI / qthread |')
print('|---|---|---|---|---|---|---|')
for op, ranks, count in keys:
    q = times.get((op, ranks, count, 'Qth'))
    fl = times.get((op, ranks, count, 'Floor'))
    mp = times.get((op, ranks, count, 'Mpi'))
    fmt = lambda v: '-' if v is None else ('%.3g' % v)
    ratio = '-' if not (q and mp) else '%.2f' % (mp / q)
    print(f'| {op} | {ranks} | {count} | {fmt(q)} | {fmt(fl)} | {fmt(mp)} | {ratio} |')
PY
