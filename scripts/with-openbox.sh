#!/usr/bin/env bash
# Runs a command with openbox managing the windows of $DISPLAY: starts the window manager,
# waits until it has taken the screen (set _NET_SUPPORTING_WM_CHECK on the root window), runs
# the command, then ends the window manager. Exits with the command's status.
#
# openbox runs with its own settings but for the animation of iconifying and restoring, which
# would make every test that minimises a window wait for it.
set -euo pipefail
config=$(mktemp --suffix=.xml)
system_config=/etc/xdg/openbox/rc.xml
if [ -r "$system_config" ]; then
    sed 's|<animateIconify>yes</animateIconify>|<animateIconify>no</animateIconify>|' "$system_config" >"$config"
    openbox --sm-disable --config-file "$config" >/dev/null 2>&1 &
else
    openbox --sm-disable >/dev/null 2>&1 &
fi
manager=$!
trap 'kill "$manager" 2>/dev/null; wait "$manager" 2>/dev/null || true; rm -f "$config"' EXIT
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
