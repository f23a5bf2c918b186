// The program's frame rate as its caption reports it at 256 x 200, in one run: headless (in
// this process), on X11 (the real `plasma` on an Xvfb of this program's own) and on Wayland (the
// real `plasma` on sway, headless, and on weston, each at output scales 1 and 2), with each
// display's share of the headless rate.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "caption_rates.h"
#include "child_process.h"
#include "compositor_session.h"
#include "own_xvfb.h"
#include "x11_observer.h"

namespace {

constexpr bench::Size kSize{256, 200};

// The real program on the X server of `display`.
int X11Rate(const std::string& display)
{
    x11_tests::ChildProcess plasma(PLASMA_BINARY, {"WINLAYER_DRIVER=x11", "DISPLAY=" + display});
    x11_tests::XObserver observer(display.c_str());
    x11_tests::Window window = 0;
    if (!plasma.Started() || !observer.Connected() ||
        !x11_tests::WaitFor([&] { return (window = observer.TopLevelOfProcess(plasma.Pid())) != 0; })) {
        return 0;
    }
    return bench::MedianRate([&] { return observer.Utf8Title(window); }, kSize);
}

// The real program on a compositor of this program's own.
int WaylandRate(wayland_tests::CompositorKind kind, int scale)
{
    wayland_tests::CompositorSession compositor(kind, scale);
    if (!compositor.Running()) {
        std::fprintf(stderr, "wayland_fps: %s\n", compositor.WhyNot().c_str());
        return 0;
    }
    x11_tests::ChildProcess plasma(PLASMA_BINARY, compositor.ClientEnvironment());
    if (!plasma.Started()) {
        return 0;
    }
    return bench::MedianRate(
        [&] {
            const std::optional<wayland_tests::Toplevel> window = compositor.FindPlasma();
            return window ? window->title : std::string();
        },
        kSize);
}

double Ratio(int part, int whole) { return whole > 0 ? static_cast<double>(part) / whole : 0.0; }

}  // namespace

int main()
{
    const std::vector<int> headless = bench::HeadlessRates({&kSize, 1});
    x11_tests::OwnXvfb xvfb;
    struct Row {
        std::string display;
        int rate;
    };
    std::vector<Row> rows;
    rows.push_back({"X11 (Xvfb)", xvfb.Display().empty() ? 0 : X11Rate(xvfb.Display())});
    for (const int scale : {1, 2}) {
        rows.push_back({"sway, scale " + std::to_string(scale), WaylandRate(wayland_tests::CompositorKind::Sway, scale)});
        rows.push_back(
            {"weston, scale " + std::to_string(scale), WaylandRate(wayland_tests::CompositorKind::Weston, scale)});
    }
    if (headless.size() != 1) {
        std::fprintf(stderr, "wayland_fps: the program did not run headless\n");
        return 1;
    }
    std::printf("Caption frame rate at %s (median of %d captions)\n", kSize.Text().c_str(), bench::kCaptionSamples);
    std::printf("%-18s %10s %10s\n", "display", "FPS", "/headless");
    std::printf("%-18s %10d %10.2f\n", "headless", headless[0], 1.0);
    for (const Row& row : rows) {
        std::printf("%-18s %10d %10.2f\n", row.display.c_str(), row.rate, Ratio(row.rate, headless[0]));
    }
    return 0;
}
