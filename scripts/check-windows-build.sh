#!/usr/bin/env bash
# Cross-builds the 32-bit Windows program and checks its executable: header, stack, imports
# (by ANSI name, from the system DLLs and the C run time only), the version resource (project()'s
# version), the icon and the menu resource, whose bytes must be those the Linux build embeds
# (built first in build/ when it is not there yet), and that no instruction newer than SSE2 lies
# outside the effect's AVX2 and AVX-512BW forms; then packs the ZIP (cpack -G ZIP) and checks
# what it holds.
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
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
/usr/bin/python3 scripts/check_windows_exe.py "$dir/shell/plasma.exe" "$dir/shell/plasma.map" "$linux_res" \
    "$version" resources/plasma.ico "${program_objects[@]}"

# The ZIP for Windows: the program and its two documents, in one folder.
rm -f "$dir"/plasma-*-win32.zip
if ! (cd "$dir" && cpack -G ZIP >cpack.log 2>&1); then
    cat "$dir/cpack.log"
    exit 1
fi
/usr/bin/python3 - "$dir"/plasma-*-win32.zip "$dir/shell/plasma.exe" <<'PYTHON'
import os, sys, zipfile
path, exe = sys.argv[1], sys.argv[2]
folder = os.path.basename(path)[:-len(".zip")]
with zipfile.ZipFile(path) as archive:
    names = sorted(archive.namelist())
    wanted = sorted(folder + "/" + name for name in ("LICENSE", "README.md", "plasma.exe"))
    with open(exe, "rb") as built:
        same = archive.read(folder + "/plasma.exe") == built.read() if folder + "/plasma.exe" in names else False
checks = [("%s holds %s" % (os.path.basename(path), ", ".join(wanted)), names == wanted, names),
          ("its plasma.exe is the checked one", same, "")]
for what, passed, found in checks:
    print("ok: %s" % what if passed else "FAILED: %s (found: %s)" % (what, found))
failures = sum(not passed for _, passed, _ in checks)
print("zip: %d passed, %d failed" % (len(checks) - failures, failures))
sys.exit(1 if failures else 0)
PYTHON
