# Sourced by the Windows scripts: wine_env TREE points Wine at a prefix inside the build tree (never
# the user's ~/.wine) and quiets it; wine_run runs a Windows program there without a display;
# wine_server starts the prefix's server on its own.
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

# The first Wine program of a prefix starts its server, which keeps that program's output open until
# it exits: a test run would wait on it for every program. Started here, it holds none of them.
wine_server() {
    local server
    server="$(command -v wineserver || echo /usr/lib/wine/wineserver64)"
    "$server" -p 10 </dev/null >/dev/null 2>&1 || true
}
