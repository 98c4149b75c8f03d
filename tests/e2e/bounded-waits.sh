#!/usr/bin/env bash
# End to end under Xvfb: inputs that used to hold the player for minutes or
# for ever end within generous bounds. Device names in a local list and on
# the command line are passed over as files that do not open, and the window
# keeps answering.
# Runs in a Wine session and prefix of its own.
# Usage: bounded-waits.sh BUILD_DIR PROBE_EXE CLIENT_EXE
set -euo pipefail
build=${1:?usage: bounded-waits.sh BUILD_DIR PROBE_EXE CLIENT_EXE}
probe=${2:?usage: bounded-waits.sh BUILD_DIR PROBE_EXE CLIENT_EXE}
client=${3:?usage: bounded-waits.sh BUILD_DIR PROBE_EXE CLIENT_EXE}
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-waits.XXXXXX")
. "$(dirname "$0")/e2e-lib.sh"
e2e_session_start

remote() { "$WINE64" "$client" "$@" </dev/null 2>>"$work/client.log" | tr -d '\r'; }
# The window answers a remote query (the version) within the client's 10 s.
answers() { [ -n "$(remote query 10)" ] && [ "$(remote query 10)" != "<none>" ]; }
player_running() { kill -0 "$1" 2>/dev/null; }
stop_player() { # pid
    ask close >/dev/null 2>&1 || true
    wait_for 30 eval "! player_running $1" || kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

make_clip "$work/a.mp4" 60
a=$(windows_path "$work/a.mp4")

# A local list of device names, each a name the system opens as a device
# (serial and parallel ports, the console, the null device, a pipe, a Unix
# device through the Z: drive), then a clip: every name fails as a file that
# does not open, and the clip plays.
printf '%s\r\n' 'COM1' 'CON' 'NUL' 'AUX' 'LPT1' 'com2.mp4' '\\.\COM1' '\\.\pipe\lumetra-none' \
    'Z:\dev\zero' "$a" >"$work/devices.m3u"
"$WINE64" "$build/Lumetra.exe" "$(windows_path "$work/devices.m3u")" </dev/null >"$work/run.log" 2>&1 &
player=$!
check "the clip after the device names plays" wait_for 60 title_is "$app_title - $a - PLAY"
check "the window answers after the device names" answers
stop_player "$player"

# A device name alone on the command line leaves the idle window, answering.
"$WINE64" "$build/Lumetra.exe" COM1 </dev/null >>"$work/run.log" 2>&1 &
player=$!
check "COM1 on the command line leaves the idle window" wait_for 60 title_is "$app_title"
check "the idle window answers" wait_for 30 answers
stop_player "$player"

[ "$failures" -eq 0 ] || {
    echo "$failures check(s) failed; player log:"; cat "$work/run.log"
    echo "client log:"; cat "$work/client.log" 2>/dev/null || true; exit 1
}
