#!/usr/bin/env bash
# Cross-builds the third-party libraries from Debian's source packages as static
# MinGW-w64 libraries into a cache outside the checkout, keyed by this recipe.
# Prints the prefix of the finished build on its last line.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

root=$(repo_root)
cache=${LUMETRA_CACHE:-$HOME/.cache/lumetra}
key=$(cat "$root/scripts/build-deps.sh" "$root/scripts/fetch-sources.sh" \
          "$root/scripts/patches/"* "$root/cmake/mingw-w64-x86_64.cmake" \
          "$root/platform/nettrust/NetTrust.h" | sha256sum | cut -c1-16)
final=$cache/deps-$key
work=$cache/deps-$key.partial
host=x86_64-w64-mingw32
jobs=$(nproc)

# One build at a time: a second caller waits and then finds the cache.
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9

if [ -f "$final/.complete" ]; then
    step "Third-party libraries found in $final"
    echo "$final"
    exit 0
fi
rm -rf "$final"
mkdir -p "$work/src" "$work/build" "$work/prefix" "$work/logs"
prefix=$work/prefix

if [ ! -f "$work/src/.fetched" ]; then
    rm -f "$work"/src/*
    "$root/scripts/fetch-sources.sh" "$work/src" ffmpeg libsdl1.2 libjpeg-turbo pugixml libdvdread libdvdnav libyuv \
        zlib dav1d
    touch "$work/src/.fetched"
fi

# Unpacks a source package (with Debian's patches) into a fresh build folder.
unpack() {
    local pkg=$1 dir=$work/build/$1
    rm -rf "$dir"
    run_logged "unpacking $pkg" "$work/logs/$pkg-unpack.log" \
        dpkg-source --no-check -x "$(ls "$work"/src/"${pkg}"_*.dsc)" "$dir"
    echo "$dir"
}

# Builds one library unless an earlier run finished it; a library whose build
# was cut short has no stamp and is built again from a fresh unpack.
build() {
    local name=$1
    if [ -f "$prefix/.done-$name" ]; then
        step "$name already built"
        return
    fi
    step "Building $name"
    local start=$SECONDS
    "build_$name"
    touch "$prefix/.done-$name"
    step "$name built in $((SECONDS - start)) s"
}

cmake_cross() {
    cmake -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
          -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release "$@"
}

build_ffmpeg() {
    local dir; dir=$(unpack ffmpeg)
    cd "$dir"
    # A concat list's files are opened through the caller's opener too.
    run_logged "patching FFmpeg's concat demuxer" "$work/logs/ffmpeg-patch-concat.log" \
        patch -p1 -i "$root/scripts/patches/ffmpeg-concat-nested-open.patch"
    # So is a VobSub index's pictures file, with the caller's interrupt callback.
    run_logged "patching FFmpeg's VobSub reader" "$work/logs/ffmpeg-patch-vobsub.log" \
        patch -p1 -i "$root/scripts/patches/ffmpeg-vobsub-nested-open.patch"
    # An HLS list read as a variant names no further variants.
    run_logged "patching FFmpeg's HLS reader" "$work/logs/ffmpeg-patch-hls.log" \
        patch -p1 -i "$root/scripts/patches/ffmpeg-hls-variants-once.patch"
    # Every https open checks the server's certificate as our own TLS client
    # does: Wine's Schannel checks nothing.
    run_logged "patching FFmpeg's TLS" "$work/logs/ffmpeg-patch-tls.log" \
        patch -p1 -i "$root/scripts/patches/ffmpeg-tls-verify.patch"
    # A TLS stream ends at close_notify as Wine reports it, and a record cut
    # by a reset is an error at once.
    run_logged "patching FFmpeg's TLS reads" "$work/logs/ffmpeg-patch-tls-reads.log" \
        patch -p1 -i "$root/scripts/patches/ffmpeg-tls-reply-end.patch"
    # The server is asked for the name its certificate carries (IDNA, no
    # root's dot), not for the address's spelling of it, and for no name
    # when an address reaches it.
    run_logged "patching FFmpeg's TLS server name" "$work/logs/ffmpeg-patch-tls-name.log" \
        patch -p1 -i "$root/scripts/patches/ffmpeg-tls-server-name.patch"
    # Every name lookup ends when the interrupt callback asks, and only a few
    # of one name wait at once.
    run_logged "patching FFmpeg's name lookup" "$work/logs/ffmpeg-patch-lookup.log" \
        patch -p1 -i "$root/scripts/patches/ffmpeg-interruptible-lookup.patch"
    # A host as long as DNS allows reaches TCP whole over TLS too.
    run_logged "patching FFmpeg's TLS host buffers" "$work/logs/ffmpeg-patch-long-hosts.log" \
        patch -p1 -i "$root/scripts/patches/ffmpeg-long-host-names.patch"
    # The Host header names the host by its IDNA form, as our own fetches do.
    run_logged "patching FFmpeg's Host header" "$work/logs/ffmpeg-patch-host-header.log" \
        patch -p1 -i "$root/scripts/patches/ffmpeg-http-host-ascii.patch"
    # The certificate check, the server name and the name lookup that the
    # patches call are the program's own (platform/nettrust, linked after
    # FFmpeg).
    cp "$root/platform/nettrust/NetTrust.h" libavformat/
    # AV1 is decoded by dav1d: FFmpeg's own AV1 decoder only hands the
    # pictures to a hardware decoder, which the engine never sets up, so it
    # fails on every packet. Nor is a decoder built that takes in-process
    # frames rather than coded data (wrapped_avframe): no file can feed it.
    run_logged "configuring FFmpeg" "$work/logs/ffmpeg-configure.log" \
        env PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" ./configure \
        --prefix="$prefix" --target-os=mingw32 --arch=x86_64 --cross-prefix=$host- \
        --cc=$host-gcc-posix --cxx=$host-g++-posix \
        --pkg-config=pkg-config --pkg-config-flags=--static \
        --enable-static --disable-shared --disable-programs --disable-doc \
        --disable-encoders --disable-muxers --disable-avdevice --disable-avfilter \
        --disable-postproc --disable-debug \
        --enable-zlib --enable-libdav1d --disable-decoder=av1,wrapped_avframe \
        --extra-cflags="-I$prefix/include" --extra-ldflags="-L$prefix/lib"
    run_logged "building FFmpeg" "$work/logs/ffmpeg-build.log" make -j"$jobs"
    run_logged "installing FFmpeg" "$work/logs/ffmpeg-install.log" make install
}

# PNG and other zlib-coded pictures, zlib-compressed Matroska tracks and MOV
# headers: FFmpeg's decoders and demuxers for them need it. Only the static
# library.
build_zlib() {
    local dir; dir=$(unpack zlib)
    cd "$dir"
    run_logged "configuring zlib" "$work/logs/zlib-configure.log" \
        env CHOST=$host CC=$host-gcc-posix ./configure --static --prefix="$prefix"
    run_logged "building zlib" "$work/logs/zlib-build.log" make -j"$jobs" libz.a
    run_logged "installing zlib" "$work/logs/zlib-install.log" make install
}

# The AV1 decoder FFmpeg is built with: the static library and its headers,
# with its assembly (nasm).
build_dav1d() {
    local dir; dir=$(unpack dav1d)
    cat >"$dir/mingw-w64.meson" <<EOF
[binaries]
c = '$host-gcc-posix'
ar = '$host-ar'
strip = '$host-strip'
windres = '$host-windres'
pkgconfig = 'pkg-config'

[properties]
needs_exe_wrapper = true

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
    run_logged "configuring dav1d" "$work/logs/dav1d-configure.log" \
        env PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" meson setup --cross-file "$dir/mingw-w64.meson" \
        --prefix="$prefix" --libdir=lib --buildtype=release --default-library=static \
        -Denable_tools=false -Denable_tests=false -Denable_examples=false -Denable_docs=false \
        "$dir/out" "$dir"
    run_logged "building dav1d" "$work/logs/dav1d-build.log" ninja -C "$dir/out" -j"$jobs" install
}

build_sdl() {
    local dir; dir=$(unpack libsdl1.2)
    cd "$dir"
    # With SDL_WINDOWID the host window keeps its own procedure and message loop.
    run_logged "patching SDL" "$work/logs/sdl-patch.log" patch -p1 -i "$root/scripts/patches/sdl-host-window.patch"
    # YV12 overlays are converted and stretched by libyuv's SIMD code.
    run_logged "patching SDL for libyuv" "$work/logs/sdl-patch-libyuv.log" \
        patch -p1 -i "$root/scripts/patches/sdl-libyuv-overlay.patch"
    # A host window skips the display's mode list, keeps its bitmap for a
    # same-size mode, and a freed overlay's pixels serve the next of its size.
    run_logged "patching SDL for host windows' costs" "$work/logs/sdl-patch-costs.log" \
        patch -p1 -i "$root/scripts/patches/sdl-host-window-costs.patch"
    # A mutex is a critical section: locking a free one costs no call into
    # the system (under Wine, no round trip to its server).
    run_logged "patching SDL's mutexes" "$work/logs/sdl-patch-mutex.log" \
        patch -p1 -i "$root/scripts/patches/sdl-critical-section-mutex.patch"
    run_logged "configuring SDL" "$work/logs/sdl-configure.log" ./configure \
        --prefix="$prefix" --host=$host CC=$host-gcc-posix CPPFLAGS="-I$prefix/include" \
        --disable-shared --enable-static --disable-stdio-redirect
    run_logged "building SDL" "$work/logs/sdl-build.log" make -j"$jobs"
    run_logged "installing SDL" "$work/logs/sdl-install.log" make install
}

build_jpeg() {
    local dir; dir=$(unpack libjpeg-turbo)
    run_logged "configuring libjpeg-turbo" "$work/logs/jpeg-configure.log" \
        cmake_cross -S "$dir" -B "$dir/out" -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF
    run_logged "building libjpeg-turbo" "$work/logs/jpeg-build.log" cmake --build "$dir/out" -j"$jobs" --target install
}

build_pugixml() {
    local dir; dir=$(unpack pugixml)
    run_logged "configuring pugixml" "$work/logs/pugixml-configure.log" \
        cmake_cross -S "$dir" -B "$dir/out" -DBUILD_SHARED_LIBS=OFF -DPUGIXML_WCHAR_MODE=ON
    run_logged "building pugixml" "$work/logs/pugixml-build.log" cmake --build "$dir/out" -j"$jobs" --target install
}

# Only the static library and its headers: the shared one and the tools are
# not needed.
build_libyuv() {
    local dir; dir=$(unpack libyuv)
    run_logged "configuring libyuv" "$work/logs/libyuv-configure.log" \
        cmake_cross -S "$dir" -B "$dir/out" -DCMAKE_DISABLE_FIND_PACKAGE_JPEG=ON
    run_logged "building libyuv" "$work/logs/libyuv-build.log" cmake --build "$dir/out" -j"$jobs" --target yuv
    mkdir -p "$prefix/lib" "$prefix/include"
    install -m 644 "$dir/out/libyuv.a" "$prefix/lib/"
    cp -r "$dir/include/libyuv.h" "$dir/include/libyuv" "$prefix/include/"
}

autotools_cross() {
    local name=$1 dir=$2
    cd "$dir"
    [ -x configure ] || run_logged "generating $name configure" "$work/logs/$name-autoreconf.log" autoreconf -fi
    run_logged "configuring $name" "$work/logs/$name-configure.log" \
        env PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" ./configure --prefix="$prefix" --host=$host \
        CC=$host-gcc-posix --disable-shared --enable-static
    run_logged "building $name" "$work/logs/$name-build.log" make -j"$jobs"
    run_logged "installing $name" "$work/logs/$name-install.log" make install
}

build_dvdread() {
    local dir; dir=$(unpack libdvdread)
    # Damaged information files fail cleanly instead of freeing twice or
    # reading past a buffer.
    run_logged "patching libdvdread" "$work/logs/dvdread-patch.log" \
        patch -d "$dir" -p1 -i "$root/scripts/patches/libdvdread-damaged-discs.patch"
    autotools_cross libdvdread "$dir"
}
build_dvdnav() {
    local dir; dir=$(unpack libdvdnav)
    # A damaged navigation pack is refused instead of read past its end, and
    # what a pack says is held to its cell before anything is read by it; a
    # disc program the machine cannot follow, or one that links without end,
    # stops the machine with an error instead of asserting or holding it.
    run_logged "patching libdvdnav" "$work/logs/dvdnav-patch.log" \
        patch -d "$dir" -p1 -i "$root/scripts/patches/libdvdnav-damaged-packs.patch"
    run_logged "patching libdvdnav's machine" "$work/logs/dvdnav-patch-programs.log" \
        patch -d "$dir" -p1 -i "$root/scripts/patches/libdvdnav-damaged-programs.patch"
    # The disc's commands at a cell's end wait until the pictures read before
    # them are shown, so a command of the user's finds the title on screen;
    # a jump forgets the waits and stills of the position it leaves.
    run_logged "patching libdvdnav's waits" "$work/logs/dvdnav-patch-waits.log" \
        patch -d "$dir" -p1 -i "$root/scripts/patches/libdvdnav-wait-before-commands.patch"
    # Angle blocks play, pass over damage and count time as the disc lays
    # them out, interleaved or one angle after another.
    run_logged "patching libdvdnav's angle blocks" "$work/logs/dvdnav-patch-angles.log" \
        patch -d "$dir" -p1 -i "$root/scripts/patches/libdvdnav-angle-blocks.patch"
    # A still of which nothing can be read stops with an error.
    run_logged "patching libdvdnav's stills" "$work/logs/dvdnav-patch-stills.log" \
        patch -d "$dir" -p1 -i "$root/scripts/patches/libdvdnav-unreadable-stills.patch"
    # A read that failed is not tried again: a drive may spend seconds on each
    # try of a damaged sector.
    run_logged "patching libdvdnav's read cache" "$work/logs/dvdnav-patch-read-cache.log" \
        patch -d "$dir" -p1 -i "$root/scripts/patches/libdvdnav-read-cache-once.patch"
    autotools_cross libdvdnav "$dir"
}

# libyuv before SDL, zlib and dav1d before FFmpeg, which are built against them.
for lib in libyuv sdl jpeg pugixml dvdread dvdnav zlib dav1d ffmpeg; do
    build "$lib"
done

rm -rf "$work/build"
mv "$prefix" "$final"
touch "$final/.complete"
rm -rf "$work"
step "Third-party libraries ready in $final"
echo "$final"
