#!/usr/bin/env bash
# Sets up what building and running need, builds only the program (no tests, no benchmarks)
# and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
BUILD_TARGET=plasma bash scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DPLASMA_TESTS=OFF
exec build-release/shell/plasma
