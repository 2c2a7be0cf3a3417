# Shared by the end-to-end scripts: a private X server (Xvfb), a private home for the program
# and the office it starts, real pointer and key input (xdotool), and a clean-up that ends
# every process started under that home. Source it; it defines no test of its own.

for tool in xdotool import; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
program_pid=

# Every process that runs with the private home: the program and the office it started.
processes_of_home() {
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$pid" != "$$" ] || continue
        if grep -qzxF "HOME=$work/home" "$environ" 2>/dev/null; then
            echo "$pid"
        fi
    done
}

end_session() {
    local pid pids
    pids=$(processes_of_home)
    if [ -n "$pids" ]; then
        # shellcheck disable=SC2086
        kill $pids 2>/dev/null || true
        for _ in $(seq 50); do
            pids=$(processes_of_home)
            [ -n "$pids" ] || break
            sleep 0.1
        done
        # shellcheck disable=SC2086
        [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
    fi
    for pid in "$program_pid" "$xvfb_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
}
trap end_session EXIT

start_x_server() {
    # Xvfb picks a free display number itself and writes it to the descriptor.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
    export DISPLAY=":$(head -n 1 "$work/display")"
}

# Starts a command with the private home and XDG directories: the run leaves nothing behind.
start_program() {
    mkdir -p "$work/home" "$work/config" "$work/cache" "$work/data" "$work/runtime"
    chmod 700 "$work/runtime"
    HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
        XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
        "$@" >"$work/program.log" 2>&1 &
    program_pid=$!
}

fail() {
    echo "$1" >&2
    if [ -s "$work/program.log" ]; then
        echo "--- program output" >&2
        cat "$work/program.log" >&2
    fi
    exit 1
}

# find_window <title pattern> [seconds]: the first visible window whose title matches.
find_window() {
    timeout "${2:-20}" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1
}

# The windows that click and friends address, by client coordinates.
window=

move() {
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.15
}

click() {
    move "$1" "$2"
    xdotool click 1
    sleep 0.3
}

# The program's visible top-level windows, its drop-down lists among them.
program_window_count() {
    xdotool search --onlyvisible --classname '^viltar$' 2>/dev/null | wc -l
}

# wait_for_window_count <count>: until the program shows that many windows (10 s at most).
wait_for_window_count() {
    local _
    for _ in $(seq 100); do
        [ "$(program_window_count)" -eq "$1" ] && return 0
        sleep 0.1
    done
    fail "the program shows $(program_window_count) windows, not $1"
}

# choose <x> <y> <position>: opens the list with a click on its arrow at x,y and picks the
# entry at the 0-based position with the keyboard, as a user does in an open drop-down. The
# keys wait for the drop-down to show: sent earlier, they would reach the closed list.
choose() {
    local before
    before=$(program_window_count)
    click "$1" "$2"
    wait_for_window_count $((before + 1))
    # Down first: with nothing selected yet the list has no current entry and ignores Home.
    xdotool key Down Home
    local _
    for _ in $(seq "$3"); do
        xdotool key Down
    done
    xdotool key Return
    wait_for_window_count "$before"
}

# type_into <x> <y> <text>
type_into() {
    click "$1" "$2"
    xdotool type --delay 40 "$3"
    sleep 0.2
}

# A pointer movement over a free part of a panel: the windows update their state on it.
sweep() {
    move "$1" "$2"
    move $(($1 + 6)) $(($2 + 3))
}

visible_windows_named() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l
}
