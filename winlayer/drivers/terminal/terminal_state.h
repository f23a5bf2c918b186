// The terminal driver's state, shared by the files that make up the driver: the core's side
// (terminal_driver.cpp), the presenter thread (presenter.cpp), the input thread (input_loop.cpp,
// with menu clicks in menu_input.cpp) and keeping the window at the terminal's size
// (window_fitting.cpp).
//
// Everything marked guarded is under `mutex`; the threads hold it only to copy across what they
// need, never while they write to the terminal or report to the core.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "drivers/terminal/input_decoder.h"
#include "drivers/terminal/signal_relay.h"
#include "drivers/terminal/terminal_capabilities.h"
#include "drivers/terminal/terminal_driver.h"
#include "drivers/terminal/terminal_session.h"
#include "drivers/terminal/text_menu.h"
#include "drivers/driver_thread.h"
#include "drivers/user_reports.h"
#include "drivers/wake_event.h"
#include "drivers/window_look.h"
#include "user32/driver.h"

namespace winlayer {

using Clock = std::chrono::steady_clock;

struct TerminalWindowRecord {
    // What the core wants shown; written by the core's operations.
    LookRecord<TextMenuBar> look;
    std::shared_ptr<FrameMailbox> frames;  // where the window's frames come
    bool frameWaiting = false;             // published since the presenter last took one

    // Keeping the window at the terminal's size; input thread only.
    std::uint64_t placementFitted = 0;  // the version of the placement it has looked at
    bool tookTerminalSize = false;       // the window has had the terminal's size once
    input::ReportSerial lastReport = 0;  // of the terminal's size, to the core
    // When to report the terminal's size: at once when it changed, or once the terminal has had
    // a moment to take a size the program gave its window.
    std::optional<Clock::time_point> reportDue;
};

// The request that asks a terminal to take a size, in cells (window_fitting.cpp).
std::string ResizeRequest(SIZE client);
// The part of a terminal of `reported` size that the driver uses (window_fitting.cpp).
TerminalSize UsableSize(TerminalSize reported);

struct TerminalDriver::State {
    State(std::unique_ptr<TerminalSession> taken, std::unique_ptr<SignalRelay> relay, ColourDepth depth)
        : session(std::move(taken)), signals(std::move(relay)), colours(depth), size(UsableSize(session->Size()))
    {
    }

    // The window the terminal shows: the last one created that is visible.
    HWND ShownLocked() const
    {
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            if (windows.at(*it).look.Look().placement.visible) {
                return *it;
            }
        }
        return nullptr;
    }
    TerminalWindowRecord* FindLocked(HWND window)
    {
        auto found = windows.find(window);
        return found == windows.end() ? nullptr : &found->second;
    }
    void ContentChangedLocked()
    {
        contentChanged = true;
        presenterWake.notify_one();
    }
    // Asks both threads to end, at their next look.
    void Stop()
    {
        std::lock_guard lock(mutex);
        stopping = true;
        presenterWake.notify_one();
        wake.Wake();
    }

    // presenter.cpp
    void PresenterLoop();
    // Waits until the terminal has taken what was sent (all of it written, and less than
    // `frameBytes` left in its own output queue); false when the driver is stopping instead.
    bool WaitForTerminalLocked(std::unique_lock<std::mutex>& lock, std::size_t frameBytes);
    // input_loop.cpp
    void InputLoop();
    void HandleEventsLocked(const std::vector<InputEvent>& events, std::vector<UserReport>& reports);
    void HandleEventLocked(HWND shown, const TerminalWindowRecord& record, const InputEvent& event,
                           std::vector<UserReport>& reports);
    void HandleSignalLocked(int signal, std::vector<UserReport>& reports);
    // menu_input.cpp
    void HandleClickLocked(HWND shown, const TerminalWindowRecord& record, const InputEvent& event,
                           std::vector<UserReport>& reports);
    // window_fitting.cpp
    // Keeps the shown window at the terminal's size; returns a size to ask the terminal for,
    // if any. Windows not shown are left as they are until they are shown.
    std::optional<SIZE> FitShownLocked(Clock::time_point now, std::vector<UserReport>& reports);
    // Notes in each window the serial of the report of its client area just made.
    void NoteReportsLocked(const std::vector<UserReport>& reports);

    std::unique_ptr<TerminalSession> session;
    std::unique_ptr<SignalRelay> signals;
    const ColourDepth colours;
    WakeEvent wake;

    std::mutex mutex;
    std::condition_variable presenterWake;
    std::map<HWND, TerminalWindowRecord> windows;  // guarded by mutex
    std::vector<HWND> order;               // guarded: creation order
    TerminalSize size;                     // guarded
    input::MenuSpot lastMotion{input::MenuSpot::Where::Outside, -2};  // guarded: where a move last went
    bool contentChanged = true;            // guarded: something new to present
    bool redrawAll = true;                 // guarded: the terminal's cells are not known
    bool stopping = false;                 // guarded

    // Declared last: they go first, while what they use is still there.
    DriverThread presenter;
    DriverThread input;
};

}  // namespace winlayer
