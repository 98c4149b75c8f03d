#!/usr/bin/env bash
# Makes the benchmark clips with the host's ffmpeg and runs ffmpeg_bench on
# them in a private Wine session whose desktop holds a 1920x1080 window.
# Usage: bench/run.sh BUILD_DIR [MODE...]   (modes: rate first stages paced cpu memory open threads live dvd
#        dvd-player display network lists; default all)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib.sh"
. "$root/scripts/wine-session.sh"

build=$(cd "${1:?usage: bench/run.sh BUILD_DIR [MODE...]}" && pwd); shift
modes=${*:-rate first stages paced cpu memory open threads live dvd dvd-player display network lists}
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

# Decoding rate of the host's ffmpeg with the given decoder threads (0: all).
host_fps() {
    local out frames rtime
    out=$(ffmpeg -hide_banner -nostdin -benchmark -threads "$2" -i "$1" -an -f null - 2>&1)
    frames=$(grep -o 'frame= *[0-9]*' <<<"$out" | tail -n1 | grep -o '[0-9]*$')
    rtime=$(grep -o 'rtime=[0-9.]*' <<<"$out" | tail -n1 | cut -d= -f2)
    awk -v f="$frames" -v t="$rtime" 'BEGIN { printf "%.1f", f / t }'
}

export LUMETRA_SCREEN_SIZE=1920x1200 LUMETRA_DESKTOP_SIZE=1920x1080
wine_session_start
run() { "$WINE64" "$bench" "$@" </dev/null; }
has() { [[ " $modes " == *" $1 "* ]]; }
small=320x180
for clip in h264-1080p.mp4 mpeg2-576p.mpg; do
    own=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=s=x:p=0 "$clips/$clip")
    echo "== $clip ($own)"
    if has rate; then
        one=$(host_fps "$clips/$clip" 1)
        all=$(host_fps "$clips/$clip" 0)
        run rate "Z:$clips/$clip" $small "$one" "$all"
        run rate "Z:$clips/$clip" "$own" "$one" "$all"
    fi
    if has first; then
        run first "Z:$clips/$clip" $small 10
        run first "Z:$clips/$clip" "$own" 10
    fi
    if has stages; then
        run stages "Z:$clips/$clip" $small
        run stages "Z:$clips/$clip" "$own"
    fi
    if has paced; then
        run paced "Z:$clips/$clip" $small
        run paced "Z:$clips/$clip" "$own"
    fi
    has cpu && run cpu "Z:$clips/$clip" "$own" 8
done
if has memory; then
    echo "== ten-minutes.mkv (160x120 with AAC audio)"
    run memory "Z:$clips/ten-minutes.mkv"
fi

# Local files that hold much at open, past the 32 MiB a web source may send
# before its first picture, each against the same media without it: fonts
# attached to a Matroska file, a cover picture in an MP3's tag, the index of
# a 12.5-hour AVI recording (50 chunks a second, 36 MB of index).
if has open; then
    echo "== Opening local files that hold much at open"
    make_clip open-clip.mkv -f lavfi -i testsrc2=size=320x240:rate=25:duration=10 \
        -f lavfi -i sine=frequency=440:duration=10 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac
    if [ ! -s "$clips/open-fonts.mkv" ]; then
        head -c $((40 << 20)) /dev/urandom >"$clips/fonts.ttf"
        make_clip open-fonts.mkv -i "$clips/open-clip.mkv" -attach "$clips/fonts.ttf" \
            -metadata:s:t mimetype=application/x-truetype-font -map 0 -c copy
        rm "$clips/fonts.ttf"
    fi
    make_clip open-tone.mp3 -f lavfi -i sine=frequency=440:duration=10 -c:a libmp3lame
    if [ ! -s "$clips/open-cover.mp3" ]; then
        head -c $((4096 * 3456 * 3)) /dev/urandom >"$clips/noise.rgb"
        ff -f rawvideo -pixel_format rgb24 -video_size 4096x3456 -i "$clips/noise.rgb" -compression_level 0 \
            "$clips/cover.png"
        make_clip open-cover.mp3 -i "$clips/open-tone.mp3" -i "$clips/cover.png" -map 0:a -map 1:v -c copy \
            -disposition:v attached_pic
        rm "$clips/noise.rgb" "$clips/cover.png"
    fi
    # A minute of tiny video with PCM audio in 25 chunks a second, then looped.
    make_clip open-minute.avi -f lavfi -i testsrc2=size=32x32:rate=25:duration=60 \
        -f lavfi -i sine=frequency=440:sample_rate=1000:duration=60 -af asetnsamples=40 \
        -c:v libx264 -preset ultrafast -g 250 -pix_fmt yuv420p -c:a pcm_u8
    make_clip open-long.avi -stream_loop 749 -i "$clips/open-minute.avi" -c copy
    for pair in "open-fonts.mkv open-clip.mkv" "open-cover.mp3 open-tone.mp3" "open-long.avi open-minute.avi"; do
        set -- $pair
        echo "  $1 ($(( $(stat -c %s "$clips/$1") >> 20 )) MiB) against $2:"
        run open "Z:$clips/$1" "Z:$clips/$2" 5 | sed 's/^  /    /'
    done
