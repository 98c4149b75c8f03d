#!/usr/bin/env bash
# End to end under Xvfb: a first start without a language shows the chooser,
# cancelling it ends the program, choosing English starts it in English; then
# the settings dialog is driven by keys and clicks as a user would: every
# category shows its page and title, an edit survives switching pages, Enter
# and Esc inside a page close nothing, Cancel drops the edits, OK keeps them
# and a new file type reaches the registry, for all users through the
# elevated registration step.
# Usage: settings-dialog.sh BUILD_DIR PROBE_EXE SETTINGS_PROBE_EXE
set -euo pipefail
build=${1:?usage: settings-dialog.sh BUILD_DIR PROBE_EXE SETTINGS_PROBE_EXE}
probe=${2:?usage: settings-dialog.sh BUILD_DIR PROBE_EXE SETTINGS_PROBE_EXE}
settings_probe=${3:?usage: settings-dialog.sh BUILD_DIR PROBE_EXE SETTINGS_PROBE_EXE}
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-settings-dialog.XXXXXX")
. "$(dirname "$0")/e2e-lib.sh"
e2e_session_start without_language

VK_RETURN=13 VK_ESCAPE=27 VK_HOME=36 VK_UP=38 VK_DOWN=40
IDC_BUTTON_OK=1014 IDC_BUTTON_ABBRECHEN=1042 IDC_TREE_SETTINGS=1060 IDC_LANGUAGELIST=1077
IDC_GENERAL_INSTANCE=1081 IDC_GENERAL_POWER=1088 IDC_EDIT_NEWFILEASSOC=1112 IDC_VIDEO_TITLE_DISPLAYDEVICE=1135
IDM_DATEI_EINSTELLUNGEN=40043 IDM_DATEI_BEENDEN=40003

sp() { "$WINE64" "$settings_probe" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
is_open() { [ "$(sp open "$1")" = 1 ]; }
is_closed() { [ "$(sp open "$1")" = 0 ]; }
title_shows() { [ "$(sp title)" = "$1" ]; }
main_window_up() { ask title >/dev/null; }
ended() { ! kill -0 "$1" 2>/dev/null; }
tree_key() { sp key settings $IDC_TREE_SETTINGS "$1"; }

start_player() {
    "$WINE64" "$build/Lumetra.exe" </dev/null >>"$work/run.log" 2>&1 &
    player=$!
}

# A first start without a language: the chooser; Esc ends the program.
start_player
check "a first start without a language shows the chooser" wait_for 60 is_open chooser
check "the chooser's own caption" [ "$(sp caption chooser)" = "Lumetra Sprache/Language" ]
sp key chooser $IDC_LANGUAGELIST $VK_ESCAPE
check "cancelling the chooser ends the program" wait_for 30 ended "$player"
no_main_window() { ! main_window_up; }
check "no main window came up" no_main_window
check "no language was stored" [ -z "$(reg_value Settings LanguageType)" ]

# Again: the rows sort by name (Bosanski, Deutsch, Ellenika, English, ...);
# the fourth row, English, then Enter.
start_player
check "the chooser shows again" wait_for 60 is_open chooser
sp key chooser $IDC_LANGUAGELIST $VK_HOME
for _ in 1 2 3; do sp key chooser $IDC_LANGUAGELIST $VK_DOWN; done
sp key chooser $IDC_LANGUAGELIST $VK_RETURN
check "choosing a language starts the main window" wait_for 60 main_window_up

open_settings() {
    ask command $IDM_DATEI_EINSTELLUNGEN >/dev/null
    wait_for 30 is_open settings
}
check "File > Settings opens the dialog" open_settings
check "the dialog speaks English" [ "$(sp caption settings)" = "Settings" ]
check "it opens on General" wait_for 10 title_shows " General"

# Every category by the Down key, with its title.
for title in " Video" " Language" " Language" " File Associations - Video" " File Associations - Audio" \
             " File Associations - Playlist" " Playback" " DVD" " DVD" " Dreambox" " VDR"; do
    tree_key $VK_DOWN
    check "Down shows \"$title\"" wait_for 10 title_shows "$title"
done
tree_key $VK_HOME
check "Home goes back to General" wait_for 10 title_shows " General"
tree_key $VK_DOWN
wait_for 10 title_shows " Video" || true
check "the Video page carries the language's texts" \
    [ "$(sp text $IDC_VIDEO_TITLE_DISPLAYDEVICE)" = "Device display in fullscreen mode" ]
tree_key $VK_UP
wait_for 10 title_shows " General" || true

# An edit survives switching pages; Enter and Esc inside the page close nothing.
before=$(sp checked $IDC_GENERAL_INSTANCE)
sp click $IDC_GENERAL_INSTANCE
ticked() { [ "$(sp checked $IDC_GENERAL_INSTANCE)" = "$1" ]; }
check "the click ticks the box" wait_for 10 ticked $((1 - before))
tree_key $VK_DOWN; wait_for 10 title_shows " Video" || true
tree_key $VK_UP; wait_for 10 title_shows " General" || true
check "the edit survives switching pages" ticked $((1 - before))
sp key settings $IDC_GENERAL_POWER $VK_RETURN
sp key settings $IDC_GENERAL_POWER $VK_ESCAPE
sleep 1
check "Enter and Esc inside a page close nothing" is_open settings

# Cancel drops the edit.
sp click $IDC_BUTTON_ABBRECHEN
check "Cancel closes the dialog" wait_for 30 is_closed settings
check "the dialog opens again" open_settings
wait_for 10 title_shows " General" || true
check "Cancel dropped the edit" ticked "$before"

# OK keeps an edit on General and a file type added by Enter on the Audio page.
sp click $IDC_GENERAL_INSTANCE
wait_for 10 ticked $((1 - before)) || true
for title in " Video" " Language" " Language" " File Associations - Video" " File Associations - Audio"; do
    tree_key $VK_DOWN; wait_for 10 title_shows "$title" || true
done
check "the Audio file types are on show" title_shows " File Associations - Audio"
sp set-text $IDC_EDIT_NEWFILEASSOC zzq
sp key settings $IDC_EDIT_NEWFILEASSOC $VK_RETURN
emptied() { [ -z "$(sp text $IDC_EDIT_NEWFILEASSOC)" ]; }
check "Enter in the page adds the extension" wait_for 10 emptied
sleep 1
check "and leaves the dialog open" is_open settings
sp click $IDC_BUTTON_OK
check "OK closes the dialog" wait_for 60 is_closed settings
check "the file type is saved at once" wait_for 10 [ "$(reg_value FileAssociations zzq)" = 0x5 ]

ask command $IDM_DATEI_BEENDEN >/dev/null
check "File > Exit ends the program" wait_for 60 ended "$player"
check "the language chosen is stored" [ "$(reg_value Settings LanguageResource)" = IDR_LNG_ENGLISH ]
check "the General edit is stored" [ "$(reg_value Settings SingleInstanceMode)" = "0x$((1 - before))" ]
# Wine offers the default-programs interface, so OK started the elevated
# registration ("runas" starts it at once under Wine), which the dialog waited for.
machine_type() {
    "$WINE64" reg query 'HKLM\SOFTWARE\Daverin-Software\LumetraX64\Capabilities\FileAssociations' /v .zzq \
        </dev/null 2>/dev/null | tr -d '\r' | grep -q 'REG_SZ *LumetraX64$'
}
check "the elevated step registered the new file type for all users" machine_type

cat "$work/run.log" | grep -v "^[0-9a-f]*:fixme:" | tail -5 || true
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
