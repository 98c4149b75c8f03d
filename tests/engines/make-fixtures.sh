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
# The same coded as PNG pictures with an alpha channel, as screen recorders
# and editors export it.
ff -f lavfi -i "color=c=red:size=160x120:rate=25:duration=2" -c:v png -pix_fmt rgba red-png.mkv
# The same in 4:4:4 with a sound track, in MP4: its header tells size and rate
# but not the pixel format, which the engine then learns from the pictures.
ff -f lavfi -i "color=c=red:size=160x120:rate=25:duration=2" -f lavfi -i "$(tone 2)" "${h264[@]}" \
    -pix_fmt yuv444p -c:a aac red444.mp4

# Audio only: 5 s of MP3 is about 190 packets.
ff -f lavfi -i "$(tone 5)" -c:a libmp3lame tone.mp3

# Audio with a cover picture, which FFmpeg shows as a one-packet video stream.
ff -f lavfi -i "color=c=blue:size=64x64:duration=0.04" -frames:v 1 cover.png
for cover in "mp3 libmp3lame mjpeg" "m4a aac png" "flac flac png"; do
    set -- $cover
    ff -f lavfi -i "$(tone 8)" -i cover.png -map 0:a -map 1:v -c:a "$2" -c:v "$3" \
        -disposition:v attached_pic "cover.$1"
done
rm cover.png

# 30 s of video with an audio track that never delivers a packet, written
# as a live stream (no index to seek to), as it would come over the network.
ff -f lavfi -i "$(video 160x120 30)" -f lavfi -i "anullsrc=r=44100:cl=mono:d=0" -map 0:v -map 1:a \
    "${h264[@]}" -pix_fmt yuv420p -c:a aac -live 1 deadaudio.mkv

# A live MPEG-TS from its start (longgop.ts) and joined in mid-stream: no
# picture size until the first key frame, 11 s in, far past what probing reads.
ff -f lavfi -i "$(video 160x120 14)" -c:v libx264 -preset veryfast -g 300 -keyint_min 300 \
    -sc_threshold 0 -bf 2 -pix_fmt yuv420p longgop.ts
size=$(stat -c %s longgop.ts)
tail -c +$(( size / 14 / 188 * 188 + 1 )) longgop.ts > nosize.ts

# Three pictures, no audio; also under a name outside any ANSI code page.
ff -f lavfi -i "$(video 160x120 0.12)" "${h264[@]}" -pix_fmt yuv420p -frames:v 3 three.mkv
cp three.mkv "three-кадра-三.mkv"

# A video track whose codec no decoder knows: the H.264 codec id renamed in
# place, with a sound track and alone.
cp clip.mkv undecodable.mkv
perl -pi -e 's{V_MPEG4/ISO/AVC}{V_UNDECODABLE_X}g' undecodable.mkv
cp three.mkv undecodable-alone.mkv
perl -pi -e 's{V_MPEG4/ISO/AVC}{V_UNDECODABLE_X}g' undecodable-alone.mkv

# AV1, alone in Matroska and with a sound track in MP4.
av1=(-c:v libaom-av1 -cpu-used 8 -pix_fmt yuv420p)
ff -f lavfi -i "$(video 160x120 2)" "${av1[@]}" av1.mkv
ff -f lavfi -i "$(video 160x120 2)" -f lavfi -i "$(tone 2)" "${av1[@]}" -c:a aac av1.mp4

