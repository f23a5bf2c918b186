// The whole program's frame rate in a terminal, next to the headless display's at the same
// client size, and what the terminal driver writes: for terminals of 80 x 24, 200 x 60 and
// 256 x 102 cells (client areas of 80 x 44, 200 x 116 and the image's own 256 x 200 pixels).
// The headless display keeps the classic minimum window width, so its 80 x 44 is 104 x 44.
//
// - headless: the program in this process on the in-memory display, its caption read back.
// - pty: the program binary on a pseudo-terminal that this process drains as fast as it can:
//   the caption (from the title it sets), frames presented a second, bytes per frame.
// - slow pty: the same on a pseudo-terminal read at 1 MB/s (a slow link): frames presented,
//   bytes written a second, and how long Escape takes to end the program.
// - tmux: the program binary in a tmux pane of that size, the caption row read back.
#include <windows.h>


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/program_caption.h"
#include "common/program_window.h"
#include "pseudo_terminal.h"
#include "testing/testing.h"
#include "tmux_pane.h"

namespace {

using namespace std::chrono_literals;
namespace testing = winlayer::testing;

constexpr auto kWarmUp = 1100ms;   // start-up and the first caption, left out
constexpr auto kMeasure = 3100ms;  // six caption updates
const std::string kPlasma = PLASMA_BINARY;

struct Size {
    int columns;
    int rows;
    int ClientWidth() const { return columns; }
    int ClientHeight() const { return 2 * (rows - 2); }
};

// The median rate of the captions, and the last caption, as "Plasma WxH  N FPS (median M)".
std::string Summary(const std::vector<std::string>& captions)
{
    std::vector<int> rates;
    for (const std::string& caption : captions) {
        if (const auto rate = plasma_tests::CaptionRate(caption)) {
            rates.push_back(*rate);
        }
    }
    if (rates.empty()) {
        return "(no caption)";
    }
    std::sort(rates.begin(), rates.end());
    return captions.back() + "   median " + std::to_string(rates[rates.size() / 2]) + " FPS of " +
           std::to_string(rates.size());
}

std::vector<std::string> HeadlessCaptions(const Size& size)
{
    testing::ProgramRun run(WinMain);
    HWND window = testing::WaitForWindow(plasma_tests::kClassName);
    if (window == nullptr) {
        return {};
    }
    const SIZE outer = plasma_tests::OuterSizeFor(size.ClientWidth(), size.ClientHeight());
    testing::DragFrameTo(window, outer.cx, outer.cy);
    std::this_thread::sleep_for(kWarmUp);
    std::vector<std::string> captions;
    std::string previous = plasma_tests::Caption(window);
    const auto end = std::chrono::steady_clock::now() + kMeasure;
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(20ms);
        const std::string caption = plasma_tests::Caption(window);
        if (caption != previous) {
            captions.push_back(caption);
            previous = caption;
        }
    }
    return captions;
}

struct PtyFigures {
    std::vector<std::string> captions;
    double framesPerSecond = 0;
    double bytesPerFrame = 0;
};

std::size_t Count(std::string_view text, std::string_view piece)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + piece.size())) {
        ++count;
    }
    return count;
}

PtyFigures OnPseudoTerminal(const Size& size)
{
    PtyFigures figures;
    terminal_tests::ProgramOnPseudoTerminal program(kPlasma, size.columns, size.rows);
    if (!program.Started()) {
        return figures;
    }
    program.ReadFor(kWarmUp);
    const std::size_t measuredFrom = program.Output().size();
    const auto start = std::chrono::steady_clock::now();
    program.ReadFor(kMeasure);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string_view measured = std::string_view(program.Output()).substr(measuredFrom);
    // Each presented frame begins a synchronised update.
    const std::size_t frames = Count(measured, "\x1b[?2026h");
    figures.captions = terminal_tests::TitlesIn(measured);
    figures.framesPerSecond = static_cast<double>(frames) / seconds;
    figures.bytesPerFrame = frames == 0 ? 0 : static_cast<double>(measured.size()) / static_cast<double>(frames);
    program.Type("\x1b");
    program.WaitForExit(5s);
    return figures;
}

