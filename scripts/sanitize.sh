#!/usr/bin/env bash
# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer, then
# the tests labelled "tsan" under ThreadSanitizer. Any report fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
./scripts/setup.sh
jobs=$(nproc)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$top/scripts/lsan.supp
./scripts/build.sh build-asan -DZEB_INSTALL_PREFIX="$top/build-asan/prefix" -DZEB_SANITIZE=address,undefined -DZEB_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
(cd build-asan && ctest --output-on-failure --parallel "$jobs" --timeout 900 -LE noasan)

if grep -rqs 'tsan' tests --include=CMakeLists.txt; then
    # Qt itself is not instrumented: ignore what its own code does, check ours.
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$top/scripts/tsan.supp
    tsan_opts=(-DZEB_INSTALL_PREFIX="$top/build-tsan/prefix" -DZEB_SANITIZE=thread -DZEB_BUILD_BENCH=OFF -DZEB_BUILD_EXAMPLES=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
    # Configure first, then build only what the tsan-labelled tests need.
    ZEB_TARGETS=zebLog ./scripts/build.sh build-tsan "${tsan_opts[@]}"
    tsan_tests=$(cd build-tsan && ctest -N -L tsan | sed -n 's/^ *Test *#[0-9]*: *//p')
    ZEB_TARGETS="$tsan_tests" ./scripts/build.sh build-tsan "${tsan_opts[@]}"
    (cd build-tsan && ctest --output-on-failure --parallel "$jobs" --timeout 900 -L tsan)
fi
