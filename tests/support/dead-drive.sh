#!/usr/bin/env bash
# Starts or stops a drive that stopped answering: deadfs (deadfs.c, built here
# with the host's compiler) mounted in DIR/mnt and given to the session's Wine
# prefix as drive N:. Its files list and open, their reads never answer. With
# "share", a share whose every call hangs (lookups and listings too) is drive
# H: instead, and the names that order the drive about are in DIR/mnt. With
# "slow SOURCE", a drive reading a scratched disc serves the folder SOURCE in
# DIR/mnt, which the session reaches through Z:; a test damages a file on it
# by looking up a name (see deadfs.c). Where the machine offers no FUSE
# device, start leaves no drive and the tests that need one say so and skip.
# Usage: dead-drive.sh start|stop DIR [share | slow SOURCE]
set -euo pipefail
usage="usage: dead-drive.sh start|stop DIR [share | slow SOURCE]"
action=${1:?$usage}
dir=${2:?$usage}
mode=${3:-}
case $mode in
share)
    link="${WINEPREFIX:?run it in a Wine session}/dosdevices/h:"
    options=(--share) target=$dir/mnt/share ready=$dir/mnt/share
    ;;
slow)
    link=
    options=(--slow "${4:-}") target= ready=$dir/mnt/.reads
    ;;
*)
    link="${WINEPREFIX:?run it in a Wine session}/dosdevices/n:"
    options=() target=$dir/mnt ready=$dir/mnt/hang.m3u
    ;;
esac

stop() {
    [ -z "$link" ] || rm -f "$link"
    if [ -f "$dir/pid" ]; then
        # The reads it never answered fail once it is gone.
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
    [ "$mode" != slow ] || [ -n "${4:-}" ] || { echo "$usage" >&2; exit 2; }
    mkdir -p "$dir/mnt"
    stop
    if [ ! -c /dev/fuse ]; then
        echo "no FUSE device here: the dead-drive tests will skip" >&2
        exit 0
    fi
    gcc -O1 -Wall -Wextra -o "$dir/deadfs" "$(dirname "$0")/deadfs.c" $(pkg-config --cflags --libs fuse3)
    setsid "$dir/deadfs" "${options[@]}" "$dir/mnt" </dev/null >"$dir/deadfs.log" 2>&1 &
    echo $! >"$dir/pid"
    for _ in $(seq 100); do
        if mountpoint -q "$dir/mnt" && [ -e "$ready" ]; then
            [ -z "$link" ] || ln -sfn "$target" "$link"
            exit 0
        fi
        kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
        sleep 0.1
    done
    echo "the dead drive did not mount:" >&2
    cat "$dir/deadfs.log" >&2
    exit 1
    ;;
stop) stop ;;
*) echo "$usage" >&2; exit 2 ;;
esac
