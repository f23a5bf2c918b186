// A display in a terminal: the terminal is the window. Its grid of cells shows the caption on
// the first row, the menu bar on the second and the client area below in 24-bit colour
// half-block cells, two pixels a cell; so the terminal's size is the window's size, and the
// driver reports every change of it (and answers every other size the core gives the window)
// as the frame dragged to the terminal's size. A program that sizes its window itself makes
// the driver ask the terminal to take that size, where the terminal accepts the request.
//
// The core's operations only record what to show, under the driver's mutex. A presenter thread
// writes the newest frame at most kPresentInterval apart and only once the terminal has taken
// the one before, only the cells that changed; an input thread reads keys, mouse clicks, focus
// reports and signals and makes the reports of user32/input.h without holding the driver's mutex.
#pragma once

#include <unistd.h>

#include <memory>
#include <string>

#include "user32/driver.h"

namespace winlayer {

class TerminalDriver : public Driver {
public:
    // A driver on the terminal of `input` and `output`; null when it cannot be used, with
    // `whyNot` saying what they are instead, as words that follow "standard input and output
    // are" ("not a terminal", "a terminal without colour (TERM=dumb)"). The terminal is left
    // as it was then.
    static std::unique_ptr<TerminalDriver> Open(std::string& whyNot, int input = STDIN_FILENO,
                                                int output = STDOUT_FILENO);
    ~TerminalDriver() override;
    TerminalDriver(const TerminalDriver&) = delete;
    TerminalDriver& operator=(const TerminalDriver&) = delete;

    SIZE ScreenSize() const override;
    // A terminal can be as small as one cell, so a window can be as small as its frame.
    bool ShowsAnyClientSize() const override { return true; }
    void WindowCreated(HWND window, const std::shared_ptr<FrameMailbox>& frames) override;
    void WindowPlaced(HWND window, const Placement& placement) override;
    void TitleChanged(HWND window, const std::string& title) override;
    void MenuBarChanged(HWND window, const Menu& bar) override;
    void MenuTrackingChanged(HWND window, const MenuTracking& tracking) override;
    void FrameReady(HWND window) override;
    void WindowDestroyed(HWND window) override;
    void ProcessEnding() override;

private:
    struct State;
    explicit TerminalDriver(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace winlayer
