#!/usr/bin/env bash
# End to end under Xvfb: a separate client program drives the running
# Lumetra.exe through its remote-control message as another program would
# (every query while a clip plays and when idle, play, pause, stop, seek
# steps, the playlist window, close, quit), and no atom is left behind; second starts of the
# program hand their files, lists, folders and options to the running window,
# and a burst of hand-overs leaves the close box working. Runs in a
# Wine session and prefix of its own.
# Usage: remote-control.sh BUILD_DIR PROBE_EXE CLIENT_EXE
set -euo pipefail
build=${1:?usage: remote-control.sh BUILD_DIR PROBE_EXE CLIENT_EXE}
probe=${2:?usage: remote-control.sh BUILD_DIR PROBE_EXE CLIENT_EXE}
client=${3:?usage: remote-control.sh BUILD_DIR PROBE_EXE CLIENT_EXE}
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-remote.XXXXXX")
. "$(dirname "$0")/e2e-lib.sh"
e2e_session_start

remote() { "$WINE64" "$client" "$@" </dev/null 2>>"$work/client.log" | tr -d '\r'; }
answer_matches() { # code, extended regular expression the whole answer must match
    local got
    got=$(remote query "$1")
    echo "query $1: $got"
    [[ $got =~ ^$2$ ]] && [ "$(remote atom "$got")" = no ]
}
title_ends_with() { [[ $(ask title) == *"$1" ]]; }

# Starts of the program within this time count as one burst (the system's
# double-click time, read by the player at its start).
"$WINE64" reg add 'HKCU\Control Panel\Mouse' /v DoubleClickSpeed /d 5000 /f </dev/null >/dev/null 2>&1

for name in a b c d; do make_clip "$work/$name.mp4" 60; done
a=$(windows_path "$work/a.mp4") b=$(windows_path "$work/b.mp4")
c=$(windows_path "$work/c.mp4") d=$(windows_path "$work/d.mp4")

"$WINE64" "$build/Lumetra.exe" "$a" </dev/null >"$work/run.log" 2>&1 &
player=$!
check "the first start plays its clip" wait_for 60 title_is "$app_title - $a - PLAY"

# Queries while the clip plays: the answer in its format, its atom gone
# once the client has read it.
escaped() { sed 's/[][\\.*^$]/\\&/g' <<<"$1"; }
check "1 media title" answer_matches 1 "$(escaped "${a%.mp4}")"
check "4 volume" answer_matches 4 '[0-9]{1,3}'
check "5 position" answer_matches 5 '[0-9]{2}:[0-9]{2}:[0-9]{2}'
check "6 display width" answer_matches 6 '[1-9][0-9]*'
check "7 display height" answer_matches 7 '[1-9][0-9]*'
check "8 source width" answer_matches 8 '320'
check "9 source height" answer_matches 9 '240'
check "10 version" answer_matches 10 '.+'
# The file engine reports no frame rate of its own: the format is what counts.
check "11 frame rate" answer_matches 11 '[0-9]+\.[0-9]{2} fps'
check "12 duration" answer_matches 12 '00:01:00'
check "33 media path" answer_matches 33 "$(escaped "$a")"
check "an unassigned code answers nothing" answer_matches 17 '<none>'
# A posted query has nobody to read its atom: none is made.
remote post 33
sleep 1
check "a posted query leaves no atom behind" test "$(remote atom "$a")" = no

# Commands.
for step in "2 PAUSE" "3 PLAY" "23 PAUSE" "23 PLAY" "24 STOP" "3 PLAY"; do
    read -r code state <<<"$step"
    remote command "$code" >/dev/null
    check "command $code: - $state" wait_for 20 title_ends_with " - $state"
done
playlist_window_is() { [ "$(remote shown Playlist)" = "$1" ]; }
remote command 29 >/dev/null
check "command 29 shows the playlist window" wait_for 20 playlist_window_is yes
remote command 30 >/dev/null
check "command 30 hides it" wait_for 20 playlist_window_is no
remote command 25 >/dev/null
remote command 26 >/dev/null
check "the seek steps leave the window answering and playing" wait_for 20 title_is "$app_title - $a - PLAY"

