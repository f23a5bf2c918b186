// The whole program's frame rate, as its caption reports it, on the headless display: at the
// optimal size and at a large client area.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "testing/testing.h"

namespace {

using namespace std::chrono_literals;
namespace testing = winlayer::testing;

// The caption after a few updates at the current size.
std::string SettledCaption(HWND window)
{
    std::this_thread::sleep_for(2600ms);
    return testing::Shown(window)->title;
}

}  // namespace

int main()
{
    testing::ProgramRun run(WinMain);
    HWND window = testing::WaitForWindow("ZorvaClass");
    if (window == nullptr) {
        std::fprintf(stderr, "the program's window did not appear\n");
        return 1;
    }
    std::printf("optimal size:   %s\n", SettledCaption(window).c_str());

    const int frame = 2 * GetSystemMetrics(SM_CXFRAME);
    const int nonClient = 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU);
    testing::DragFrameTo(window, 1600 + frame, 1000 + nonClient);
    std::printf("large client:   %s\n", SettledCaption(window).c_str());

    testing::Minimize(window);
    std::printf("minimised:      %s\n", SettledCaption(window).c_str());
    return 0;
}
