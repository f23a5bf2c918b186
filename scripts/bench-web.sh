#!/usr/bin/env bash
# The web build beside the native one: FrameStep's time per frame natively and in WebAssembly
# (under node, whose engine is Chromium's), and the whole program's caption frame rate natively
# (headless display) and in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=${JOBS:-6}
mkdir -p build-bench
cmake -S . -B build-bench -DPLASMA_WERROR=ON -DCMAKE_BUILD_TYPE=Release >build-bench/configure.log 2>&1 ||
    { cat build-bench/configure.log; exit 1; }
cmake --build build-bench -j "$jobs" --target frame_step_time program_fps_bench
JOBS=$jobs bash scripts/build-web.sh
echo "== native"
build-bench/bench/frame_step_time
echo "== WebAssembly (node $(node --version))"
node --no-experimental-fetch build-web/bench/web/frame_step_time_web.js
echo "== native, headless display"
build-bench/bench/program_fps_bench
echo "== Chromium"
timeout 300 /usr/bin/python3 scripts/web_fps.py build-web/shell
