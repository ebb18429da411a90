#!/usr/bin/env bash
# Builds the toolkit and runs the whole test suite.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
./scripts/setup.sh
./scripts/build.sh build "$@"
cd build
ctest --output-on-failure --parallel "${ZEB_JOBS:-$(nproc)}" --timeout 600