fi

# Decoding on the machine's cores, each figure with one decoding thread (how
# the engine decoded before) and with the engine's own choice: 4K H.264 and
# HEVC (10 bit) unpaced and in real time, and the first picture and the CPU
# of real-time playback of a clean and a grainy 1080p clip, against mpv's
# software output with the same threads.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
mpv_cpu() {
    local clip=$1 threads=$2 pid a b
    command -v mpv >/dev/null 2>&1 || { step "Installing mpv"; apt-get install -y -q mpv >/dev/null 2>&1 ||
        { apt-get update -q >/dev/null && apt-get install -y -q mpv >/dev/null; }; }
    mpv --no-config --really-quiet --vo=x11 --hwdec=no --ao=null --vd-lavc-threads="$threads" \
        --geometry=1920x1080 --loop-file=inf "$clip" </dev/null >/dev/null 2>&1 &
    pid=$!
    sleep 1.5; a=$(cpu_ticks $pid); sleep 8; b=$(cpu_ticks $pid)
    kill $pid; wait $pid 2>/dev/null || true
    awk -v a="$a" -v b="$b" -v hz="$(getconf CLK_TCK)" -v t="$threads" \
        'BEGIN { printf "  mpv --vo=x11, --vd-lavc-threads=%d, 8 s: %.2f cores\n", t, (b - a) / hz / 8 }'
}
if has threads; then
    make_clip h264-4k.mp4 -f lavfi -i testsrc2=size=3840x2160:rate=25:duration=12 -vf "$grain" \
        -c:v libx264 -preset veryfast -b:v 25M -maxrate 25M -bufsize 50M -pix_fmt yuv420p
    make_clip hevc-4k.mkv -f lavfi -i testsrc2=size=3840x2160:rate=25:duration=12 -vf "$grain" \
        -c:v libx265 -preset ultrafast -x265-params log-level=none -b:v 20M -pix_fmt yuv420p10le
    make_clip h264-1080p-clean.mp4 -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=12 \
        -c:v libx264 -preset veryfast -b:v 8M -maxrate 8M -bufsize 16M -pix_fmt yuv420p
    cores=$(nproc); threads=$(( cores < 16 ? cores : 16 ))
    for clip in h264-4k.mp4 hevc-4k.mkv; do
        echo "== threads: $clip (3840x2160)"
        one=$(host_fps "$clips/$clip" 1)
        all=$(host_fps "$clips/$clip" 0)
        for t in 1 0; do
            LUMETRA_BENCH_THREADS=$t run rate "Z:$clips/$clip" $small "$one" "$all" || echo "  (no figure)"
            LUMETRA_BENCH_THREADS=$t run paced "Z:$clips/$clip" 1920x1080 || echo "  (no figure)"
        done
    done
    for clip in h264-1080p-clean.mp4 h264-1080p.mp4; do
        echo "== threads: $clip (1920x1080$([ $clip = h264-1080p.mp4 ] && echo ', grainy'))"
        for t in 1 0; do
            LUMETRA_BENCH_THREADS=$t run first "Z:$clips/$clip" 1920x1080 6 | grep 'opens 2'
            LUMETRA_BENCH_THREADS=$t run cpu "Z:$clips/$clip" 1920x1080 8 | grep 'playing in real time'
            mpv_cpu "$clips/$clip" "$([ $t = 0 ] && echo "$threads" || echo 1)"
        done
    done
fi

# A live stream (key frames every 4 s, packets coming at their pace) joined
# 1 s past a key frame, against the same stream from a key frame.
if has live; then
    make_clip live-key.ts -f lavfi -i testsrc2=size=1280x720:rate=25:duration=12 -c:v libx264 -preset veryfast \
        -g 100 -keyint_min 100 -sc_threshold 0 -pix_fmt yuv420p
    if [ ! -s "$clips/live-joined.ts" ]; then
        size=$(stat -c %s "$clips/live-key.ts")
        tail -c +$(( size / 12 / 188 * 188 + 1 )) "$clips/live-key.ts" >"$clips/live-joined.ts"
    fi
    echo "== live stream: open to first picture (next key frame 3 s after the join)"
    run live "Z:$clips/live-joined.ts" "Z:$clips/live-key.ts" 3
