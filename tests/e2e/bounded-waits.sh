#!/usr/bin/env bash
# End to end under Xvfb: inputs that used to hold the player for minutes or
# for ever end within generous bounds. Device names in a local list and on
# the command line are passed over as files that do not open, and the window
# keeps answering; a burst of second starts into a running player all end
# and hand over, while each of them writes its settings back at its exit; a
# list handed over from a slow server is given up once, not also as media.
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

# A second start handing over a list whose server sends its head a byte at a
# time: the list is given up at its deadline and not asked for again as
# media; the clip plays on and the window answers.
mkdir -p "$work/slow"
python3 - "$work/slow" <<'PY' &
import os, socket, sys, threading, time
folder = sys.argv[1]
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(8)
listener.settimeout(1)
def serve(conn):
    try:
        conn.recv(65536)
        with open(os.path.join(folder, "requests"), "a") as log:
            log.write("request\n")
        conn.sendall(b"HTTP/1.0 200 OK\r\nX-Slow: ")
        for _ in range(120):
            conn.sendall(b"a")
            time.sleep(0.5)
    except OSError:
        pass
    finally:
        conn.close()
with open(os.path.join(folder, "port.part"), "w") as f:
    f.write(str(listener.getsockname()[1]))
os.rename(os.path.join(folder, "port.part"), os.path.join(folder, "port"))
end = time.monotonic() + 300
while time.monotonic() < end:
    try:
        threading.Thread(target=serve, args=(listener.accept()[0],), daemon=True).start()
    except socket.timeout:
        pass
PY
slow_server=$!
wait_for 10 test -s "$work/slow/port" || true
slow_list="http://127.0.0.1:$(cat "$work/slow/port" 2>/dev/null)/slow.m3u"
slow_requests() { cat "$work/slow/requests" 2>/dev/null | wc -l; }
"$WINE64" "$build/Lumetra.exe" "$a" </dev/null >>"$work/run.log" 2>&1 &
player=$!
check "the clip plays before the slow list" wait_for 60 title_is "$app_title - $a - PLAY"
"$WINE64" "$build/Lumetra.exe" "$slow_list" </dev/null >>"$work/run.log" 2>&1
check "the slow list is asked for" wait_for 10 eval '[ "$(slow_requests)" -ge 1 ]'
check "the window answers after the slow list" wait_for 30 answers
sleep 3
check "the slow list was asked for once, not again as media ($(slow_requests))" test "$(slow_requests)" -eq 1
check "the clip plays on after the slow list" title_is "$app_title - $a - PLAY"
stop_player "$player"
kill "$slow_server" 2>/dev/null || true
wait "$slow_server" 2>/dev/null || true

[ "$failures" -eq 0 ] || {
    echo "$failures check(s) failed; player log:"; cat "$work/run.log"
    echo "client log:"; cat "$work/client.log" 2>/dev/null || true; exit 1
}
