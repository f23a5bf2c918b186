#!/usr/bin/env bash
# Builds the web page and checks it: the frame step in WebAssembly against the literal
# transcription (under node), then the page in headless Chromium (scripts/check_web.py).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-web.sh
# node 18 and later fetch with a global that Emscripten's output mistakes for a browser's.
timeout 300 node --no-experimental-fetch build-web/tests/web/frame_step_check_web.js
timeout 600 /usr/bin/python3 scripts/check_web.py build-web/page
