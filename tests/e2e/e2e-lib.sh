# Helpers of the end-to-end scripts: a Wine session of their own, checks that
# count failures, bounded waits, the probe, the registry. Sourced, not run;
# the caller sets $probe and $work first.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$root/scripts/lib.sh"
. "$root/scripts/wine-session.sh"

app_title="LumetraX64 FFmpeg ALPHA"
product_key='HKCU\Software\Daverin-Software\LumetraX64'

# Starts Xvfb, wineserver and a prefix under $work; all go at exit. English
# is stored as the language, so the player starts without its chooser;
# e2e_session_start without_language leaves the choice to the user.
e2e_session_start() {
    export LUMETRA_WINEPREFIX=$work/prefix
    unset LUMETRA_USE_DISPLAY
    wine_session_start
    trap 'wine_session_stop; rm -rf "$work"' EXIT
    if [ "${1:-}" != without_language ]; then
        "$WINE64" reg add "$product_key\\Settings" /v LanguageType /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
        "$WINE64" reg add "$product_key\\Settings" /v LanguageResource /t REG_SZ /d IDR_LNG_ENGLISH /f \
            </dev/null >/dev/null 2>&1
    fi
}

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
title_is() { [ "$(ask title)" = "$1" ]; }

# Reads the status-bar clock twice, $1 seconds apart, and holds when it moved
# as far as the wall clock did between the readings, give or take its whole
# seconds. A loaded machine makes each reading slow, so the bounds are taken
# around the readings themselves.
now_ms() { date +%s%3N; }
clock_follows_wall_time() {
    local t0 t1 t2 t3 first second d
    t0=$(now_ms); first=$(ask clock || true); t1=$(now_ms)
    sleep "$1"
    t2=$(now_ms); second=$(ask clock || true); t3=$(now_ms)
    echo "clock: $first, then $second"
    [ -n "$first" ] && [ -n "$second" ] || return 1
    d=$(($(seconds_of "$second") - $(seconds_of "$first")))
    [ "$d" -ge $(((t2 - t1) / 1000 - 1)) ] && [ "$d" -le $(((t3 - t0 + 999) / 1000 + 1)) ]
}

# A clip of pure red, $2 seconds long, at $1 (a Linux path).
make_clip() {
    ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "color=c=red:size=320x240:rate=25:duration=$2" \
        -c:v libx264 -preset veryfast -pix_fmt yuv420p "$1"
}
windows_path() { echo "Z:$(tr / '\\' <<<"$1")"; }

# The data of value $2 under the product key's sub-key $1.
reg_value() {
    "$WINE64" reg query "$product_key\\$1" /v "$2" </dev/null 2>/dev/null | tr -d '\r' |
        awk '$2 ~ /^REG_/ { $1 = $2 = ""; sub(/^ +/, ""); print }'
}
