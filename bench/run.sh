#!/usr/bin/env bash
# Makes the benchmark clips with the host's ffmpeg and runs ffmpeg_bench on
# them in a private Wine session. Usage: bench/run.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib.sh"
. "$root/scripts/wine-session.sh"

build=$(cd "${1:?usage: bench/run.sh BUILD_DIR}" && pwd)
bench="$build/bench/ffmpeg_bench.exe"
[ -x "$bench" ] || die "$bench not built"
clips="$build/bench/clips"
mkdir -p "$clips"

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
make_clip() {
    local name=$1; shift
    [ -s "$clips/$name" ] || { step "Making $name"; ff "$@" "$clips/$name"; }
}
# Grain keeps the bit rates near those of broadcast video.
grain=noise=alls=12:allf=t
make_clip h264-1080p.mp4 -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=12 -vf "$grain" \
    -c:v libx264 -preset veryfast -b:v 8M -maxrate 8M -bufsize 16M -pix_fmt yuv420p
make_clip mpeg2-576p.mpg -f lavfi -i testsrc2=size=720x576:rate=25:duration=12 \
    -f lavfi -i sine=frequency=440:duration=12 -vf "$grain" -c:v mpeg2video -b:v 6M -maxrate 8M -bufsize 2M -c:a mp2
# Ten minutes with audio, made small: the audio packets are what pile up.
make_clip ten-minutes.mkv -f lavfi -i testsrc2=size=160x120:rate=25:duration=600 \
    -f lavfi -i sine=frequency=440:duration=600 -c:v libx264 -preset ultrafast -c:a aac -b:a 64k

host_fps() {
    local out frames rtime
    out=$(ffmpeg -hide_banner -nostdin -benchmark -i "$1" -an -f null - 2>&1)
    frames=$(grep -o 'frame= *[0-9]*' <<<"$out" | tail -n1 | grep -o '[0-9]*$')
    rtime=$(grep -o 'rtime=[0-9.]*' <<<"$out" | tail -n1 | cut -d= -f2)
    awk -v f="$frames" -v t="$rtime" 'BEGIN { printf "%.1f", f / t }'
}

wine_session_start
run() { "$WINE64" "$bench" "$@" </dev/null; }
for clip in h264-1080p.mp4 mpeg2-576p.mpg; do
    echo "$clip"
    run rate "Z:$clips/$clip" "$(host_fps "$clips/$clip")"
    run paced "Z:$clips/$clip"
done
echo "ten-minutes.mkv (160x120 with AAC audio)"
run memory "Z:$clips/ten-minutes.mkv"

# The DVD navigator against the host's ffmpeg decoding the same title VOBs.
dvd_bench_exe="$build/bench/dvd_bench.exe"
if [ -x "$dvd_bench_exe" ]; then
    echo "DVD-Video (tests/support/make-dvd.sh)"
    [ -d "$clips/dvd/good/VIDEO_TS" ] || bash "$root/tests/support/make-dvd.sh" "$clips/dvd"
    vobs="concat:$(ls "$clips"/dvd/good/VIDEO_TS/VTS_01_[1-9].VOB | paste -sd'|')"
    pictures=$(ffmpeg -hide_banner -nostdin -i "$vobs" -an -f null - 2>&1 | grep -o 'frame= *[0-9]*' | tail -n1 \
               | grep -o '[0-9]*$')
    "$WINE64" "$dvd_bench_exe" "Z:$clips/dvd/good/VIDEO_TS" "$pictures" "$(host_fps "$vobs")" </dev/null
fi
