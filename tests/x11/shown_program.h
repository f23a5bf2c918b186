// The real program's window on an X server, as a test waits for it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "x11_observer.h"

namespace x11_tests {

// Waits until the process `pid` has mapped its window (set into `window`) and the window's
// title is a frame-rate caption of `size` ("256x200"): the program is up and drawing. A failure
// says which of the two did not come.
::testing::AssertionResult WaitForCaptionedWindow(XObserver& observer, long pid, const std::string& size,
                                                  Window& window);

}  // namespace x11_tests
