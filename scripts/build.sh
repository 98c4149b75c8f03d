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
deps=$("$root/scripts/build-deps.sh" | tee /dev/stderr | tail -n 1)
step "Configuring in $build"
mkdir -p "$build"
run_logged "configuring the project" "$build/configure.log" \
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
          -DLUMETRA_DEPS="$deps"
step "Building"
cmake --build "$build" -j"$(nproc)" "${targets[@]}" || die "the build failed"
