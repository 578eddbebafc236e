# Sourced by scripts/test and scripts/sanitize: start_x_display starts a private X display for the
# UI tests (Xvfb at 2560 x 1600 on the first free display number, with the openbox window manager:
# a plug-in window on a bare Xvfb makes JUCE 7.0.5 die with an X BadAtom error) and exports
# DISPLAY; everything started is stopped when the calling script exits.
# start_x_display N starts N such displays, so that N interface cases can run at once, each on a
# display of its own: DISPLAY names the first, and VF_X_DISPLAYS a CTest resource file that lists
# them all (pass it to ctest as --resource-spec-file).

vf_x_pids=()
vf_x_dir=""

stop_x_display() {
    local pid
    # Window managers first, then their servers.
    for ((i = ${#vf_x_pids[@]} - 1; i >= 0; i--)); do
        pid="${vf_x_pids[$i]}"
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    [ -n "$vf_x_dir" ] && rm -rf "$vf_x_dir"
    vf_x_pids=()
    vf_x_dir=""
    return 0
}

# Starts one Xvfb and its openbox in the folder $1; prints the display number.
vf_start_one_display() {
    local dir="$1" i
    mkdir -p "$dir"
    # The server picks a free display number itself and writes it to the given descriptor.
    Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$dir/number" >"$dir/xvfb.log" 2>&1 &
    vf_x_pids+=($!)
    for i in $(seq 1 100); do
        [ -s "$dir/number" ] && break
        sleep 0.1
    done
    if [ ! -s "$dir/number" ]; then
        echo "x-display: Xvfb did not start" >&2
        cat "$dir/xvfb.log" >&2
        return 1
    fi
    local number
    number="$(head -n 1 "$dir/number")"

    # openbox keeps its state in the user's folders: give it a scratch home.
    DISPLAY=":$number" HOME="$dir" openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    vf_x_pids+=($!)
    # The window manager is up once it names itself on the root window.
    for i in $(seq 1 100); do
        DISPLAY=":$number" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
    if ! DISPLAY=":$number" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
        echo "x-display: openbox did not start" >&2
        cat "$dir/openbox.log" >&2
        return 1
    fi
    echo "$number"
}

start_x_display() {
    local count="${1:-1}" k number ids=()
    vf_x_dir="$(mktemp -d)"
    trap stop_x_display EXIT
    for ((k = 0; k < count; k++)); do
        # Not in a subshell: the started processes are this shell's to stop.
        vf_start_one_display "$vf_x_dir/$k" >"$vf_x_dir/number-$k" || return 1
        number="$(cat "$vf_x_dir/number-$k")"
        ids+=("{\"id\": \"d$number\", \"slots\": 1}")
        [ "$k" -eq 0 ] && export DISPLAY=":$number"
    done
    local list
    list="$(IFS=,; echo "${ids[*]}")"
    export VF_X_DISPLAYS="$vf_x_dir/displays.json"
    echo "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"displays\": [$list]}]}" >"$VF_X_DISPLAYS"
    echo "x-display: Xvfb and openbox on $count display(s) from $DISPLAY"
}
