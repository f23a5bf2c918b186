#!/usr/bin/env bash
# Configures and builds one tree: build.sh DIR [extra CMake arguments]. With BUILD_TARGET set,
# builds only that target.
set -euo pipefail
dir=$1
shift
mkdir -p "$dir"
if ! cmake -S "$(dirname "$0")/.." -B "$dir" -DPLASMA_WERROR=ON "$@" >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log"
    exit 1
fi
cmake --build "$dir" -j "$(nproc)" ${BUILD_TARGET:+--target "$BUILD_TARGET"}
