// FrameStep against the literal transcription of the effect's rules, in one run: both start
// from the same lived-in field and run the same frames, in alternating rounds so that both see
// the same machine, and must end on the same field. Prints each one's time per frame (the
// best round) and the ratio. A plain program, so that every build can run it, the 32-bit one
// too (scripts/bench-frame-step.sh).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "effect/pixel_field.h"
#include "tests/effect/literal_frame_step.h"

namespace {

constexpr int WarmUpFrames = 500;
constexpr int Rounds = 9;
constexpr int FastFramesPerRound = 1000;
constexpr int LiteralFramesPerRound = 150;

LiteralEffect Literal;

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
    std::memset(PixelField, 0, sizeof PixelField);
    RandomSeed = 0;
    for (int frame = 0; frame < WarmUpFrames; ++frame) {
        FrameStep();
    }
    std::memcpy(Literal.field, PixelField, sizeof Literal.field);
    Literal.seed = RandomSeed;

    // Each round runs both over the same frames: FrameStep its share and then the rest of the
    // literal's, so that the two stay in step.
    double fast = 1e30;
    double literal = 1e30;
    for (int round = 0; round < Rounds; ++round) {
        fast = std::min(fast, MicrosecondsPerFrame(FastFramesPerRound, [] { FrameStep(); }));
        literal = std::min(literal, MicrosecondsPerFrame(LiteralFramesPerRound,
                                                         [] { LiteralFrameStep(Literal); }));
        for (int frame = LiteralFramesPerRound; frame < FastFramesPerRound; ++frame) {
            LiteralFrameStep(Literal);
        }
    }
    const bool same = std::memcmp(PixelField, Literal.field, sizeof PixelField) == 0 &&
                      RandomSeed == Literal.seed;

    std::printf("FrameStep (%s)\n", BuildName());
    std::printf("  FrameStep              %8.1f us/frame\n", fast);
    std::printf("  Literal transcription  %8.1f us/frame\n", literal);
    std::printf("  FrameStep is %.2fx the speed of the literal transcription\n", literal / fast);
    std::printf("  Fields after the measured frames: %s\n", same ? "identical" : "DIFFERENT");
    return same ? 0 : 1;
}
