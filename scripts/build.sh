#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh DIR [cmake options...]
# ZEB_JOBS sets the parallel jobs (all cores by default), ZEB_TARGETS the
# targets to build (everything by default).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
# Let clones in other folders share one compiler cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
generator=()
if command -v ninja >/dev/null 2>&1 && [[ ! -f "$dir/Makefile" ]]; then
    generator=(-G Ninja)
fi
cmake -S "$top" -B "$dir" "${generator[@]}" "${launcher[@]}" "$@" >/dev/null
targets=()
for t in ${ZEB_TARGETS:-}; do targets+=(--target "$t"); done
# All cores, but no more jobs than the free memory holds (about 1.5 GiB for
# the largest translation units), so parallel builds on one machine do not
# get their compilers killed.
jobs=$(nproc)
avail=$(awk '/MemAvailable/ {print int($2 / 1572864)}' /proc/meminfo 2>/dev/null || echo "$jobs")
if [[ -n "$avail" ]] && ((avail < jobs)); then jobs=$((avail > 2 ? avail : 2)); fi
cmake --build "$dir" --parallel "${ZEB_JOBS:-$jobs}" "${targets[@]}"
