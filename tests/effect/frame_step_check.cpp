// The frame step against the literal reference without a test framework, for builds that
// have none (the 32-bit x86 build: scripts/check-effect-32bit.sh). The same cases as the
// equivalence tests, in short: frames from the start and from random bytes, fields that are
// hard for the carries, seed runs at the guard entry; in every width of vector the processor
// runs the pass in, each chosen in turn, naming those it cannot run. Prints the first
// difference and fails.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "effect/pass_choice.h"
#include "effect/pixel_field.h"
#include "tests/effect/hard_fields.h"
#include "tests/effect/literal_frame_step.h"
#include "tests/effect/pass_widths.h"

namespace {

LiteralEffect Literal;
int Failures = 0;

bool Same(const char* what, int frame)
{
    for (std::uint32_t k = 0; k <= FieldPixels; ++k) {
        if (PixelField[k] != Literal.field[k]) {
            std::printf("FAIL %s, frame %d: entry %u is 0x%08x, expected 0x%08x\n", what, frame,
                        static_cast<unsigned>(k), static_cast<unsigned>(PixelField[k]),
                        static_cast<unsigned>(Literal.field[k]));
            ++Failures;
            return false;
        }
    }
    if (RandomSeed != Literal.seed) {
        std::printf("FAIL %s, frame %d: random seeds differ\n", what, frame);
        ++Failures;
        return false;
    }
    return true;
}

// The program's effect as Literal stands.
void StartFromLiteral()
{
    std::memcpy(PixelField, Literal.field, sizeof PixelField);
    RandomSeed = Literal.seed;
}

// Both effects as they stand: one pass, then frames.
void RunBoth(const char* what, int frames)
{
    DiffuseField();
    LiteralDiffuseField(Literal);
    if (!Same(what, 0)) {
        return;
    }
    for (int frame = 1; frame <= frames; ++frame) {
        FrameStep();
        LiteralFrameStep(Literal);
        if (!Same(what, frame)) {
            return;
        }
    }
}

// Both effects from Literal's field and seed: one pass, then frames.
void Run(const char* what, int frames)
{
    StartFromLiteral();
    RunBoth(what, frames);
}

void FillRandom(std::uint32_t seed)
{
    std::mt19937 random(seed);
    for (std::uint32_t& word : Literal.field) {
        word = static_cast<std::uint32_t>(random());
    }
    Literal.seed = seed;
}

// Every case, in the width the pass runs in now.
void CheckAllCases()
{
    std::memset(&Literal, 0, sizeof Literal);
    Run("from the start", 3000);
    FillRandom(2024);
    Run("from random bytes", 3000);
    for (std::uint32_t word : {0xFFFFFFFFu, 0x00FFFFFFu, 0xFF010101u}) {
        for (std::uint32_t& entry : Literal.field) {
            entry = word;
        }
        Run("uniform field", 100);
    }
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        hard_fields::FillNonMeetingCarries(Literal.field, seed);
        for (unsigned colour = 0; colour < 3; ++colour) {
            if (!hard_fields::CarryRunsNeverMeet(Literal.field, colour)) {
                std::printf("FAIL the non-meeting field does not hold in colour %u\n", colour);
                ++Failures;
            }
        }
        Run("carry runs that never meet", 100);
    }
    for (std::uint32_t stride : {97u, 300u, 1000u}) {
        hard_fields::FillLateMeetingCarries(Literal.field, 5, stride);
        Run("carry runs that meet late", 20);
    }
    // All fourth bytes 0 but one, here and there.
    FillRandom(77);
    std::mt19937 random(31);
    for (int i = 0; i < 20; ++i) {
        for (std::uint32_t& entry : Literal.field) {
            entry &= 0x00FFFFFF;
        }
        Literal.field[i < 2 ? (i == 0 ? 1 : 50944) : 1 + random() % 50944] |= 0x5A000000;
        Run("one fourth byte set", 1);
    }
    // Each effect seeds its own field, the same random bytes: the runs must agree, guard entry
    // included, before the pass and the frame after it.
    for (std::uint32_t offset = 0; offset < 4; ++offset) {
        for (std::uint32_t colour = 0; colour < 4; ++colour) {
            FillRandom(100 + offset * 4 + colour);
            StartFromLiteral();
            InjectSeed(colour, offset);
            LiteralInjectSeed(Literal, colour, offset);
            if (Same("seed run at the guard entry, as seeded", 0)) {
                RunBoth("seed run at the guard entry", 1);
            }
        }
    }
}

}  // namespace

int main()
{
    const std::uint32_t chosen = PassVectorBytes;
    for (const PassWidth& width : PassWidths) {
        if (!PassBuilt(width.vectorBytes)) {
            continue;
        }
        if (!ProcessorRunsPass(width.vectorBytes)) {
            std::printf("the pass %s: not run, this processor has no %s\n", width.name,
                        width.needs);
            continue;
        }
        PassVectorBytes = width.vectorBytes;
        const int failuresBefore = Failures;
        CheckAllCases();
        std::printf("the pass %s%s: %s\n", width.name,
                    width.vectorBytes == chosen ? " (chosen at start)" : "",
                    Failures == failuresBefore ? "same as the literal transcription" : "FAILED");
    }
    std::printf("%s: %d failure(s)\n", Failures == 0 ? "frame step check passed" : "FAILED",
                Failures);
    return Failures == 0 ? 0 : 1;
}
