#!/usr/bin/env bash
# Stops the sshd that sshd-start.sh started in the given folder, by its pid.
set -euo pipefail
dir=${1:?usage: sshd-stop.sh <folder>}
pidfile="$dir/sshd.pid"
[ -s "$pidfile" ] || exit 0
pid=$(cat "$pidfile")
if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    for i in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
fi
rm -f "$pidfile"
