// The program's frame rate as its caption reports it, headless and on the X11 driver, at the
// optimal client size 256 x 200 and at 1024 x 768, in one run; and how much of the headless
// rate is left while frames are presented (through MIT-SHM, and with XPutImage). Beside it,
// what the program sends the X server a second (the bytes it writes, from /proc/PID/io) and,
// with XPutImage, the frames presented a second those bytes make. The X11 runs use the real
// `plasma` binary on $DISPLAY, or on an Xvfb this program starts when there is no display.
// Also: how long the program takes to end after the window manager's close.
#include <unistd.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "caption_rates.h"
#include "child_process.h"
#include "own_xvfb.h"
#include "x11_observer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using bench::MedianRate;
using bench::Size;
constexpr Size kSizes[] = {{256, 200}, {1024, 768}};
constexpr int kMenuStrip = 19;
constexpr int kSamples = bench::kCaptionSamples;

// What the program writes a second (to the X server, nearly all of it), over `span`.
double BytesPerSecond(const x11_tests::ChildProcess& program, std::chrono::milliseconds span)
{
    const long long before = program.BytesWritten();
    const auto start = Clock::now();
    std::this_thread::sleep_for(span);
    const long long after = program.BytesWritten();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return before < 0 || after < 0 ? 0.0 : static_cast<double>(after - before) / seconds;
}

struct X11Run {
    std::vector<int> rates;
    std::vector<double> bytesPerSecond;
    int millisecondsToExit = -1;
};

// The real program on the X server, presenting one way.
X11Run X11Rates(bool sharedMemory)
{
    X11Run result;
    std::vector<std::string> environment{"WINLAYER_DRIVER=x11"};
    if (!sharedMemory) {
        environment.push_back("WINLAYER_X11_NO_SHM=1");
    }
    x11_tests::ChildProcess plasma(PLASMA_BINARY, environment);
    x11_tests::XObserver observer;
    x11_tests::Window window = 0;
    if (!plasma.Started() || !observer.Connected() ||
        !x11_tests::WaitFor([&] { return (window = observer.TopLevelOfProcess(plasma.Pid())) != 0; })) {
        return result;
    }
    auto caption = [&] { return observer.Utf8Title(window); };
    for (const Size& size : kSizes) {
        observer.ResizeTo(window, size.width, size.height + kMenuStrip);
        result.rates.push_back(MedianRate(caption, size));
        result.bytesPerSecond.push_back(BytesPerSecond(plasma, 2s));
    }
    const auto closing = Clock::now();
    observer.SendDeleteWindow(window);
    const auto ending = plasma.WaitForEnd(10s);
    if (ending && ending->exited && ending->code == 0) {
        result.millisecondsToExit =
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closing).count());
    }
    return result;
}

double Ratio(int part, int whole) { return whole > 0 ? static_cast<double>(part) / whole : 0.0; }

}  // namespace

int main()
{
    const std::vector<int> headless = bench::HeadlessRates(kSizes);

    std::optional<x11_tests::OwnXvfb> xvfb;
    if (std::getenv("DISPLAY") == nullptr) {
        xvfb.emplace();
        if (xvfb->Display().empty()) {
            std::printf("x11_fps: no $DISPLAY and no Xvfb to start; X11 rates not measured\n");
            return 0;
        }
        setenv("DISPLAY", xvfb->Display().c_str(), 1);
    }
    const X11Run shm = X11Rates(true);
    const X11Run put = X11Rates(false);
    if (headless.size() != 2 || shm.rates.size() != 2 || put.rates.size() != 2) {
        std::fprintf(stderr, "x11_fps: the program did not run as expected (rates measured: %zu headless, %zu MIT-SHM, %zu PutImage)\n",
                     headless.size(), shm.rates.size(), put.rates.size());
        return 1;
    }

    std::printf("Caption frame rate (median of %d captions), display %s\n", kSamples, std::getenv("DISPLAY"));
    std::printf("%-10s %10s %12s %12s %10s %10s\n", "client", "headless", "x11 MIT-SHM", "x11 PutImage", "SHM/hl",
                "Put/hl");
    for (std::size_t i = 0; i < 2; ++i) {
        std::printf("%-10s %10d %12d %12d %10.2f %10.2f\n", kSizes[i].Text().c_str(), headless[i], shm.rates[i],
                    put.rates[i], Ratio(shm.rates[i], headless[i]), Ratio(put.rates[i], headless[i]));
    }
    const double worst = std::min(Ratio(shm.rates[0], headless[0]), Ratio(put.rates[0], headless[0]));
    std::printf("\nSent to the X server (MB/s; frames presented a second with XPutImage, from its bytes)\n");
    std::printf("%-10s %12s %12s %14s\n", "client", "MIT-SHM", "PutImage", "PutImage fps");
    for (std::size_t i = 0; i < 2; ++i) {
        const double frameBytes = 4.0 * kSizes[i].width * kSizes[i].height;
        std::printf("%-10s %12.3f %12.2f %14.1f\n", kSizes[i].Text().c_str(), shm.bytesPerSecond[i] / 1e6,
                    put.bytesPerSecond[i] / 1e6, put.bytesPerSecond[i] / frameBytes);
    }
    std::printf("\nAt 256x200 presenting keeps %.0f%% of the headless rate or more (at least 90%% wanted): %s\n",
                100.0 * worst, worst >= 0.9 ? "met" : "NOT MET");
    std::printf("Window manager's close to exit code 0: %d ms (MIT-SHM), %d ms (PutImage)\n", shm.millisecondsToExit,
                put.millisecondsToExit);
    return 0;
}
