#!/usr/bin/env bash
# Sets up what building and running need, builds the program alone (no tests, no benchmarks;
# the tree then installs as it stands) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
bash scripts/build-program.sh build-release
exec build-release/shell/plasma
