#!/usr/bin/env bash
# End to end under Xvfb: Lumetra.exe opens a clip of one known colour made
# here, its pictures reach the video window, the title reads "... - PLAY", the
# status-bar clock runs in real time, File > Close returns to the idle window,
# and after exit the registry holds the clip in the recent files and its last
# position. Runs in a Wine session and prefix of its own.
# Usage: play-clip.sh BUILD_DIR PROBE_EXE
set -euo pipefail
build=${1:?usage: play-clip.sh BUILD_DIR PROBE_EXE}
probe=${2:?usage: play-clip.sh BUILD_DIR PROBE_EXE}
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-play-clip.XXXXXX")
. "$(dirname "$0")/e2e-lib.sh"
e2e_session_start

# Thirty seconds of pure red, so the clip still plays when the checks are done.
make_clip "$work/clip.mp4" 30
clip=$(windows_path "$work/clip.mp4")

"$WINE64" "$build/Lumetra.exe" "$clip" </dev/null >"$work/run.log" 2>&1 &
player=$!

check "the title reads \"... - PLAY\"" wait_for 60 title_is "$app_title - $clip - PLAY"
echo "title: $(ask title)"

# The middle of the video window on the screenshot is the clip's red. The
# first pictures can take a while on a loaded machine: look again until then.
screenshot_centre() {
    read -r x y w h <<<"$(ask video-rect || echo "0 0 0 0")"
    import -window root "$build/lumetra-play-clip.png"
    colour=$(convert "$build/lumetra-play-clip.png" -crop "16x16+$((x + w / 2 - 8))+$((y + h / 2 - 8))" +repage \
        -resize '1x1!' -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:)
}
is_red() {
    local r g b
    screenshot_centre
    read -r r g b <<<"$colour"
    [ "$w" -gt 0 ] && [ "$r" -ge 200 ] && [ "$g" -le 60 ] && [ "$b" -le 60 ]
}
check "the clip's pixels reach the video window" wait_for 20 is_red
echo "video window: $x $y $w $h, colour in its middle: $colour (screenshot $build/lumetra-play-clip.png)"

check "the clock advances in real time" clock_follows_wall_time 4

ask command 40024 >/dev/null  # File > Close
check "File > Close returns to the idle window" wait_for 30 title_is "$app_title"
no_video() { ! ask video-rect >/dev/null; }
check "the video window is hidden" no_video

ask close >/dev/null
ended() { ! kill -0 "$player" 2>/dev/null; }
check "the player ends on WM_CLOSE" wait_for 30 ended
kill "$player" 2>/dev/null || true
wait "$player" 2>/dev/null || true

history=$(reg_value VideoHistory 1_Name)
position=$(reg_value Videos "$clip")
echo "recent file 1: $history; last position: $position"
in_history() { [ "$history" = "$clip" ]; }
check "the clip is the first recent file" in_history
has_position() { awk -v p="$position" 'BEGIN { exit !(p + 0 > 0) }'; }
check "the clip's last position is stored" has_position

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed; player log:"; cat "$work/run.log"; exit 1; }
