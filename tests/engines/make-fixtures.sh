#!/usr/bin/env bash
# Writes the small media files the engine tests open, with the host's ffmpeg.
# Usage: make-fixtures.sh DIR
set -euo pipefail
dir=${1:?usage: make-fixtures.sh DIR}
mkdir -p "$dir"
cd "$dir"

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
video() { echo "testsrc2=size=$1:rate=25:duration=$2"; }
tone() { echo "sine=frequency=440:sample_rate=44100:duration=$1"; }
h264=(-c:v libx264 -preset veryfast -g 25 -bf 2)

# Video with audio, in a container counting milliseconds and in one counting 1/90000 s.
ff -f lavfi -i "$(video 160x120 3)" -f lavfi -i "$(tone 3)" "${h264[@]}" -pix_fmt yuv420p -c:a aac clip.mkv
ff -i clip.mkv -c copy clip.ts

# One solid colour: what the engine draws can be checked in the window's pixels.
ff -f lavfi -i "color=c=red:size=160x120:rate=25:duration=2" "${h264[@]}" -pix_fmt yuv420p red.mkv

# Audio only: 5 s of MP3 is about 190 packets.
ff -f lavfi -i "$(tone 5)" -c:a libmp3lame tone.mp3

# Three pictures, no audio; also under a name outside any ANSI code page.
ff -f lavfi -i "$(video 160x120 0.12)" "${h264[@]}" -pix_fmt yuv420p -frames:v 3 three.mkv
cp three.mkv "three-кадра-三.mkv"

# A video track whose codec no decoder knows: the H.264 codec id renamed in place.
cp clip.mkv undecodable.mkv
perl -pi -e 's{V_MPEG4/ISO/AVC}{V_UNDECODABLE_X}g' undecodable.mkv

# The picture size and then the pixel format change in mid-stream: joined MPEG-TS parts.
ff -f lavfi -i "$(video 160x120 1)" "${h264[@]}" -pix_fmt yuv420p part1.ts
ff -f lavfi -i "$(video 320x240 1)" "${h264[@]}" -pix_fmt yuv420p part2.ts
ff -f lavfi -i "$(video 176x144 1)" "${h264[@]}" -pix_fmt yuv444p part3.ts
cat part1.ts part2.ts part3.ts > sizechange.ts
rm part1.ts part2.ts part3.ts

# Something no demuxer recognises.
head -c 8192 /dev/zero | tr '\0' 'Q' > garbage.bin
