#!/usr/bin/env bash
# The toolkit built with Clang, the compiler of its users on macOS, and the
# whole test suite run on that build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
./scripts/setup.sh
if ! command -v clang++ >/dev/null 2>&1; then
    echo "clang: clang++ is missing" >&2
    exit 1
fi
./scripts/build.sh build-clang -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DZEB_INSTALL_PREFIX="$top/build-clang/prefix" "$@"
cd build-clang
ctest --output-on-failure --parallel "${ZEB_JOBS:-$(nproc)}" --timeout 600