fi

# The display step on the 1080p clip, in one block: the one-thread decoding
# rate, the engine unpaced in a small and a full-size window and the CPU of
# real-time playback at its own size, with SDL's own YV12 conversion and with
# libyuv's (SDL_VIDEO_YUV_SIMD=0 or 1), then the display call and the GDI draw
# timed alone.
if has display; then
    clip=$clips/h264-1080p.mp4
    echo "== display step: h264-1080p.mp4 (1920x1080)"
    one=$(host_fps "$clip" 1)
    echo "  host ffmpeg decoding alone, -threads 1: $one fps"
    for simd in 0 1; do
        [ $simd = 0 ] && echo "  SDL's own conversion and stretch:" || echo "  libyuv conversion and scaling:"
        for size in 320x180 1920x1080; do
            fps=$(SDL_VIDEO_YUV_SIMD=$simd run rate "Z:$clip" $size "$one" "$one" \
                  | grep -o 'engine (one decoding thread): [0-9.]*' | grep -o '[0-9.]*$')
            awk -v s=$size -v f="$fps" -v o="$one" \
                'BEGIN { printf "    unpaced in a %s window: %.1f fps, %.2f of one-thread decoding\n", s, f, f / o }'
        done
        SDL_VIDEO_YUV_SIMD=$simd run cpu "Z:$clip" 1920x1080 8 | sed 's/^  /    /'
    done
    run display "Z:$clip" 320x180
    run display "Z:$clip" 1920x1080
fi

# The DVD navigator against the host's ffmpeg decoding the same title VOBs.
dvd_bench_exe="$build/bench/dvd_bench.exe"
if has dvd && [ -x "$dvd_bench_exe" ]; then
    echo "== DVD-Video (tests/support/make-dvd.sh)"
    [ -d "$clips/dvd/good/VIDEO_TS" ] || bash "$root/tests/support/make-dvd.sh" "$clips/dvd"
    vobs="concat:$(ls "$clips"/dvd/good/VIDEO_TS/VTS_01_[1-9].VOB | paste -sd'|')"
    pictures=$(ffmpeg -hide_banner -nostdin -i "$vobs" -an -f null - 2>&1 | grep -o 'frame= *[0-9]*' | tail -n1 \
               | grep -o '[0-9]*$')
    host=$(host_fps "$vobs" 1)
    "$WINE64" "$dvd_bench_exe" "Z:$clips/dvd/good/VIDEO_TS" "$pictures" "$host" </dev/null
    # The same with the session's sound device hidden: the video-only graph
    # (ALSA, tried next, complains at length about the missing card).
    PULSE_SERVER=unix:/nonexistent/lumetra-no-sound \
        "$WINE64" "$dvd_bench_exe" "Z:$clips/dvd/good/VIDEO_TS" "$pictures" "$host" </dev/null \
        2> >(grep -v '^ALSA lib' >&2)
fi

# Open to first picture through the player itself: the DVD folder against a
# red MPEG-2 file of the same picture size opened by the file engine, in the
# same session. The player starts without its language chooser.
player_bench_exe="$build/bench/player_bench.exe"
if has dvd-player && [ -x "$player_bench_exe" ]; then
    echo "== Player: open to first picture (DVD folder and an MPEG-2 file)"
    [ -d "$clips/dvd/good/VIDEO_TS" ] || bash "$root/tests/support/make-dvd.sh" "$clips/dvd"
    make_clip red-576p.mpg -f lavfi -i color=c=red:size=720x576:rate=25:duration=10 -target pal-dvd -an
    key='HKCU\Software\Daverin-Software\LumetraX64\Settings'
    "$WINE64" reg add "$key" /v LanguageType /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
    "$WINE64" reg add "$key" /v LanguageResource /t REG_SZ /d IDR_LNG_ENGLISH /f </dev/null >/dev/null 2>&1
    win() { echo "Z:$(tr / '\\' <<<"$1")"; }
    "$WINE64" "$player_bench_exe" "$(win "$build/Lumetra.exe")" 5 "file=$(win "$clips/red-576p.mpg")" \
        "dvd=$(win "$clips/dvd/good")" </dev/null
fi