// A terminal that takes `bytesPerSecond` (a slow link): what the program writes then, and how
// long Escape takes to end it while the terminal goes on taking that little.
struct SlowFigures {
    double framesPerSecond = 0;
    double bytesPerSecond = 0;
    double escapeToExitMs = -1;  // -1: it did not end
};

SlowFigures OnSlowPseudoTerminal(const Size& size, std::size_t bytesPerSecond)
{
    SlowFigures figures;
    terminal_tests::ProgramOnPseudoTerminal program(kPlasma, size.columns, size.rows);
    if (!program.Started()) {
        return figures;
    }
    constexpr auto kSlice = 10ms;
    const std::size_t perSlice = bytesPerSecond / 100;
    const auto readSlowlyFor = [&](std::chrono::milliseconds duration) {
        const auto end = std::chrono::steady_clock::now() + duration;
        for (auto next = std::chrono::steady_clock::now(); next < end; next += kSlice) {
            program.ReadSome(perSlice);
            std::this_thread::sleep_until(next + kSlice);
        }
    };
    readSlowlyFor(kWarmUp);
    const std::size_t measuredFrom = program.Output().size();
    const auto start = std::chrono::steady_clock::now();
    readSlowlyFor(kMeasure);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string_view measured = std::string_view(program.Output()).substr(measuredFrom);
    figures.framesPerSecond = static_cast<double>(Count(measured, "\x1b[?2026h")) / seconds;
    figures.bytesPerSecond = static_cast<double>(measured.size()) / seconds;
    program.Type("\x1b");
    const auto escaped = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - escaped < 10s) {
        if (program.WaitForEnd(0ms, false)) {
            figures.escapeToExitMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - escaped).count();
            break;
        }
        readSlowlyFor(kSlice);
    }
    return figures;
}

std::vector<std::string> InTmux(const Size& size)
{
    if (!terminal_tests::TmuxPane::Available()) {
        return {};
    }
    terminal_tests::TmuxPane pane(size.columns, size.rows,
                                  "exec env -u DISPLAY WINLAYER_DRIVER=terminal '" + kPlasma + "' 2>/dev/null");
    std::this_thread::sleep_for(kWarmUp);
    std::vector<std::string> captions;
    std::string previous;
    const auto end = std::chrono::steady_clock::now() + kMeasure;
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(50ms);
        const std::vector<std::string> rows = pane.Rows();
        std::string caption = rows.empty() ? std::string() : rows.front();
        while (!caption.empty() && caption.back() == ' ') {
            caption.pop_back();
        }
        if (caption != previous && plasma_tests::CaptionRate(caption)) {
            captions.push_back(caption);
            previous = caption;
        }
    }
    pane.SendKey("Escape");
    return captions;
}

}  // namespace

int main()
{
    for (const Size size : {Size{80, 24}, Size{200, 60}, Size{256, 102}}) {
        std::printf("terminal %dx%d, client %dx%d\n", size.columns, size.rows, size.ClientWidth(), size.ClientHeight());
        std::printf("  headless:  %s\n", Summary(HeadlessCaptions(size)).c_str());
        const PtyFigures pty = OnPseudoTerminal(size);
        std::printf("  pty:       %s\n             %.0f frames/s presented, %.0f bytes/frame, %.1f MB/s\n",
                    Summary(pty.captions).c_str(), pty.framesPerSecond, pty.bytesPerFrame,
                    pty.framesPerSecond * pty.bytesPerFrame / 1e6);
        constexpr std::size_t kSlowLink = 1'000'000;
        const SlowFigures slow = OnSlowPseudoTerminal(size, kSlowLink);
        std::printf("  slow pty:  taking 1.0 MB/s: %.0f frames/s presented, %.2f MB/s written, Escape to exit %.0f ms\n",
                    slow.framesPerSecond, slow.bytesPerSecond / 1e6, slow.escapeToExitMs);
        std::printf("  tmux:      %s\n", Summary(InTmux(size)).c_str());
        std::fflush(stdout);
    }
    return 0;
}
