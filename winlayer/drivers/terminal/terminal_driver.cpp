// The core's side of the terminal driver: opening it starts the presenter and input threads,
// closing it stops them, and the core's operations record what to show, under the mutex.
#include "drivers/terminal/terminal_driver.h"

#include <cstddef>
#include <new>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "drivers/terminal/signal_relay.h"
#include "drivers/terminal/terminal_capabilities.h"
#include "drivers/terminal/terminal_session.h"
#include "drivers/terminal/terminal_state.h"
#include "drivers/terminal/text_menu.h"
#include "user32/driver.h"

namespace winlayer {
namespace {

// The window's place means nothing in a terminal: the screen is large enough that a client
// area of any terminal's size, wherever the program put the window, is never cut off.
constexpr SIZE kScreen{4096, 4096};

}  // namespace

std::unique_ptr<TerminalDriver> TerminalDriver::Open(std::string& whyNot, int input, int output)
{
    if (isatty(input) == 0 || isatty(output) == 0) {
        whyNot = "not a terminal";
        return nullptr;
    }
    const TerminalEnvironment environment = TerminalEnvironment::OfProcess();
    whyNot = WhyTerminalCannotShow(environment);
    if (!whyNot.empty()) {
        return nullptr;
    }
    whyNot = "a terminal the driver cannot take";
    auto session = TerminalSession::Take(input, output);
    if (!session) {
        return nullptr;
    }
    auto signals = SignalRelay::Install(*session);
    if (!signals) {
        return nullptr;
    }
    auto state = std::make_unique<State>(std::move(session), std::move(signals), ColoursOf(environment));
    if (!state->wake.Ok()) {
        return nullptr;
    }
    // The threads may not start (a process or memory limit reached): the driver is not opened,
    // and a thread that did start is stopped again; the state going gives the terminal back.
    State* running = state.get();
    try {
        state->presenter =
            DriverThread("the terminal driver's presenter cannot go on", [running] { running->PresenterLoop(); });
        state->input = DriverThread("the terminal driver's input cannot go on", [running] { running->InputLoop(); });
    } catch (const std::system_error& error) {
        state->Stop();
        whyNot = std::string("a terminal where the driver's threads cannot start (") + error.what() + ")";
        return nullptr;
    } catch (const std::bad_alloc&) {
        state->Stop();
        whyNot = "a terminal where there is no memory for the driver's threads";
        return nullptr;
    }
    whyNot.clear();
    return std::unique_ptr<TerminalDriver>(new TerminalDriver(std::move(state)));
}

TerminalDriver::TerminalDriver(std::unique_ptr<State> state) : state_(std::move(state)) {}

TerminalDriver::~TerminalDriver()
{
    state_->Stop();
    state_->presenter.Join();
    state_->input.Join();
    state_->signals.reset();
    state_->session->GiveBack();
}

SIZE TerminalDriver::ScreenSize() const { return kScreen; }

SIZE TerminalDriver::MinimumWindowSize() const
{
    return SIZE{2 * kFrameSize, 2 * kFrameSize + kCaptionHeight + kMenuBarHeight};
}

void TerminalDriver::WindowCreated(HWND window, const std::shared_ptr<FrameMailbox>& frames)
{
    std::lock_guard lock(state_->mutex);
    state_->windows[window] = TerminalWindowRecord{};
    state_->windows[window].frames = frames;
    state_->order.push_back(window);
}

void TerminalDriver::WindowPlaced(HWND window, const Placement& placement)
{
    std::lock_guard lock(state_->mutex);
    if (TerminalWindowRecord* record = state_->FindLocked(window)) {
        // Shown or hidden, the terminal shows another window: the presenter looks anew.
        if (placement.visible != record->look.Look().placement.visible) {
            state_->ContentChangedLocked();
        }
        record->look.Place(placement);
        state_->wake.Wake();  // the input thread keeps it at the terminal's size
    }
}

void TerminalDriver::TitleChanged(HWND window, const std::string& title)
{
    std::lock_guard lock(state_->mutex);
    if (TerminalWindowRecord* record = state_->FindLocked(window)) {
        record->look.SetTitle(title);
        state_->ContentChangedLocked();
    }
}

void TerminalDriver::MenuBarChanged(HWND window, const Menu& bar)
{
    TextMenuBar view = LayOutMenuBar(bar);
    std::lock_guard lock(state_->mutex);
    if (TerminalWindowRecord* record = state_->FindLocked(window)) {
        record->look.SetBar(std::move(view));
        state_->ContentChangedLocked();
    }
}

void TerminalDriver::MenuTrackingChanged(HWND window, const MenuTracking& tracking)
{
    std::lock_guard lock(state_->mutex);
    if (TerminalWindowRecord* record = state_->FindLocked(window)) {
        record->look.Track(tracking);
        state_->lastMotion = input::MenuSpot{input::MenuSpot::Where::Outside, -2};
        state_->ContentChangedLocked();
    }
}

void TerminalDriver::FrameReady(HWND window)
{
    std::lock_guard lock(state_->mutex);
    if (TerminalWindowRecord* record = state_->FindLocked(window)) {
        // A frame already waiting means the presenter knows; this one simply replaces it.
        if (!record->frameWaiting) {
            record->frameWaiting = true;
            state_->ContentChangedLocked();
        }
    }
}

void TerminalDriver::WindowDestroyed(HWND window)
{
    std::lock_guard lock(state_->mutex);
    state_->windows.erase(window);
    std::erase(state_->order, window);
    state_->ContentChangedLocked();
}

void TerminalDriver::ProcessEnding()
{
    // The terminal first, at once; then the threads, each of which ends at its next look.
    state_->session->GiveBack();
    state_->Stop();
    state_->presenter.WaitForEnd();
    state_->input.WaitForEnd();
}

}  // namespace winlayer
