#!/usr/bin/env bash
# README's picture of the program, docs/plasma-window.png: the program run to a fixed frame of
# the effect, in its window under openbox, on a virtual X server of its own, as drawn by
# tests/screenshot/window_picture.cpp.
#   screenshot.sh                  builds that program in build/ and draws the picture again
#   screenshot.sh --check PROGRAM  runs PROGRAM and fails unless what it draws is the picture
#                                  (the test suite does this, so the picture cannot go stale);
#                                  what it drew is left in plasma-window-now.png here
# The window manager's look comes from the system's settings alone (a home folder of its own).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
picture=$root/docs/plasma-window.png

if [ "${1:-}" = --check ]; then
    [ $# -eq 2 ] || { echo "usage: screenshot.sh [--check PROGRAM]" >&2; exit 2; }
    program=$2
    arguments=("$PWD/plasma-window-now.png" "$picture")
else
    [ $# -eq 0 ] || { echo "usage: screenshot.sh [--check PROGRAM]" >&2; exit 2; }
    BUILD_TARGET=plasma_window_picture bash "$root/scripts/build.sh" "$root/build" >/dev/null
    program=$root/build/tests/screenshot/plasma_window_picture
    mkdir -p "$root/docs"
    arguments=("$picture")
fi

work=$(mktemp -d)
server=
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
# The server picks a free display and writes its number once it listens.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    kill -0 "$server" 2>/dev/null || { cat "$work/xvfb.log"; echo "screenshot.sh: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
[ -s "$work/display" ] || { echo "screenshot.sh: Xvfb did not start within 20 seconds" >&2; exit 1; }
mkdir "$work/home"
DISPLAY=":$(cat "$work/display")" HOME="$work/home" \
    env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME \
    bash "$root/scripts/with-openbox.sh" "$program" "${arguments[@]}"
[ "${1:-}" = --check ] || echo "wrote $picture"
