// FrameStep against the literal transcription of the effect's rules, in one run, in every width
// of vector the processor runs the pass in, and each beside a sweep of the field at the same
// width (bench/field_sweep.h: what the memory allows). All widths and the literal start from the
// same lived-in field and run the same frames, in alternating rounds so that all see the same
// machine, and must end on the same field. Prints each one's time per frame (the best round)
// and the ratios. A plain program, so that every build can run it, the 32-bit one too
// (scripts/bench-frame-step.sh).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bench/field_sweep.h"
#include "effect/pass_choice.h"
#include "effect/pixel_field.h"
#include "tests/effect/literal_frame_step.h"
#include "tests/effect/pass_widths.h"

namespace {

constexpr int WarmUpFrames = 500;
constexpr int Rounds = 15;
constexpr int FastFramesPerRound = 400;
constexpr int LiteralFramesPerRound = 60;

constexpr int WidthCount = sizeof PassWidths / sizeof PassWidths[0];

LiteralEffect Literal;
alignas(64) std::uint32_t SweepArea[FieldPixels + 1];

template <typename Step>
double MicrosecondsPerFrame(int frames, Step step)
{
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < frames; ++frame) {
        step();
    }
    const std::chrono::duration<double, std::micro> elapsed =
        std::chrono::steady_clock::now() - start;
    return elapsed.count() / frames;
}

const char* BuildName()
{
#if defined(__clang__)
    const char* compiler = "clang " __clang_version__;
#elif defined(__GNUC__)
    const char* compiler = "g++ " __VERSION__;
#else
    const char* compiler = "unknown compiler";
#endif
    static char name[160];
    std::snprintf(name, sizeof name, "%s, %d-bit", compiler, static_cast<int>(8 * sizeof(void*)));
    return name;
}

}  // namespace

int main()
{
    const std::uint32_t chosen = PassVectorBytes;
    std::printf("FrameStep (%s)\n", BuildName());
    bool runs[WidthCount];
    char names[WidthCount][24];
    for (int w = 0; w < WidthCount; ++w) {
        const std::uint32_t bytes = PassWidths[w].vectorBytes;
        runs[w] = ProcessorRunsPass(bytes);
        if (bytes == 0) {
            std::snprintf(names[w], sizeof names[w], "plain form");
        } else {
            std::snprintf(names[w], sizeof names[w], "%u bytes", static_cast<unsigned>(bytes));
        }
        if (PassBuilt(bytes) && !runs[w]) {
            std::printf("  %s: not run, this processor has no %s\n", names[w], PassWidths[w].needs);
        }
    }

    std::memset(PixelField, 0, sizeof PixelField);
    RandomSeed = 0;
    for (int frame = 0; frame < WarmUpFrames; ++frame) {
        FrameStep();
    }
    std::memcpy(Literal.field, PixelField, sizeof Literal.field);
    Literal.seed = RandomSeed;

    // Each round runs every width over its share of frames and then the literal over all of
    // them, so that all stay on the same field.
    double fast[WidthCount];
    double sweep[WidthCount];
    std::fill(fast, fast + WidthCount, 1e30);
    std::fill(sweep, sweep + WidthCount, 1e30);
    double literal = 1e30;
    for (int round = 0; round < Rounds; ++round) {
        int framesRun = 0;
        for (int w = 0; w < WidthCount; ++w) {
            if (!runs[w]) {
                continue;
            }
            PassVectorBytes = PassWidths[w].vectorBytes;
            fast[w] = std::min(fast[w], MicrosecondsPerFrame(FastFramesPerRound, [] { FrameStep(); }));
            framesRun += FastFramesPerRound;
            if (PassWidths[w].vectorBytes != 0) {
                const std::uint32_t bytes = PassWidths[w].vectorBytes;
                sweep[w] = std::min(sweep[w], MicrosecondsPerFrame(FastFramesPerRound, [bytes] {
                                        SweepField(bytes, SweepArea);
                                    }));
            }
        }
        literal = std::min(literal, MicrosecondsPerFrame(LiteralFramesPerRound,
                                                         [] { LiteralFrameStep(Literal); }));
        for (int frame = LiteralFramesPerRound; frame < framesRun; ++frame) {
            LiteralFrameStep(Literal);
        }
    }
    PassVectorBytes = chosen;
    const bool same = std::memcmp(PixelField, Literal.field, sizeof PixelField) == 0 &&
                      RandomSeed == Literal.seed;

    std::printf("  Literal transcription  %8.1f us/frame\n", literal);
    std::printf("  %-10s %10s %13s %8s %16s\n", "vectors", "FrameStep", "x literal", "sweep",
                "FrameStep/sweep");
    for (int w = 0; w < WidthCount; ++w) {
        if (!runs[w]) {
            continue;
        }
        std::printf("  %-10s %7.1f us %12.2fx", names[w], fast[w], literal / fast[w]);
        if (PassWidths[w].vectorBytes != 0) {
            std::printf(" %5.1f us %15.2f", sweep[w], fast[w] / sweep[w]);
        }
        std::printf("%s\n", PassWidths[w].vectorBytes == chosen ? "   (chosen at start)" : "");
    }
    std::printf("  Fields after the measured frames: %s\n", same ? "identical" : "DIFFERENT");
    return same ? 0 : 1;
}
