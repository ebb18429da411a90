#!/usr/bin/env bash
# Builds the toolkit and runs the whole test suite.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
./scripts/setup.sh
# The prefix compiled into the libraries lies inside the build tree, so the
# tests of the default plug-in directory never write into a system prefix.
./scripts/build.sh build -DZEB_INSTALL_PREFIX="$top/build/prefix" "$@"
cd build
ctest --output-on-failure --parallel "${ZEB_JOBS:-$(nproc)}" --timeout 600
