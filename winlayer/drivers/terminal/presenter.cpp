// The presenter thread: takes the newest frame, caption and menu bar of the window shown under
// the mutex, then, without it, sends only the cells that changed, once the terminal has taken
// the frame before.
#include <poll.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "drivers/terminal/ansi_text.h"
#include "drivers/terminal/cell_writer.h"
#include "drivers/terminal/frame_composer.h"
#include "drivers/terminal/terminal_state.h"

namespace winlayer {
namespace {

// The fastest the driver presents: 60 frames a second. A terminal that takes the bytes more
// slowly sets a slower pace itself, since a frame is made only once the terminal has taken the
// one before; frames that come quicker replace each other, so the program's own rate is never
// limited by the terminal.
constexpr std::chrono::nanoseconds kPresentInterval{1'000'000'000 / 60};
// How often a presenter waiting for the terminal looks whether the driver is stopping.
constexpr std::chrono::milliseconds kTerminalWait{10};

// Synchronised update: the terminal shows a frame whole, where it knows the mode.
constexpr std::string_view kBeginFrame = "\x1b[?2026h";
constexpr std::string_view kEndFrame = "\x1b[?2026l";

}  // namespace

bool TerminalDriver::State::WaitForTerminalLocked(std::unique_lock<std::mutex>& lock, std::size_t frameBytes)
{
    for (;;) {
        if (stopping) {
            return false;
        }
        lock.unlock();
        const std::size_t queued = session->Flush();
        const bool taken = queued == 0 && session->Backlog() <= frameBytes;
        if (queued > 0) {
            pollfd out{session->Output(), POLLOUT, 0};
            poll(&out, 1, static_cast<int>(kTerminalWait.count()));
        }
        lock.lock();
        if (taken) {
            return true;
        }
        if (queued == 0) {
            // Written, but still in the terminal's own queue: nothing to poll for.
            presenterWake.wait_for(lock, kTerminalWait, [&] { return stopping; });
        }
    }
}

void TerminalDriver::State::PresenterLoop()
{
    CellGrid shownCells;  // what the terminal shows
    CellGrid nextCells;
    std::shared_ptr<FrameMailbox> frames;  // the presented window's
    const Frame* presented = nullptr;     // the frame taken last, the mailbox's until the next take
    HWND presentedWindow = nullptr;
    WindowLook<TextMenuBar> look;  // of the presented window, as taken
    LookVersions taken;
    std::optional<std::string> titleShown;  // none: the terminal's title is not known
    std::string bytes;
    bool motionReported = false;  // the terminal reports pointer motion (for the menu loop)
    auto nextPresent = Clock::now();
    std::size_t lastFrameBytes = 0;
    bool unsent = false;  // a frame was sent that the terminal may not have taken yet

    std::unique_lock lock(mutex);
    for (;;) {
        presenterWake.wait(lock, [&] { return stopping || contentChanged || unsent; });
        presenterWake.wait_until(lock, nextPresent, [&] { return stopping; });
        // Never more than one frame on its way: the terminal takes the one before first, even
        // when nothing new is to be shown.
        if (!WaitForTerminalLocked(lock, lastFrameBytes)) {
            return;
        }
        unsent = false;
        if (!contentChanged) {
            continue;
        }
        const auto frameStart = Clock::now();
        contentChanged = false;
        const HWND shown = ShownLocked();
        if (shown != presentedWindow) {
            presentedWindow = shown;
            frames.reset();
            presented = nullptr;
            look = WindowLook<TextMenuBar>{};
            taken = LookVersions{};
        }
        if (TerminalWindowRecord* record = FindLocked(shown)) {
            if (record->frameWaiting) {
                record->frameWaiting = false;
                frames = record->frames;
                if (const Frame* newest = frames->TakeNewest()) {
                    presented = newest;
                }
            }
            record->look.TakeChanges(look, taken);
        }
        const TerminalSize grid = size;
        const std::string& caption = look.title;
        const MenuTracking& menu = look.tracking;
        if (std::exchange(redrawAll, false)) {
            shownCells = CellGrid{};
            titleShown.reset();
        }
        lock.unlock();

        if (nextCells.columns != grid.columns || nextCells.rows != grid.rows) {
            nextCells.Resize(grid.columns, grid.rows);
        }
        WindowView view{caption, &look.bar, menu.popupOpen ? menu.barEntry : -1, presented};
        view.highlightedEntry = menu.active ? menu.barEntry : -1;
        view.highlightedItem = menu.popupOpen ? menu.popupItem : -1;
        ComposeWindow(view, nextCells);
        bytes.assign(kBeginFrame);
        if (menu.active != motionReported) {
            // Any-motion reporting while the menu is tracked, for its hot tracking; off again
            // after, so that a resting pointer costs nothing.
            motionReported = menu.active;
            bytes += motionReported ? "\x1b[?1003h" : "\x1b[?1003l";
        }
        if (caption != titleShown) {
            titleShown = caption;
            bytes += "\x1b]0;";
            bytes += ShownUtf8(caption);
            bytes += '\a';
        }
        const std::size_t before = bytes.size();
        AppendChangedCells(nextCells, shownCells, bytes, colours);
        if (bytes.size() > kBeginFrame.size()) {
            if (bytes.size() > before) {
                // Where the cursor rests between frames does not matter; colours back to default
                // keep a message on stderr readable.
                bytes += "\x1b[0m";
            }
            bytes += kEndFrame;
            session->Send(bytes);
            lastFrameBytes = bytes.size();
            unsent = true;  // until the terminal has taken it
        }
        std::swap(shownCells, nextCells);

        lock.lock();
        nextPresent = frameStart + kPresentInterval;
    }
}

}  // namespace winlayer
