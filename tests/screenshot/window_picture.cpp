// README's picture of the program: the real program (WinMain) runs in this process on the X11
// driver with scripted ticks, so that its picture is frame kFrames of the effect (the random
// source starts from zero, so that frame is the same every time) and its caption is the one
// the ticks give; its window is sized to twice the picture (each pixel of it a square of four,
// and room in the title bar for the whole caption); then the window, with the window manager's
// frame around it, is read from the screen and written as a PNG file, or compared with one.
//
// Usage: plasma_window_picture OUT.png [EXPECTED.png]
// Run on a display of its own with a window manager: scripts/screenshot.sh gives it both.
#include <windows.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/program_window.h"
#include "drivers/x11/x11_driver.h"
#include "effect/pixel_field.h"
#include "kernel32/ticks.h"
#include "png_file.h"
#include "testing/testing.h"
#include "x11_observer.h"

namespace {

using x11_tests::Picture;
using x11_tests::WaitFor;
using x11_tests::XObserver;

constexpr int kFrames = 300;
constexpr DWORD kStartTick = 1000;
constexpr int kMenuStrip = 19;
constexpr int kScale = 2;
constexpr int kClientWidth = kScale * static_cast<int>(FieldWidth);
constexpr int kClientHeight = kScale * static_cast<int>(FieldHeight);

// The field as the client area shows it: 0xRRGGBB, top line first.
std::vector<std::uint32_t> FieldPicture()
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < kClientHeight; ++y) {
        const auto line = FieldHeight - 1 - static_cast<std::uint32_t>(y / kScale);
        for (int x = 0; x < kClientWidth; ++x) {
            pixels.push_back(PixelField[line * FieldWidth + static_cast<std::uint32_t>(x / kScale)] & 0xFFFFFFu);
        }
    }
    return pixels;
}

// The user gives the window the picture's size, and the program has taken it.
bool SizeTheWindow(XObserver& observer, x11_tests::Window window, HWND program)
{
    observer.ResizeTo(window, kClientWidth, kClientHeight + kMenuStrip);
    return WaitFor([&] {
        RECT client{};
        GetClientRect(program, &client);
        return client.right == kClientWidth && client.bottom == kClientHeight;
    });
}

// The render thread's passes, one a sixtieth of a second: the caption says about 60 FPS.
bool RunToTheFrame(HWND window)
{
    if (!winlayer::WaitForTickWaiter(winlayer::testing::kPatience)) {
        return false;
    }
    for (int pass = 0; pass <= kFrames; ++pass) {
        winlayer::QueueTicks({kStartTick + static_cast<DWORD>(pass * 1000 / 60)});
        if (!winlayer::WaitForTickWaiter(winlayer::testing::kPatience) || !winlayer::testing::WaitUntilIdle(window)) {
            return false;
        }
    }
    return true;
}

bool IsActive(XObserver& observer, x11_tests::Window window)
{
    ::Display* display = observer.Display();
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(display, DefaultRootWindow(display),
                                         XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW,
                                         &type, &format, &count, &after, &data) == Success;
    const bool active = read && data != nullptr && count == 1 && *reinterpret_cast<Window*>(data) == window;
    if (data != nullptr) {
        XFree(data);
    }
    return active;
}

// The window with its frame as the screen shows it, once it has stayed the same for a moment.
std::optional<Picture> FramedWindow(XObserver& observer, x11_tests::Window window)
{
    const std::optional<XObserver::Placement> at = observer.PlacementOf(window);
    const std::vector<long> extents = observer.FrameExtents(window);
    if (!at || extents.size() != 4) {
        return std::nullopt;
    }
    Picture picture;
    picture.width = at->width + static_cast<int>(extents[0] + extents[1]);
    picture.height = at->height + static_cast<int>(extents[2] + extents[3]);
    const auto read = [&] {
        return observer.Pixels(observer.Root(), at->x - static_cast<int>(extents[0]),
                               at->y - static_cast<int>(extents[2]), picture.width, picture.height);
    };
    std::vector<std::uint32_t> before = read();
    if (!WaitFor([&] {
            std::vector<std::uint32_t> now = read();
            const bool same = !now.empty() && now == before;
            before = std::move(now);
            return same;
        })) {
        return std::nullopt;
    }
    picture.pixels = std::move(before);
    return picture;
}

int Fail(const std::string& why)
{
    std::fprintf(stderr, "plasma_window_picture: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: plasma_window_picture OUT.png [EXPECTED.png]\n");
        return 2;
    }
    XObserver observer;
    if (!observer.Connected() || !observer.WindowManagerRunning()) {
        return Fail("needs a display with a window manager (scripts/screenshot.sh gives it one)");
    }
    std::string whyNot;
    auto driver = winlayer::X11Driver::Open(nullptr, &whyNot);
    if (!driver) {
        return Fail(whyNot);
    }
    std::optional<Picture> picture;
    {
        winlayer::testing::ProgramRun run(WinMain, std::move(driver), winlayer::testing::ProgramRun::Ticks::Scripted);
        HWND program = winlayer::testing::WaitForWindow(plasma_tests::kClassName);
        x11_tests::Window window = 0;
        if (program == nullptr || !WaitFor([&] { return (window = observer.TopLevelOfProcess(getpid())) != 0; })) {
            return Fail("the program showed no window");
        }
        if (!SizeTheWindow(observer, window, program)) {
            return Fail("the window did not take the size " + std::to_string(kClientWidth) + " x " +
                        std::to_string(kClientHeight));
        }
        if (!RunToTheFrame(program)) {
            return Fail("the program did not run to frame " + std::to_string(kFrames));
        }
        char caption[256] = {};
        GetWindowTextA(program, caption, sizeof caption);
        const std::vector<std::uint32_t> field = FieldPicture();
        if (!WaitFor([&] { return IsActive(observer, window); }) ||
            !WaitFor([&] { return observer.Utf8Title(window) == std::string(caption); }) ||
            !WaitFor([&] { return observer.Pixels(window, 0, kMenuStrip, kClientWidth, kClientHeight) == field; })) {
            return Fail("the window never showed frame " + std::to_string(kFrames) + " with the caption \"" +
                        std::string(caption) + "\", focused");
        }
        picture = FramedWindow(observer, window);
        observer.SendDeleteWindow(window);
        if (!run.WaitForExit()) {
            return Fail("the program did not end when its window was closed");
        }
    }
    if (!picture) {
        return Fail("cannot read the window and its frame from the screen");
    }
    if (!x11_tests::WritePng(argv[1], *picture)) {
        return Fail(std::string("cannot write ") + argv[1]);
    }
    if (argc == 3) {
        const std::optional<Picture> expected = x11_tests::ReadPng(argv[2]);
        if (!expected) {
            return Fail(std::string("cannot read ") + argv[2]);
        }
        int differing = 0;
        const bool sameSize = expected->width == picture->width && expected->height == picture->height;
        for (std::size_t i = 0; sameSize && i < picture->pixels.size(); ++i) {
            differing += (expected->pixels[i] & 0xFFFFFFu) != picture->pixels[i] ? 1 : 0;
        }
        if (!sameSize || differing > 0) {
            return Fail(std::string(argv[2]) + " is not the picture the program shows now (" +
                        (sameSize ? std::to_string(differing) + " pixels differ"
                                  : std::to_string(picture->width) + " x " + std::to_string(picture->height) +
                                        " now, " + std::to_string(expected->width) + " x " +
                                        std::to_string(expected->height) + " there") +
                        "; see " + argv[1] + ", and run scripts/screenshot.sh to draw it again)");
        }
    }
    return 0;
}
