# Sourced by the Windows scripts: wine_env TREE points Wine at a prefix inside the build tree (never
# the user's ~/.wine) and quiets it; wine_run runs a Windows program there without a display,
# wine_run_on_display on $DISPLAY (in a session of its own: wine_end_session first); wine_hold keeps
# Wine's service programs up, away from the output of the programs run meanwhile.
vf_wine64=""

wine_env() {
    export WINEPREFIX="$(cd "$1" && pwd)/wine"
    export WINEDEBUG=-all
    # No Mono or Gecko installers: nothing here needs .NET or a browser engine.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    vf_wine64="$(command -v wine64 || echo /usr/lib/wine/wine64)"
}

wine_run() {
    env -u DISPLAY -u WAYLAND_DISPLAY "$vf_wine64" "$@"
}

wine_run_on_display() {
    env -u WAYLAND_DISPLAY "$vf_wine64" "$@"
}

# Ends the prefix's Wine session (its server and service programs), so that the next program starts
# a new one in its own environment: a session started without a display gives no program windows.
wine_end_session() {
    local server
    server="$(command -v wineserver || echo /usr/lib/wine/wineserver64)"
    "$server" -k 2>/dev/null || true
    "$server" -w 2>/dev/null || true
}

# The first Wine program of a prefix starts its server and Wine's own service programs, which
# inherit that program's output and keep it open until they exit: a test run reading it would wait
# for them. wine_hold starts them from a program of its own, quiet and kept running until
# wine_release, so that no test program's output is held.
vf_wine_holder=""
vf_wine_holder_dir=""

wine_hold() {
    vf_wine_holder_dir="$(mktemp -d)"
    mkfifo "$vf_wine_holder_dir/in"
    # cmd reads its commands from the pipe: it runs until wine_release.
    wine_run cmd <"$vf_wine_holder_dir/in" >/dev/null 2>&1 &
    vf_wine_holder=$!
    exec 9>"$vf_wine_holder_dir/in"
    # The services are up once a program has run to its end beside the holder.
    wine_run cmd /c exit </dev/null >/dev/null 2>&1 || true
}

wine_release() {
    [ -n "$vf_wine_holder" ] || return 0
    exec 9>&-
    # cmd under Wine does not always end at the end of its input: the prefix's server ends it.
    wine_end_session
    wait "$vf_wine_holder" 2>/dev/null || true
    rm -rf "$vf_wine_holder_dir"
    vf_wine_holder=""
    vf_wine_holder_dir=""
}
