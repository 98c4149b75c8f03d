#!/usr/bin/env bash
# End to end under Wine: "/adminCreateFileAssoc" writes the machine-wide
# registration, "/adminDeleteFileAssoc" removes it, and "/uninstall" (which
# starts the elevated removal itself) leaves nothing of the product in the
# registry, keeps the maker's key while another product uses it, and says so
# in its message box. Runs in a Wine session and prefix of its own.
# Usage: maintenance.sh BUILD_DIR PROBE_EXE
set -euo pipefail
build=$(cd "${1:?usage: maintenance.sh BUILD_DIR PROBE_EXE}" && pwd)
probe=${2:?usage: maintenance.sh BUILD_DIR PROBE_EXE}
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-maintenance.XXXXXX")
. "$(dirname "$0")/e2e-lib.sh"
e2e_session_start

reg() { "$WINE64" reg "$@" </dev/null >/dev/null 2>&1; }
key_exists() { reg query "$1"; }
key_gone() { ! reg query "$1"; }
# The data of value $2 of key $1; an empty name is the key's default value.
machine_value() {
    local which=(/v "$2")
    [ -n "$2" ] || which=(/ve)
    "$WINE64" reg query "$1" "${which[@]}" </dev/null 2>/dev/null | tr -d '\r' |
        awk '$2 ~ /^REG_/ { $1 = $2 = ""; sub(/^ +/, ""); print }'
}
value_is() { [ "$(machine_value "$1" "$2")" = "$3" ]; }
# Runs the program with one switch and waits for it to end by itself.
run_step() {
    timeout 120 "$WINE64" "$build/Lumetra.exe" "$1" </dev/null >>"$work/run.log" 2>&1
}

progid='HKLM\SOFTWARE\Classes\LumetraX64'
capabilities='HKLM\SOFTWARE\Daverin-Software\LumetraX64\Capabilities'
program="$(windows_path "$build/Lumetra.exe")"
reg add "$product_key\\Settings" /v LanguageType /t REG_DWORD /d 0 /f
reg add "$product_key\\Settings" /v LanguageResource /d IDR_LNG_ENGLISH /f
reg add "$product_key\\FileAssociations" /v mp3 /t REG_BINARY /d 05 /f

check "\"/adminCreateFileAssoc\" ends by itself" run_step /adminCreateFileAssoc
check "the machine-wide ProgID is written" value_is "$progid" '' "LumetraX64 media file"
command_value=
read_command() { command_value=$(machine_value "$progid\\shell\\open\\command" ""); [ "$command_value" = "\"$program\" \"%1\"" ]; }
check "its open command names the program" read_command
echo "open command: $command_value"
check "the capabilities offer the listed type" value_is "$capabilities\\FileAssociations" .mp3 LumetraX64
check "the application is registered" \
    value_is 'HKLM\SOFTWARE\RegisteredApplications' LumetraX64 'SOFTWARE\Daverin-Software\LumetraX64\Capabilities'

check "\"/adminDeleteFileAssoc\" ends by itself" run_step /adminDeleteFileAssoc
check "the machine-wide ProgID is gone" key_gone "$progid"
check "the machine-wide product key is gone" key_gone 'HKLM\SOFTWARE\Daverin-Software\LumetraX64'
check "the registered-application value is gone" \
    eval '[ -z "$(machine_value "HKLM\SOFTWARE\RegisteredApplications" LumetraX64)" ]'

# Registered again, the uninstall has to start the elevated removal itself.
run_step /adminCreateFileAssoc || true
reg add 'HKCU\Software\Daverin-Software\OtherProduct' /f
"$WINE64" "$build/Lumetra.exe" /uninstall </dev/null >>"$work/run.log" 2>&1 &
player=$!
box_text=
answer_box() { box_text=$(ask box "Lumetra Uninstall"); }
check "the uninstall shows its message box" wait_for 60 answer_box
echo "message: $box_text"
check "the message reports success" eval '[ "$box_text" = "Uninstall successful!" ]'
ended() { ! kill -0 "$player" 2>/dev/null; }
check "the uninstall ends after its message" wait_for 30 ended
kill "$player" 2>/dev/null || true
wait "$player" 2>/dev/null || true
check "the elevated removal took the machine-wide ProgID" key_gone "$progid"
check "the product key is gone and not written again at exit" key_gone "$product_key"
check "the uninstall entry is gone" key_gone 'HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\LumetraX64'
check "the maker's key stays for the other product" key_exists 'HKCU\Software\Daverin-Software\OtherProduct'

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; cat "$work/run.log"; exit 1; }
