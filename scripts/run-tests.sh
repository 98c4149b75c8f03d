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
status=0
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@" </dev/null || status=$?
exit $status
