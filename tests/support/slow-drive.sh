#!/usr/bin/env bash
# Starts or stops a drive that reads a scratched disc: deadfs --slow (deadfs.c,
# built here with the host's compiler) serving the folder SOURCE in DIR/mnt,
# which the Wine session reaches through Z:. A test damages a file on it by
# looking up a name (see deadfs.c). Where the machine offers no FUSE device,
# start leaves no drive and the tests that need one say so and skip.
# Usage: slow-drive.sh start DIR SOURCE | slow-drive.sh stop DIR
set -euo pipefail
action=${1:?usage: slow-drive.sh start DIR SOURCE | stop DIR}
dir=${2:?usage: slow-drive.sh start DIR SOURCE | stop DIR}

stop() {
    if [ -f "$dir/pid" ]; then
        kill "$(cat "$dir/pid")" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
            sleep 0.1
        done
        rm -f "$dir/pid"
    fi
    if mountpoint -q "$dir/mnt" 2>/dev/null; then
        fusermount3 -u -z "$dir/mnt" 2>/dev/null || umount -l "$dir/mnt" 2>/dev/null || true
    fi
}

case $action in
start)
    source=${3:?usage: slow-drive.sh start DIR SOURCE}
    mkdir -p "$dir/mnt"
    stop
    if [ ! -c /dev/fuse ]; then
        echo "no FUSE device here: the slow-drive tests will skip" >&2
        exit 0
    fi
    gcc -O1 -Wall -Wextra -o "$dir/deadfs" "$(dirname "$0")/deadfs.c" $(pkg-config --cflags --libs fuse3)
    setsid "$dir/deadfs" --slow "$source" "$dir/mnt" </dev/null >"$dir/deadfs.log" 2>&1 &
    echo $! >"$dir/pid"
    for _ in $(seq 100); do
        if [ -e "$dir/mnt/.reads" ]; then
            exit 0
        fi
        kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
        sleep 0.1
    done
    echo "the slow drive did not mount:" >&2
    cat "$dir/deadfs.log" >&2
    exit 1
    ;;
stop) stop ;;
*) echo "usage: slow-drive.sh start DIR SOURCE | stop DIR" >&2; exit 2 ;;
esac
