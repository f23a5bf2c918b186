#!/usr/bin/env bash
# The long run, opt-in: the program on the headless display for 10 minutes (or SECONDS), its
# resident memory, heap in use and heap blocks sampled and required flat after start-up:
# long-run.sh [SECONDS=600] [BUILD_DIR=build-long-run]. The test suite runs the same test for
# 20 seconds (stress.LongRun.*).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
dir=${2:-build-long-run}
BUILD_TARGET=stress_long_run_test bash scripts/build.sh "$dir" -DPLASMA_BENCH=OFF >/dev/null
PLASMA_LONG_RUN_SECONDS="$seconds" "$dir/tests/stress/stress_long_run_test" --gtest_filter='LongRun.*'
