#!/usr/bin/env bash
# Stops the Slurm that slurm-start.sh DIR started, by the pids it recorded.
set -uo pipefail
dir=$1
stop() {
    local pidfile=$1
    [[ -f "$pidfile" ]] || return 0
    local pid
    pid=$(cat "$pidfile")
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null
        for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$pid" 2>/dev/null && kill -9 "$pid" 2>/dev/null
    fi
    rm -f "$pidfile"
}
stop "$dir/slurmd.daemon.pid"
stop "$dir/slurmctld.daemon.pid"
stop "$dir/munge/munged.pid"
exit 0
