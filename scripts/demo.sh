#!/usr/bin/env bash
# Builds the toolkit and runs the demonstration of its main road.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
./scripts/setup.sh
./scripts/build.sh build
exec ./build/bin/zebDemo "$@"
