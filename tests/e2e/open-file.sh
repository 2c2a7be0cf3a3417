#!/usr/bin/env bash
# A circuit file opened as a file manager's double click opens it: the command (the menu
# entry through GLib's launcher, say) gets the file; the main window appears with the file's
# name in its title and no mark of unsaved changes. Exits 77 (skipped) only when Xvfb is not
# installed.
#   open-file.sh <circuit file> <command> [arguments]
set -euo pipefail

file=$1
shift

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "Xvfb is not installed: end-to-end test skipped"
    exit 77
fi
# shellcheck source=xsession.sh
source "$(dirname "$0")/xsession.sh"

start_x_server
start_program "$@" "$file"

name=$(basename "$file")
pattern="^ВИЛТАР v1\\.0 — ${name//./\\.}\$"
main=$(find_window "$pattern") || true
if [ -z "$main" ]; then
    titles=$(xdotool search --onlyvisible --classname '^viltar$' getwindowname %@ 2>/dev/null || true)
    fail "no main window titled \"ВИЛТАР v1.0 — $name\" (shown: ${titles:-none})"
fi
echo "opened: \"$(xdotool getwindowname "$main")\""
# Opening showed no message: the program's only window is the main one.
[ "$(program_window_count)" -eq 1 ] || fail "opening the file showed a message"
echo "file opened from the command line"
