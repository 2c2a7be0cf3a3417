#!/usr/bin/env bash
# End-to-end smoke test: the real program on a real X server (Xvfb), driven with real input
# (xdotool): the main window appears, "Участок 1:" and "Выбрать" open their dialogs, and a
# picture of the screen is saved. Exits 77 (skipped) only when Xvfb is not installed.
#   smoke.sh <viltar executable> <screenshot directory>
set -euo pipefail

viltar=$1
screenshots=$2

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "Xvfb is not installed: end-to-end test skipped"
    exit 77
fi
for tool in xdotool import; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
viltar_pid=

stop() {
    local pid
    for pid in "$viltar_pid" "$xvfb_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
}
trap stop EXIT

# Xvfb picks a free display number itself and writes it to the descriptor.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

# A private home and XDG directories: the run leaves nothing behind.
mkdir -p "$work/home" "$work/config" "$work/cache" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
    XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    "$viltar" >"$work/viltar.log" 2>&1 &
viltar_pid=$!

find_window() {
    timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}

main=$(find_window '^ВИЛТАР v1\.0$') || true
[ -n "$main" ] || { echo "the main window did not appear" >&2; cat "$work/viltar.log" >&2; exit 1; }
echo "main window: $main"

# Client coordinates of the controls' centres: "Участок 1:" is Label5 at 6,26 (67 × 16) in
# GroupBox2 at 2,78; "Выбрать" is Button4 at 280,216 (81 × 25) in the same box.
click() {
    xdotool mousemove --window "$main" "$1" "$2"
    sleep 0.2
    xdotool click 1
}

click 41 112
section=$(find_window '^Выбор параметров первого участка цепи$') || true
[ -n "$section" ] || { echo "\"Участок 1:\" opened no section dialog" >&2; exit 1; }
echo "section dialog: $section"

click 322 306
device=$(find_window '^Выбор аппарата защиты$') || true
[ -n "$device" ] || { echo "\"Выбрать\" opened no device dialog" >&2; exit 1; }
echo "device dialog: $device"

mkdir -p "$screenshots"
sleep 0.3
import -window root "$screenshots/e2e-screen.png"
echo "screenshot: $screenshots/e2e-screen.png"

kill -0 "$viltar_pid" 2>/dev/null || { echo "viltar ended by itself" >&2; exit 1; }
echo "end-to-end smoke test passed"
