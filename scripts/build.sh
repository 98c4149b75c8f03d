#!/usr/bin/env bash
# Installs what is needed, cross-builds the third-party libraries (cached) and
# builds the program and its tests, or only the targets named.
# Usage: build.sh [BUILD_DIR [TARGET...]]
set -euo pipefail
. "$(dirname "$0")/lib.sh"

root=$(repo_root)
build=${1:-$root/build}
[ $# -gt 0 ] && shift
targets=()
for target in "$@"; do targets+=(--target "$target"); done
"$root/scripts/install-packages.sh"
# Its progress goes on to stderr line by line, in order, through the open
# descriptor: "tee /dev/stderr" would open a log file again from its start.
deps=$("$root/scripts/build-deps.sh" | {
    last=
    while IFS= read -r line; do
        printf '%s\n' "$line" >&2
        last=$line
    done
    printf '%s\n' "$last"
})
step "Configuring in $build"
mkdir -p "$build"
run_logged "configuring the project" "$build/configure.log" \
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
          -DLUMETRA_DEPS="$deps"
step "Building"
cmake --build "$build" -j"$(nproc)" "${targets[@]}" || die "the build failed"
