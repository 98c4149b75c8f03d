#!/usr/bin/env bash
# End to end under Wine: the running program, asked for an update, fetches a
# newer build signed with a test key from a loopback update server, starts its
# first copy and ends; the first copy puts the new build in place and starts
# it; the new program says so and runs. Then a first step whose rename fails
# (the new file held open by another process) leaves the old program as it
# was. Runs in a Wine session and prefix of its own.
# Usage: update.sh BUILD_DIR PROBE_EXE
set -euo pipefail
build=$(cd "${1:?usage: update.sh BUILD_DIR PROBE_EXE}" && pwd)
probe=${2:?usage: update.sh BUILD_DIR PROBE_EXE}
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-update.XXXXXX")
. "$(dirname "$0")/e2e-lib.sh"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY
e2e_session_start
server_pid=
trap '[ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null; wine_session_stop; rm -rf "$work"' EXIT

app="$work/Program Files/Lumetra"
site="$work/site"
mkdir -p "$app" "$site/new"
cp "$build/Lumetra.exe" "$app/Lumetra.exe"
cp "$build/Lumetra.exe" "$work/old.exe"

# The newer build: the same program with a later product version.
python3 - "$build/Lumetra.exe" "$site/new/Lumetra.exe" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
old, new = '1, 0, 0, 1'.encode('utf-16-le'), '1, 0, 0, 2'.encode('utf-16-le')
assert data.count(old) >= 1, 'no version text found'
open(sys.argv[2], 'wb').write(data.replace(old, new))
PY
openssl genrsa -out "$work/key.pem" 2048 2>/dev/null
openssl dgst -sha256 -sign "$work/key.pem" -out "$site/new/Lumetra.exe.sig" "$site/new/Lumetra.exe"
modulus=$(openssl rsa -in "$work/key.pem" -noout -modulus | cut -d= -f2)
printf '1.0.0.2\nnew/Lumetra.exe\n' | iconv -t UTF-16LE >"$site/versioninfo_lumetraX64"
printf '1.0.0.2\nFix\nThe update road works\n' | iconv -t UTF-16LE >"$site/lumetra_update_history.php"

python3 - "$site" "$work/port" >"$work/server.log" 2>&1 <<'PY' &
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.HTTPServer(('127.0.0.1', 0), handler)
open(sys.argv[2], 'w').write(str(server.server_address[1]))
server.serve_forever()
PY
server_pid=$!
port_written() { [ -s "$work/port" ]; }
wait_for 20 port_written || { cat "$work/server.log"; die "the update server did not start"; }
"$WINE64" reg add "$product_key\\Settings" /v UpdateServer /d "127.0.0.1:$(cat "$work/port")" /f </dev/null >/dev/null 2>&1
"$WINE64" reg add "$product_key\\Settings" /v UpdatePublicKey /d "$modulus" /f </dev/null >/dev/null 2>&1

"$WINE64" "$app/Lumetra.exe" </dev/null >>"$work/run.log" 2>&1 &
player=$!
window_up() { [ -n "$(ask title)" ]; }
check "the player comes up" wait_for 60 window_up
ask command 40055 >/dev/null || true
asking() { [ "$(ask dlg-text Update 1042)" = "Yes" ]; }
check "the update dialog offers the newer build" wait_for 60 asking
echo "status: $(ask dlg-text Update 1059 | tr '\n' ' ')"
ask dlg-click Update 1042 >/dev/null || true
accepted_at=$(date +%s)
ended() { ! kill -0 "$player" 2>/dev/null; }
check "the old program ends for the update" wait_for 120 ended
echo "download, check and first start of the $(stat -c %s "$site/new/Lumetra.exe")-byte program: $(($(date +%s) - accepted_at)) s"
box_text=
answer_box() { box_text=$(ask box "Lumetra Update"); }
check "the new program shows its message" wait_for 90 answer_box
echo "message: $box_text"
check "the message reports success" eval '[ "$box_text" = "Update successful!" ]'
check "the program file is the new build" cmp -s "$app/Lumetra.exe" "$site/new/Lumetra.exe"
check "the new program runs on" wait_for 60 window_up
left_over=$(ls "$app")
check "no copy or signature is left beside it" eval '[ "$left_over" = "Lumetra.exe" ]'
ask close >/dev/null || true
window_gone() { ! window_up; }
check "the new program closes" wait_for 30 window_gone

# The first step once more, by hand, with the rename failing midway.
cp "$work/old.exe" "$app/Lumetra.exe"
cp "$site/new/Lumetra.exe" "$app/Lumetra.exe.tmp1.exe"
cp "$site/new/Lumetra.exe" "$app/Lumetra.exe.tmp2.exe"
cp "$site/new/Lumetra.exe.sig" "$app/Lumetra.exe.tmp.sig"
: >"$work/hold.log"
"$WINE64" "$probe" hold "$(windows_path "$app/Lumetra.exe.tmp2.exe")" 60 </dev/null >>"$work/hold.log" 2>&1 &
holder=$!
held() { grep -q held "$work/hold.log"; }
wait_for 20 held || true
"$WINE64" "$app/Lumetra.exe.tmp1.exe" /update_step_1 </dev/null >>"$work/run.log" 2>&1 &
step1=$!
box_text=
check "the failed replacement is reported" wait_for 90 answer_box
echo "message: $box_text"
check "the report is a file error" eval '[[ "$box_text" == "File error occured: "* ]]'
step1_ended() { ! kill -0 "$step1" 2>/dev/null; }
check "the first step ends after its message" wait_for 30 step1_ended
kill "$holder" 2>/dev/null || true
check "the old program is still there, unchanged" cmp -s "$app/Lumetra.exe" "$work/old.exe"
check "the new build is still there" cmp -s "$app/Lumetra.exe.tmp2.exe" "$site/new/Lumetra.exe"
check "nothing else was started" eval '! window_up'

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; cat "$work/run.log" "$work/server.log"; exit 1; }
