#!/usr/bin/env bash
# Stands in for ssh in the controller's tests: records the arguments it was
# given (one per line) and the secret it receives, then behaves as the far end
# does in the mode that ZEB_FAKE_SSH_MODE names.
log=${ZEB_FAKE_SSH_LOG:?}
printf '%s\n' "$@" > "$log"
echo $$ > "$log.pid"
case "${ZEB_FAKE_SSH_MODE:-server}" in
server)
    # As the server program: ask for the secret, then say it listens.
    echo "ZEB_SERVER_SECRET?"
    IFS= read -r secret
    printf '%s' "$secret" > "$log.secret"
    echo "ZEB_SERVER_LISTENING 127.0.0.1 ${ZEB_FAKE_SSH_PORT:-0}"
    exec sleep 300
    ;;
fail)
    echo "ssh: connect to host nowhere port 22: Connection refused"
    exit 255
    ;;
busy)
    # The port is taken: the server program fails after reading the secret.
    echo "ZEB_SERVER_SECRET?"
    IFS= read -r secret
    echo "ERROR - Can't listen on port 1234 , aborting"
    exit 1
    ;;
silent)
    exec sleep 300
    ;;
esac
