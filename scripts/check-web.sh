#!/usr/bin/env bash
# Builds the web page and checks it: the frame step in WebAssembly against the literal
# transcription (under node), then the page in headless Chromium (scripts/check_web.py).
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if ! command -v emcmake >/dev/null 2>&1; then
    echo "check-web.sh: emcmake not found: install Debian's emscripten (bash scripts/setup.sh test does)" >&2
    exit 1
fi
mkdir -p build-web
if ! emcmake cmake -S . -B build-web -DPLASMA_WEB=ON -DPLASMA_WERROR=ON -DCMAKE_BUILD_TYPE=Release >build-web/configure.log 2>&1; then
    cat build-web/configure.log
    exit 1
fi
cmake --build build-web -j "${JOBS:-6}"
# node 18 and later fetch with a global that Emscripten's output mistakes for a browser's.
timeout 300 node --no-experimental-fetch build-web/tests/web/frame_step_check_web.js
timeout 600 /usr/bin/python3 scripts/check_web.py build-web/shell
