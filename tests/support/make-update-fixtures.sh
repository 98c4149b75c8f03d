#!/usr/bin/env bash
# Signed program files for the update tests, made before they run: a key pair
# of the host's openssl (the private half stays in the build folder), small
# files with a version resource, their signatures, and the public key as the
# update setting takes it (the modulus in hexadecimal).
# Usage: make-update-fixtures.sh OUT_DIR
set -euo pipefail
out=${1:?usage: make-update-fixtures.sh OUT_DIR}
mkdir -p "$out"
cd "$out"

openssl genrsa -out key.pem 2048 2>/dev/null
openssl rsa -in key.pem -noout -modulus | cut -d= -f2 | tr -d '\n' >public-key.txt
openssl genrsa -out other-key.pem 2048 2>/dev/null

# A file of a given product version: a resource-only DLL.
make_versioned() { # name, version as "1, 2, 3, 4"
    cat >"$1.rc" <<RC
1 VERSIONINFO
FILEVERSION 1,0,0,0
PRODUCTVERSION 1,0,0,0
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        BLOCK "040704b0"
        BEGIN
            VALUE "ProductVersion", "$2"
        END
    END
END
RC
    x86_64-w64-mingw32-windres "$1.rc" -O coff -o "$1.res"
    echo 'int fixture_marker = 1;' >"$1.c"
    x86_64-w64-mingw32-gcc -shared -nostartfiles -Wl,--entry=0 -o "$1.dll" "$1.c" "$1.res"
    # Padding makes the file longer than several download pieces.
    head -c 5000 /dev/urandom >>"$1.dll"
    openssl dgst -sha256 -sign key.pem -out "$1.dll.sig" "$1.dll"
}
make_versioned newer "9, 0, 0, 0"
make_versioned older "1, 0, 0, 0"

# One flipped byte after signing, and a signature of another key.
cp newer.dll tampered.dll
printf '\x5a' | dd of=tampered.dll bs=1 seek=4000 conv=notrunc 2>/dev/null
openssl dgst -sha256 -sign other-key.pem -out foreign.dll.sig newer.dll
echo made
