#!/usr/bin/env bash
# End to end under Xvfb: folders named on the command line. A folder of media
# files becomes a sorted playlist whose first entry plays; a damaged DVD
# folder (a cut-off VIDEO_TS.IFO, no VOB) fails back to the idle window with
# no message box, no crash and no hang, and the program still ends by
# File > Exit. Runs in a Wine session and prefix of its own.
# Usage: open-folders.sh BUILD_DIR PROBE_EXE
set -euo pipefail
build=${1:?usage: open-folders.sh BUILD_DIR PROBE_EXE}
probe=${2:?usage: open-folders.sh BUILD_DIR PROBE_EXE}
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-open-folders.XXXXXX")
. "$(dirname "$0")/e2e-lib.sh"
e2e_session_start

IDM_DATEI_BEENDEN=40003

# Runs the player on $1 and leaves its process id in $player.
start_player() {
    "$WINE64" "$build/Lumetra.exe" "$1" </dev/null >>"$work/run.log" 2>&1 &
    player=$!
}
ended() { ! kill -0 "$player" 2>/dev/null; }
exit_player() {
    ask command $IDM_DATEI_BEENDEN >/dev/null || true
    check "$1: File > Exit ends the program" wait_for 60 ended
    ended || kill "$player" 2>/dev/null || true
    wait "$player" 2>/dev/null || true
}

# Two clips of a type the default list knows, made out of order: the one
# that sorts first plays.
mkdir -p "$work/clips"
make_clip "$work/clips/b.mkv" 30
make_clip "$work/clips/a.mkv" 30
echo "not media" >"$work/clips/notes.txt"
first=$(windows_path "$work/clips/a.mkv")
start_player "$(windows_path "$work/clips")"
check "a folder of clips plays its first clip in sorted order" wait_for 60 title_is "$app_title - $first - PLAY"
exit_player "folder of clips"

# The DVD structure is there but cannot be read.
mkdir -p "$work/disc/VIDEO_TS"
head -c 100 /dev/urandom >"$work/disc/VIDEO_TS/VIDEO_TS.IFO"
start_player "$(windows_path "$work/disc")"
# The disc opens at the first paint, once the window is up; a loaded machine
# is slow to get there.
check "the window comes up" wait_for 60 title_is "$app_title"
sleep 3
check "the damaged DVD leaves the idle window, which answers" title_is "$app_title"
check "the program still runs" test -n "$(kill -0 "$player" 2>/dev/null && echo alive)"
exit_player "damaged DVD"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed; player log:"; cat "$work/run.log"; exit 1; }
