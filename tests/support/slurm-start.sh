#!/usr/bin/env bash
# Starts a private single-node Slurm on 127.0.0.1 for the tests:
#   slurm-start.sh DIR
# DIR receives its own munge key and socket, slurm.conf (ports chosen free at
# run time), state, spool, pid and log files. The clients reach it with
# SLURM_CONF=DIR/slurm.conf. slurm-stop.sh DIR stops it by the recorded pids.
set -euo pipefail
dir=$1
here=$(cd "$(dirname "$0")" && pwd)
"$here/slurm-stop.sh" "$dir" >/dev/null 2>&1 || true
rm -rf "$dir"
mkdir -p "$dir"/munge "$dir"/state "$dir"/spool
chmod 700 "$dir"/munge
dir=$(cd "$dir" && pwd)

for tool in munged slurmctld slurmd sinfo; do
    command -v "$tool" >/dev/null 2>&1 || { echo "slurm-start: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

# Free ports, chosen by the kernel.
read -r ctld_port slurmd_port < <(python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])
for x in s: x.close()')

dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$dir/munge/munge.key"
munged --force --key-file="$dir/munge/munge.key" --socket="$dir/munge/munge.socket" \
    --pid-file="$dir/munge/munged.pid" --log-file="$dir/munge/munged.log" \
    --seed-file="$dir/munge/munged.seed" </dev/null >/dev/null 2>&1

cpus=$(( $(nproc) < 4 ? $(nproc) : 4 ))
cat > "$dir/slurm.conf" <<CONF
ClusterName=zebtest
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
AuthInfo=socket=$dir/munge/munge.socket
CredType=cred/munge
SlurmUser=$(id -un)
SlurmdUser=$(id -un)
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/builtin
ReturnToService=2
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SwitchType=switch/none
SlurmctldTimeout=30
SlurmdTimeout=30
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=500 State=UNKNOWN
PartitionName=debug Nodes=localhost Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$dir/slurm.conf

slurmctld -D -c -f "$SLURM_CONF" </dev/null >"$dir/slurmctld.out" 2>&1 &
echo $! > "$dir/slurmctld.daemon.pid"
slurmd -D -N localhost -f "$SLURM_CONF" </dev/null >"$dir/slurmd.out" 2>&1 &
echo $! > "$dir/slurmd.daemon.pid"

for _ in $(seq 1 150); do
    if sinfo -h -o %t 2>/dev/null | grep -qx idle; then
        echo "slurm-start: idle, SLURM_CONF=$SLURM_CONF"
        exit 0
    fi
    sleep 0.2
done
echo "slurm-start: node did not become idle" >&2
tail -n 20 "$dir/slurmctld.log" "$dir/slurmd.log" "$dir/slurmctld.out" "$dir/slurmd.out" >&2 || true
exit 1
