#!/usr/bin/env bash
# Builds the program as a web page (WebAssembly) with Debian's emscripten and puts the page
# together in build-web/page/, which holds the page's files and nothing else: for web.sh, which
# serves it, check-web.sh, which tests it, and bench-web.sh, which measures it.
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's emscripten looks for its node modules where Debian keeps them.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if ! command -v emcmake >/dev/null 2>&1; then
    echo "build-web.sh: emcmake not found: install Debian's emscripten (bash scripts/setup.sh web does)" >&2
    exit 1
fi
mkdir -p build-web
if ! emcmake cmake -S . -B build-web -DPLASMA_WEB=ON -DPLASMA_WERROR=ON -DCMAKE_BUILD_TYPE=Release >build-web/configure.log 2>&1; then
    cat build-web/configure.log
    exit 1
fi
cmake --build build-web -j "${JOBS:-6}"
