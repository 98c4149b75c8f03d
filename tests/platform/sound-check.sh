#!/usr/bin/env bash
# Records the session's sound device while a test program plays a steady
# tone, and fails when more than MAX_SILENT percent of the 10 ms blocks
# between the first and the last sound are silent, or when less than
# MIN_SECONDS lie between them: the program's own result counts too. Prints
# what Wine's audio renderer said about late and dropped samples. Skips (77)
# in a session without a sound device.
# Usage: sound-check.sh MAX_SILENT MIN_SECONDS WINE PROGRAM [ARGUMENTS...]
set -uo pipefail
usage="usage: sound-check.sh MAX_SILENT MIN_SECONDS WINE PROGRAM [ARGUMENTS...]"
max_silent=${1:?$usage}
min_seconds=${2:?$usage}
shift 2
if [ "${LUMETRA_SOUND_DEVICE:-}" != 1 ] || [ -z "${PULSE_SERVER:-}" ]; then
    echo "sound-check: the session has no sound device; skipped"
    exit 77
fi
work=$(mktemp -d)
recorder=
cleanup() {
    [ -z "$recorder" ] || kill "$recorder" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The null sink's monitor hears what Wine plays into the sink. A short
# latency keeps the server from holding back seconds of the recording, which
# would be lost when the recorder is stopped.
parec -d null.monitor --raw --format=s16le --rate=48000 --channels=1 --latency-msec=50 \
    >"$work/sound.raw" 2>"$work/parec.log" &
recorder=$!
sleep 0.5
if ! kill -0 "$recorder" 2>/dev/null; then
    cat "$work/parec.log"
    echo "sound-check: recording the sound device failed"
    exit 1
fi

# The renderer's warnings name samples it found late or had to cut.
WINEDEBUG=-all,warn+quartz,fixme+quartz "$@" >"$work/run.log" 2>&1
status=$?
sleep 1 # the device's and the recorder's latency: let the last sound arrive
kill "$recorder" 2>/dev/null
wait "$recorder" 2>/dev/null
recorder=
grep -v -E '^[0-9a-f]+:(warn|fixme):quartz' "$work/run.log"
count() { grep -c -- "$1" "$work/run.log"; }
echo "sound-check: audio renderer: \"Sample dropped\" $(count 'Sample dropped'), \"Delta too big\"" \
     "$(count 'Delta too big') ($(count 'even skipping') late, $(count 'too far ahead') early)," \
     "underruns $(count 'Underrun of data')"

python3 - "$work/sound.raw" "$max_silent" "$min_seconds" <<'EOF' || status=1
import array, sys

samples = array.array("h")
with open(sys.argv[1], "rb") as f:
    data = f.read()
samples.frombytes(data[: len(data) // 2 * 2])
if sys.byteorder != "little":
    samples.byteswap()
block = 480  # 10 ms at 48 kHz
# A block is silent when nothing in it rises above the noise of rounding.
loud = [max(map(abs, samples[i : i + block]), default=0) > 200
        for i in range(0, len(samples) - block + 1, block)]
if not any(loud):
    print("sound-check: nothing was heard")
    sys.exit(1)
first = loud.index(True)
last = len(loud) - 1 - loud[::-1].index(True)
span = loud[first : last + 1]
silent = span.count(False)
share = 100.0 * silent / len(span)
# The gaps, for the reader: how many and how long.
gaps, run = [], 0
for b in span:
    if b:
        if run:
            gaps.append(run)
        run = 0
    else:
        run += 1
print("sound-check: %.2f s from the first to the last sound, %d of %d blocks silent (%.1f %%), "
      "%d gaps, the longest %d ms" % (len(span) / 100.0, silent, len(span), share, len(gaps),
                                        10 * max(gaps, default=0)))
if share > float(sys.argv[2]):
    print("sound-check: more than %s %% silent" % sys.argv[2])
    sys.exit(1)
if len(span) < 100 * float(sys.argv[3]):
    print("sound-check: less than %s s of sound" % sys.argv[3])
    sys.exit(1)
EOF
exit $status
