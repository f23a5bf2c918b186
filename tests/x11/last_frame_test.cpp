// The last frame a program draws reaches the screen even when it came while the X11 driver
// could not take it (a frame on its way to the server, or the refresh interval not yet past):
// the driver leaves such frames waiting in the window's frame mailbox, and must take the newest
// once it is free, though the program draws nothing more.
#include <unistd.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "common/cannot_run.h"
#include "drivers/x11/x11_driver.h"
#include "testing/testing.h"
#include "x11_observer.h"

namespace x11_tests {
namespace {

// A burst of frames, each a moment after the one before: far more than the screen refreshes,
// so that the driver has just taken one of them when the last comes.
constexpr int kBurst = 60;
constexpr auto kBetweenFrames = std::chrono::milliseconds(2);
constexpr std::uint32_t kLastColour = 0x3366CC;  // 0xRRGGBB of the last one

// Fills the client area with one colour and hands the frame to the display.
void DrawFrame(HWND window, std::uint32_t rgb)
{
    RECT client{};
    GetClientRect(window, &client);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = -1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const std::uint32_t pixel = rgb;  // BGRX in memory: blue in the low byte
    HDC dc = GetDC(window);
    StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, 1, 1, &pixel, &info, DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(window, dc);
}

LRESULT CALLBACK BurstProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        // A burst of frames of other colours, the last one of its own; then nothing until
        // the window is painted again.
        for (int frame = 0; frame < kBurst; ++frame) {
            DrawFrame(window, static_cast<std::uint32_t>(0x010101 * (frame % 200)));
            std::this_thread::sleep_for(kBetweenFrames);
        }
        DrawFrame(window, kLastColour);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

int WINAPI BurstMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = BurstProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "LastFrameBurst";
    if (RegisterClassExA(&windowClass) == 0) {
        return 1;
    }
    HWND window = CreateWindowExA(0, "LastFrameBurst", "Burst", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  240, 180, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    ShowWindow(window, show);
    UpdateWindow(window);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        DispatchMessageA(&message);
    }
    return 0;
}

struct PathCase {
    const char* noShm;  // WINLAYER_X11_NO_SHM
    const char* name;
};

class LastFrame : public ::testing::TestWithParam<PathCase> {};

TEST_P(LastFrame, IsShownThoughItCameWhileTheDriverWasBusyAndNoneFollowed)
{
    if (std::getenv("DISPLAY") == nullptr) {
        CANNOT_RUN("no X display; the test command runs these under Xvfb");
    }
    setenv("WINLAYER_X11_NO_SHM", GetParam().noShm, 1);
    XObserver observer;
    ASSERT_TRUE(observer.Connected());
    std::string whyNot;
    auto driver = winlayer::X11Driver::Open(nullptr, &whyNot);
    ASSERT_TRUE(driver) << whyNot;
    winlayer::testing::ProgramRun run(BurstMain, std::move(driver));
    Window window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = observer.TopLevelOfProcess(getpid())) != 0; }));

    // No menu: the client area starts at the X window's top-left pixel.
    EXPECT_TRUE(WaitFor([&] {
        const auto picture = observer.Pixels(window, 0, 0, 32, 32);
        return !picture.empty() &&
               std::all_of(picture.begin(), picture.end(), [](std::uint32_t p) { return p == kLastColour; });
    })) << "the last frame drawn never reached the screen";
}

INSTANTIATE_TEST_SUITE_P(Paths, LastFrame,
                         ::testing::Values(PathCase{"0", "SharedMemory"}, PathCase{"1", "PutImage"}),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace x11_tests
