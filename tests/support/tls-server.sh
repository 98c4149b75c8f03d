#!/usr/bin/env bash
# Starts or stops the loopback HTTPS servers of the TLS client tests
# (tls-server.py), which outlive this script between the two. MEDIA_DIR holds
# the files they serve as media.
# Usage: tls-server.sh start|stop DIR [MEDIA_DIR]
set -euo pipefail
action=${1:?usage: tls-server.sh start|stop DIR}
dir=${2:?usage: tls-server.sh start|stop DIR}
stop() {
    if [ -f "$dir/pid" ]; then
        kill "$(cat "$dir/pid")" 2>/dev/null || true
        rm -f "$dir/pid"
    fi
}
case $action in
start)
    mkdir -p "$dir"
    stop
    rm -f "$dir/ports"
    setsid python3 "$(dirname "$0")/tls-server.py" "$dir" ${3:+"$3"} </dev/null >"$dir/server.log" 2>&1 &
    echo $! >"$dir/pid"
    # Making the certificates takes a few seconds on a busy machine.
    for _ in $(seq 600); do
        [ -s "$dir/ports" ] && exit 0
        kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
        sleep 0.1
    done
    echo "the HTTPS test server did not start:" >&2
    cat "$dir/server.log" >&2
    exit 1
    ;;
stop) stop ;;
*) echo "usage: tls-server.sh start|stop DIR" >&2; exit 2 ;;
esac