# The real player held by misbehaving loopback servers: how long its window
# gives no answer, against the 30 s bound and a server that answers at once.
network_bench_exe="$build/bench/network_bench.exe"
if has network && [ -x "$network_bench_exe" ]; then
    echo "== Player: misbehaving servers"
    key='HKCU\Software\Daverin-Software\LumetraX64\Settings'
    "$WINE64" reg add "$key" /v LanguageType /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
    "$WINE64" reg add "$key" /v LanguageResource /t REG_SZ /d IDR_LNG_ENGLISH /f </dev/null >/dev/null 2>&1
    env -u http_proxy -u https_proxy -u HTTP_PROXY -u HTTPS_PROXY \
        "$WINE64" "$network_bench_exe" "Z:$(tr / '\\' <<<"$build/Lumetra.exe")" </dev/null
    # The same player with a name server that never answers, where a mount
    # namespace can be made (77: it cannot): a list and a media address by name.
    status=0
    env -u http_proxy -u https_proxy -u HTTP_PROXY -u HTTPS_PROXY \
        bash "$root/tests/support/silent-name-server.sh" "$WINE64" "$network_bench_exe" \
        "Z:$(tr / '\\' <<<"$build/Lumetra.exe")" quick-404 silent-name-list silent-name-media </dev/null ||
        status=$?
    [ "$status" -eq 0 ] || [ "$status" -eq 77 ] || die "the network benchmark with a silent name server failed"
fi

# Long local lists through the player itself: open to the first picture of a
# red clip named alone, at the top of lists of 5,000, 20,000 and 100,000
# entries, after 500, 5,000 and 20,000 entries that do not exist, and after
# three web entries on a server that never answers followed by 200 that do
# not exist, in the same session.
if has lists && [ -x "$player_bench_exe" ]; then
    echo "== Player: long lists (open to first picture; the clip alone is the reference)"
    make_clip red-320.mp4 -f lavfi -i color=c=red:size=320x240:rate=25:duration=30 -c:v libx264 -preset veryfast \
        -pix_fmt yuv420p
    key='HKCU\Software\Daverin-Software\LumetraX64\Settings'
    "$WINE64" reg add "$key" /v LanguageType /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
    "$WINE64" reg add "$key" /v LanguageResource /t REG_SZ /d IDR_LNG_ENGLISH /f </dev/null >/dev/null 2>&1
    win() { echo "Z:$(tr / '\\' <<<"$1")"; }
    clip=$(win "$clips/red-320.mp4")
    # Through the environment: awk would read the backslashes of -v values as escapes.
    for n in 5000 20000 100000; do
        C=$clip awk -v n=$n 'BEGIN { for (i = 0; i < n; i++) printf "%s\r\n", ENVIRON["C"] }' >"$clips/list-$n.m3u"
    done
    missing() {
        D=$(win "$clips") awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) printf "%s\\missing-%05d.mp4\r\n", ENVIRON["D"], i }'
    }
    for n in 500 5000 20000; do
        { missing $n; printf '%s\r\n' "$clip"; } >"$clips/missing-$n.m3u"
    done
    # A server that takes connections into its backlog and never answers; it
    # ends on its own.
    portfile=$(mktemp)
    timeout 900 python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(64)
open(sys.argv[1], "w").write(str(s.getsockname()[1])); time.sleep(900)' "$portfile" &
    silent_pid=$!
    for _ in $(seq 100); do [ -s "$portfile" ] && break; sleep 0.1; done
    port=$(cat "$portfile"); rm -f "$portfile"
    { for i in 1 2 3; do printf 'http://127.0.0.1:%s/silent-%d.mp4\r\n' "$port" $i; done
      missing 200; printf '%s\r\n' "$clip"; } >"$clips/silent-3-missing-200.m3u"
    env -u http_proxy -u https_proxy -u HTTP_PROXY -u HTTPS_PROXY \
        "$WINE64" "$player_bench_exe" "$(win "$build/Lumetra.exe")" 3 "clip=$clip" \
        "list-5000=$(win "$clips/list-5000.m3u")" "list-20000=$(win "$clips/list-20000.m3u")" \
        "list-100000=$(win "$clips/list-100000.m3u")" "missing-500=$(win "$clips/missing-500.m3u")" \
        "missing-5000=$(win "$clips/missing-5000.m3u")" "missing-20000=$(win "$clips/missing-20000.m3u")" \
        "silent-3-missing-200=$(win "$clips/silent-3-missing-200.m3u")" </dev/null || true
    kill "$silent_pid" 2>/dev/null || true
fi
