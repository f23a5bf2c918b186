#!/usr/bin/env bash
# Builds the program as the run command does (in build-package) and checks that the tree
# installs as it stands into a prefix of the user's (without Debian's own files, the testing
# library not built) and that the uninstall target takes away exactly what the install wrote.
# Then builds the Debian package, checks its contents and control fields with dpkg-deb,
# installs it with dpkg, runs `plasma --version` from the PATH, validates the installed
# .desktop file and runs its Exec line, and removes the package again. Installing the package
# needs root, or sudo; with CI set, a check that cannot run fails.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-package
bash scripts/build-program.sh "$dir" >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
passed=0
failed=0
skipped=0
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
cannot() {  # cannot WHY: a check that cannot run here, which fails in CI; the test command counts it
    if [ -n "${CI:-}" ]; then
        echo "FAILED: $1 (CI is set: every check must run)"
        failed=$((failed + 1))
    else
        echo "skipped: $1"
        skipped=$((skipped + 1))
        [ -z "${PLASMA_TEST_RESULTS:-}" ] || echo "package check: $1" >>"$PLASMA_TEST_RESULTS/skipped.txt"
    fi
}
summary() { echo "package: $passed passed, $failed failed, $skipped skipped"; }
# starts_program ENTRY PROGRAM: runs the desktop entry's Exec line as a launcher does (its
# words without field codes such as %f, the command looked up on the PATH) on the headless
# display, and succeeds once that process is PROGRAM, which it then ends.
starts_program() {
    local words=() command=() word pid status=1
    read -ra words <<<"$(sed -n 's/^Exec=//p' "$1" | head -n 1)"
    for word in "${words[@]}"; do
        [[ "$word" =~ ^%[a-zA-Z]$ ]] || command+=("$word")
    done
    [ ${#command[@]} -gt 0 ] || return 1
    WINLAYER_DRIVER=headless "${command[@]}" </dev/null >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 100); do
        if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$2" ]; then
            status=0
            break
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    return "$status"
}

# What an install from the build tree writes, under its prefix.
installed_files="bin/plasma
share/applications/plasma.desktop
share/doc/plasma/LICENSE
share/doc/plasma/README.md
share/doc/plasma/changelog.gz
share/doc/plasma/copyright
share/icons/hicolor/16x16/apps/plasma.png
share/icons/hicolor/256x256/apps/plasma.png
share/icons/hicolor/32x32/apps/plasma.png
share/icons/hicolor/48x48/apps/plasma.png
share/icons/hicolor/scalable/apps/plasma.svg
share/man/man6/plasma.6.gz"
listing() { (cd "$1" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort); }

echo "$dir, installed and uninstalled:"
check "the program's tree has no testing library" bash -c '! find "$1" -name "libwinlayer_testing*" | grep -q .' _ "$dir"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
# A folder that was there before, with a file of something else in it.
mkdir -p "$prefix/share/man/man6"
touch "$prefix/share/man/man6/other.6"
before=$(listing "$prefix")
check "cmake --install installs the tree as it stands" quietly cmake --install "$dir" --prefix "$prefix"
check "the install wrote the program, its desktop entry, icons, man page and documents, and no more" \
    test "$(cd "$prefix" && find . -type f ! -name other.6 | sed 's|^\./||' | LC_ALL=C sort)" = "$installed_files"
check "the installed program runs" test "$("$prefix/bin/plasma" --version)" = "plasma $version"
check "the uninstall target runs" quietly cmake --build "$dir" --target uninstall
check "it took away what the install wrote, files and folders, and left what was there" \
    test "$(listing "$prefix")" = "$before"
rm -rf "$prefix"
trap - EXIT

rm -f "$dir"/plasma_*.deb
if ! (cd "$dir" && cpack -G DEB >cpack.log 2>&1); then
    cat "$dir/cpack.log"
    exit 1
fi
deb=$(echo "$dir"/plasma_"$version"_*.deb)
echo "$deb:"
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in usr/bin/plasma usr/share/applications/plasma.desktop \
    usr/share/icons/hicolor/scalable/apps/plasma.svg usr/share/icons/hicolor/48x48/apps/plasma.png \
    usr/share/man/man6/plasma.6.gz usr/share/doc/plasma/README.md usr/share/doc/plasma/LICENSE \
    usr/share/doc/plasma/copyright usr/share/doc/plasma/changelog.gz usr/share/lintian/overrides/plasma; do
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
        cannot "installing the package needs root or sudo"
        summary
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
    cannot "desktop-file-validate is not installed (desktop-file-utils): the .desktop file is not validated"
fi
check "the desktop entry's Exec line starts the installed program" \
    starts_program /usr/share/applications/plasma.desktop /usr/bin/plasma
check "dpkg -r removes it" quietly "${as_root[@]}" dpkg -r plasma
check "/usr/bin/plasma is gone" test ! -e /usr/bin/plasma
trap - EXIT
summary
[ "$failed" -eq 0 ]
