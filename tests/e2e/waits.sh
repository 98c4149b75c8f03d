#!/usr/bin/env bash
# End to end under Xvfb and Wine's heap checks: the real player waiting for
# an open that never answers, driven by another program that sends its
# commands meanwhile; and a drive whose reads never answer. Commands run once,
# after the wait; quit ends the program cleanly; a dead drive holds back only
# its own files, and a list on it ends by its bound while the window answers.
# Runs in a Wine session and prefix of its own.
# Usage: waits.sh BUILD_DIR PROBE_EXE CLIENT_EXE
set -euo pipefail
build=${1:?usage: waits.sh BUILD_DIR PROBE_EXE CLIENT_EXE}
probe=${2:?usage: waits.sh BUILD_DIR PROBE_EXE CLIENT_EXE}
client=${3:?usage: waits.sh BUILD_DIR PROBE_EXE CLIENT_EXE}
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-waits.XXXXXX")
. "$(dirname "$0")/e2e-lib.sh"
e2e_session_start

remote() { "$WINE64" "$client" "$@" </dev/null 2>>"$work/client.log" | tr -d '\r'; }
answers() { local v; v=$(remote query 10); [ -n "$v" ] && [ "$v" != "<none>" ]; }
running() { kill -0 "$1" 2>/dev/null; }
# The player under Wine's heap checks, its log kept apart for the check.
start_player() { # log, arguments...
    local log=$1; shift
    WINEDEBUG=-all,err+heap,warn+heap "$WINE64" "$build/Lumetra.exe" "$@" </dev/null >"$log" 2>&1 &
    player=$!
}
heap_clean() { ! grep -qE 'err:heap|warn:heap|HEAP_' "$1"; }
ended_with_zero() { # pid: waits for its end and holds when it ended with 0
    local status=0
    wait_for 60 eval "! running $1" || return 1
    wait "$1" || status=$?
    [ "$status" -eq 0 ]
}

make_clip "$work/a.mp4" 60
make_clip "$work/b.mp4" 60
a=$(windows_path "$work/a.mp4") b=$(windows_path "$work/b.mp4")

# A server that accepts every connection, takes the request and answers
# nothing; it counts the connections.
mkdir -p "$work/silent"
python3 - "$work/silent" <<'PY' &
import os, socket, sys, threading, time
folder = sys.argv[1]
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(16)
listener.settimeout(1)
held = []
with open(os.path.join(folder, "port.part"), "w") as f:
    f.write(str(listener.getsockname()[1]))
os.rename(os.path.join(folder, "port.part"), os.path.join(folder, "port"))
end = time.monotonic() + 600
while time.monotonic() < end:
    try:
        conn = listener.accept()[0]
        held.append(conn)
        with open(os.path.join(folder, "connections"), "a") as log:
            log.write("connection\n")
    except socket.timeout:
        pass
PY
silent_server=$!
trap 'kill "$silent_server" 2>/dev/null || true; wine_session_stop; rm -rf "$work"' EXIT
wait_for 10 test -s "$work/silent/port" || true
silent="http://127.0.0.1:$(cat "$work/silent/port" 2>/dev/null)/silent.ts"
connections() { if [ -f "$work/silent/connections" ]; then wc -l <"$work/silent/connections"; else echo 0; fi; }
printf '%s\r\n' "$silent" "$a" "$b" >"$work/list.m3u"
list=$(windows_path "$work/list.m3u")

# The player with the list, its web entry being opened; LOG names its log.
start_during_the_open() { # LOG
    local before; before=$(connections)
    start_player "$1" "$list"
    check "the web entry is being opened ($(basename "$1" .log))" \
        wait_for 60 eval '[ "$(connections)" -gt '"$before"' ]'
}
# A command sent while the web entry opens runs once, after the open, and
# what it leaves stays; then quit ends the program with 0, its heap whole.
command_during_the_open() { # NAME CODE TITLE_AFTER
    start_during_the_open "$work/$1.log"
    remote command "$2" >/dev/null
    check "$1 sent during the open leaves: $3" wait_for 60 title_is "$3"
    sleep 2
    check "and it stays after $1" title_is "$3"
    remote command 28 >/dev/null || true
    check "quit ends the program with 0 after $1" ended_with_zero "$player"
    check "no heap damage after $1 during the open" heap_clean "$work/$1.log"
}
# Next moves on once from where the walk stands (a), so b plays.
command_during_the_open next 32 "$app_title - $b - PLAY"
command_during_the_open stop 24 "$app_title - $a - STOP"

# "previous" then quit, both sent during the open: the program ends as soon
# as the open is given up, with 0 and no heap damage.
start_during_the_open "$work/quit.log"
remote command 31 >/dev/null
remote command 28 >/dev/null || true
check "quit sent during the open ends the program with 0" ended_with_zero "$player"
check "no heap damage after quit during the open" heap_clean "$work/quit.log"
kill "$silent_server" 2>/dev/null || true
wait "$silent_server" 2>/dev/null || true

# A drive that stopped answering, as drive N:.
bash "$root/tests/support/dead-drive.sh" start "$work/dead"
if [ -e "$WINEPREFIX/dosdevices/n:" ]; then
    stat "$work/dead/mnt/hang" >/dev/null 2>&1 || true
    # A list on it: read off the window's thread, which answers meanwhile,
    # and given up at the local bound; nothing is opened from it.
    start_player "$work/dead.log" 'N:\hang.m3u'
    check "the window answers while the list on the dead drive is read" wait_for 15 answers
    # A hand-over waits in the queue until the read has ended.
    remote handover 1 "$a"
    check "after the list's bound, a file elsewhere plays" wait_for 60 title_is "$app_title - $a - PLAY"
    # In a list, a file on the dead drive fails by its bound and the next
    # file, elsewhere, plays.
    printf '%s\r\n' 'N:\hang1.mp4' "$b" >"$work/dead.m3u"
    remote handover 1 "$(windows_path "$work/dead.m3u")"
    check "the window answers while a file on the dead drive opens" wait_for 15 answers
    check "after that file's bound, the next file plays" wait_for 60 title_is "$app_title - $b - PLAY"
    # Reads that were handed to the drive hold the process until it answers.
    stat "$work/dead/mnt/release" >/dev/null 2>&1 || true
    remote command 28 >/dev/null || true
    check "quit ends the program with 0 after the dead drive" ended_with_zero "$player"
    check "no heap damage after the dead drive" heap_clean "$work/dead.log"
else
    echo "skipped: no FUSE device for a dead drive here"
fi
bash "$root/tests/support/dead-drive.sh" stop "$work/dead"

[ "$failures" -eq 0 ] || {
    echo "$failures check(s) failed"
    for log in "$work"/*.log; do echo "== $log"; tail -n 40 "$log"; done
    exit 1
}
