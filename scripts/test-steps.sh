#!/usr/bin/env bash
# The test command's steps (scripts/test.sh runs them, set up, under scripts/watch_tests.py):
# the 32-bit x86 build of the effect against its literal reference; the Windows cross build and
# its checks with the ZIP; the run command's tree installed and uninstalled, and the Debian
# package built, checked, installed and removed; the plain, ASan+UBSan and TSan builds with their
# test suites; a headless-only build with its unit and end-to-end tests; the web page in headless
# Chromium; then a minute of fuzzing the resource readers. The Wayland tests start compositors of
# their own (weston and sway, at scales 1 and 2). The X11 tests run one at a time on a virtual X
# server of their own, bare and under openbox. Each ctest run leaves its results in
# $PLASMA_TEST_RESULTS, where the watch counts the skipped tests.
set -euo pipefail
cd "$(dirname "$0")/.."
: "${PLASMA_TEST_RESULTS:?scripts/test.sh runs these steps}"

# Where the ctest run called NAME leaves its results (JUnit), for the watch to read.
results() { echo "$PLASMA_TEST_RESULTS/$1.xml"; }

# run_suite DIR UNDER_OPENBOX [CMake arguments]: builds DIR and runs its tests, the X11 ones on a
# bare server and then those that match UNDER_OPENBOX again under openbox.
run_suite() {
    local dir=$1 under_openbox=$2
    shift 2
    echo "== $dir"
    bash scripts/build.sh "$dir" "$@"
    ctest --output-on-failure --output-junit "$(results "$dir")" --test-dir "$dir" -j "$(nproc)" -E '^x11\.'
    # -noreset: the server would otherwise reset whenever its last client leaves, between two
    # tests, and refuse the next test's connection while it does.
    local screen="-screen 0 1280x1024x24 -noreset"
    # Maximising, minimising and the manager's own keys are the window manager's: those tests
    # (Managed...) run only under openbox.
    xvfb-run -a -s "$screen" ctest --output-on-failure --output-junit "$(results "$dir-x11-bare")" \
        --test-dir "$dir" -R '^x11\.' -E '^x11\.Managed'
    # Again on a server of its own with a window manager, which frames, places and maximises.
    xvfb-run -a -s "$screen" bash scripts/with-openbox.sh \
        ctest --output-on-failure --output-junit "$(results "$dir-x11-openbox")" --test-dir "$dir" -R "$under_openbox"
}

# The layer with the headless display only (no Wayland, X11 or terminal driver): it must build on
# its own, and its unit and end-to-end tests pass.
run_headless_only() {
    local dir=build-headless
    echo "== $dir"
    bash scripts/build.sh "$dir" -DPLASMA_WAYLAND=OFF -DPLASMA_X11=OFF -DPLASMA_TERMINAL=OFF -DPLASMA_BENCH=OFF
    ctest --output-on-failure --output-junit "$(results "$dir")" --test-dir "$dir" -j "$(nproc)" -LE stress
}

echo "== build-effect-32bit"
bash scripts/check-effect-32bit.sh
echo "== build-windows"
bash scripts/check-windows-build.sh
echo "== build-package"
bash scripts/check-package.sh
# Every X11 test under openbox in the plain build; in the sanitizer builds, whose X11 tests take
# twice as long, only those that need a window manager, so that the command stays within its time
# on a machine of two cores.
run_suite build '^x11\.'
run_headless_only
run_suite build-asan '^x11\.Managed' -DPLASMA_SANITIZE=address -DPLASMA_BENCH=OFF
run_suite build-tsan '^x11\.Managed' -DPLASMA_SANITIZE=thread -DPLASMA_BENCH=OFF
echo "== build-web"
bash scripts/check-web.sh
echo "== build-fuzz"
bash scripts/fuzz.sh 60
