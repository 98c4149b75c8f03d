#!/usr/bin/env bash
# Screenshots of the player under Xvfb in the given built-in languages: the
# first menu and the Playback menu dropped down, and the settings dialog.
# Usage: language-shots.sh BUILD_DIR OUT_DIR RESOURCE_NAME...
#   e.g. language-shots.sh build notes/shots IDR_LNG_GERMAN IDR_LNG_RUSSIAN
set -euo pipefail
build=$(cd "${1:?usage: language-shots.sh BUILD_DIR OUT_DIR RESOURCE_NAME...}" && pwd)
mkdir -p "${2:?usage: language-shots.sh BUILD_DIR OUT_DIR RESOURCE_NAME...}"
out=$(cd "$2" && pwd)
shift 2
probe=$build/tests/lumetra_probe.exe
settings_probe=$build/tests/lumetra_settings_probe.exe
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-language-shots.XXXXXX")
. "$(dirname "$0")/../tests/e2e/e2e-lib.sh"
e2e_session_start without_language

# Wine's dialog fonts have no Japanese glyphs; Windows links its dialog fonts
# to a CJK font the same way.
for face in Tahoma "MS Sans Serif" "MS Shell Dlg" "Microsoft Sans Serif" Arial; do
    "$WINE64" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
        /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f </dev/null >/dev/null 2>&1
done

IDM_DATEI_EINSTELLUNGEN=40043 VK_DOWN=40 VK_RIGHT=39 VK_ESCAPE=27 IDC_TREE_SETTINGS=1060
sp() { "$WINE64" "$settings_probe" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
is_open() { [ "$(sp open "$1")" = 1 ]; }
main_window_up() { ask title >/dev/null; }
shot() { sleep 1.5; import -window root -crop 640x480+0+0 "$out/$1.png"; echo "wrote $out/$1.png"; }

for resource in "$@"; do
    name=$(tr '[:upper:]' '[:lower:]' <<<"${resource#IDR_LNG_}")
    "$WINE64" reg add "$product_key\\Settings" /v LanguageType /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
    "$WINE64" reg add "$product_key\\Settings" /v LanguageResource /t REG_SZ /d "$resource" /f </dev/null >/dev/null 2>&1
    "$WINE64" "$build/Lumetra.exe" </dev/null >>"$work/run.log" 2>&1 &
    player=$!
    wait_for 60 main_window_up || die "no main window for $resource"
    sleep 2

    ask menu; sleep 0.5; ask key $VK_DOWN >/dev/null
    shot "$name-menu-file"
    ask key $VK_RIGHT >/dev/null
    shot "$name-menu-playback"
    ask key $VK_ESCAPE >/dev/null; ask key $VK_ESCAPE >/dev/null; sleep 0.5

    ask command $IDM_DATEI_EINSTELLUNGEN >/dev/null
    wait_for 30 is_open settings || die "no settings dialog for $resource"
    shot "$name-settings-general"
    sp key settings $IDC_TREE_SETTINGS $VK_DOWN
    shot "$name-settings-video"
    sp key settings $IDC_TREE_SETTINGS $VK_ESCAPE
    sleep 1
    ask close >/dev/null || true
    wait_for 30 bash -c "! kill -0 $player 2>/dev/null" || kill "$player"
done
