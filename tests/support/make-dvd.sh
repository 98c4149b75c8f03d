#!/usr/bin/env bash
# Authors small DVD-Video folders for the DVD tests, with the host's ffmpeg,
# dvdauthor and spumux. Usage: make-dvd.sh DIR
#
# DIR/good/VIDEO_TS      two titles; title 1 has three chapters of 2 s in
#                        red, green and blue, title 2 two chapters in yellow
#                        and magenta; audio 1 AC-3 "en" 440 Hz, audio 2 MP2
#                        "de" 880 Hz; one subpicture stream "en" (a white bar
#                        near the bottom); a root menu (grey) with two
#                        buttons, left "title 1", right "title 2".
#                        First play starts title 1; title 1 goes on to title
#                        2, and the end of title 2 ends playback.
# DIR/german/VIDEO_TS    the same, whose title 1 chooses its second audio
#                        stream (MPEG "de", after the first in AC-3) in its
#                        pre-command.
# DIR/quiet-end/VIDEO_TS the good disc whose title 2 has no sound in its last
#                        second.
# DIR/cell-menu/VIDEO_TS the quiet-end disc whose title 2's last chapter ends
#                        in a cell command that calls the root menu.
# DIR/fault/VIDEO_TS     the good disc whose title 2 ends in a link to a
#                        chain the disc does not have, which stops the
#                        machine with a fault.
# DIR/bad-ifo/VIDEO_TS   the same with both copies of the title set's IFO
#                        cut short.
# DIR/bad-vob/VIDEO_TS   the same without the title VOB.
# DIR/plain              a folder with no DVD structure.
# DIR/angles/VIDEO_TS    one title: 2 s yellow, then red, green and blue of
#                        6 s each in cells of their own, then 2 s magenta;
#                        the tests make the three colours one angle block
#                        (tests/support/DvdAngleBlock.h), as dvdauthor
#                        cannot author angles.
# DIR/sets/VIDEO_TS      six title sets; first play walks through the menu
#                        of each (through the manager's menu) before it
#                        plays title 1 (title set 1: red, green, blue, as
#                        the good disc's), then title 2 (title set 2: yellow,
#                        magenta), then ends.
# DIR/sound/VIDEO_TS     one title of two 2 s chapters (red, blue) with the
#                        audio kinds of a disc: 1 AC-3 "en" 440 Hz, 5.1 in
#                        the first chapter and stereo in the second; 2 LPCM
#                        "fr" 660 Hz stereo; 3 DTS "es" 330 Hz stereo, when
#                        the host's ffmpeg has its (experimental) encoder.
set -euo pipefail
dir=${1:?usage: make-dvd.sh DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
work="$dir/work"
rm -rf "$work" "$dir/good" "$dir/german" "$dir/quiet-end" "$dir/cell-menu" "$dir/fault" "$dir/bad-ifo" "$dir/bad-vob" \
    "$dir/plain" \
    "$dir/angles" "$dir/sets" \
    "$dir/sound"
mkdir -p "$work"
cd "$work"

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
# Authors the disc that NAME.xml describes into OUT; its log shows only when it fails.
author() { # NAME OUT
    VIDEO_FORMAT=PAL dvdauthor -o "$2" -x "$1.xml" >"dvdauthor-$1.log" 2>&1 || { cat "dvdauthor-$1.log" >&2; exit 1; }
}
size=720x576
rate=25

# Solid colours, one per chapter, so a test can tell where playback is from
# the picture alone.
colours() {
    local n=0 graph="" inputs=""
    for c in "$@"; do
        graph+="color=c=$c:size=$size:rate=$rate:duration=2[v$n];"
        inputs+="[v$n]"
        n=$((n + 1))
    done
    echo "${graph}${inputs}concat=n=$n:v=1:a=0[out]"
}

# Groups of ten pictures (0.4 s): each two-second chapter starts on a group,
# where the authoring puts its mark; otherwise a chapter would begin with the
# last pictures of the one before.
title() { # NAME SECONDS SOUND_SECONDS COLOUR...
    local name=$1 secs=$2 sound=$3
    shift 3
    ff -filter_complex "$(colours "$@")" \
       -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$sound" \
       -f lavfi -i "sine=frequency=880:sample_rate=48000:duration=$sound" \
       -map '[out]' -map 0:a -map 1:a -target pal-dvd -aspect 4:3 -b:v 1500k \
       -g 10 \
       -c:a:0 ac3 -b:a:0 192k -c:a:1 mp2 -b:a:1 192k -ar 48000 "$name-raw.mpg"
}

title t1 6 6 red green blue
title t2 4 4 yellow magenta
title t2-quiet-end 4 3 yellow magenta

# Subpicture: a white bar on a transparent (black) ground, shown for the
# whole of each title.
ff -f lavfi -i "color=c=black:size=$size,drawbox=x=160:y=480:w=400:h=40:color=white:t=fill" \
   -frames:v 1 -pix_fmt rgb24 sub.png
for t in t1 t2 t2-quiet-end; do
    cat > "$t-sub.xml" <<EOF
<subpictures>
  <stream>
    <spu start="00:00:00.00" end="00:00:10.00" image="sub.png" transparent="000000" force="no"/>
  </stream>
</subpictures>
EOF
    spumux -s 0 "$t-sub.xml" < "$t-raw.mpg" > "$t.mpg" 2> "$t-spumux.log"
done

# Menu: grey picture with two button outlines; the highlight draws them.
ff -f lavfi -i "color=c=gray:size=$size:rate=$rate:duration=1" \
   -f lavfi -i "anullsrc=r=48000:cl=stereo" -t 1 \
   -target pal-dvd -aspect 4:3 -c:a ac3 menu-raw.mpg
ff -f lavfi -i "color=c=black:size=$size,drawbox=x=100:y=200:w=200:h=100:color=white:t=fill,drawbox=x=420:y=200:w=200:h=100:color=white:t=fill" \
   -frames:v 1 -pix_fmt rgb24 highlight.png
cat > menu.xml <<EOF
<subpictures>
  <stream>
    <spu start="00:00:00.00" force="yes" highlight="highlight.png" select="highlight.png" transparent="000000">
      <button name="b1" x0="100" y0="200" x1="300" y1="300" right="b2"/>
      <button name="b2" x0="420" y0="200" x1="620" y1="300" left="b1"/>
    </spu>
  </stream>
</subpictures>
EOF
spumux menu.xml < menu-raw.mpg > menu.mpg 2> menu-spumux.log

# The good disc; its title 1 runs the pre-command given, its title 2 plays
# the pictures named (t2 when none is) in the cells given (its two chapters
# when none are).
good_disc() { # DIR TITLE1_PRE [TITLE2] [TITLE2_CELLS]
local title2="<vob file=\"${3:-t2}.mpg\" chapters=\"0:00,0:02\"/>"
[ -z "${4:-}" ] || title2="<vob file=\"${3:-t2}.mpg\">$4</vob>"
cat > dvd.xml <<EOF
<dvdauthor>
  <vmgm>
    <fpc>jump title 1;</fpc>
  </vmgm>
  <titleset>
    <menus>
      <video format="pal" aspect="4:3"/>
      <pgc entry="root">
        <button name="b1">jump title 1;</button>
        <button name="b2">jump title 2;</button>
        <vob file="menu.mpg" pause="inf"/>
      </pgc>
    </menus>
    <titles>
      <video format="pal" aspect="4:3"/>
      <audio lang="en"/>
      <audio lang="de"/>
      <subpicture lang="en"/>
      <pgc>${2:+<pre>$2</pre>}
        <vob file="t1.mpg" chapters="0:00,0:02,0:04"/>
        <post>jump title 2;</post>
      </pgc>
      <pgc>
        $title2
        <post>exit;</post>
      </pgc>
    </titles>
  </titleset>
</dvdauthor>
EOF
author dvd "$1"
}
good_disc "$dir/good" ""
good_disc "$dir/german" "audio=1;"
good_disc "$dir/quiet-end" "" t2-quiet-end
good_disc "$dir/cell-menu" "" t2-quiet-end \
    '<cell start="0:00" end="0:02" chapter="1"/><cell start="0:02" chapter="1">call menu;</cell>'

# Title 2's post command (its exit) becomes a link to chain 9, in both copies
# of the title set's information.
cp -r "$dir/good" "$dir/fault"
python3 - "$dir/fault/VIDEO_TS" <<'EOF'
import struct
import sys

for name in ("VTS_01_0.IFO", "VTS_01_0.BUP"):
    path = f"{sys.argv[1]}/{name}"
    ifo = bytearray(open(path, "rb").read())
    chains = struct.unpack_from(">I", ifo, 0xCC)[0] * 2048  # the titles' chain table
    chain = chains + struct.unpack_from(">I", ifo, chains + 8 + 8 * 1 + 4)[0]  # title 2's
    commands = chain + struct.unpack_from(">H", ifo, chain + 0xE4)[0]
    pre, post = struct.unpack_from(">HH", ifo, commands)
    at = commands + 8 + 8 * pre
    if post != 1 or ifo[at:at + 8] != bytes([0x30, 0x01, 0, 0, 0, 0, 0, 0]):
        sys.exit(f"{name}: title 2 does not end in exit as authored")
    ifo[at:at + 8] = bytes([0x20, 0x04, 0, 0, 0, 0, 0, 9])  # LinkPGCN 9
    open(path, "wb").write(ifo)
EOF

# Damaged copies: libdvdread falls back to the .BUP copy, so cut both.
cp -r "$dir/good" "$dir/bad-ifo"
for f in "$dir/bad-ifo/VIDEO_TS/VTS_01_0.IFO" "$dir/bad-ifo/VIDEO_TS/VTS_01_0.BUP"; do
    truncate -s 100 "$f"
done
cp -r "$dir/good" "$dir/bad-vob"
rm -f "$dir"/bad-vob/VIDEO_TS/VTS_01_[1-9].VOB

mkdir -p "$dir/plain"
echo "not a disc" > "$dir/plain/readme.txt"

# The angles' source: one cell for each colour, encoded alike, so that each
# angle has as many VOBUs.
cell() { # COLOUR SECONDS
    ff -f lavfi -i "color=c=$1:size=$size:rate=$rate:duration=$2" \
       -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$2" \
       -map 0:v -map 1:a -target pal-dvd -aspect 4:3 -b:v 1500k -g 10 \
       -c:a ac3 -b:a 192k -ar 48000 "cell-$1.mpg"
}
for c in yellow magenta; do cell $c 2; done
for c in red green blue; do cell $c 6; done
cat > angles.xml <<EOF
<dvdauthor>
  <vmgm>
    <fpc>jump title 1;</fpc>
  </vmgm>
  <titleset>
    <titles>
      <video format="pal" aspect="4:3"/>
      <audio lang="en"/>
      <pgc>
        <vob file="cell-yellow.mpg" chapters="0"/>
        <vob file="cell-red.mpg" chapters="0"/>
        <vob file="cell-green.mpg"/>
        <vob file="cell-blue.mpg"/>
        <vob file="cell-magenta.mpg" chapters="0"/>
        <post>exit;</post>
      </pgc>
    </titles>
  </titleset>
</dvdauthor>
EOF
author angles "$dir/angles"

# Six title sets: the manager's menu counts its visits in g0 and sends first
# play through each title set's menu, whose pre-command comes back, before
# the titles play one after the other.
{
    echo '<dvdauthor><vmgm><fpc>g0 = 0; jump vmgm menu 1;</fpc><menus><pgc entry="title"><pre>g0 = g0 + 1;'
    for n in 1 2 3 4 5 6; do echo "if (g0 == $n) jump titleset $n menu;"; done
    echo 'if (g0 == 7) jump title 1; if (g0 == 8) jump title 2; exit;</pre></pgc></menus></vmgm>'
    for n in 1 2 3 4 5 6; do
        vob='<vob file="t2.mpg" chapters="0:00,0:02"/>'
        [ $n = 1 ] && vob='<vob file="t1.mpg" chapters="0:00,0:02,0:04"/>'
        cat <<EOF
<titleset>
  <menus><pgc entry="root"><pre>jump vmgm menu 1;</pre></pgc></menus>
  <titles>
    <video format="pal" aspect="4:3"/>
    <audio lang="en"/>
    <audio lang="de"/>
    <subpicture lang="en"/>
    <pgc>$vob<post>call vmgm menu 1;</post></pgc>
  </titles>
</titleset>
EOF
    done
    echo '</dvdauthor>'
} > sets.xml
author sets "$dir/sets"

# The sound disc. AC-3 frames stand alone, so two encodings one after the
# other make a stream whose layout changes on the way.
sine() { echo "sine=frequency=$1:sample_rate=48000:duration=$2"; }
ff -f lavfi -i "$(sine 440 2)" -af "pan=5.1|FL=c0|FR=c0|FC=c0|LFE=c0|BL=c0|BR=c0" -c:a ac3 -b:a 384k ac3-51.ac3
ff -f lavfi -i "$(sine 440 2)" -ac 2 -c:a ac3 -b:a 192k ac3-20.ac3
cat ac3-51.ac3 ac3-20.ac3 > ac3-changing.ac3
sound_inputs=(-f ac3 -i ac3-changing.ac3 -f lavfi -i "$(sine 660 4)")
sound_codecs=(-c:a:0 copy -c:a:1 pcm_s16be -ac:a:1 2)
sound_audio='<audio lang="en"/><audio lang="fr"/>'
encoders=$(ffmpeg -hide_banner -encoders 2>/dev/null)
if grep -q ' dca ' <<<"$encoders"; then
    sound_inputs+=(-f lavfi -i "$(sine 330 4)")
    sound_codecs+=(-c:a:2 dca -strict -2 -b:a:2 768k -ac:a:2 2)
    sound_audio+='<audio lang="es"/>'
fi
maps=()
for n in $(seq 0 $((${#sound_inputs[@]} / 4 - 1))); do maps+=(-map "$n:a"); done
# The muxer finds DTS frames larger than its buffer model and says so at
# length; the disc plays all the same.
ff -loglevel fatal -filter_complex "$(colours red blue)" "${sound_inputs[@]}" -map '[out]' "${maps[@]}" \
   -target pal-dvd -aspect 4:3 -b:v 1500k -g 10 "${sound_codecs[@]}" -ar 48000 sound.mpg
cat > sound.xml <<EOF
<dvdauthor>
  <vmgm>
    <fpc>jump title 1;</fpc>
  </vmgm>
  <titleset>
    <titles>
      <video format="pal" aspect="4:3"/>
      $sound_audio
      <pgc>
        <vob file="sound.mpg" chapters="0:00,0:02"/>
        <post>exit;</post>
      </pgc>
    </titles>
  </titleset>
</dvdauthor>
EOF
author sound "$dir/sound"

cd "$dir"
[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
