#!/usr/bin/env bash
# Runs the test suite of a build folder through wine64 in a private Wine session.
# Usage: run-tests.sh BUILD_DIR [ctest arguments...]
set -euo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/wine-session.sh"

build=${1:?usage: run-tests.sh BUILD_DIR [ctest arguments]}; shift
step "Starting Wine session"
wine_session_start
step "Running tests (WINEPREFIX $WINEPREFIX, DISPLAY $DISPLAY)"
# A hung test program prints its threads' stacks; frames in our programs come
# as "in NAME (+0xOFFSET)" and are given their function and line here.
symbolize() {
    local line name
    local -A exes=() bases=()
    while IFS= read -r line; do
        printf '%s\n' "$line"
        [[ $line =~ \ in\ ([A-Za-z0-9_]+)\ \(\+0x([0-9a-f]+)\) ]] || continue
        name=${BASH_REMATCH[1]}
        if [ -z "${exes[$name]+set}" ]; then
            exes[$name]=$(find "$build" -name "$name.exe" -print -quit)
            bases[$name]=$([ -z "${exes[$name]}" ] ||
                x86_64-w64-mingw32-objdump -p "${exes[$name]}" | awk '$1 == "ImageBase" { print $2 }')
        fi
        [ -n "${exes[$name]}" ] || continue
        printf '      = %s\n' "$(x86_64-w64-mingw32-addr2line -f -C -e "${exes[$name]}" \
            "$(printf '0x%x' $((0x${bases[$name]} + 0x${BASH_REMATCH[2]})))" | paste -sd ' ')"
    done
}
status=0
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@" </dev/null | symbolize || status=$?
exit $status
