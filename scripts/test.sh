#!/usr/bin/env bash
# Sets everything up on a Debian machine, builds, and runs the whole test suite under Wine.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

root=$(repo_root)
start=$SECONDS
"$root/scripts/build.sh" "$root/build"
"$root/scripts/run-tests.sh" "$root/build"
step "Done in $((SECONDS - start)) s"
