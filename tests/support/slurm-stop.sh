#!/usr/bin/env bash
# Stops the Slurm that slurm-start.sh DIR started, by the pids it recorded:
# all daemons are asked at once, then each gets five seconds before a kill.
set -uo pipefail
dir=$1
pidfiles=("$dir/slurmd.daemon.pid" "$dir/slurmctld.daemon.pid" "$dir/munge/munged.pid")
pids=()
for pidfile in "${pidfiles[@]}"; do
    [[ -f "$pidfile" ]] || continue
    pid=$(cat "$pidfile")
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null && pids+=("$pid")
    fi
    rm -f "$pidfile"
done
for pid in "${pids[@]}"; do
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -9 "$pid" 2>/dev/null
done
exit 0
