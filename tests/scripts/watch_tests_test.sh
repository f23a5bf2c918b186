#!/usr/bin/env bash
# Cases of scripts/watch_tests.py, the test command's watch, on small commands: a process left
# running is named, ended and fails the run; a skipped test is counted, and fails the run where
# CI is set; something left in /tmp is named; a clean command passes with its own exit status.
# Usage: watch_tests_test.sh PATH/TO/watch_tests.py
set -uo pipefail
# shellcheck source=tests/scripts/cases.sh
source "$(dirname "$0")/cases.sh"
watch=$1
work=$(mktemp -d)
trap 'rm -rf "$work" "${left_in_tmp:-}"' EXIT

# run_watch [VAR=value...] -- COMMAND...: the watch over COMMAND; sets code and out.
run_watch() {
    local variables=()
    while [ "$1" != -- ]; do
        variables+=("$1")
        shift
    done
    shift
    out=$(env -u CI "${variables[@]}" /usr/bin/python3 "$watch" "$work/results" "$@" 2>&1)
    code=$?
}
seen() { sed 's/^/  /' <<<"$out"; }

run_watch -- bash -c 'exit 0'
expect "clean: exit 0" test "$code" -eq 0
expect "clean: no skips" contains "$out" "== skipped: 0 tests"
expect "clean: nothing left" contains "$out" "== no process of the run left running"

run_watch -- bash -c 'exit 3'
expect "a failing command: its status" test "$code" -eq 3

# A process that leaves its test's session, as a daemon does: the watch adopts it.
run_watch -- bash -c '(setsid sleep 300 >/dev/null 2>&1 &); exit 0'
expect "left running: exit 1" test "$code" -eq 1
expect "left running: named" contains "$out" "sleep 300"
pid=$(awk '$2 == "sleep" && $3 == "300" {print $1}' <<<"$out")
expect "left running: ended" bash -c '[ -n "$1" ] && ! kill -0 "$1" 2>/dev/null' _ "$pid"

skipped_case='<testsuite><testcase name="a.Skipped"><skipped message="x"/></testcase><testcase name="a.Run"/></testsuite>'
run_watch -- bash -c 'echo "$1" >"$PLASMA_TEST_RESULTS/suite.xml"' _ "$skipped_case"
expect "a skipped test: exit 0 without CI" test "$code" -eq 0
expect "a skipped test: counted and named" contains "$out" $'== skipped: 1 tests\n   a.Skipped (suite)'
run_watch CI=1 -- bash -c 'echo "$1" >"$PLASMA_TEST_RESULTS/suite.xml"; echo "package check: no sudo" >"$PLASMA_TEST_RESULTS/skipped.txt"' _ "$skipped_case"
expect "skipped tests with CI set: exit 1" test "$code" -eq 1
expect "skipped tests with CI set: both counted, and said to be too many" \
    contains "$out" "== skipped: 2 tests (CI is set: none may be)"

left_in_tmp=$(mktemp -u /tmp/watch-tests-case-XXXXXX)
run_watch -- mkdir "$left_in_tmp"
expect "left in /tmp: named" contains "$out" "   $left_in_tmp"

finish watch
