#!/usr/bin/env bash
# Checks the rooms of the Win32 layer by their #include lines: kernel32 includes no other room,
# gdi32 only kernel32, the core (kernel32, gdi32, user32) no driver, entry or testing API, and
# a driver only the contract (user32/driver.h), the reports (user32/input.h) and drivers/. The
# program's own code includes none of the layer's folders. Quoted and angle-bracket includes
# count alike, and a relative one ("../../user32/desktop.h") counts as the header it reaches.
# Prints every breach; non-zero if any.
set -uo pipefail
cd "$(dirname "$0")/.."

# includes DIR: "file:line:header" for every #include under DIR, the header named from the
# layer's root (winlayer/) when the include is relative, as written otherwise.
includes() {
    grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' --include='*.h' --include='*.cpp' "$1" 2>/dev/null |
        awk '{ text = $0; sub(/^[^:]*:[^:]*:/, "", text); split($0, at, ":");
               if (match(text, /[<"][^>"]+[>"]/)) print at[1] ":" at[2] ":" substr(text, RSTART + 1, RLENGTH - 2) }' |
        while IFS=: read -r file line header; do
            case $header in
            ./* | ../*) header=$(realpath -m --relative-to=winlayer "$(dirname "$file")/$header") ;;
            esac
            printf '%s:%s:%s\n' "$file" "$line" "$header"
        done
}

breaches=0
# report WHY FOUND: prints the breaches found, if any.
report() {
    if [ -n "$2" ]; then
        echo "$1:"
        echo "$2"
        breaches=1
    fi
}
# forbid DIR PATTERN WHY: no file under DIR may include a header matching PATTERN.
forbid() {
    report "$3" "$(includes "$1" | grep -E "^[^:]+:[0-9]+:($2)")"
}

forbid winlayer/kernel32 'user32/|gdi32/|drivers/|entry/|testing/' "kernel32 is the ground floor"
forbid winlayer/gdi32 'user32/|drivers/|entry/|testing/' "gdi32 draws and knows no window"
forbid winlayer/user32 'drivers/|entry/|testing/' "the core knows no driver"
forbid winlayer/drivers 'kernel32/|gdi32/|entry/|testing/' "drivers see the contract and the reports only"
for room in effect render shell resources; do
    forbid "$room" 'winlayer/|kernel32/|gdi32/|user32/|drivers/|entry/|testing/' "the program sees windows.h only"
done
# The drivers' one allowed pair, spelled out: anything else of user32 is a breach.
report "drivers see the contract and the reports only" \
    "$(includes winlayer/drivers | grep -E '^[^:]+:[0-9]+:user32/' | grep -vE ':user32/(driver|input)\.h$')"
[ $breaches -eq 0 ] && echo "the layer's rooms include only what they may"
exit $breaches
