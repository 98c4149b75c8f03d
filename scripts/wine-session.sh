# Starts a private Wine session: a fresh WINEPREFIX, Xvfb on a free display and
# a persistent wineserver, booted with every standard stream redirected (Wine's
# services would otherwise hold the caller's pipes open). Sourced; call
# wine_session_start, and wine_session_stop (also installed as an EXIT trap).
# LUMETRA_USE_DISPLAY=1 keeps the caller's DISPLAY instead of starting Xvfb;
# LUMETRA_WINEPREFIX names a prefix to use and keep instead of a fresh one;
# LUMETRA_SCREEN_SIZE and LUMETRA_DESKTOP_SIZE size Xvfb's screen and Wine's desktop.
# A sound device comes with the session: a PulseAudio server with a null sink
# on a private socket, which Wine's DirectSound plays into; LUMETRA_NO_SOUND=1
# leaves it out and points PULSE_SERVER at nothing, so programs see no device.
# LUMETRA_SOUND_DEVICE says which (1 or 0) to the programs of the session.
# With LUMETRA_USE_DISPLAY the caller's own sound server is kept.

# Starts the session's PulseAudio server: no D-Bus, anonymous access, a null
# sink, its runtime folder (mode 0700) under the session's own temp folder.
sound_device_start() {
    # On the user's own display the user's own sound server plays.
    if [ -n "${LUMETRA_USE_DISPLAY:-}" ] && [ -z "${LUMETRA_NO_SOUND:-}" ]; then
        return
    fi
    LUMETRA_PULSE_DIR=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-pulse.XXXXXX")
    chmod 700 "$LUMETRA_PULSE_DIR"
    if [ -n "${LUMETRA_NO_SOUND:-}" ] && [ "$LUMETRA_NO_SOUND" != 0 ]; then
        # A socket that never exists: the client neither finds a server nor
        # starts one of its own.
        export PULSE_SERVER="unix:$LUMETRA_PULSE_DIR/none" LUMETRA_SOUND_DEVICE=0
        return
    fi
    command -v pulseaudio >/dev/null || die "pulseaudio not found (run scripts/install-packages.sh)"
    local socket=$LUMETRA_PULSE_DIR/native
    XDG_RUNTIME_DIR=$LUMETRA_PULSE_DIR HOME=$LUMETRA_PULSE_DIR DBUS_SESSION_BUS_ADDRESS=disabled: \
        pulseaudio -n --daemonize=no --exit-idle-time=-1 --system=false --use-pid-file=false \
        -L "module-null-sink sink_name=null" \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$socket" \
        </dev/null >"$LUMETRA_PULSE_DIR/pulseaudio.log" 2>&1 &
    LUMETRA_PULSE_PID=$!
    for _ in $(seq 100); do
        [ -S "$socket" ] && break
        kill -0 "$LUMETRA_PULSE_PID" 2>/dev/null || break
        sleep 0.1
    done
    [ -S "$socket" ] || { cat "$LUMETRA_PULSE_DIR/pulseaudio.log" >&2; die "pulseaudio did not start"; }
    export PULSE_SERVER="unix:$socket" LUMETRA_SOUND_DEVICE=1
}

sound_device_stop() {
    if [ -n "${LUMETRA_PULSE_PID:-}" ]; then
        kill "$LUMETRA_PULSE_PID" 2>/dev/null || true
        wait "$LUMETRA_PULSE_PID" 2>/dev/null || true
        LUMETRA_PULSE_PID=
    fi
    if [ -n "${LUMETRA_PULSE_DIR:-}" ]; then
        rm -rf "$LUMETRA_PULSE_DIR"
        LUMETRA_PULSE_DIR=
    fi
}

wine_session_stop() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
        "$WINESERVER" -w </dev/null >/dev/null 2>&1 || true
        [ -n "${LUMETRA_WINEPREFIX:-}" ] || rm -rf "$WINEPREFIX"
    fi
    sound_device_stop
    if [ -n "${LUMETRA_XVFB_PID:-}" ]; then
        kill "$LUMETRA_XVFB_PID" 2>/dev/null || true
        wait "$LUMETRA_XVFB_PID" 2>/dev/null || true
        LUMETRA_XVFB_PID=
    fi
}

