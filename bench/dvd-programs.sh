#!/usr/bin/env bash
# Plays several hundred copies of the test DVD whose programs or navigation
# packs are damaged, each in a process of its own, in a private Wine session
# with a sound device, and prints the tally (plays, refused, fails cleanly;
# freezes, aborts, crashes and hangs should stay at 0) with the number of
# discs whose unattended play an error ended. A case plays the disc
# unattended first, so 600 cases, 4 at once, take about fifty minutes. KINDS
# is programs, packs, all or one kind, dashes for spaces (unreadable-packs).
# Usage: bench/dvd-programs.sh BUILD_DIR [CASES [FIRST_SEED [AT_ONCE [KINDS]]]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib.sh"
. "$root/scripts/wine-session.sh"

build=$(cd "${1:?usage: bench/dvd-programs.sh BUILD_DIR [CASES [FIRST_SEED [AT_ONCE [KINDS]]]]}" && pwd)
cases=${2:-600}
first=${3:-1}
at_once=${4:-4}
kinds=${5:-all}
programs="$build/bench/dvd_programs.exe"
runner="$build/tests/dvd_program_case.exe"
[ -x "$programs" ] && [ -x "$runner" ] || die "build dvd_programs and dvd_program_case first"
media="$build/bench/clips/dvd"
[ -d "$media/good/VIDEO_TS" ] || bash "$root/tests/support/make-dvd.sh" "$media"

wine_session_start
"$WINE64" "$programs" "Z:$media/good/VIDEO_TS" "Z:$runner" "$cases" "$first" "$at_once" "$kinds" </dev/null
