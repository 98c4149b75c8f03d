#!/usr/bin/env bash
# Installs the Debian packages that building and testing need.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

PACKAGES=(
    # cross compilers and resource compiler
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
    # running and testing under Wine
    wine64 xvfb xauth x11-utils imagemagick
    # a sound device (a null sink) for Wine's DirectSound in test sessions,
    # and its recorder for the sound checks
    pulseaudio pulseaudio-utils
    # building the third-party libraries from Debian's sources
    cmake make nasm pkg-config dpkg-dev autoconf automake libtool patch xz-utils ca-certificates
    meson ninja-build
    # test framework sources, fixture generators (jpegtran: arithmetic-coded
    # JPEG, which FFmpeg cannot decode)
    libgtest-dev python3 ffmpeg dvdauthor openssl libjpeg-turbo-progs
    # a test drive whose reads never answer (tests/support/deadfs.c)
    gcc fuse3 libfuse3-dev
    # glyphs for the Cyrillic and Japanese languages under Wine; Wine's own
    # Marlett for the caption buttons (see wine-session.sh)
    fonts-dejavu-core fonts-wqy-microhei fonts-wine
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    step "Debian packages already installed"
    exit 0
fi

step "Installing Debian packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
as_root apt-get update -qq || die "apt-get update failed"
as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    || die "apt-get install failed for: ${missing[*]}"
for p in "${missing[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' \
        || die "package $p is still not installed"
done
