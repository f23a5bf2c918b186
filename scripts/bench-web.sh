#!/usr/bin/env bash
# The web build beside the native one: FrameStep's time per frame natively and in WebAssembly
# (under node, whose engine is Chromium's), and the whole program's caption frame rate at
# 256x200 and 1280x960, natively (headless display) and in headless Chromium on a first visit
# (a fresh profile) and after a reload, with the ratios to the native rates of the same run.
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
echo "== FrameStep, native"
build-bench/bench/frame_step_time
echo "== FrameStep, WebAssembly (node $(node --version))"
node --no-experimental-fetch build-web/bench/web/frame_step_time_web.js
echo "== the program, native and in Chromium ($(chromium --version 2>/dev/null | head -1))"
timeout 300 /usr/bin/python3 scripts/web_fps.py build-web/page build-bench/bench/program_fps_bench
