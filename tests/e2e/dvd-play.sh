#!/usr/bin/env bash
# End to end under Xvfb on the DVD-Video fixture of make-dvd.sh: the player
# opens the disc folder from the command line, its pictures reach the video
# window and the title follows; the disc menu shows, made smaller it leaves
# nothing of its larger picture, a button is chosen and pressed by keys and
# the other by a click on its place; the clock follows;
# paused, chapters step back and forth by the keypad keys, each showing its
# own picture and taking the chapter sub-menu's check; title 1 runs on into
# title 2; the audio and subtitle sub-menus switch streams and carry the
# checks; in full screen a click presses the button under it; the end of the
# last title stops playback, and the menu and a button play the stopped disc
# again; File > Close returns to the idle window; the folder browser opens
# the disc once more, and a disc whose last title ends in a fault, which
# stops it: its menu shows, and Play plays it at one press; File > Exit ends
# the program. The
# player runs under Wine's heap checks, and any heap complaint in its log
# fails the run. Every wait is bounded by wall time. Runs in a Wine session
# and prefix of its own.
# The menu is a still that waits for ever: each part starts from it, and the
# parts whose checks take long start their title paused from it, so the
# title's own pace (two seconds a chapter) never decides a check. Where a
# title plays, a probe started before the action watches it from inside one
# process: a busy machine takes seconds to start each look of its own, in
# which a title of four seconds plays and ends.
# Usage: dvd-play.sh BUILD_DIR PROBE_EXE DVD_MEDIA_DIR
set -euo pipefail
build=${1:?usage: dvd-play.sh BUILD_DIR PROBE_EXE DVD_MEDIA_DIR}
probe=${2:?usage: dvd-play.sh BUILD_DIR PROBE_EXE DVD_MEDIA_DIR}
media=${3:?usage: dvd-play.sh BUILD_DIR PROBE_EXE DVD_MEDIA_DIR}
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-dvd-play.XXXXXX")
. "$(dirname "$0")/e2e-lib.sh"
e2e_session_start

VK_RETURN=13 VK_SPACE=32 VK_RIGHT=39 VK_NUMPAD4=100 VK_NUMPAD6=102
IDM_DATEI_BEENDEN=40003 IDM_DATEI_SCHLIESSEN=40024 IDM_ANSICHT_VOLLBILD=40007
IDM_NAVIGATION_SHOWROOTMENU=40152 IDM_DVD_OPENFOLDER=40156
IDM_VIDEO_RESET=40012 IDM_VIDEO_VERKLEINERN_LINKSRECHTS=40017
IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF=61999
# The stream sub-menus' items: 59000 + kind * 1000 + index.
chapter_item() { echo $((60000 + $1)); }
audio_item() { echo $((61000 + $1)); }
subtitle_item() { echo $((62000 + $1)); }

disc=$(windows_path "$media/good")
playing="$app_title - good - PLAY"
paused="$app_title - good - PAUSE"
stopped="$app_title - good - STOP"

started=$(date +%s.%N)
lap() { WHAT="$*" awk -v t="$(date +%s.%N)" -v s="$started" 'BEGIN { printf "[%5.1fs] %s\n", t - s, ENVIRON["WHAT"] }'; }

