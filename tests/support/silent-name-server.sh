#!/usr/bin/env bash
# Runs a program with a name server that never answers: in a mount namespace
# of its own, /etc/resolv.conf names a loopback address where a server takes
# every query, over UDP and TCP, and answers none. LUMETRA_SILENT_NAME names a
# host that only that server could know. Making the namespace takes root
# rights; without them the run is skipped (exit 77), except under CI (CI set),
# where it fails: CI runs as root, and a skip there would hide that the name
# lookups went untested with the system's own resolver.
# Usage: silent-name-server.sh PROGRAM [ARGUMENTS...]
set -uo pipefail
if ! unshare -m --propagation private true 2>/dev/null; then
    if [ -n "${CI:-}" ]; then
        echo "FAILED: no mount namespace can be made here, so the lookups with a silent" >&2
        echo "name server cannot run; CI must run them (as root, with unshare)" >&2
        exit 1
    fi
    echo "no mount namespace can be made here: skipped (CI would fail)"
    exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-names.XXXXXX")
server=
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# A loopback address of its own, so that runs side by side never meet.
for _ in 1 2 3 4 5; do
    address=127.$((RANDOM % 200 + 50)).$((RANDOM % 256)).$((RANDOM % 250 + 2))
    python3 - "$address" "$work/ready" >"$work/server.log" 2>&1 <<'PY' &
import socket, sys, threading
address, ready = sys.argv[1], sys.argv[2]
udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
udp.bind((address, 53))
tcp = socket.socket()
tcp.bind((address, 53))
tcp.listen(16)
held = []
def take():
    while True:
        held.append(tcp.accept()[0])
threading.Thread(target=take, daemon=True).start()
open(ready, "w").close()
while True:
    udp.recvfrom(65536)
PY
    server=$!
    for _ in $(seq 100); do
        [ -e "$work/ready" ] && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    [ -e "$work/ready" ] && break
    wait "$server" 2>/dev/null
    server=
done
if [ -z "$server" ]; then
    echo "the silent name server did not start:" >&2
    cat "$work/server.log" >&2
    exit 1
fi

printf 'nameserver %s\n' "$address" >"$work/resolv.conf"
export LUMETRA_SILENT_NAME=media.unanswered.test
# Into a file, not a pipe: Wine's services may inherit it and outlive the run.
unshare -m --propagation private sh -c 'mount --bind "$0" /etc/resolv.conf && exec "$@"' "$work/resolv.conf" "$@" \
    >"$work/output" 2>&1
status=$?
cat "$work/output"
# Here every test of the filter must run: none may skip, and a filter that
# matches nothing must not pass for one that ran.
if [ "$status" -eq 0 ] && ! grep -q '^\[  PASSED  \] [1-9]' "$work/output"; then
    echo "FAILED: no test ran under the silent name server" >&2
    status=1
fi
if [ "$status" -eq 0 ] && grep -q '^\[  SKIPPED \]' "$work/output"; then
    echo "FAILED: a test skipped itself under the silent name server" >&2
    status=1
fi
exit "$status"
