#!/usr/bin/env bash
# Builds the effect for 32-bit x86 with the flags of the Windows build (-O2 -msse2) and checks
# its frame step against the literal transcription (there is no 32-bit GoogleTest here), in every
# width of vector the processor runs the pass in; the output names each width and what the
# processor lacks for those it cannot run.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-effect-32bit
mkdir -p "$out"
g++ -m32 -msse2 -std=c++20 -O2 -DNDEBUG -Wall -Wextra -Werror -I. \
    tests/effect/frame_step_check.cpp effect/*.cpp tests/effect/literal_frame_step.cpp \
    -o "$out/frame_step_check"
"$out/frame_step_check"
