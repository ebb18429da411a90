#!/usr/bin/env bash
# Builds the libFuzzer targets under fuzz/ with clang and runs each for a
# bounded time: no crash, no hang, no unbounded allocation.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
seconds=${ZEB_FUZZ_SECONDS:-60}
if ! ls fuzz/fuzz_*.cpp >/dev/null 2>&1; then
    echo "fuzz: no targets"
    exit 0
fi
if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ is missing, fuzz targets skipped"
    exit 0
fi
fuzz_targets=$(for f in fuzz/fuzz_*.cpp; do basename "$f" .cpp; done)
ZEB_TARGETS="$fuzz_targets" ./scripts/build.sh build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DZEB_BUILD_FUZZ=ON -DZEB_BUILD_TESTS=OFF -DZEB_BUILD_BENCH=OFF -DZEB_BUILD_EXAMPLES=OFF \
    -DZEB_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=RelWithDebInfo
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
for target in build-fuzz/bin/fuzz_*; do
    name=$(basename "$target")
    corpus=build-fuzz/corpus/$name
    mkdir -p "$corpus"
    seeds=()
    [[ -d fuzz/corpus/$name ]] && seeds=(fuzz/corpus/$name)
    echo "fuzz: $name for ${seconds}s"
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
        -print_final_stats=1 "$corpus" "${seeds[@]}" 2>&1 | tail -n 5
    [[ ${PIPESTATUS[0]} -eq 0 ]] || { echo "fuzz: $name failed"; exit 1; }
done
echo "fuzz: all targets passed"
