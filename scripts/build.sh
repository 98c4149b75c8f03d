#!/usr/bin/env bash
# Installs what is needed, cross-builds the third-party libraries (cached) and
# builds the program and its tests. Usage: build.sh [BUILD_DIR]
set -euo pipefail
. "$(dirname "$0")/lib.sh"

root=$(repo_root)
build=${1:-$root/build}
"$root/scripts/install-packages.sh"
deps=$("$root/scripts/build-deps.sh" | tee /dev/stderr | tail -n 1)
step "Configuring in $build"
mkdir -p "$build"
run_logged "configuring the project" "$build/configure.log" \
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
          -DLUMETRA_DEPS="$deps"
step "Building"
cmake --build "$build" -j"$(nproc)" || die "the build failed"
