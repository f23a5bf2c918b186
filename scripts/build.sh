#!/usr/bin/env bash
# Configures and builds one tree: build.sh DIR [extra CMake arguments].
set -euo pipefail
dir=$1
shift
cmake -S "$(dirname "$0")/.." -B "$dir" -DPLASMA_WERROR=ON "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
