#!/usr/bin/env bash
# Lumetra.exe starts under Wine and shows its main window, "/?" shows the usage
# box, and both roads end leaving the settings in the registry. Each run gets a
# fresh Wine prefix; the screenshots stay in the build folder.
# Usage: app-start-check.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: app-start-check.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/lib.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-start-check.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Runs the player headless in a fresh prefix: screenshot name, then its arguments.
run_player() {
    local shot=$1; shift
    LUMETRA_NO_BUILD=1 LUMETRA_HEADLESS=1 LUMETRA_BUILD="$build" LUMETRA_WINEPREFIX="$work/$shot.prefix" \
        LUMETRA_SCREENSHOT="$build/$shot" bash "$root/scripts/run-player.sh" "$@" 2>&1
}

failures=0
expect() { # what, output, pattern
    if grep -qE "$3" <<<"$2"; then
        echo "ok: $1"
    else
        echo "FAILED: $1 (no line matching '$3')"
        failures=$((failures + 1))
    fi
}

out=$(run_player lumetra-window.png /language:english) || true
echo "$out"
expect "the main window is shown" "$out" '^[0-9a-f]+ LumetraClass '
expect "the player ends when closed" "$out" '^Lumetra.exe ended with exit code 0$'
expect "the settings are in the registry after exit" "$out" 'SingleInstanceMode +REG_DWORD'

out=$(run_player lumetra-usage.png /?) || true
echo "$out"
expect "\"/?\" shows the usage box" "$out" '^[0-9a-f]+ #32770 .* Lumetra comman'
if grep -qE '^[0-9a-f]+ LumetraClass ' <<<"$out"; then echo "FAILED: \"/?\" opened the main window"; failures=$((failures + 1)); fi
expect "the usage box ends the program" "$out" '^Lumetra.exe ended with exit code 0$'
expect "the settings are written after the usage box too" "$out" 'SingleInstanceMode +REG_DWORD'

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
