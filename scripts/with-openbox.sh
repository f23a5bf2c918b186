#!/usr/bin/env bash
# Runs a command with openbox managing the windows of $DISPLAY: starts the window manager,
# waits until it has taken the screen (set _NET_SUPPORTING_WM_CHECK on the root window), runs
# the command, then ends the window manager. Exits with the command's status.
set -euo pipefail
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
trap 'kill "$manager" 2>/dev/null; wait "$manager" 2>/dev/null || true' EXIT
for _ in $(seq 200); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        break
    fi
    if ! kill -0 "$manager" 2>/dev/null; then
        echo "with-openbox.sh: openbox did not start on $DISPLAY" >&2
        exit 1
    fi
    sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "with-openbox.sh: openbox took no hold of $DISPLAY within 20 seconds" >&2
    exit 1
fi
status=0
"$@" || status=$?
exit "$status"
