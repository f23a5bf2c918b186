/*
 * Turns caption text polled from the program's window into one median frame rate per client size.
 * HeadlessRates runs the program, resizes its window to one size after another and passes a
 * caption reader to MedianRate, which filters its samples through RateOf.
 */
#include "caption_rates.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include <windows.h>

#include "common/program_caption.h"
#include "common/program_window.h"
#include "testing/testing.h"

namespace bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
constexpr auto kWarmUp = 1200ms;

// The frame rate of a caption of `size`, or nothing.
std::optional<int> RateOf(const std::string& caption, const Size& size)
{
    const auto parsed = plasma_tests::ParseCaption(caption);
    if (!parsed || parsed->size != size.Text()) {
        return std::nullopt;
    }
    return parsed->rate;
}

}  // namespace

int MedianRate(const std::function<std::string()>& caption, const Size& size)
{
    const auto start = Clock::now();
    // A timeout here does not return: sampling still follows, so silence costs about 25.7 s (20 +
    // 1.2 + 4.5) before the 0.
    while (!RateOf(caption(), size) && Clock::now() - start < 20s) {
        std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(kWarmUp);
    std::vector<int> rates;
    std::string last;
    const auto deadline = Clock::now() + (kCaptionSamples + 2) * 500ms;
    while (static_cast<int>(rates.size()) < kCaptionSamples && Clock::now() < deadline) {
        const std::string now = caption();
        // Polls outnumber updates, so only a changed text adds a sample; a repeated caption can
        // leave fewer than kCaptionSamples at the deadline.
        if (now != last) {
            last = now;
            if (const auto rate = RateOf(now, size)) {
                rates.push_back(*rate);
            }
        }
        std::this_thread::sleep_for(10ms);
    }
    if (rates.empty()) {
        return 0;
    }
    std::sort(rates.begin(), rates.end());
    // An even count takes the upper middle: of 4 rates, the third lowest.
    return rates[rates.size() / 2];
}

std::vector<int> HeadlessRates(std::span<const Size> sizes)
{
    namespace testing = winlayer::testing;
    testing::ProgramRun run(WinMain);
    HWND window = testing::WaitForWindow(plasma_tests::kClassName);
    std::vector<int> rates;
    // Without a window the result is empty, not one 0 per size.
    if (window == nullptr) {
        return rates;
    }
    auto caption = [&] { return plasma_tests::Caption(window); };
    for (const Size& size : sizes) {
        const SIZE outer = plasma_tests::OuterSizeFor(size.width, size.height);
        testing::DragFrameTo(window, outer.cx, outer.cy);
        rates.push_back(MedianRate(caption, size));
    }
    return rates;
}

}  // namespace bench
