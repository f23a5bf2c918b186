#!/usr/bin/env bash
# Sets up, builds and runs every test: the plain build, then ASan+UBSan and TSan builds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

run_suite() {
    local dir=$1
    shift
    echo "== $dir"
    bash scripts/build.sh "$dir" "$@"
    ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
}

run_suite build
run_suite build-asan -DPLASMA_SANITIZE=address -DPLASMA_BENCH=OFF
run_suite build-tsan -DPLASMA_SANITIZE=thread -DPLASMA_BENCH=OFF
echo "All test suites passed."
