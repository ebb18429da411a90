#!/usr/bin/env bash
# Starts a private sshd on 127.0.0.1 at a free high port for the cluster tests
# and demo: host and client keys, configuration and logs all live in the
# folder given as the first argument, never in the user's ~/.ssh.
# Afterwards <dir>/ssh_config is a client configuration (port, identity,
# BatchMode, known hosts) for `ssh -F`, and <dir>/sshd.pid holds the pid.
# Further NAME=VALUE arguments are set in the environment of every session
# (XDG_CONFIG_HOME and XDG_DATA_HOME always point into the folder).
#   sshd-start.sh <folder> [NAME=VALUE ...]
set -euo pipefail
dir=${1:?usage: sshd-start.sh <folder> [NAME=VALUE ...]}
shift
setenv=""
for pair in "$@"; do
    case "$pair" in
    [A-Za-z_]*=*) setenv+=" \"$pair\"" ;;
    *) echo "sshd-start.sh: not NAME=VALUE: $pair" >&2; exit 2 ;;
    esac
done
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
sshd_bin=$(command -v sshd || echo /usr/sbin/sshd)
[ -x "$sshd_bin" ] || { echo "sshd-start.sh: sshd not found (install openssh-server)" >&2; exit 1; }

if [ -f "$dir/sshd.pid" ] && kill -0 "$(cat "$dir/sshd.pid")" 2>/dev/null; then
    kill "$(cat "$dir/sshd.pid")" || true
    sleep 0.2
fi
rm -f "$dir/sshd.pid" "$dir/host_ed25519" "$dir/host_ed25519.pub" "$dir/id_ed25519" "$dir/id_ed25519.pub"
mkdir -p "$dir/config"
# sshd refuses to start without its privilege-separation folder.
[ -d /run/sshd ] || mkdir -p /run/sshd 2>/dev/null || true

ssh-keygen -q -t ed25519 -N '' -C zeb-test-host -f "$dir/host_ed25519"
ssh-keygen -q -t ed25519 -N '' -C zeb-test-client -f "$dir/id_ed25519"
cp "$dir/id_ed25519.pub" "$dir/authorized_keys"
chmod 600 "$dir/authorized_keys" "$dir/id_ed25519" "$dir/host_ed25519"

port_in_use() { ss -Htln "sport = :$1" 2>/dev/null | grep -q .; }

user=$(id -un)
for attempt in $(seq 1 20); do
    port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
    port_in_use "$port" && continue
    cat > "$dir/sshd_config" <<CONF
ListenAddress 127.0.0.1:$port
HostKey $dir/host_ed25519
PidFile $dir/sshd.pid
AuthorizedKeysFile $dir/authorized_keys
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
AllowUsers $user
UsePAM no
StrictModes no
X11Forwarding no
AllowTcpForwarding local
PrintMotd no
PrintLastLog no
SetEnv "XDG_CONFIG_HOME=$dir/config" "XDG_DATA_HOME=$dir/data"$setenv
CONF
    rm -f "$dir/sshd.log"
    "$sshd_bin" -f "$dir/sshd_config" -E "$dir/sshd.log"
    for i in $(seq 1 50); do
        if [ -s "$dir/sshd.pid" ] && port_in_use "$port"; then break; fi
        sleep 0.1
    done
    if [ -s "$dir/sshd.pid" ] && port_in_use "$port"; then
        echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$dir/host_ed25519.pub")" > "$dir/known_hosts"
        cat > "$dir/ssh_config" <<CONF
Host *
    Port $port
    User $user
    IdentityFile $dir/id_ed25519
    IdentitiesOnly yes
    BatchMode yes
    UserKnownHostsFile $dir/known_hosts
    GlobalKnownHostsFile /dev/null
    StrictHostKeyChecking yes
    LogLevel ERROR
CONF
        echo "$port" > "$dir/sshd.port"
        echo "sshd listening on 127.0.0.1:$port (pid $(cat "$dir/sshd.pid"))"
        exit 0
    fi
    [ -s "$dir/sshd.pid" ] && kill "$(cat "$dir/sshd.pid")" 2>/dev/null || true
    rm -f "$dir/sshd.pid"
done
echo "sshd-start.sh: could not start sshd, see $dir/sshd.log" >&2
cat "$dir/sshd.log" >&2 2>/dev/null || true
exit 1
