// What tests use to run a program on the headless display, act as its user and watch it.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

#include "drivers/headless/headless_driver.h"
#include "kernel32/ticks.h"

namespace winlayer::testing {

using ProgramEntry = int(WINAPI*)(HINSTANCE, HINSTANCE, LPSTR, int);

// How long a test waits for the program before it gives up.
constexpr std::chrono::milliseconds kPatience{10000};

// Installs a fresh headless display, which Shown() reads. ProgramRun does this itself.
HeadlessDriver& UseHeadlessDisplay();

// Runs a program's entry on a thread of its own, which becomes the program's window thread,
// on a fresh headless display. ExitProcess then records its code instead of ending the test.
// Going out of scope stops every thread the program started and waits for them.
//
// Runs may follow one another in one process: each starts with no window class registered,
// no exit code recorded and its own ticks. The program's own process-wide variables are the
// test's to reset.
class ProgramRun {
public:
    enum class Ticks { Clock, Scripted };

    explicit ProgramRun(ProgramEntry entry, Ticks ticks = Ticks::Clock);
    // The same on `display` instead of a fresh headless one; Shown() reads it when it is a
    // HeadlessDriver and knows nothing otherwise.
    ProgramRun(ProgramEntry entry, std::unique_ptr<Driver> display, Ticks ticks = Ticks::Clock);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The code the program passed to ExitProcess, once it has.
    std::optional<UINT> WaitForExit(std::chrono::milliseconds timeout = kPatience) const;

    // The thread that runs the entry, the program's window thread.
    HANDLE WindowThread() const { return windowThread_; }

private:
    HANDLE windowThread_ = nullptr;
};

// The first window of the class, once there is one.
HWND WaitForWindow(const char* className, std::chrono::milliseconds timeout = kPatience);

// Waits until the thread that owns `window` waits in GetMessageA with nothing left to handle.
bool WaitUntilIdle(HWND window, std::chrono::milliseconds timeout = kPatience);

// The user's actions.
void DragFrameTo(HWND window, int width, int height);
void Minimize(HWND window);
void Restore(HWND window);
void PressKey(HWND window, UINT virtualKey, bool withAlt = false);
void ChooseMenuItem(HWND window, UINT command);
// The pointer on the menu, as a driver reports it: pressed, released or moved over a bar entry,
// an item of the open pop-up, or elsewhere.
void PressOnMenuBar(HWND window, int entry);
void ReleaseOnMenuBar(HWND window, int entry);
void PressOnPopup(HWND window, int item);
void ReleaseOnPopup(HWND window, int item);
void MoveOverMenuBar(HWND window, int entry);
void MoveOverPopup(HWND window, int item);
void MoveOutsideMenu(HWND window);
void PressOutsideMenu(HWND window);
void ClickCloseButton(HWND window);
void CloseFromSystemMenu(HWND window);

// What the screen shows of a window; nothing once it is gone.
std::optional<ShownWindow> Shown(HWND window);
// Its caption alone, which costs no copy of the pixels: for reading it often.
std::optional<std::string> ShownTitle(HWND window);

}  // namespace winlayer::testing
