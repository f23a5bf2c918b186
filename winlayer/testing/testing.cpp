/*
 * Runs a program's entry on a layer thread against an installed display, and lets a test act as
 * its user and watch it. A run sets up the display, the class table, the recording of the exit and
 * the tick source, and starts the thread last, so that the program finds all of these in place.
 * User actions are passed on to the input functions; the waits check their condition under the
 * layer lock as observers. Shown and ShownTitle reach the display through one shared pointer,
 * which is null when there is no headless display to read.
 */
#include "testing/testing.h"

#include "kernel32/process.h"
#include "kernel32/threads.h"
#include "user32/desktop.h"
#include "user32/input.h"
#include "user32/installed_driver.h"
#include "user32/messages.h"
#include "user32/windows_internal.h"

namespace winlayer::testing {
namespace {

// The display of the current run; guarded by the layer lock.
HeadlessDriver*& Display(const LayerLock&)
{
    // Not an owner: InstallDriver is handed the driver itself.
    static HeadlessDriver* display = nullptr;
    return display;
}

// Installs `driver` as the display; `shown` is it when it is a headless one, which Shown() reads.
void InstallDisplay(std::unique_ptr<Driver> driver, HeadlessDriver* shown)
{
    {
        // The display in use goes with InstallDriver: forget it first.
        auto lock = LockLayer();
        Display(lock) = nullptr;
    }
    // Runs between the two locked steps. A Shown() call that comes in meanwhile finds null and
    // reports nothing, instead of reaching a display that is being replaced.
    InstallDriver(std::move(driver));
    auto lock = LockLayer();
    Display(lock) = shown;
}

}  // namespace

HeadlessDriver& UseHeadlessDisplay()
{
    auto display = std::make_unique<HeadlessDriver>();
    // Taken before the move, which empties `display` but leaves the object itself where it is.
    HeadlessDriver& shown = *display;
    InstallDisplay(std::move(display), &shown);
    return shown;
}

// The null display makes the other constructor install a fresh headless one.
ProgramRun::ProgramRun(ProgramEntry entry, Ticks ticks) : ProgramRun(entry, nullptr, ticks) {}

namespace {

// A new run registers its classes as a new process would; the windows of an earlier run are
// gone with its threads.
void ForgetClassesOfEndedRuns()
{
    auto lock = LockLayer();
    Desktop& desktop = TheDesktop(lock);
    // Classes stay while any window is left, since each window record refers to its class through
    // `windowClass`.
    if (desktop.windows.empty()) {
        desktop.classes.clear();
    }
}

}  // namespace

ProgramRun::ProgramRun(ProgramEntry entry, std::unique_ptr<Driver> display, Ticks ticks)
{
    if (display) {
        // Null for any other kind of driver, which leaves Shown() nothing to read. The cast has to
        // come before the move empties `display`.
        auto* headless = dynamic_cast<HeadlessDriver*>(display.get());
        InstallDisplay(std::move(display), headless);
    } else {
        UseHeadlessDisplay();
    }
    ForgetClassesOfEndedRuns();
    // Has to precede StartThread: a program that exits at once would otherwise end the test
    // process.
    RecordExitInsteadOfExiting();
    if (ticks == Ticks::Scripted) {
        UseScriptedTicks();
    } else {
        UseClockTicks();
    }
    // `entry` is captured by value because the thread runs on after this constructor has returned.
    windowThread_ = StartThread([entry] {
        char commandLine[] = "";
        // An entry that simply returns 3 is thus recorded as exit code 3, just as if the program
        // had called ExitProcess(3) itself.
        ExitProcess(static_cast<UINT>(entry(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT)));
        return DWORD{0};
    });
}

// No bound is passed, so the wait lasts until the threads the layer started have all finished, and
// none of them runs on into a later run.
ProgramRun::~ProgramRun() { TerminateOtherThreadsAndWait(); }

std::optional<UINT> ProgramRun::WaitForExit(std::chrono::milliseconds timeout) const
{
    return WaitForExitCode(timeout);
}

HWND WaitForWindow(const char* className, std::chrono::milliseconds timeout)
{
    auto lock = LockLayer();
    HWND found = nullptr;
    // The search itself is the condition, repeated at each check. After a timeout `found` is still
    // null, which tells the caller that no such window came up.
    WaitAsObserver(lock, timeout, [&] {
        for (const auto& [handle, window] : TheDesktop(lock).windows) {
            if (ClassKey(window->windowClass->name.c_str()) == ClassKey(className)) {
                found = handle;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool WaitUntilIdle(HWND window, std::chrono::milliseconds timeout)
{
    auto lock = LockLayer();
    return WaitAsObserver(lock, timeout, [&] { return OwnerIsIdle(lock, window); });
}

void DragFrameTo(HWND window, int width, int height) { input::FrameDragged(window, width, height); }
void Minimize(HWND window) { input::MinimizeClicked(window); }
void Restore(HWND window) { input::RestoreClicked(window); }
void PressKey(HWND window, UINT virtualKey, bool withAlt) { input::KeyPressed(window, virtualKey, withAlt); }
void ChooseMenuItem(HWND window, UINT command) { input::MenuItemChosen(window, command); }
namespace {
// PressOnPopup(window, 2) gives the spot {Popup, 2, 0}, and PressOnMenuBar(window, 2) gives {Bar,
// 2, -1}, where -1 means that no pop-up is concerned.
void Pointer(HWND window, input::PointerAction action, input::MenuSpot::Where where, int position)
{
    // The testing user finds pop-up items in the pop-up of the first bar entry, "Options".
    input::MenuPointer(window, action, input::MenuSpot{where, position, where == input::MenuSpot::Where::Popup ? 0 : -1});
}
using Action = input::PointerAction;
using Where = input::MenuSpot::Where;
}  // namespace

void PressOnMenuBar(HWND window, int entry) { Pointer(window, Action::Press, Where::Bar, entry); }
void ReleaseOnMenuBar(HWND window, int entry) { Pointer(window, Action::Release, Where::Bar, entry); }
void PressOnPopup(HWND window, int item) { Pointer(window, Action::Press, Where::Popup, item); }
void ReleaseOnPopup(HWND window, int item) { Pointer(window, Action::Release, Where::Popup, item); }
void MoveOverMenuBar(HWND window, int entry) { Pointer(window, Action::Motion, Where::Bar, entry); }
void MoveOverPopup(HWND window, int item) { Pointer(window, Action::Motion, Where::Popup, item); }
void MoveOutsideMenu(HWND window) { Pointer(window, Action::Motion, Where::Outside, -1); }
void PressOutsideMenu(HWND window) { Pointer(window, Action::Press, Where::Outside, -1); }
void ClickCloseButton(HWND window) { input::CloseClicked(window); }
void CloseFromSystemMenu(HWND window) { input::SystemMenuCloseChosen(window); }

std::optional<ShownWindow> Shown(HWND window)
{
    auto lock = LockLayer();
    // The null check and the snapshot share one lock, so InstallDisplay cannot change the pointer
    // between them.
    return Display(lock) == nullptr ? std::nullopt : Display(lock)->Snapshot(window);
}

std::optional<std::string> ShownTitle(HWND window)
{
    auto lock = LockLayer();
    const std::optional<ShownWindow> shown =
        Display(lock) == nullptr ? std::nullopt : Display(lock)->SnapshotWithoutPixels(window);
    return shown ? std::optional<std::string>(shown->title) : std::nullopt;
}

}  // namespace winlayer::testing
