#!/usr/bin/env bash
# End to end under Xvfb: inputs that used to hold the player for minutes or
# for ever end within generous bounds. Device names in a local list and on
# the command line are passed over as files that do not open, and the window
# keeps answering; a burst of second starts into a running player all end
# and hand over, while each of them writes its settings back at its exit.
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
make_clip "$work/b.mp4" 60
a=$(windows_path "$work/a.mp4") b=$(windows_path "$work/b.mp4")

# A local list of device names, each a name the system opens as a device
# (serial and parallel ports, the console, the null device, a pipe, a Unix
# device through the Z: drive, also as file: addresses), then a clip: every
# name fails as a file that does not open, and the clip plays.
printf '%s\r\n' 'COM1' 'CON' 'NUL' 'AUX' 'LPT1' 'com2.mp4' '\\.\COM1' '\\.\pipe\lumetra-none' \
    'Z:\dev\zero' 'file://./COM1' 'file:COM1' 'file://./pipe/lumetra-none' "$a" >"$work/devices.m3u"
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

# Nineteen second starts at once into a running player: each reads the file
# types while the others' exits replace them, and each must end.
type_count() {
    "$WINE64" reg query "$product_key\\FileAssociations" </dev/null 2>/dev/null | tr -d '\r' | grep -c REG_ || true
}
types_before=$(type_count)
"$WINE64" "$build/Lumetra.exe" "$a" </dev/null >>"$work/run.log" 2>&1 &
player=$!
check "the first start plays its clip" wait_for 60 title_is "$app_title - $a - PLAY"
starts=()
for _ in $(seq 19); do
    "$WINE64" "$build/Lumetra.exe" "$b" </dev/null >>"$work/run.log" 2>&1 &
    starts+=($!)
done
all_ended() { local pid; for pid in "${starts[@]}"; do player_running "$pid" && return 1; done; return 0; }
check "all nineteen second starts end" wait_for 120 all_ended
for pid in "${starts[@]}"; do player_running "$pid" && kill "$pid" 2>/dev/null || true; done
wait "${starts[@]}" 2>/dev/null || true
check "the running player takes the handed-over clip" wait_for 60 title_is "$app_title - $b - PLAY"
check "the running player answers after the burst" answers
check "the file types are still whole after the burst ($types_before)" test "$(type_count)" = "$types_before"
stop_player "$player"

[ "$failures" -eq 0 ] || {
    echo "$failures check(s) failed; player log:"; cat "$work/run.log"
    echo "client log:"; cat "$work/client.log" 2>/dev/null || true; exit 1
}
