// FrameStep's time per frame, the best of five runs of 2000 frames from a lived-in field: a
// plain program, so that it builds for WebAssembly too (scripts/bench-web.sh runs it natively
// and under node, whose engine is Chromium's).
#include <chrono>
#include <cstdio>

#include "effect/pixel_field.h"

int main()
{
    constexpr int WarmUpFrames = 500;
    constexpr int Frames = 2000;
    for (int frame = 0; frame < WarmUpFrames; ++frame) {
        FrameStep();
    }
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < Frames; ++frame) {
            FrameStep();
        }
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        best = took.count() / Frames < best ? took.count() / Frames : best;
    }
    std::printf("FrameStep: %.1f us a frame (checksum %08x)\n", best,
                static_cast<unsigned>(PixelField[FieldPixels / 2]));
    return 0;
}
