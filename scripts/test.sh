#!/usr/bin/env bash
# Sets up, builds and runs every test (scripts/test-steps.sh lists the steps), watched by
# scripts/watch_tests.py: at the end it says how many tests were skipped (with CI set, none may
# be) and fails the run if a test left a process running or (with CI set) anything in /tmp.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
exec /usr/bin/python3 scripts/watch_tests.py build-results bash scripts/test-steps.sh
