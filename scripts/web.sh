#!/usr/bin/env bash
# Sets up what it needs, builds the program as a web page (WebAssembly, in build-web/page/)
# and serves it on 127.0.0.1 with the headers its shared memory needs, printing the address.
#   web.sh [PORT]   (a free port when none is given)
# The folder also works from any static server without those headers: the page then installs
# isolation-worker.js, which adds them, and reloads once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh web
bash scripts/build-web.sh
exec /usr/bin/python3 scripts/serve_web.py build-web/page "${1:-0}"
