#!/usr/bin/env bash
# Cases of scripts/setup.sh on a PATH of stand-ins: dpkg-query (FAKE_MISSING names the packages
# it reports as not installed), id -u (FAKE_UID; id -u USER fails when FAKE_NO_USER=1), clang
# -dumpversion (FAKE_CLANG, or no clang), apt-get, useradd and, when FAKE_SUDO=1, sudo, which only
# write down how they were called. Nothing is installed. Usage: setup_test.sh PATH/TO/setup.sh
set -uo pipefail
# shellcheck source=tests/scripts/cases.sh
source "$(dirname "$0")/cases.sh"
setup=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run_setup ARGS...: runs setup.sh on a fresh stand-in PATH; sets code, out, err, calls.
run_setup() {
    local bin="$work/bin"
    rm -rf "$bin" "$work/calls"
    mkdir -p "$bin"
    : >"$work/calls"
    for tool in bash grep env cat; do
        ln -s "$(command -v "$tool")" "$bin/$tool"
    done
    cat >"$bin/dpkg-query" <<'STAND_IN'
#!/bin/bash
package=${!#}
for missing in $FAKE_MISSING; do [ "$missing" = "$package" ] && exit 1; done
printf 'install ok installed'
STAND_IN
    cat >"$bin/id" <<'STAND_IN'
#!/bin/bash
if [ $# -eq 2 ]; then [ "${FAKE_NO_USER:-0}" = 1 ] && exit 1; echo 999; exit 0; fi
echo "${FAKE_UID:-0}"
STAND_IN
    printf '#!/bin/bash\necho "useradd $*" >>"%s"\n' "$work/calls" >"$bin/useradd"
    printf '#!/bin/bash\necho "apt-get $*" >>"%s"\n' "$work/calls" >"$bin/apt-get"
    if [ "${FAKE_SUDO:-0}" = 1 ]; then
        printf '#!/bin/bash\necho "sudo $1" >>"%s"\nexec "$@"\n' "$work/calls" >"$bin/sudo"
    fi
    if [ -n "${FAKE_CLANG:-}" ]; then
        printf '#!/bin/bash\n[ "$1" = -dumpversion ] && echo %s\n' "$FAKE_CLANG" >"$bin/clang"
    fi
    chmod +x "$bin"/*
    PATH="$bin" "$bin/bash" "$setup" "$@" >"$work/out" 2>"$work/err"
    code=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
    calls=$(cat "$work/calls")
}

seen() {
    echo "  stdout: $out"
    echo "  stderr: $err"
    echo "  calls: $calls"
}
one_line() { [ -n "$1" ] && [ "$(printf '%s\n' "$1" | wc -l)" -eq 1 ]; }

# Everything there: nothing to do.
FAKE_MISSING="" run_setup run
expect "run, all there: exit 0" test "$code" -eq 0
expect "run, all there: apt-get not called" test -z "$calls"

# The run command needs none of the test tools.
FAKE_MISSING="tmux libgtest-dev g++-mingw-w64-i686 clang" FAKE_UID=1000 run_setup run
expect "run, only test tools missing: exit 0" test "$code" -eq 0
expect "run, only test tools missing: apt-get not called" test -z "$calls"

# Not root, no sudo: one line naming what is missing and how to install it, exit 1.
FAKE_MISSING="libxft-dev cmake" FAKE_UID=1000 run_setup run
expect "no root, no sudo: exit 1" test "$code" -eq 1
expect "no root, no sudo: one line on stderr" one_line "$err"
expect "no root, no sudo: names the packages" contains "$err" "missing Debian packages: cmake libxft-dev"
# On a fresh machine the package lists are empty: they are fetched first.
expect "no root, no sudo: gives the apt-get lines" contains "$err" "apt-get update && apt-get install cmake libxft-dev"
expect "no root, no sudo: nothing run" test -z "$calls"

# Not root, with sudo: apt-get through sudo, the front end set inside it.
FAKE_MISSING="libxft-dev" FAKE_UID=1000 FAKE_SUDO=1 run_setup run
expect "sudo: exit 0" test "$code" -eq 0
expect "sudo: update through sudo" contains "$calls" $'sudo apt-get\napt-get update'
expect "sudo: install through sudo" contains "$calls" $'sudo env\napt-get install'
expect "sudo: installs the missing package" contains "$calls" "-o DPkg::Lock::Timeout=600 libxft-dev"

# Root: apt-get itself.
FAKE_MISSING="make" FAKE_UID=0 FAKE_SUDO=1 run_setup run
expect "root: exit 0" test "$code" -eq 0
expect "root: no sudo" bash -c '! grep -q "^sudo" <<<"$1"' _ "$calls"
expect "root: installs the missing package" contains "$calls" "--no-install-recommends -o DPkg::Lock::Timeout=600 make"

# The test set-up: the clang runtime of the installed clang's major version...
FAKE_MISSING="libclang-rt-16-dev tmux" FAKE_CLANG=16.0.6 run_setup test
expect "clang 16: exit 0" test "$code" -eq 0
expect "clang 16: its runtime and the test tools" contains "$calls" "tmux libclang-rt-16-dev"
# ...or, with no clang yet, Debian's clang and the runtime that goes with it.
FAKE_MISSING="clang libclang-rt-dev" run_setup test
expect "no clang: clang and libclang-rt-dev" contains "$calls" "clang libclang-rt-dev"
# The default is the test set-up.
FAKE_MISSING="xvfb" FAKE_CLANG=14.0.6 run_setup
expect "no argument: the test set-up" contains "$calls" "Timeout=600 xvfb"

# The test set-up, as root, makes the user sway runs as when it is missing, and only then.
FAKE_NO_USER=1 FAKE_UID=0 run_setup test
expect "root, no compositor user: useradd" contains "$calls" "useradd --system --no-create-home --shell /usr/sbin/nologin plasma-compositor"
FAKE_UID=0 run_setup test
expect "root, the user there: no useradd" bash -c '! grep -q "^useradd" <<<"$1"' _ "$calls"
FAKE_NO_USER=1 FAKE_UID=1000 FAKE_SUDO=1 run_setup test
expect "not root: no useradd (sway runs as the user)" bash -c '! grep -q "^useradd" <<<"$1"' _ "$calls"
FAKE_NO_USER=1 FAKE_UID=0 run_setup run
expect "run set-up: no useradd" bash -c '! grep -q "^useradd" <<<"$1"' _ "$calls"

run_setup install
expect "unknown argument: exit 2" test "$code" -eq 2
expect "unknown argument: usage" contains "$err" "usage: setup.sh [run|web|test]"

finish setup