wine_session_start() {
    [ -x "$WINE64" ] || die "wine64 not found at $WINE64 (run scripts/install-packages.sh)"
    trap wine_session_stop EXIT
    sound_device_start
    if [ -z "${LUMETRA_USE_DISPLAY:-}" ]; then
        # Xvfb picks a free display itself and says which: sessions started
        # side by side (ctest runs several) can never share one.
        local displayfile n=
        displayfile=$(mktemp)
        Xvfb -displayfd 3 -screen 0 "${LUMETRA_SCREEN_SIZE:-1280x1024}x24" -nolisten tcp 3>"$displayfile" </dev/null >/dev/null 2>&1 &
        LUMETRA_XVFB_PID=$!
        for _ in $(seq 100); do
            n=$(head -n 1 "$displayfile")
            [ -n "$n" ] && break
            kill -0 "$LUMETRA_XVFB_PID" 2>/dev/null || break
            sleep 0.1
        done
        rm -f "$displayfile"
        [ -n "$n" ] || die "Xvfb did not start"
        export DISPLAY=":$n"
    fi
    if [ -n "${LUMETRA_WINEPREFIX:-}" ]; then
        mkdir -p "$LUMETRA_WINEPREFIX"
        WINEPREFIX=$(cd "$LUMETRA_WINEPREFIX" && pwd)
    else
        WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-wine.XXXXXX")
    fi
    export WINEPREFIX WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
    # No Mono or Gecko installers: they would try to download.
    export WINEDLLOVERRIDES="mscoree=;mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
    "$WINESERVER" -p </dev/null >/dev/null 2>&1 || die "wineserver did not start"
    "$WINE64" wineboot -i </dev/null >/dev/null 2>&1 || die "wineboot failed"
    # Caption buttons and other frame controls draw their glyphs in Marlett.
    # This Wine reads fonts from the prefix's Fonts folder and through
    # fontconfig, not from its data folder where fonts-wine puts Wine's own
    # Marlett: without a copy the font mapper falls back to a text font and
    # the buttons show the letters "0", "1" and "r".
    local marlett=/usr/share/wine/fonts/marlett.ttf fonts="$WINEPREFIX/drive_c/windows/Fonts"
    if [ -f "$marlett" ] && [ ! -f "$fonts/marlett.ttf" ]; then
        mkdir -p "$fonts" && cp "$marlett" "$fonts/" || die "copying the Marlett font failed"
    fi
    # One import for all settings: each extra Wine process is one more chance
    # for a loaded machine to fail the start, and its output says why.
    #  - A virtual desktop of fixed size, so frames and maximised windows come
    #    out the same on every run whatever the X server's window manager does.
    #  - No crash debugger: a crashing test must fail, not wait in the debugger
    #    until ctest's time-out.
    local settings="$WINEPREFIX/lumetra-session.reg"
    printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
        '[HKEY_CURRENT_USER\Software\Wine\Explorer]' '"Desktop"="Default"' '' \
        '[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]' "\"Default\"=\"${LUMETRA_DESKTOP_SIZE:-1024x768}\"" '' \
        '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]' '"Debugger"=""' '' \
        >"$settings"
    "$WINE64" reg import "Z:${settings//\//\\}" </dev/null >"$settings.log" 2>&1 ||
        { cat "$settings.log" >&2; die "writing the session's Wine settings failed"; }
    # The desktop is read when Wine starts: start it again with the setting.
    "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
    "$WINESERVER" -w </dev/null >/dev/null 2>&1 || true
    "$WINESERVER" -p </dev/null >/dev/null 2>&1 || die "wineserver did not start again"
    "$WINE64" wineboot </dev/null >/dev/null 2>&1 || die "wineboot failed after the desktop setting"
}
