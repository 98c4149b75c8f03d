#!/usr/bin/env bash
# End to end under Xvfb: drives Lumetra.exe through its keys and menu commands
# as a user would (open a clip, Space to pause and play, the seek keys, full
# screen in and out by key and by menu, the zoom, aspect and volume keys, two
# settings changed, File > Exit) and
# checks that the window answers after every step, that the program ends, and
# that the registry keeps the changed settings, the clip in the recent files
# and its last position. Runs in a Wine session and prefix of its own.
# Usage: drive-player.sh BUILD_DIR PROBE_EXE
set -euo pipefail
build=${1:?usage: drive-player.sh BUILD_DIR PROBE_EXE}
probe=${2:?usage: drive-player.sh BUILD_DIR PROBE_EXE}
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-drive-player.XXXXXX")
. "$(dirname "$0")/e2e-lib.sh"
e2e_session_start

# Virtual-key codes and menu commands of the player.
VK_ESCAPE=27 VK_SPACE=32 VK_T=84 VK_V=86 VK_X=88 VK_Y=89
VK_RIGHT=39 VK_A=65 VK_M=77 VK_SUBTRACT=109
IDM_DATEI_BEENDEN=40003 IDM_ANSICHT_VOLLBILD=40007 IDM_ANSICHT_STATUSBAR=40080

lap() { WHAT="$*" awk -v t="$(date +%s.%N)" -v s="$started" 'BEGIN { printf "[%5.1fs] %s\n", t - s, ENVIRON["WHAT"] }'; }
press() { lap "key $1 ($2) went to: $(ask key "$1")"; }

# A minute of red: it still plays when the last step is done.
make_clip "$work/clip.mp4" 60
clip=$(windows_path "$work/clip.mp4")
playing="$app_title - $clip - PLAY"
paused="$app_title - $clip - PAUSE"

started=$(date +%s.%N)
"$WINE64" "$build/Lumetra.exe" "$clip" </dev/null >"$work/run.log" 2>&1 &
player=$!
check "the clip opens and plays" wait_for 60 title_is "$playing"
lap "title: $(ask title)"

# The file engine can neither pause nor seek: Space changes the title and the
# play state only, and the seek keys must leave playback running.
press $VK_SPACE Space
check "Space pauses" wait_for 30 title_is "$paused"
lap "paused"
press $VK_SPACE Space
check "Space plays again" wait_for 30 title_is "$playing"
lap "playing"

press $VK_X X
press $VK_Y Y
check "the window answers after the seek keys, still playing" wait_for 30 title_is "$playing"
check "the clock keeps running after the seek keys" clock_follows_wall_time 3

screen=$(ask screen || true)
in_window=$(ask video-rect || echo none)
main_window=$(ask main-rect || true)
lap "screen: $screen, video window: $in_window, main window: $main_window"
full_screen() { [ "$(ask video-parent)" = none ] && [ "$(ask video-rect)" = "$screen" ]; }
back_in_window() {
    [ "$(ask video-parent)" = main ] && [ "$(ask video-rect)" = "$in_window" ] && [ "$(ask main-rect)" = "$main_window" ]
}
# In by key, out by Esc; in by the menu, out by the key again.
for way in "key V|press $VK_V V|key Esc|press $VK_ESCAPE Esc" \
           "View > Full screen|ask command $IDM_ANSICHT_VOLLBILD|key V|press $VK_V V"; do
    IFS='|' read -r in_name in_step out_name out_step <<<"$way"
    $in_step
    check "$in_name: the video window leaves the main window and covers the desktop" wait_for 30 full_screen
    lap "full screen: $(ask video-parent) $(ask video-rect)"
    check "the window answers in full screen, still playing" wait_for 30 title_is "$playing"
    $out_step
    check "$out_name: the video window is back in its place in the main window" wait_for 30 back_in_window
    lap "back: $(ask video-parent) $(ask video-rect), main window $(ask main-rect)"
done

# Zoom in, the aspect switch off, one step quieter, mute and unmute: the
# setting keeps 90 percent (stored as -45 plus 10000) and the aspect switch.
for step in 1 2 3 4; do press $VK_RIGHT Right; done
press $VK_A A
press $VK_SUBTRACT "Numpad -"
press $VK_M M
press $VK_M M
check "the window answers after the zoom and volume keys, still playing" wait_for 30 title_is "$playing"
lap "zoom, aspect and volume keys done"

# Two settings the user changes: the status bar by its menu command, always
# on top by its key. Both must outlive the program.
ask command $IDM_ANSICHT_STATUSBAR >/dev/null
press $VK_T T
check "the window answers after the settings, still playing" wait_for 30 title_is "$playing"
lap "settings changed"

ask command $IDM_DATEI_BEENDEN >/dev/null
ended() { ! kill -0 "$player" 2>/dev/null; }
check "File > Exit ends the program" wait_for 30 ended
ended || kill "$player" 2>/dev/null || true
exit_code=0
wait "$player" 2>/dev/null || exit_code=$?
lap "program ended with exit code $exit_code"
check "the program ends with exit code 0" test "$exit_code" -eq 0

status_bar=$(reg_value Settings StatusBar || true)
on_top=$(reg_value Settings AlwaysOnTop || true)
history=$(reg_value VideoHistory 1_Name || true)
position=$(reg_value Videos "$clip" || true)
volume=$(reg_value Settings Volume || true)
aspect=$(reg_value Settings AspectRatio || true)
lap "registry: StatusBar $status_bar, AlwaysOnTop $on_top, recent file 1 $history, last position $position"
check "the status bar stays off" test "$status_bar" = 0x0
check "always on top stays on" test "$on_top" = 0x1
lap "registry: Volume $volume, AspectRatio $aspect"
check "the volume stays one step quieter" test "$volume" = 0x26e3
check "the aspect switch stays off" test "$aspect" = 0x0
check "the clip is the first recent file" test "$history" = "$clip"
has_position() { awk -v p="$position" 'BEGIN { exit !(p + 0 > 0) }'; }
check "the clip's last position is stored" has_position

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed; player log:"; cat "$work/run.log"; exit 1; }
