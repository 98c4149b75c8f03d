#!/usr/bin/env bash
# Runs a program with a name server that never answers: in a mount namespace
# of its own, /etc/resolv.conf names a loopback address where a server takes
# every query, over UDP and TCP, and answers none. LUMETRA_SILENT_NAME names a
# host that only that server could know. Making the namespace takes root
# rights; without them the run is skipped (exit 77).
# Usage: silent-name-server.sh PROGRAM [ARGUMENTS...]
set -uo pipefail
if ! unshare -m --propagation private true 2>/dev/null; then
    echo "no mount namespace can be made here: skipped"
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
unshare -m --propagation private sh -c 'mount --bind "$0" /etc/resolv.conf && exec "$@"' "$work/resolv.conf" "$@"
