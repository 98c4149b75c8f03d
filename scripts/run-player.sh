#!/usr/bin/env bash
# Sets everything up, builds, and runs Lumetra.exe under wine64. Arguments go
# to the program unchanged (a media file by its Windows path, quoted for bash,
# for instance 'Z:\home\me\clip.avi': a leading "/" marks an option).
#
# With a reachable display the player shows on it and the script ends when the
# player is closed. Without one (or with LUMETRA_HEADLESS=1) it runs under Xvfb:
# the script waits for the player's window, saves a screenshot of the screen,
# closes the player as its close box does, and prints the player's windows and
# the settings it left in the registry.
#
# Environment: LUMETRA_BUILD build folder (default build/), LUMETRA_NO_BUILD=1
# to run the build as it is, LUMETRA_SCREENSHOT where the screenshot goes
# (default: lumetra-screenshot.png in the build folder), LUMETRA_WINEPREFIX the
# Wine prefix, kept between runs with the player's settings (default in the
# cache, ~/.cache/lumetra/player-wine or $LUMETRA_CACHE/player-wine).
set -euo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/wine-session.sh"

root=$(repo_root)
build=${LUMETRA_BUILD:-$root/build}
# Only the program: the test executables are not needed to run it.
[ "${LUMETRA_NO_BUILD:-}" = 1 ] || "$root/scripts/build.sh" "$build" Lumetra
exe=$build/Lumetra.exe
[ -f "$exe" ] || die "$exe not found: build the project first"

export LUMETRA_WINEPREFIX=${LUMETRA_WINEPREFIX:-${LUMETRA_CACHE:-$HOME/.cache/lumetra}/player-wine}
headless=${LUMETRA_HEADLESS:-}
if [ -z "$headless" ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    export LUMETRA_USE_DISPLAY=1
else
    headless=1
    unset LUMETRA_USE_DISPLAY
fi

step "Starting Wine (prefix $LUMETRA_WINEPREFIX)"
wine_session_start
# wine64 runs the program as a native 64-bit process: its product key has the suffix.
settings_key='HKCU\Software\Daverin-Software\LumetraX64\Settings'

if [ -z "$headless" ]; then
    step "Running Lumetra.exe on display $DISPLAY"
    status=0
    "$WINE64" "$exe" "$@" </dev/null || status=$?
    exit $status
fi

# The player's visible top-level windows: the main window, or a message box
# such as the usage text. One line each: handle, class, style, thread, title
# (cut short by winedbg).
player_windows() {
    local handle class style rest
    "$WINE64" winedbg --command "info wnd" </dev/null 2>/dev/null | grep -E '^ [0-9a-f]+ +(LumetraClass|#32770) ' |
        while read -r handle class style rest; do
            (( 0x$style & 0x10000000 )) && echo "$handle $class $style $rest"
        done || true
}

# A first start asks for the language in a chooser that nobody here can
# answer; "/language:" stores one before the chooser would show.
language_given=
for argument in "$@"; do
    if [[ ${argument,,} == *language:* ]]; then language_given=1; fi
done
if [ -z "$language_given" ] &&
    ! "$WINE64" reg query "$settings_key" /v LanguageType </dev/null >/dev/null 2>&1; then
    echo "No language is stored in $LUMETRA_WINEPREFIX yet: the player starts with its language chooser," \
        "which only a display can answer. Pass /language:english (or another language of /?) to store one."
fi

log=$build/lumetra-run.log
step "Running Lumetra.exe under Xvfb (display $DISPLAY, log $log)"
"$WINE64" "$exe" "$@" </dev/null >"$log" 2>&1 &
player=$!

windows=
for _ in $(seq 60); do
    windows=$(player_windows)
    [ -n "$windows" ] && break
    kill -0 "$player" 2>/dev/null || { wait "$player" || true; cat "$log" >&2; die "Lumetra.exe ended without showing a window"; }
    sleep 1
done
[ -n "$windows" ] || { kill "$player" 2>/dev/null || true; die "Lumetra.exe showed no window within 60 s"; }
sleep 2 # let the first paint finish
screenshot=${LUMETRA_SCREENSHOT:-$build/lumetra-screenshot.png}
import -window root "$screenshot"
echo "Windows of the player:"
echo "$windows"
echo "Screenshot: $screenshot"

step "Closing Lumetra.exe"
"$WINE64" taskkill /im Lumetra.exe </dev/null >/dev/null 2>&1 || true
for _ in $(seq 30); do
    kill -0 "$player" 2>/dev/null || break
    sleep 1
done
if kill -0 "$player" 2>/dev/null; then
    kill "$player" 2>/dev/null || true
    die "Lumetra.exe did not end within 30 s of being closed"
fi
status=0
wait "$player" || status=$?
echo "Lumetra.exe ended with exit code $status"
echo "Settings in the registry:"
"$WINE64" reg query "$settings_key" </dev/null 2>/dev/null | tr -d '\r' || echo "(none)"
