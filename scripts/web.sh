#!/usr/bin/env bash
# Builds the program as a web page (WebAssembly, in build-web/shell/) and serves it on
# 127.0.0.1 with the headers its shared memory needs, printing the address to open.
#   web.sh [PORT]   (a free port when none is given)
# The folder also works from any static server without those headers: the page then installs
# isolation-worker.js, which adds them, and reloads once.
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's emscripten looks for its node modules where Debian keeps them.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if ! command -v emcmake >/dev/null 2>&1; then
    echo "web.sh: emcmake not found: install Debian's emscripten (bash scripts/setup.sh test does)" >&2
    exit 1
fi
mkdir -p build-web
if ! emcmake cmake -S . -B build-web -DPLASMA_WEB=ON -DPLASMA_WERROR=ON -DCMAKE_BUILD_TYPE=Release >build-web/configure.log 2>&1; then
    cat build-web/configure.log
    exit 1
fi
cmake --build build-web -j "${JOBS:-6}"
exec /usr/bin/python3 scripts/serve_web.py build-web/shell "${1:-0}"
