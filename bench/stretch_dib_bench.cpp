// StretchDIBits of the program's 256 x 200 field against a memcpy of the same destination bytes,
// in the same run: 1:1, twice the size, a small size that is no whole multiple (1.25x), two
// shrunk sizes (where every source pixel is read and ANDed into its destination pixel, so the
// memcpy of the smaller destination is no bound), a whole-number scale at a large size (8x)
// and a large size that is no whole multiple (1920 x 1080). The drawing alone is measured on a surface of the
// destination's size, and the whole presentation (GetDC, StretchDIBits, ReleaseDC on a window of the headless display)
// against the same memcpy.
//
// Prints each time and, at the end, each against its memcpy.
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "drivers/headless/headless_driver.h"
#include "gdi32/stretch_dib.h"
#include "user32/installed_driver.h"

namespace {

constexpr int kFieldWidth = 256;
constexpr int kFieldHeight = 200;

struct Size {
    const char* label;
    int width;
    int height;
};

constexpr Size kSizes[] = {
    {"256x200 (1:1)", 256, 200},
    {"512x400 (2x)", 512, 400},
    {"320x240 (1.25x, 1.2x)", 320, 240},
    {"128x100 (0.5x)", 128, 100},
    {"200x150 (0.78x)", 200, 150},
    {"2048x1600 (8x)", 2048, 1600},
    {"1920x1080 (7.5x, 5.4x)", 1920, 1080},
};

// The field as the program draws it: a bottom-up 32-bit image. Its words have a set fourth
// byte, which the surface drops.
struct Field {
    BITMAPINFO info{};
    std::vector<std::uint32_t> words;

    Field() : words(static_cast<std::size_t>(kFieldWidth) * kFieldHeight)
    {
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kFieldWidth;
        info.bmiHeader.biHeight = kFieldHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        std::uint32_t state = 12345;
        for (auto& word : words) {
            state = state * 1664525u + 1013904223u;
            word = state;
        }
    }
};

const Field& TheField()
{
    static const Field field;
    return field;
}

void BM_Memcpy(benchmark::State& state, Size size)
{
    const std::size_t words = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
    const std::vector<std::uint32_t> source(words, 0x00123456u);
    std::vector<std::uint32_t> destination(words);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), words * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
}

void BM_StretchDib(benchmark::State& state, Size size)
{
    const Field& field = TheField();
    winlayer::Surface surface;
    surface.Resize(size.width, size.height);
    for (auto _ : state) {
        winlayer::StretchDibToSurface(surface, 0, 0, size.width, size.height, 0, 0, kFieldWidth, kFieldHeight,
                                      field.words.data(), &field.info, DIB_RGB_COLORS, SRCCOPY);
        benchmark::DoNotOptimize(surface.pixels.data());
        benchmark::ClobberMemory();
    }
}

// A shown window with a client area of `size` on a fresh headless display large enough.
HWND BenchWindow(Size size)
{
    winlayer::InstallDriver(std::make_unique<winlayer::HeadlessDriver>(SIZE{2560, 1600}));
    static const bool registered = [] {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "StretchBenchClass";
        return RegisterClassExA(&windowClass) != 0;
    }();
    static_cast<void>(registered);
    // The client area inside a sizable frame and a caption.
    HWND window = CreateWindowExA(0, "StretchBenchClass", "Bench", WS_OVERLAPPEDWINDOW, 30, 30, size.width + 8,
                                  size.height + 26, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    return window;
}

// One frame's presentation as the render thread makes it. The headless display keeps each
// frame shown by reference, so the surface's two buffers take turns.
void BM_PresentThroughDc(benchmark::State& state, Size size)
{
    HWND window = BenchWindow(size);
    const Field& field = TheField();
    for (auto _ : state) {
        HDC dc = GetDC(window);
        StretchDIBits(dc, 0, 0, size.width, size.height, 0, 0, kFieldWidth, kFieldHeight, field.words.data(),
                      &field.info, DIB_RGB_COLORS, SRCCOPY);
        ReleaseDC(window, dc);
    }
    DestroyWindow(window);
}

// What a frame costs besides the drawing: the context taken and given back, the damage
// reported to the display.
void BM_ContextOnly(benchmark::State& state)
{
    HWND window = BenchWindow(kSizes[0]);
    for (auto _ : state) {
        HDC dc = GetDC(window);
        ReleaseDC(window, dc);
    }
    DestroyWindow(window);
}

// Each benchmark runs this many times, and the best counts: the machine may be busy with
// other work now and then.
constexpr int kRepetitions = 5;

// Shows the console report and keeps each benchmark's best time.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) {
                continue;
            }
            const std::string name = run.run_name.function_name;
            const double time = run.GetAdjustedRealTime();
            const auto known = best_.find(name);
            best_[name] = known == best_.end() ? time : std::min(known->second, time);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // In microseconds, the unit every benchmark here reports in; NaN when it did not run.
    double Time(const std::string& name) const
    {
        const auto found = best_.find(name);
        return found == best_.end() ? std::numeric_limits<double>::quiet_NaN() : found->second;
    }

private:
    std::map<std::string, double> best_;
};

std::string Name(const char* what, const Size& size) { return std::string(what) + "/" + size.label; }

}  // namespace

int main(int argc, char** argv)
{
    for (const Size& size : kSizes) {
        benchmark::RegisterBenchmark(Name("memcpy", size).c_str(), BM_Memcpy, size)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(kRepetitions);
        benchmark::RegisterBenchmark(Name("StretchDIBits", size).c_str(), BM_StretchDib, size)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(kRepetitions);
    }
    for (const Size& size : kSizes) {
        benchmark::RegisterBenchmark(Name("presented", size).c_str(), BM_PresentThroughDc, size)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(kRepetitions);
    }
    benchmark::RegisterBenchmark("GetDC+ReleaseDC", BM_ContextOnly)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(kRepetitions);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nAgainst a memcpy of the destination bytes; 'presented' is GetDC, StretchDIBits and\n"
                "ReleaseDC on a window of the headless display, which keeps each frame shown\n");
    std::printf("%-26s %10s %13s %8s %13s %8s\n", "destination", "memcpy us", "StretchDIBits", "ratio", "presented",
                "ratio");
    for (const Size& size : kSizes) {
        const double copy = reporter.Time(Name("memcpy", size));
        const double stretch = reporter.Time(Name("StretchDIBits", size));
        const double present = reporter.Time(Name("presented", size));
        std::printf("%-26s %10.2f %13.2f %8.2f %13.2f %8.2f\n", size.label, copy, stretch, stretch / copy, present,
                    present / copy);
    }
    std::printf("GetDC and ReleaseDC alone, with the damage reported to the display: %.3f us\n",
                reporter.Time("GetDC+ReleaseDC"));
    benchmark::Shutdown();
    return 0;
}
