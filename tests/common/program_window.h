// The program's window as the tests and benchmarks that run it in-process see it.
#pragma once

#include <windows.h>

#include <string>

#include "testing/testing.h"

namespace plasma_tests {

// The window class start-up registers.
inline constexpr const char* kClassName = "ZorvaClass";

// What the screen shows as the window's caption.
inline std::string Caption(HWND window)
{
    const auto title = winlayer::testing::ShownTitle(window);
    return title ? *title : std::string("<no window>");
}

// The outer window size whose client area is clientWidth x clientHeight, by the system's
// metrics for a sizable frame with a caption and a one-line menu bar.
inline SIZE OuterSizeFor(int clientWidth, int clientHeight)
{
    return SIZE{clientWidth + 2 * GetSystemMetrics(SM_CXFRAME),
                clientHeight + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) +
                    GetSystemMetrics(SM_CYMENU)};
}

}  // namespace plasma_tests
