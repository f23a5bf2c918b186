#!/usr/bin/env bash
# Builds the frame step benchmark (FrameStep against the literal transcription and against a
# sweep of the field, in every width of vector the processor runs the pass in, with the ratios)
# three ways and runs each: x86-64 g++, 32-bit x86 g++ with the flags of the Windows build
# (-O2 -msse2), and clang 14. All at -O2, the Release level.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-bench-frame-step
mkdir -p "$out"
sources=(bench/frame_step_bench.cpp bench/field_sweep.cpp effect/*.cpp
    tests/effect/literal_frame_step.cpp)
flags=(-std=c++20 -O2 -DNDEBUG -Wall -Wextra -Werror -I.)
g++ "${flags[@]}" "${sources[@]}" -o "$out/frame_step_x86-64_gcc"
g++ -m32 -msse2 "${flags[@]}" "${sources[@]}" -o "$out/frame_step_x86-32_gcc"
clang++-14 "${flags[@]}" "${sources[@]}" -o "$out/frame_step_x86-64_clang"
for bench in "$out"/frame_step_x86-64_gcc "$out"/frame_step_x86-32_gcc "$out"/frame_step_x86-64_clang; do
    "$bench"
done