# Second starts: two within the double-click time append both files and play
# the first; one after a pause plays its own file.
"$WINE64" "$build/Lumetra.exe" "$b" </dev/null >>"$work/run.log" 2>&1
"$WINE64" "$build/Lumetra.exe" "$c" </dev/null >>"$work/run.log" 2>&1
check "of two quick second starts the first one's file plays" wait_for 30 title_is "$app_title - $b - PLAY"
sleep 2
check "the second one's file did not replace it" title_is "$app_title - $b - PLAY"
sleep 4
"$WINE64" "$build/Lumetra.exe" "$d" </dev/null >>"$work/run.log" 2>&1
check "a later second start plays its own file" wait_for 30 title_is "$app_title - $d - PLAY"
for path in "$b" "$c" "$d"; do
    check "the hand-over's atom is gone: $path" test "$(remote atom "$path")" = no
done

# A list or a folder handed over takes the road of a first start's: the list,
# or the folder's media, becomes the playlist and its first entry plays.
printf '#EXTM3U\r\nc.mp4\r\nb.mp4\r\n' >"$work/two clips.m3u"
"$WINE64" "$build/Lumetra.exe" "$(windows_path "$work/two clips.m3u")" </dev/null >>"$work/run.log" 2>&1
check "a handed-over list plays its first entry" wait_for 30 title_is "$app_title - $c - PLAY"
mkdir "$work/clips"
make_clip "$work/clips/f.mkv" 60
make_clip "$work/clips/e.mkv" 60
"$WINE64" "$build/Lumetra.exe" "$(windows_path "$work/clips")" </dev/null >>"$work/run.log" 2>&1
check "a handed-over folder plays its first file" \
    wait_for 30 title_is "$app_title - $(windows_path "$work/clips/e.mkv") - PLAY"

# Options of a second start act on the running window.
"$WINE64" "$build/Lumetra.exe" /size:400x300 </dev/null >>"$work/run.log" 2>&1
video_size_is() { read -r _ _ w h <<<"$(ask video-rect || echo "0 0 0 0")"; [ "$w $h" = "$1" ]; }
check "/size:400x300 sizes the running video" wait_for 30 video_size_is "400 300"
"$WINE64" "$build/Lumetra.exe" /fullscreen </dev/null >>"$work/run.log" 2>&1
check "/fullscreen takes the running video to full screen" wait_for 30 eval '[ "$(ask video-parent)" = none ]'
"$WINE64" "$build/Lumetra.exe" /nofullscreen </dev/null >>"$work/run.log" 2>&1
check "/nofullscreen brings it back" wait_for 30 eval '[ "$(ask video-parent)" = main ]'

# Close: the idle window answers only the version and the volume.
remote command 27 >/dev/null
check "command 27 closes the media" wait_for 20 title_is "$app_title"
for code in 1 5 6 7 8 9 11 12 33; do
    check "idle: query $code answers nothing" answer_matches "$code" '<none>'
done
check "idle: 4 volume" answer_matches 4 '[0-9]{1,3}'
check "idle: 10 version" answer_matches 10 '.+'

# Quit ends the program.
remote command 28 >/dev/null || true
ended() { ! kill -0 "$player" 2>/dev/null; }
check "command 28 ends the program" wait_for 30 ended
ended || kill "$player" 2>/dev/null || true
exit_code=0
wait "$player" 2>/dev/null || exit_code=$?
check "the program ends with exit code 0" test "$exit_code" -eq 0

# 700 hand-overs in a burst, then the close box: the window gets to it within
# its 30 seconds, and the burst leaves no atom behind.
"$WINE64" "$build/Lumetra.exe" "$a" </dev/null >>"$work/run.log" 2>&1 &
player=$!
check "the player starts again" wait_for 60 title_is "$app_title - $a - PLAY"
remote handover 700 "$b"
ask close >/dev/null
check "the close box takes effect within 30 s of a burst of 700 hand-overs" wait_for 30 ended
ended || kill "$player" 2>/dev/null || true
wait "$player" 2>/dev/null || true
check "the burst left no atom behind" test "$(remote atom "$b")" = no

[ "$failures" -eq 0 ] || {
    echo "$failures check(s) failed; player log:"; cat "$work/run.log"
    echo "client log:"; cat "$work/client.log"; exit 1
}
