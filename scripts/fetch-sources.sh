#!/usr/bin/env bash
# Downloads Debian source packages through a private apt configuration whose
# deb-src entries are derived from this machine's own Debian sources, so apt
# checks every file against Debian's signed indexes.
# Usage: fetch-sources.sh DEST_DIR PACKAGE...
set -euo pipefail
. "$(dirname "$0")/lib.sh"

dest=$1; shift
mkdir -p "$dest"
apt_dir=$(mktemp -d)
trap 'rm -rf "$apt_dir"' EXIT
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/archives/partial"

. /etc/os-release
codename=${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}

# deb822 files: keep the stanzas of this release, turned into deb-src.
for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    awk -v RS= -v ORS='\n\n' -v c="$codename" '
        $0 ~ ("Suites:[^\n]*" c) { gsub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" \
        > "$apt_dir/sources.list.d/$(basename "$f")"
done
# one-line files
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    awk -v c="$codename" '$1 == "deb" && $0 ~ (" " c) { $1 = "deb-src"; print }' "$f" \
        >> "$apt_dir/sources.list.d/derived.list"
done
grep -qs . "$apt_dir"/sources.list.d/* || die "no Debian $codename entries found in /etc/apt sources"

apt_opts=(
    -o Dir::Etc::sourcelist=/dev/null
    -o Dir::Etc::sourceparts="$apt_dir/sources.list.d"
    -o Dir::State::Lists="$apt_dir/lists"
    -o Dir::Cache::archives="$apt_dir/archives"
    -o APT::Sandbox::User=root
)
step "Reading Debian's source indexes"
run_logged "apt-get update (deb-src)" "$apt_dir/update.log" apt-get "${apt_opts[@]}" update
[ -z "$(grep -E '^(W|E):' "$apt_dir/update.log" | grep -v 'Skipping acquire' || true)" ] \
    || { cat "$apt_dir/update.log" >&2; die "apt-get update reported problems"; }

cd "$dest"
for pkg in "$@"; do
    step "Downloading source package $pkg"
    apt-get "${apt_opts[@]}" source --download-only "$pkg" >"$apt_dir/source-$pkg.log" 2>&1 && continue
    # A mirror may not carry the newest version's files yet (a security
    # update): the newest older version the signed index lists serves then.
    fetched=
    for version in $(apt-cache "${apt_opts[@]}" showsrc "$pkg" | awk '$1 == "Version:" { print $2 }' | sort -urV); do
        rm -f "$pkg"_*
        if apt-get "${apt_opts[@]}" source --download-only "$pkg=$version" >>"$apt_dir/source-$pkg.log" 2>&1; then
            echo "warning: $pkg $version taken, the newest version could not be downloaded" >&2
            fetched=1
            break
        fi
    done
    [ -n "$fetched" ] || { tail -n 40 "$apt_dir/source-$pkg.log" >&2; die "apt-get source $pkg failed"; }
done
