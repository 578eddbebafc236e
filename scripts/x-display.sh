# Sourced by scripts/test and scripts/sanitize: start_x_display starts a private X display for the
# UI tests (Xvfb at 2560 x 1600 on the first free display number, with the openbox window manager:
# a plug-in window on a bare Xvfb makes JUCE 7.0.5 die with an X BadAtom error) and exports
# DISPLAY; both are stopped when the calling script exits.

vf_xvfb_pid=""
vf_wm_pid=""
vf_x_dir=""

stop_x_display() {
    [ -n "$vf_wm_pid" ] && kill "$vf_wm_pid" 2>/dev/null && wait "$vf_wm_pid" 2>/dev/null
    [ -n "$vf_xvfb_pid" ] && kill "$vf_xvfb_pid" 2>/dev/null && wait "$vf_xvfb_pid" 2>/dev/null
    [ -n "$vf_x_dir" ] && rm -rf "$vf_x_dir"
    vf_wm_pid=""
    vf_xvfb_pid=""
    vf_x_dir=""
    return 0
}

start_x_display() {
    vf_x_dir="$(mktemp -d)"
    trap stop_x_display EXIT
    # The server picks a free display number itself and writes it to the given descriptor.
    Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$vf_x_dir/number" >"$vf_x_dir/xvfb.log" 2>&1 &
    vf_xvfb_pid=$!
    local i
    for i in $(seq 1 100); do
        [ -s "$vf_x_dir/number" ] && break
        sleep 0.1
    done
    if [ ! -s "$vf_x_dir/number" ]; then
        echo "x-display: Xvfb did not start" >&2
        cat "$vf_x_dir/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=":$(head -n 1 "$vf_x_dir/number")"

    # openbox keeps its state in the user's folders: give it a scratch home.
    HOME="$vf_x_dir" openbox --sm-disable >"$vf_x_dir/openbox.log" 2>&1 &
    vf_wm_pid=$!
    # The window manager is up once it names itself on the root window.
    for i in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
    if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
        echo "x-display: openbox did not start" >&2
        cat "$vf_x_dir/openbox.log" >&2
        return 1
    fi
    echo "x-display: Xvfb and openbox on $DISPLAY"
}
