#!/usr/bin/env bash
# Checks the rooms of the Win32 layer by their #include lines: kernel32 includes no other room,
# gdi32 only kernel32, the core (kernel32, gdi32, user32) no driver, entry or testing API, and
# a driver only the contract (user32/driver.h), the reports (user32/input.h) and drivers/. The
# program's own code includes none of the layer's folders. Prints every breach; non-zero if any.
set -uo pipefail
cd "$(dirname "$0")/.."

breaches=0
# forbid DIR PATTERN WHY: no file under DIR may include a quoted header matching PATTERN.
forbid() {
    local found
    found=$(grep -rnE "^#include \"($2)" --include='*.h' --include='*.cpp' "$1" 2>/dev/null)
    if [ -n "$found" ]; then
        echo "$3:"
        echo "$found"
        breaches=1
    fi
}

forbid winlayer/kernel32 'user32/|gdi32/|drivers/|entry/|testing/' "kernel32 is the ground floor"
forbid winlayer/gdi32 'user32/|drivers/|entry/|testing/' "gdi32 draws and knows no window"
forbid winlayer/user32 'drivers/|entry/|testing/' "the core knows no driver"
forbid winlayer/drivers 'kernel32/|gdi32/|entry/|testing/' "drivers see the contract and the reports only"
for room in effect render shell resources; do
    forbid "$room" 'winlayer/|kernel32/|gdi32/|user32/|drivers/|entry/|testing/' "the program sees windows.h only"
done
# The drivers' one allowed pair, spelled out: anything else of user32 is a breach.
found=$(grep -rnE '^#include "user32/' --include='*.h' --include='*.cpp' winlayer/drivers |
        grep -vE '"user32/(driver|input)\.h"')
if [ -n "$found" ]; then
    echo "drivers see the contract and the reports only:"
    echo "$found"
    breaches=1
fi
[ $breaches -eq 0 ] && echo "the layer's rooms include only what they may"
exit $breaches
