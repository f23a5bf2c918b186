#!/usr/bin/env bash
# Sets up, builds with optimisation and runs the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
bash scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release
for bench in build-bench/bench/*_bench; do
    "$bench"
done
# The frame step for 32-bit x86 and with clang too.
bash scripts/bench-frame-step.sh
