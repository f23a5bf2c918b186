#!/usr/bin/env bash
# Builds the program alone in a tree of its own: build-program.sh DIR. Release, no tests and no
# benchmarks, with everything the tree's install writes (the man page, the changelog), so that
# `cmake --install DIR` works straight after. The run command and the package check build so.
set -euo pipefail
bash "$(dirname "$0")/build.sh" "$1" -DCMAKE_BUILD_TYPE=Release -DPLASMA_TESTS=OFF
