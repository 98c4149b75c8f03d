#!/usr/bin/env bash
# Runs a test program under Wine's heap checking and fails when Wine reports
# a bad heap pointer or a damaged heap, even if every test passed: damage
# often shows only in Wine's log, not as a crash.
# Usage: heap-check.sh WINE PROGRAM [ARGUMENTS...]
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# warn+heap makes Wine check each heap pointer it is given.
WINEDEBUG=-all,err+heap,warn+heap "$@" >"$log" 2>&1
status=$?
cat "$log"
if grep -qE 'err:heap|warn:heap|HEAP_' "$log"; then
    echo "heap-check: Wine reported heap damage:"
    grep -E 'err:heap|warn:heap|HEAP_' "$log" | head -20
    exit 1
fi
exit $status