# Wine checks each heap pointer the player hands it and logs what is wrong.
start_player() {
    WINEDEBUG=-all,err+heap,warn+heap "$WINE64" "$build/Lumetra.exe" "$@" </dev/null >>"$work/run.log" 2>&1 &
    player=$!
}
ended() { ! kill -0 "$player" 2>/dev/null; }
# Waits up to $1 seconds of wall time for the command after it to succeed:
# reading the screen takes a while on a loaded machine, so the tries are not
# counted.
wait_until() {
    local deadline=$(($(date +%s) + $1)); shift
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

# The colour at a point of the disc's own picture (720 x 576), read from the
# screen where the video window shows it.
colour_at() { ask picture-colour "$1" "$2" 720 576 || echo "none"; }
# Names colours, given as "R G B" lines, as the fixture's pictures use them.
colour_names='function hi(v) { return v >= 170 } function lo(v) { return v <= 80 }
    function name(r, g, b) {
        if (hi(r) && hi(g) && hi(b)) return "white"
        if (hi(r) && lo(g) && lo(b)) return "red"
        if (lo(r) && g >= 100 && lo(b)) return "green" # the fixture has 0,128,0
        if (lo(r) && lo(g) && hi(b)) return "blue"
        if (hi(r) && hi(g) && lo(b)) return "yellow"
        if (hi(r) && lo(g) && hi(b)) return "magenta"
        if (r > 90 && r < 170 && g > 90 && g < 170 && b > 90 && b < 170) return "grey"
        if (r <= 40 && g <= 40 && b <= 40) return "black"
        return "other(" r "," g "," b ")"
    }'
# Names the colour at that point as the fixture's pictures use them.
named_colour() {
    local r g b
    read -r r g b <<<"$(colour_at "$1" "$2")"
    [ -n "${b:-}" ] || { echo none; return; }
    awk -v r="$r" -v g="$g" -v b="$b" "$colour_names"' BEGIN { print name(r, g, b) }'
}
last_seen=
at_is() { # X Y colour...: the point shows one of the colours
    last_seen=$(named_colour "$1" "$2")
    shift 2
    for c in "$@"; do [ "$last_seen" = "$c" ] && return 0; done
    return 1
}
centre_is() { at_is 360 288 "$@"; }
# The first title picture after a menu names the title that started. Title 1
# runs on into title 2 within a wait, so waiting for title 2's colour alone
# would not tell a press of the wrong button.
title_starts() { # the colours the title may open with
    wait_until 20 centre_is red green blue yellow magenta || return 1
    local c
    for c in "$@"; do [ "$last_seen" = "$c" ] && return 0; done
    return 1
}

# The watch: the centre of the picture and the clock, every 100 ms for up to
# $1 seconds, from two probes started before the action they are to see.
watches=0
watch_start() {
    watches=$((watches + 1))
    watched_colours_file=$work/watched-colours-$watches watched_clocks_file=$work/watched-clocks-$watches
    "$WINE64" "$probe" picture-colours 360 288 720 576 "$1" </dev/null >"$watched_colours_file" 2>/dev/null &
    colour_watch=$!
    "$WINE64" "$probe" clocks "$1" </dev/null >"$watched_clocks_file" 2>/dev/null &
    clock_watch=$!
    wait_until 60 test -s "$watched_colours_file" && wait_until 60 test -s "$watched_clocks_file"
}
watch_stop() {
    kill "$colour_watch" "$clock_watch" 2>/dev/null || true
    wait "$colour_watch" "$clock_watch" 2>/dev/null || true
}
# The colours watched so far, each change once; grey and white (the menu)
# and what has no name are left out.
watched_colours() {
    tr -d '\r' <"$watched_colours_file" | awk "$colour_names"'
        NF == 3 { c = name($1, $2, $3) }
        NF == 3 && c ~ /^(red|green|blue|yellow|magenta)$/ && c != last { printf "%s%s", sep, c; sep = " "; last = c }
        END { print "" }'
}
# Waits up to $1 seconds for the watch to see the colour $2.
watched() {
    local deadline=$(($(date +%s) + $1))
    until [[ " $(watched_colours) " == *" $2 "* ]]; do
        [ "$(date +%s)" -lt "$deadline" ] || { last_seen="watched: $(watched_colours)"; return 1; }
        sleep 0.2
    done
    last_seen="watched: $(watched_colours)"
}
# The title that started after the watch began is the first colour it saw.
watched_any() { [ -n "$(watched_colours)" ]; }
watched_title_starts() { # the colours the title may open with
    local c first
    wait_until 20 watched_any || { last_seen="watched nothing"; return 1; }
    first=$(watched_colours | cut -d' ' -f1)
    last_seen="watched: $(watched_colours)"
    for c in "$@"; do [ "$first" = "$c" ] && return 0; done
    return 1
}
# The window titles watched so far, each change once.
watched_titles() { tr -d '\r' <"$watched_clocks_file" | cut -sf2 | uniq | paste -sd'|'; }
# The window title watched read $1 and nothing else but the end of the
# disc, which a title of four seconds reaches while a busy machine looks.
watched_title_stays() {
    local titles
    titles=$(watched_titles)
    echo "titles watched: $titles"
    [[ "|$titles|" == *"|$1|"* ]] && [ -z "$(tr '|' '\n' <<<"$titles" | grep -vxF -e "$1" -e "$stopped" || true)" ]
}
# The clock watched moved on with a title and never ran ahead of the wall
# clock. How fast it moves is the machine's: not judged here.
watched_clock_moves_on() {
    watch_stop
    awk -F'\t' 'function seconds(t,  a) { split(t, a, ":"); return a[1] * 3600 + a[2] * 60 + a[3] }
        { split($1, f, " ") } f[2] != "" { n++; ms[n] = f[1]; c[n] = seconds(f[2]); text[n] = f[2] }
        END {
            from = 1
            for (i = 2; i <= n; i++) {
                if (c[i] < c[i - 1]) { from = i; continue } # another title, or the disc started anew
                if (c[i] > c[i - 1]) moved = 1
                if (c[i] - c[from] > (ms[i] - ms[from]) / 1000 + 1) ahead = 1
            }
            printf "clock watched: %s to %s over %d ms%s\n", text[1], text[n], ms[n] - ms[1], ahead ? ", ahead of the wall clock" : ""
            exit !(moved && !ahead)
        }' <(tr -d '\r' <"$watched_clocks_file")
}
menu_state_is() { [ "$(ask menu-state "$1")" = "$2" ]; }
video_parent_is() { [ "$(ask video-parent)" = "$1" ]; }
# check WHAT wait_until ..., naming the colour last seen when it fails.
check_colour() {
    local before=$failures
    check "$@"
    [ "$failures" -eq "$before" ] || lap "last seen: $last_seen, title: $(ask title)"
}
press() { lap "key $1 ($2) went to: $(ask key "$1")"; }
press_ctrl() { lap "Ctrl+key $1 ($2) went to: $(ask ctrl-key "$1")"; }
# A click on a point of the disc's picture, at its place on the screen.
click_picture() {
    local x y w h
    read -r x y w h <<<"$(ask video-rect)"
    lap "click at $1,$2 of the picture went to: $(ask click $((x + $1 * w / 720)) $((y + $2 * h / 576)))"
}

# --- The disc folder on the command line -----------------------------------
start_player "$disc"
check "the disc opens and plays: the title names its folder" wait_until 60 title_is "$playing"
check_colour "the first title's pictures reach the video window" wait_until 30 centre_is red green blue yellow magenta
lap "title: $(ask title), centre: $last_seen, video window: $(ask video-rect)"

# --- The disc menu: a button by keys, the other by a click -------------------
# Buttons: left 100..300 x 200..300 (title 1), right 420..620 (title 2); the
# chosen one is drawn white.
show_menu() {
    ask command $IDM_NAVIGATION_SHOWROOTMENU >/dev/null
    check_colour "$1: the root menu shows (grey)" wait_until 20 centre_is grey
    check_colour "its first button is chosen" wait_until 20 at_is 200 250 white
}
# Paused on the menu, a button pressed starts its title paused on its first
# picture, however long the checks after it take.
show_menu_paused() {
    show_menu "$1"
    press $VK_SPACE Space
    check "Space pauses the menu" wait_until 30 title_is "$paused"
}
show_menu "by its command"
# Made smaller, the menu's picture leaves the background all around it: none
# of the larger menu stays; at its own size it fills its window again.
for _ in 1 2 3 4; do ask command $IDM_VIDEO_VERKLEINERN_LINKSRECHTS >/dev/null; done
check_colour "the smaller menu leaves the background beside it" wait_until 20 at_is 20 288 black
check_colour "and shows in the middle (grey)" centre_is grey
ask command $IDM_VIDEO_RESET >/dev/null
check_colour "at its own size the menu fills its window again" wait_until 20 at_is 20 288 grey
press_ctrl $VK_RIGHT Right
check_colour "Ctrl+Right draws the right button chosen" wait_until 20 at_is 520 250 white
watch_start 20
press $VK_RETURN Enter
check_colour "Enter presses it: title 2 plays (yellow)" watched_title_starts yellow magenta
watch_stop
check "the title still reads PLAY" watched_title_stays "$playing"

show_menu "again"
watch_start 20
click_picture 200 250
check_colour "a click on the left button plays title 1 (red)" watched_title_starts red
sleep 3
check "the clock follows the title's time" watched_clock_moves_on

# --- Chapters by the keypad, while paused ------------------------------------
# Title 1 is red, green and blue, two seconds each. Paused, each step shows
# its chapter's first picture and holds it, whatever the machine's pace.
# Paused on the menu, the click starts title 1 paused on its first picture.
show_menu_paused "for the chapters"
click_picture 200 250
check_colour "the click shows title 1's first picture (red)" wait_until 20 centre_is red
chapter_checked() { menu_state_is "$(chapter_item $(($1 - 1)))" "checked enabled"; }
step() { # key, its name, the colour, the chapter
    press "$1" "$2"
    check_colour "$2 shows chapter $4 ($3)" wait_until 20 centre_is "$3"
    check "the chapter sub-menu checks chapter $4" wait_until 10 chapter_checked "$4"
}
step $VK_NUMPAD6 "Numpad 6" green 2
step $VK_NUMPAD6 "Numpad 6" blue 3
step $VK_NUMPAD4 "Numpad 4" green 2
step $VK_NUMPAD4 "Numpad 4" red 1
step $VK_NUMPAD6 "Numpad 6" green 2
check "the disc is still paused" title_is "$paused"
step $VK_NUMPAD4 "Numpad 4" red 1

# --- Playing on: title 1 into title 2 ------------------------------------------
watch_start 30
press $VK_SPACE Space
check "Space plays the disc again" wait_until 30 title_is "$playing"
check_colour "title 1 runs on into title 2 (yellow or magenta)" watched 30 yellow
check "the clock runs after playing on" watched_clock_moves_on

# --- Audio and subtitle streams from their sub-menus -------------------------
# Each title starts paused from the menu: the checks take their time.
show_menu_paused "for the streams"
click_picture 520 250
check_colour "a click on the right button shows title 2 (yellow)" title_starts yellow
check "audio stream 1 is checked" menu_state_is "$(audio_item 0)" "checked enabled"
check "audio stream 2 is not" menu_state_is "$(audio_item 1)" "unchecked enabled"
ask command "$(audio_item 1)" >/dev/null
check "choosing audio stream 2 moves the check to it" wait_until 10 menu_state_is "$(audio_item 1)" "checked enabled"
check "and off audio stream 1" menu_state_is "$(audio_item 0)" "unchecked enabled"
press $VK_SPACE Space
check "Space plays title 2" wait_until 30 title_is "$playing"

# --- A menu button clicked in full screen ---------------------------------------
# The picture is drawn at the screen's size there, not at its own.
ask command $IDM_ANSICHT_VOLLBILD >/dev/null
check "the video goes full screen" wait_until 20 video_parent_is none
show_menu "in full screen"
watch_start 20
click_picture 520 250
check_colour "a click on the right button in full screen plays title 2 (yellow)" watched_title_starts yellow magenta
watch_stop
check "full screen stays on" video_parent_is none
ask command $IDM_ANSICHT_VOLLBILD >/dev/null
check "full screen goes off again" wait_until 20 video_parent_is main

# The subtitle is a white bar across the lower picture, off at the start.
# Both titles carry it: ten seconds from the start of title 1.
show_menu_paused "for the subtitles"
click_picture 200 250
check_colour "the click shows title 1 once more (red)" wait_until 20 centre_is red
check "the subtitles start off: the off item is checked" \
    menu_state_is $IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF "checked enabled"
check_colour "no subtitle bar on the picture" at_is 360 500 red
ask command "$(subtitle_item 0)" >/dev/null
check "the subtitle stream is checked" wait_until 10 menu_state_is "$(subtitle_item 0)" "checked enabled"
check "the off item is not" menu_state_is $IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF "unchecked enabled"
press $VK_SPACE Space
check "Space plays the disc" wait_until 30 title_is "$playing"
check_colour "the subtitle bar shows" wait_until 20 at_is 360 500 white

# --- The end of the last title, and the disc started again ----------------------
check "the end of the last title stops playback" wait_until 30 title_is "$stopped"
ask command $IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF >/dev/null
check "the off item takes the check back" wait_until 10 menu_state_is $IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF "checked enabled"
check "the stopped window still answers" title_is "$stopped"
ask command $IDM_NAVIGATION_SHOWROOTMENU >/dev/null
check "the menu starts the disc again: the title reads PLAY" wait_until 20 title_is "$playing"
check_colour "the root menu shows (grey)" wait_until 20 centre_is grey
watch_start 20
click_picture 520 250
check_colour "its right button plays title 2 (yellow)" watched_title_starts yellow magenta
watch_stop
check "the title still reads PLAY" watched_title_stays "$playing"

ask command $IDM_DATEI_SCHLIESSEN >/dev/null
check "File > Close returns to the idle window" wait_until 30 title_is "$app_title"
no_video() { ! ask video-rect >/dev/null; }
check "the video window is hidden" no_video

# --- The folder command and its browser ------------------------------------------
ask command $IDM_DVD_OPENFOLDER >/dev/null
check "the folder browser opens and takes the disc folder" wait_until 60 ask choose-folder "$disc"
check "the disc chosen in the browser plays" wait_until 60 title_is "$playing"
check_colour "its pictures reach the video window" wait_until 30 centre_is red green blue yellow magenta

# --- A disc stopped by a fault ----------------------------------------------------
# Title 2 of this disc ends in a link to a chain the disc does not have.
fault_playing="$app_title - fault - PLAY"
fault_stopped="$app_title - fault - STOP"
ask command $IDM_DVD_OPENFOLDER >/dev/null
check "the folder browser takes the faulty disc" wait_until 60 ask choose-folder "$(windows_path "$media/fault")"
check "the faulty disc plays" wait_until 60 title_is "$fault_playing"
check "the fault at the end of its title 2 stops playback" wait_until 60 title_is "$fault_stopped"
ask command $IDM_NAVIGATION_SHOWROOTMENU >/dev/null
check_colour "after the fault the root menu shows (grey)" wait_until 20 centre_is grey
check "and the title reads PLAY" wait_until 20 title_is "$fault_playing"
watch_start 20
click_picture 520 250
check_colour "its right button plays title 2 (yellow)" watched_title_starts yellow magenta
watch_stop
check "the fault stops playback again" wait_until 60 title_is "$fault_stopped"
watch_start 30
press $VK_SPACE Space
check "one press of Space plays the stopped disc" wait_until 20 title_is "$fault_playing"
# The stopped disc waits on its first picture (red); played, its pictures
# move on for eight seconds before the fault stops it again.
check_colour "its pictures move on" watched 30 green
watch_stop

ask command $IDM_DATEI_BEENDEN >/dev/null || true
check "File > Exit ends the program" wait_until 60 ended
ended || kill "$player" 2>/dev/null || true
wait "$player" 2>/dev/null || true

heap_clean() { ! grep -qE 'err:heap|warn:heap|HEAP_' "$work/run.log"; }
check "Wine's heap checks found nothing wrong" heap_clean
heap_clean || grep -E 'err:heap|warn:heap|HEAP_' "$work/run.log" | head -20

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed; player log:"; tail -n 200 "$work/run.log"; exit 1; }