# Motion JPEG whose every picture is coded arithmetically, as the JPEG
# standard allows and FFmpeg's decoder refuses: a video stream whose decoder
# is there and gives no picture, with a sound track and alone.
mkdir -p frames
mjpeg_frames() { ff -f lavfi -i "$(video 160x120 2)" -c:v mjpeg -q:v 5 frames/%02d.jpg; }
# Probing decodes the pictures: its complaints about these are expected.
mjpeg() {
    local out=$1; shift
    ff -loglevel panic -framerate 25 -video_size 160x120 -i frames/%02d.jpg "$@" -c:v copy "$out"
}
mjpeg_frames
for frame in frames/*.jpg; do jpegtran -arithmetic -outfile "$frame" "$frame"; done
mjpeg arithmetic.mkv -f lavfi -i "$(tone 2)" -map 0:v -map 1:a -c:a aac
mjpeg arithmetic-alone.mkv
# Its first ten pictures (0.4 s) damaged, cut off inside their headers; the
# rest decode.
mjpeg_frames
for n in 01 02 03 04 05 06 07 08 09 10; do
    head -c 100 "frames/$n.jpg" > frames/cut && mv frames/cut "frames/$n.jpg"
done
mjpeg damagedstart.mkv
rm -r frames

# The picture size and then the pixel format change in mid-stream: joined MPEG-TS parts.
ff -f lavfi -i "$(video 160x120 1)" "${h264[@]}" -pix_fmt yuv420p part1.ts
ff -f lavfi -i "$(video 320x240 1)" "${h264[@]}" -pix_fmt yuv420p part2.ts
ff -f lavfi -i "$(video 176x144 1)" "${h264[@]}" -pix_fmt yuv444p part3.ts
cat part1.ts part2.ts part3.ts > sizechange.ts
rm part1.ts part2.ts part3.ts

# Something no demuxer recognises.
head -c 8192 /dev/zero | tr '\0' 'Q' > garbage.bin

# Text that demuxers take for subtitles: a list and a subtitle file, with
# neither a picture nor a sound.
printf '[playlist]\r\nFile1=C:\\a.mp3\r\nTitle1=a\r\nNumberOfEntries=1\r\n' > list.pls
printf '1\r\n00:00:01,000 --> 00:00:02,000\r\nHello\r\n' > subtitles.srt

# Local lists that name a pipe (the test serves it and never writes) and a
# serial port, as an HLS segment, an encrypted one and a concat entry.
segment='file://./pipe/lumetra-never-writes.ts'
printf '#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:3.0,\n%s\n#EXT-X-ENDLIST\n' "$segment" > pipe.m3u8
# HLS opens only names with a media extension from a local list, keys too.
head -c 16 /dev/zero > key.ts
printf '#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXT-X-KEY:METHOD=AES-128,URI="key.ts",IV=0x%032d\n#EXTINF:3.0,\n%s\n#EXT-X-ENDLIST\n' \
    0 "$segment" > pipe-crypto.m3u8
printf 'ffconcat version 1.0\nfile COM1\n' > port.ffconcat
# A VobSub index whose pictures file, named after it, is a device that Wine
# opens and whose reads never return: a pseudo-terminal nobody writes to.
printf '# VobSub index file, v7 (do not modify this line!)\nsize: 720x480\nid: en, index: 0\ntimestamp: 00:00:01:000, filepos: 000000000\n' \
    > device.idx
ln -sfn /dev/ptmx device.sub

# What a demuxer reads whole at open, past 32 MiB as in real files: fonts
# attached to a Matroska file, a cover picture in an MP3's tag.
head -c $((40 << 20)) /dev/urandom > fonts.ttf
ff -i clip.mkv -attach fonts.ttf -metadata:s:t mimetype=application/x-truetype-font -map 0 -c copy attachments.mkv
rm fonts.ttf
head -c $((4096 * 3456 * 3)) /dev/urandom > noise.rgb
ff -f rawvideo -pixel_format rgb24 -video_size 4096x3456 -i noise.rgb -compression_level 0 bigcover.png
ff -i tone.mp3 -i bigcover.png -map 0:a -map 1:v -c copy -disposition:v attached_pic bigcover.mp3
rm noise.rgb bigcover.png

# Zeroes the payload of the first N video packets (all when N is "all") or
# of the video key frames (N "keys") of a Matroska file, in place: what the
# container says about them stays, their data is gone. A packet's position is
# that of its block, whose track, time and flags take 4 bytes before the data.
zero_packets() {
    local file=$1 which=$2 list
    # Listed whole before the first write: ffprobe must not read a file
    # that is being changed. Nor may awk stop reading early: ffprobe would
    # end on a broken pipe, which fails the pipeline.
    list=$(ffprobe -v error -select_streams v:0 -show_entries packet=pos,size,flags -of compact=p=0 "$file" |
        awk -F'|' -v which="$which" '
            { delete f; for (i = 1; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] } }
            f["pos"] !~ /^[0-9]+$/ { next }
            which == "keys" && f["flags"] !~ /K/ { next }
            which != "keys" && which != "all" && ++n > which { next }
            { print f["pos"], f["size"] }')
    while read -r pos size; do
        dd if=/dev/zero of="$file" bs=1 seek=$((pos + 4)) count="$size" conv=notrunc status=none
    done <<<"$list"
}

# Key frames every 2 s, the first one zeroed: the decoder refuses everything
# up to the second, 2 s in. VP9 and AV1, alone and with Opus.
vp9=(-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -g 50 -keyint_min 50 -pix_fmt yuv420p)
av1g=(-c:v libaom-av1 -cpu-used 8 -g 50 -keyint_min 50 -pix_fmt yuv420p)
ff -f lavfi -i "$(video 160x120 6)" "${vp9[@]}" damagedkey-vp9.webm
ff -f lavfi -i "$(video 160x120 6)" -f lavfi -i "$(tone 6)" "${vp9[@]}" -c:a libopus damagedkey-vp9-opus.webm
ff -f lavfi -i "$(video 160x120 6)" "${av1g[@]}" damagedkey-av1.mkv
ff -f lavfi -i "$(video 160x120 6)" -f lavfi -i "$(tone 6)" "${av1g[@]}" -c:a libopus damagedkey-av1-opus.webm
for file in damagedkey-vp9.webm damagedkey-vp9-opus.webm damagedkey-av1.mkv damagedkey-av1-opus.webm; do
    zero_packets "$file" 1
done
# HEVC with key frames every 4 s and its first 100 packets zeroed: pictures from 4 s on.
ff -f lavfi -i "$(video 160x120 8)" -c:v libx265 -preset ultrafast -x265-params log-level=none:keyint=100:min-keyint=100:scenecut=0 \
    -pix_fmt yuv420p damaged100-hevc.mkv
zero_packets damaged100-hevc.mkv 100
# Every key frame zeroed: the decoder refuses everything, which shows only
# at the second key frame, past what the prefill brings. Alone and with sound.
ff -f lavfi -i "$(video 160x120 6)" "${vp9[@]}" deadkeys-vp9.webm
ff -f lavfi -i "$(video 160x120 6)" -f lavfi -i "$(tone 6)" "${vp9[@]}" -c:a libopus deadkeys-vp9-opus.webm
zero_packets deadkeys-vp9.webm keys
zero_packets deadkeys-vp9-opus.webm keys

# One pixel, and one row and one column.
ff -f lavfi -i "color=c=red:size=2x2:rate=25:duration=2" -vf scale=1:1 -c:v libvpx-vp9 -pix_fmt yuv420p red-1x1.webm
ff -f lavfi -i "color=c=red:size=2x2:rate=25:duration=2" -vf scale=1:1 -c:v mjpeg -pix_fmt yuvj420p red-1x1.mkv
ff -f lavfi -i "color=c=red:size=2x2:rate=25:duration=2" -vf scale=1:1 "${av1[@]}" red-1x1-av1.mkv
