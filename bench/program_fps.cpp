// The whole program's frame rate, as its caption reports it, on the headless display: a table
// of the rates the caption showed over several updates at the optimal size (256 x 200) and at
// 1920 x 1080, or at the client sizes given (program_fps_bench 256x200 1280x960), on a screen
// large enough to show all of it, and minimised for comparison, where nothing is drawn: each
// shown rate against the minimised one is what presenting costs.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/program_caption.h"
#include "common/program_window.h"
#include "drivers/headless/headless_driver.h"
#include "testing/testing.h"

namespace {

using namespace std::chrono_literals;
namespace testing = winlayer::testing;

constexpr int kUpdates = 6;

struct Row {
    std::string size;
    std::vector<int> rates;
    std::string lastCaption;
};

// The rates of the next kUpdates caption updates, once the first after the change has passed.
Row Measure(const std::string& size, HWND window)
{
    Row row{size, {}, {}};
    // The update under way may still count frames of the size before.
    std::this_thread::sleep_for(1100ms);
    std::string previous = plasma_tests::Caption(window);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (static_cast<int>(row.rates.size()) < kUpdates && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        const std::string caption = plasma_tests::Caption(window);
        const std::optional<int> rate = plasma_tests::CaptionRate(caption);
        if (caption != previous && rate) {
            row.rates.push_back(*rate);
            row.lastCaption = caption;
            previous = caption;
        }
    }
    return row;
}

int Median(const Row& row)
{
    std::vector<int> rates = row.rates;
    std::sort(rates.begin(), rates.end());
    return rates.empty() ? 0 : rates[rates.size() / 2];
}

void PrintTable(const std::vector<Row>& rows)
{
    std::printf("Frames per second as the caption reports them, headless (%d updates a size)\n", kUpdates);
    std::printf("%-14s %10s %10s %10s   %s\n", "client size", "lowest", "median", "highest", "last caption");
    for (const Row& row : rows) {
        std::vector<int> rates = row.rates;
        std::sort(rates.begin(), rates.end());
        if (rates.empty()) {
            std::printf("%-14s %10s %10s %10s   %s\n", row.size.c_str(), "-", "-", "-", "(no update)");
            continue;
        }
        std::printf("%-14s %10d %10d %10d   %s\n", row.size.c_str(), rates.front(), rates[rates.size() / 2], rates.back(),
                    row.lastCaption.c_str());
    }
}

// "1280x960" as a size up to 2400 x 1500, which the screen below shows whole.
std::optional<SIZE> ParseSize(const char* text)
{
    int width = 0;
    int height = 0;
    char end = 0;
    if (std::sscanf(text, "%dx%d%c", &width, &height, &end) != 2 || width < 1 || height < 1 || width > 2400 ||
        height > 1500) {
        return std::nullopt;
    }
    return SIZE{width, height};
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<SIZE> sizes;
    for (int i = 1; i < argc; ++i) {
        const std::optional<SIZE> size = ParseSize(argv[i]);
        if (!size) {
            std::fprintf(stderr, "usage: program_fps_bench [WIDTHxHEIGHT ...] (client sizes up to 2400x1500)\n");
            return 2;
        }
        sizes.push_back(*size);
    }
    if (sizes.empty()) {
        sizes = {SIZE{256, 200}, SIZE{1920, 1080}};
    }
    // Room for the largest client area with its frame, caption and menu bar at (30, 30).
    testing::ProgramRun run(WinMain, std::make_unique<winlayer::HeadlessDriver>(SIZE{2560, 1600}));
    HWND window = testing::WaitForWindow(plasma_tests::kClassName);
    if (window == nullptr) {
        std::fprintf(stderr, "the program's window did not appear\n");
        return 1;
    }
    std::vector<Row> rows;
    for (const SIZE size : sizes) {
        const SIZE outer = plasma_tests::OuterSizeFor(size.cx, size.cy);
        testing::DragFrameTo(window, outer.cx, outer.cy);
        rows.push_back(Measure(std::to_string(size.cx) + " x " + std::to_string(size.cy), window));
    }

    testing::Minimize(window);
    rows.push_back(Measure("minimised", window));
    PrintTable(rows);

    const int minimised = Median(rows.back());
    std::printf("\nShown against minimised (median rates, the same run):\n");
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        const int shown = Median(rows[i]);
        std::printf("%-14s %10d FPS shown, %10d FPS minimised, ratio %.2f\n", rows[i].size.c_str(), shown, minimised,
                    minimised == 0 ? 0.0 : static_cast<double>(shown) / minimised);
    }
    return 0;
}
