#!/usr/bin/env bash
# End to end under Xvfb, in a Wine prefix of its own: the shutdown after
# playback's system call, for real. A playing Lumetra.exe must see the
# session end, write its settings and the clip's last position, and be
# ended with every other process of the prefix.
# Usage: shutdown-for-real.sh BUILD_DIR PROBE_EXE PLAYER_TESTS_EXE
set -euo pipefail
build=${1:?usage: shutdown-for-real.sh BUILD_DIR PROBE_EXE PLAYER_TESTS_EXE}
probe=${2:?usage: shutdown-for-real.sh BUILD_DIR PROBE_EXE PLAYER_TESTS_EXE}
tests_exe=${3:?usage: shutdown-for-real.sh BUILD_DIR PROBE_EXE PLAYER_TESTS_EXE}
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-shutdown.XXXXXX")
. "$(dirname "$0")/e2e-lib.sh"
e2e_session_start

make_clip "$work/clip.mp4" 60
clip=$(windows_path "$work/clip.mp4")
"$WINE64" "$build/Lumetra.exe" "$clip" </dev/null >"$work/run.log" 2>&1 &
player=$!
check "the clip plays" wait_for 60 title_is "$app_title - $clip - PLAY"
sleep 3  # a position past the start
# A setting changed in the running program only: the status bar off.
ask command 40080 >/dev/null
check "the window answers after the setting" wait_for 20 title_is "$app_title - $clip - PLAY"

# Shut down, as the end of playback does once the countdown has run out.
"$WINE64" "$tests_exe" --gtest_also_run_disabled_tests --gtest_filter=SystemShutdown.DISABLED_EndsTheSessionForReal \
    </dev/null >"$work/shutdown.log" 2>&1 &
ended() { ! kill -0 "$player" 2>/dev/null; }
check "the shutdown ends the playing program" wait_for 60 ended
ended || kill "$player" 2>/dev/null || true
wait "$player" 2>/dev/null || true

position=$(reg_value Videos "$clip" || true)
status_bar=$(reg_value Settings StatusBar || true)
echo "registry after the shutdown: last position $position, StatusBar $status_bar"
has_position() { awk -v p="$position" 'BEGIN { exit !(p + 0 > 0) }'; }
check "the clip's last position was written as the session ended" has_position
check "the changed setting was written as the session ended" test "$status_bar" = 0x0

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed; player log:"; cat "$work/run.log"; cat "$work/shutdown.log"; exit 1; }
