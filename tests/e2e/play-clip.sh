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
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/lib.sh"
. "$root/scripts/wine-session.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-play-clip.XXXXXX")
export LUMETRA_WINEPREFIX=$work/prefix
unset LUMETRA_USE_DISPLAY
wine_session_start
trap 'wine_session_stop; rm -rf "$work"' EXIT

failures=0
check() { # what, then a command that succeeds when it holds
    local what=$1; shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
ask() { "$WINE64" "$probe" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local seconds=$1; shift
    for _ in $(seq $((seconds * 4))); do "$@" && return 0; sleep 0.25; done
    return 1
}
seconds_of() { local h m s; IFS=: read -r h m s <<<"$1"; echo $((10#$h * 3600 + 10#$m * 60 + 10#$s)); }

# Thirty seconds of pure red, so the clip still plays when the checks are done.
ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "color=c=red:size=320x240:rate=25:duration=30" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p "$work/clip.mp4"
clip="Z:$(tr / '\\' <<<"$work/clip.mp4")"
app_title="LumetraX64 FFmpeg ALPHA"

"$WINE64" "$build/Lumetra.exe" "$clip" </dev/null >"$work/run.log" 2>&1 &
player=$!

title_is() { [ "$(ask title)" = "$1" ]; }
check "the title reads \"... - PLAY\"" wait_for 60 title_is "$app_title - $clip - PLAY"
echo "title: $(ask title)"

# The middle of the video window on the screenshot is the clip's red.
sleep 2
read -r x y w h <<<"$(ask video-rect || echo "0 0 0 0")"
import -window root "$build/lumetra-play-clip.png"
colour=$(convert "$build/lumetra-play-clip.png" -crop "16x16+$((x + w / 2 - 8))+$((y + h / 2 - 8))" +repage \
    -resize '1x1!' -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:)
echo "video window: $x $y $w $h, colour in its middle: $colour (screenshot $build/lumetra-play-clip.png)"
is_red() { local r g b; read -r r g b <<<"$colour"; [ "$w" -gt 0 ] && [ "$r" -ge 200 ] && [ "$g" -le 60 ] && [ "$b" -le 60 ]; }
check "the clip's pixels reach the video window" is_red

# Four seconds of wall time move the clock by four seconds, give or take one.
first=$(ask clock); sleep 4; second=$(ask clock)
echo "clock: $first, four seconds later $second"
clock_runs() { local d=$(($(seconds_of "$second") - $(seconds_of "$first"))); [ "$d" -ge 3 ] && [ "$d" -le 5 ]; }
check "the clock advances in real time" clock_runs

ask command 40024 >/dev/null  # File > Close
check "File > Close returns to the idle window" wait_for 10 title_is "$app_title"
no_video() { ! ask video-rect >/dev/null; }
check "the video window is hidden" no_video

ask close >/dev/null
ended() { ! kill -0 "$player" 2>/dev/null; }
check "the player ends on WM_CLOSE" wait_for 30 ended
kill "$player" 2>/dev/null || true
wait "$player" 2>/dev/null || true

key='HKCU\Software\Daverin-Software\LumetraX64'
reg_value() { "$WINE64" reg query "$key\\$1" /v "$2" </dev/null 2>/dev/null | tr -d '\r' | awk '$2 == "REG_SZ" { $1 = $2 = ""; sub(/^ +/, ""); print }'; }
history=$(reg_value VideoHistory 1_Name)
position=$(reg_value Videos "$clip")
echo "recent file 1: $history; last position: $position"
in_history() { [ "$history" = "$clip" ]; }
check "the clip is the first recent file" in_history
has_position() { awk -v p="$position" 'BEGIN { exit !(p + 0 > 0) }'; }
check "the clip's last position is stored" has_position

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed; player log:"; cat "$work/run.log"; exit 1; }
