# Shared helpers for the project's scripts. Sourced, not run.

die() { echo "error: $*" >&2; exit 1; }
step() { echo "==> $*"; }

# Runs a command quietly, showing its log tail and naming the step when it fails.
run_logged() {
    local name=$1 log=$2; shift 2
    if ! "$@" >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        die "$name failed (full log: $log)"
    fi
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"
    elif command -v sudo >/dev/null; then sudo "$@"
    else die "root rights are needed for: $*"
    fi
}

# The cache lives under the home folder; a bare environment may not name it.
: "${HOME:=$(getent passwd "$(id -u)" | cut -d: -f6)}"
export HOME

# Wine from Debian's wine64 package does not put its programs on PATH.
WINE64=${WINE64:-/usr/lib/wine/wine64}
WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver64}

repo_root() { cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd; }

# A script that ends early under set -e says on which command and line, so a
# failed run is never silent. Failures inside command substitutions are left
# to the line that uses them, which the trap then names.
report_early_end() {
    local status=$?
    [ "$BASH_SUBSHELL" -eq 0 ] || return "$status"
    echo "error: '$BASH_COMMAND' failed with status $status at ${BASH_SOURCE[1]:-?}:${BASH_LINENO[0]}" >&2
    return "$status"
}
if [[ $- == *e* ]]; then
    set -E
    trap report_early_end ERR
fi
