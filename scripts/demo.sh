#!/usr/bin/env bash
# Builds the toolkit and runs the demonstration of its main road:
#   ./scripts/demo.sh            logging, plug-ins, then the distributed road
#   ./scripts/demo.sh --cluster  a job sent to a cluster server deployed over ssh
# Options after the first are passed to the last program of the road.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
./scripts/setup.sh
./scripts/build.sh build -DZEB_INSTALL_PREFIX="$top/build/prefix"
bin=build/bin

step() {
    echo
    echo "=== $1"
    shift
    "$@"
}

if [[ "${1:-}" == --cluster ]]; then
    shift
    step "A job sent to a cluster server on this machine" "$bin/zebClusterDemo" "$@"
    exit
fi

step "Logging to the console and a size-limited, rotating file" "$bin/zebDemo" --logfile console
step "Plug-ins of an example concept, created by key" "$bin/zebConceptDemo" --logfile console
if [[ -x $bin/zebDistributedDemo ]]; then
    step "A sum computed on qthread ranks and reduced" "$bin/zebDistributedDemo" --logfile console
fi
if [[ -x $bin/zebGraphDemo ]]; then
    step "A graph read, assembled and decomposed on qthread ranks" "$bin/zebGraphDemo" --logfile console "$@"
fi
