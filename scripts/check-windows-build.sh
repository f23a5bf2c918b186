#!/usr/bin/env bash
# Cross-builds the 32-bit Windows program and checks its executable: header, stack, imports
# (by ANSI name, from the system DLLs and the C run time only) and the menu resource, whose
# bytes must be those the Linux build embeds (built first in build/ when it is not there yet).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-windows
bash scripts/build.sh "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release

linux_res=build/shell/plasma_resources/plasma.res
BUILD_TARGET=plasma bash scripts/build.sh build >/dev/null
echo "$dir/shell/plasma.exe:"
i686-w64-mingw32-objdump -p "$dir/shell/plasma.exe" |
    grep -E 'file format|^Magic|^(Major|Minor)SubsystemVersion|^Subsystem|^SizeOfStack|DLL Name'
# The program's objects and archives, as CMake lists them at build time.
mapfile -t program_objects <"$dir/shell/program_objects.txt"
/usr/bin/python3 scripts/check_windows_exe.py "$dir/shell/plasma.exe" "$linux_res" "${program_objects[@]}"
