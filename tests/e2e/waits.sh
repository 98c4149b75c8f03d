#!/usr/bin/env bash
# End to end under Xvfb and Wine's heap checks: the real player waiting for
# an open that never answers, driven by another program that sends its
# commands meanwhile; and a drive whose reads never answer. Commands run once,
# after the wait; quit ends the program cleanly; a dead drive holds back only
# its own files, and a list on it ends by its bound while the window answers.
# A share whose every call hangs is met on each way in but a drop, which
# another program cannot make: the window paints and answers throughout.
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

# A share whose every call hangs (lookups, listings, opens), as drive H:, met
# on each way in: the window paints and answers while it asks the share,
# within its bounds, and a clip elsewhere plays. Between the ways in, what
# the last one left stuck there ends, so that each meets the share afresh.
bash "$root/tests/support/dead-drive.sh" start "$work/share" share
if [ -e "$WINEPREFIX/dosdevices/h:" ]; then
    share_order() { stat "$work/share/mnt/$1" >/dev/null 2>&1 || true; }
    afresh() { share_order release; sleep 1; share_order hang; }
    paints() { ask paints >/dev/null; }
    served() { # WHAT: the window answers and paints meanwhile
        check "$1: the window answers" wait_for 30 answers
        check "$1: the window paints" paints
    }
    share_order hang
    # The command line: a list of two files on the share, then a clip.
    printf '%s\r\n' 'H:\a.mp4' 'H:\b.mp4' "$a" >"$work/share.m3u"
    start_player "$work/share.log" "$(windows_path "$work/share.m3u")"
    served "a list of two files on the share"
    check "after one bound, the clip after them plays" wait_for 60 title_is "$app_title - $a - PLAY"

    # A second start with a file on the share hands it over; it fails, and
    # the clip that played is closed with it.
    afresh
    "$WINE64" "$build/Lumetra.exe" 'H:\handed.mp4' </dev/null >>"$work/share-starts.log" 2>&1 &
    second=$!
    served "a file on the share handed over"
    check "the second start ended, handing over" wait_for 60 eval "! running $second"
    check "the handed-over file fails, the window ends idle" wait_for 60 title_is "$app_title"

    # A folder on the share, handed over.
    afresh
    remote handover 1 'H:\folder'
    served "a folder on the share handed over"
    check "the folder opens nothing" wait_for 60 title_is "$app_title"

    # The recent files; a second start during that wait hands over, and no
    # second player comes up.
    afresh
    for value in 1_Name 1_FullFilename; do
        "$WINE64" reg add "$product_key\\VideoHistory" /v "$value" /t REG_SZ /d 'H:\recent.mp4' /f \
            </dev/null >/dev/null 2>&1
    done
    ask command 58001 >/dev/null
    "$WINE64" "$build/Lumetra.exe" "$b" </dev/null >>"$work/share-starts.log" 2>&1 &
    second=$!
    served "a recent file on the share"
    check "a second start during the wait ends, handing over" wait_for 60 eval "! running $second"
    check "one player only" test "$(remote players)" = 1
    check "the clip handed over during the wait plays after it" wait_for 60 title_is "$app_title - $b - PLAY"

    # The close box clicked while the window waits on the share: the window
    # goes at once, well before the file's bounds (2 s and 18 s) would end
    # the wait and let the clip after it play; 12 s leave room for a busy
    # machine. The process ends once the share lets go of what was left
    # stuck there.
    afresh
    printf '%s\r\n' 'H:\c.mp4' "$a" >"$work/share2.m3u"
    remote handover 1 "$(windows_path "$work/share2.m3u")"
    sleep 0.5
    check "the close box is clicked" "$WINE64" "$probe" close-box </dev/null >/dev/null 2>>"$work/client.log"
    clicked=$SECONDS
    wait_for 60 eval '[ "$(remote players)" = 0 ]' || true
    closed_after=$((SECONDS - clicked))
    check "the close box closes the window during the wait (${closed_after} s)" test "$closed_after" -lt 12
    share_order release
    check "the player then ends with 0" ended_with_zero "$player"
    check "no heap damage after the dead share" heap_clean "$work/share.log"
else
    echo "skipped: no FUSE device for a dead share here"
fi
bash "$root/tests/support/dead-drive.sh" stop "$work/share" share

[ "$failures" -eq 0 ] || {
    echo "$failures check(s) failed"
    for log in "$work"/*.log; do echo "== $log"; tail -n 40 "$log"; done
    exit 1
}
