// FrameStep against the literal transcription over the same frames, and the bare carry
// chain that one smoothing pass cannot avoid: each byte's new value waits on its left
// neighbour's, new = T + ((new + 2) >> 3), over all 50944 smoothed entries.
//
// Prints each time per frame and, at the end, the speed-up over the literal
// transcription and how FrameStep compares with the chain alone.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "effect/pixel_field.h"
#include "tests/effect/literal_frame_step.h"

namespace {

// Both frame steps start from the same lived-in field and run the same frames.
constexpr int WarmUpFrames = 500;
constexpr int MeasuredFrames = 3000;
constexpr std::uint32_t SmoothedEntries = FieldPixels - FieldWidth;

std::uint32_t StartField[FieldPixels + 1];
std::uint32_t StartSeed;
LiteralEffect Literal;

void PrepareStart()
{
    std::memset(PixelField, 0, sizeof PixelField);
    RandomSeed = 0;
    for (int frame = 0; frame < WarmUpFrames; ++frame) {
        FrameStep();
    }
    std::memcpy(StartField, PixelField, sizeof StartField);
    StartSeed = RandomSeed;
}

void BM_FrameStep(benchmark::State& state)
{
    std::memcpy(PixelField, StartField, sizeof PixelField);
    RandomSeed = StartSeed;
    for (auto _ : state) {
        FrameStep();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_LiteralFrameStep(benchmark::State& state)
{
    std::memcpy(Literal.field, StartField, sizeof Literal.field);
    Literal.seed = StartSeed;
    for (auto _ : state) {
        LiteralFrameStep(Literal);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// The chain alone: for every smoothed entry, new = T + ((new + 2) >> 3) for the colour bytes
// of a word, each result stored, as a pass must. The bytes are biased by 2 (y = new + 2), so
// that a step is y = (T + 2) + (y >> 3). The terms come from the start field. Two forms:
// - the bound of any pass: each byte in a 16-bit lane of a vector register, two dependent
//   operations a step;
// - FrameStep's own form: the three colours in 10-bit fields of one 32-bit word, where the
//   shift needs a mask against bits crossing fields, three dependent operations a step.
constexpr std::uint32_t ChainBlockEntries = 8;
static_assert(SmoothedEntries % ChainBlockEntries == 0);

std::vector<std::uint16_t> ChainTerms()
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(StartField);
    std::vector<std::uint16_t> terms(4 * SmoothedEntries);
    for (std::uint32_t k = 1; k <= SmoothedEntries; ++k) {
        for (std::uint32_t i = 0; i < 4; ++i) {
            const unsigned own = bytes[4 * k + i];
            const unsigned right = bytes[4 * (k + 1) + i];
            const unsigned above = bytes[4 * (k + FieldWidth) + i];
            terms[4 * (k - 1) + i] = static_cast<std::uint16_t>(
                ((own + 3) >> 2) + ((right + 2) >> 3) + (above >> 1) + 2);
        }
    }
    return terms;
}

struct ChainLanes {
    std::uint16_t lane[4];
};

inline void ChainStep(const std::uint16_t* terms, ChainLanes& carried, std::uint16_t* result)
{
    ChainLanes entry;
    std::memcpy(&entry, terms, sizeof entry);
    for (std::uint32_t i = 0; i < 4; ++i) {
        carried.lane[i] = static_cast<std::uint16_t>(entry.lane[i] + (carried.lane[i] >> 3));
    }
    std::memcpy(result, &carried, sizeof carried);
}

inline void ChainBlock(const std::uint16_t* terms, ChainLanes& carried, std::uint16_t* results)
{
    for (std::uint32_t entry = 0; entry < ChainBlockEntries; entry += 4) {
        ChainStep(terms + 4 * entry, carried, results + 4 * entry);
        ChainStep(terms + 4 * entry + 4, carried, results + 4 * entry + 4);
        ChainStep(terms + 4 * entry + 8, carried, results + 4 * entry + 8);
        ChainStep(terms + 4 * entry + 12, carried, results + 4 * entry + 12);
    }
}

void BM_CarryChainInVectorLanes(benchmark::State& state)
{
    const std::vector<std::uint16_t> terms = ChainTerms();
    std::uint16_t results[8][4 * ChainBlockEntries];
    ChainLanes carried{};
    for (auto _ : state) {
        for (std::uint32_t block = 0; block < SmoothedEntries / ChainBlockEntries; ++block) {
            ChainBlock(&terms[4 * ChainBlockEntries * block], carried, results[block % 8]);
        }
        benchmark::DoNotOptimize(results);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CarryChainInWord(benchmark::State& state)
{
    const std::vector<std::uint16_t> lanes = ChainTerms();
    std::vector<std::uint32_t> terms(SmoothedEntries);
    for (std::uint32_t k = 0; k < SmoothedEntries; ++k) {
        terms[k] = lanes[4 * k] | std::uint32_t{lanes[4 * k + 1]} << 10 | std::uint32_t{lanes[4 * k + 2]} << 20;
    }
    constexpr std::uint32_t CarryMask = 0x7Fu | 0x7Fu << 10 | 0x7Fu << 20;
    std::uint32_t results[256];
    std::uint32_t carried = 0;
    for (auto _ : state) {
        for (std::uint32_t k = 0; k < SmoothedEntries; ++k) {
            carried = terms[k] + ((carried >> 3) & CarryMask);
            results[k & 255] = carried;
        }
        benchmark::DoNotOptimize(results);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_FrameStep)->Iterations(MeasuredFrames);
BENCHMARK(BM_LiteralFrameStep)->Iterations(MeasuredFrames);
BENCHMARK(BM_CarryChainInVectorLanes)->Iterations(MeasuredFrames);
BENCHMARK(BM_CarryChainInWord)->Iterations(MeasuredFrames);

// Shows the console report and keeps each benchmark's time per frame: the best of its
// repetitions, or the median where only aggregates are reported.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            const std::string name = run.run_name.function_name;
            const double time = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Iteration) {
                const auto known = best_.find(name);
                best_[name] = known == best_.end() ? time : std::min(known->second, time);
            } else if (run.aggregate_name == "median") {
                median_[name] = time;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double TimePerFrame(const std::string& name) const
    {
        if (const auto best = best_.find(name); best != best_.end()) {
            return best->second;
        }
        if (const auto median = median_.find(name); median != median_.end()) {
            return median->second;
        }
        return std::numeric_limits<double>::quiet_NaN();
    }

private:
    std::map<std::string, double> best_;
    std::map<std::string, double> median_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    PrepareStart();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double fast = reporter.TimePerFrame("BM_FrameStep");
    const double literal = reporter.TimePerFrame("BM_LiteralFrameStep");
    const double chain = reporter.TimePerFrame("BM_CarryChainInVectorLanes");
    const double wordChain = reporter.TimePerFrame("BM_CarryChainInWord");
    std::printf("\nFrameStep                        %10.0f ns/frame\n", fast);
    std::printf("Literal transcription            %10.0f ns/frame\n", literal);
    std::printf("Carry chain alone, vector lanes  %10.0f ns/frame (the bound of any pass)\n", chain);
    std::printf("Carry chain alone, 32-bit word   %10.0f ns/frame (FrameStep's own chain)\n", wordChain);
    std::printf("FrameStep is %.2fx faster than the literal transcription; it takes %.2fx the time of "
                "the bare chain and %.2fx that of its own chain form.\n",
                literal / fast, fast / chain, fast / wordChain);
    // The two frame steps started from the same field and ran the same frames, so they
    // must have ended on the same field.
    if (!std::isnan(fast) && !std::isnan(literal)) {
        const bool same = std::memcmp(PixelField, Literal.field, sizeof PixelField) == 0 &&
                          RandomSeed == Literal.seed;
        std::printf("Fields after the measured frames: %s\n", same ? "identical" : "DIFFERENT");
        if (!same) {
            return 1;
        }
    }
    benchmark::Shutdown();
    return 0;
}
