#!/usr/bin/env bash
# Builds the Debian package (Release, the program only, in build-package), checks its contents
# and control fields with dpkg-deb, installs it with dpkg, runs `plasma --version` from the
# PATH, validates the installed .desktop file and removes the package again. Installing needs
# root, or sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-package
bash scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Release -DPLASMA_TESTS=OFF >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
rm -f "$dir"/plasma_*.deb
if ! (cd "$dir" && cpack -G DEB >cpack.log 2>&1); then
    cat "$dir/cpack.log"
    exit 1
fi
deb=$(echo "$dir"/plasma_"$version"_*.deb)

passed=0
failed=0
check() {  # check WHAT COMMAND...: runs the command, and counts and prints the outcome
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
        passed=$((passed + 1))
    else
        echo "FAILED: $what"
        failed=$((failed + 1))
    fi
}
quietly() {  # quietly COMMAND...: runs it, showing its output only when it fails
    local output
    output=$("$@" 2>&1) || { echo "$output"; return 1; }
}
has_line() { grep -qxF -- "$2" <<<"$1"; }
has_match() { grep -qE -- "$2" <<<"$1"; }

echo "$deb:"
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in usr/bin/plasma usr/share/applications/plasma.desktop \
    usr/share/icons/hicolor/scalable/apps/plasma.svg usr/share/icons/hicolor/48x48/apps/plasma.png \
    usr/share/man/man6/plasma.6.gz usr/share/doc/plasma/README.md usr/share/doc/plasma/LICENSE \
    usr/share/doc/plasma/copyright usr/share/doc/plasma/changelog.gz; do
    check "the package holds /$path" has_line "$contents" "./$path"
done
check "every file lies under /usr" bash -c '! grep -v "^\./usr/\|^\./$" <<<"$1"' _ "$contents"
check "Package: plasma" test "$(dpkg-deb -f "$deb" Package)" = plasma
check "Version: $version" test "$(dpkg-deb -f "$deb" Version)" = "$version"
check "Section: games" test "$(dpkg-deb -f "$deb" Section)" = games
depends=$(dpkg-deb -f "$deb" Depends)
check "Depends names libx11-6" has_match "$depends" '(^|, )libx11-6( |,|$)'
check "Depends names libc6" has_match "$depends" '(^|, )libc6( |,|$)'
check "Depends names libwayland-client0" has_match "$depends" '(^|, )libwayland-client0( |,|$)'
check "Depends names libdecor-0-0" has_match "$depends" '(^|, )libdecor-0-0( |,|$)'
check "a maintainer" test -n "$(dpkg-deb -f "$deb" Maintainer)"
check "the man page is a whole gzip file" bash -c 'dpkg-deb --fsys-tarfile "$1" | tar -xO ./usr/share/man/man6/plasma.6.gz | gzip -t' _ "$deb"

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "package: installing it needs root or sudo; not installed"
        echo "package: $passed passed, $failed failed"
        [ "$failed" -eq 0 ]
        exit
    fi
    as_root=(sudo)
fi
if dpkg-query -W -f='${Status}' plasma 2>/dev/null | grep -q "install ok installed"; then
    echo "FAILED: a plasma package is installed already; this check neither replaces nor removes it"
    exit 1
fi
trap '"${as_root[@]}" dpkg -r plasma >/dev/null 2>&1 || true' EXIT
check "dpkg -i installs it" quietly "${as_root[@]}" dpkg -i "$deb"
check "plasma is on the PATH at /usr/bin/plasma" test "$(command -v plasma)" = /usr/bin/plasma
check "plasma --version says plasma $version" test "$(plasma --version)" = "plasma $version"
if command -v desktop-file-validate >/dev/null 2>&1; then
    check "desktop-file-validate accepts the .desktop file" \
        desktop-file-validate /usr/share/applications/plasma.desktop
else
    echo "desktop-file-validate is not installed (desktop-file-utils): the .desktop file is not validated"
fi
check "dpkg -r removes it" quietly "${as_root[@]}" dpkg -r plasma
check "/usr/bin/plasma is gone" test ! -e /usr/bin/plasma
trap - EXIT
echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
