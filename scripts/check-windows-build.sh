#!/usr/bin/env bash
# Cross-builds the 32-bit Windows program and checks what its executable header and resources say.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-windows
bash scripts/build.sh "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release
exe=$dir/shell/plasma.exe
header=$(i686-w64-mingw32-objdump -p "$exe")
resources=$(i686-w64-mingw32-windres -i "$exe" -O rc)

passes=0
failures=0
expect() {
    local what=$1 text=$2 pattern=$3
    if grep -Eq "$pattern" <<<"$text"; then
        echo "ok: $what"
        passes=$((passes + 1))
    else
        echo "FAILED: $what (no match for: $pattern)"
        failures=$((failures + 1))
    fi
}
expect "32-bit executable" "$header" 'Magic[[:space:]]+010b[[:space:]]+\(PE32\)'
expect "GUI subsystem" "$header" 'Subsystem[[:space:]]+00000002'
expect "subsystem version 4.0" "$header" 'MajorSubsystemVersion[[:space:]]+4$'
expect "subsystem minor version 0" "$header" 'MinorSubsystemVersion[[:space:]]+0$'
expect "1 MiB stack reserve" "$header" 'SizeOfStackReserve[[:space:]]+00100000'
expect "16 KiB stack commit" "$header" 'SizeOfStackCommit[[:space:]]+00004000'
expect "menu 100 in extended form" "$resources" '^100 MENUEX'
expect "menu resource language neutral" "$resources" '^LANGUAGE 0, 0'
# The static run time leaves only the system's own DLLs.
dlls=$(grep -Eo 'DLL Name: [A-Za-z0-9_.]+' <<<"$header" | sed 's/DLL Name: //' | tr 'a-z' 'A-Z' | LC_ALL=C sort | tr '\n' ' ')
expect "imports only the system DLLs" "$dlls" '^GDI32.DLL KERNEL32.DLL MSVCRT.DLL USER32.DLL $'
echo "windows: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
