// The program's frame rate as its caption reports it ("Plasma WxH  N FPS"), sampled over a few
// seconds: what the frame-rate benchmarks of each display measure.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace bench {

struct Size {
    int width;
    int height;
    std::string Text() const { return std::to_string(width) + "x" + std::to_string(height); }
};

inline constexpr int kCaptionSamples = 7;  // captions, one every half second

// The median of the rates of the next captions of `size` that `caption` reads, once the first
// has come and a warm-up has passed (the first captions after a resize average two sizes); 0
// when none came.
int MedianRate(const std::function<std::string()>& caption, const Size& size);

// The program in this process on the headless display, its client area sized to each of `sizes`
// in turn: the median rate at each.
std::vector<int> HeadlessRates(std::span<const Size> sizes);

}  // namespace bench
